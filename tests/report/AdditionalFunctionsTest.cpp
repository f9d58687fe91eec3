// The additional expression functions on live forms with in-memory data sets, a fixed clock,
// an ini file read by relative path and a registry file that must not change.
#include "report/controls/QRDataText.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRLabelReport.h"
#include "report/expr/QRAdditionalFunctions.h"
#include "tests/common/RegistryTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/common/TestWatch.h"

#include "platform/gui/DataModule.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Screen.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FileReplacement.h"
#include "platform/win/Registry.h"
#include "platform/win/RegistryStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace {

// "int 7", "float 1.5", "string abc", "bool true", "error" (the message, when there is one, after it).
std::string show(const TQREvResult& r)
{
    switch (r.Kind) {
    case resInt:
        return "int " + std::to_string(r.intResult);
    case resDouble:
        return "float " + FloatToStr(r.dblResult).toStdString();
    case resString:
        return "string " + r.StringVal.toStdString();
    case resBool:
        return r.booResult ? "bool true" : "bool false";
    default:
        return r.StringVal.isEmpty() ? "error" : "error " + r.StringVal.toStdString();
    }
}

std::string calc(const char* expr)
{
    TQREvaluator ev;
    return show(ev.Calculate(QString::fromUtf8(expr)));
}

class FixedClock {
public:
    explicit FixedClock(TDateTime t) { SetClockSource([t] { return t; }); }
    ~FixedClock() { SetClockSource({}); }
};

class CurrentFolder {
public:
    explicit CurrentFolder(const QString& path) : old_(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CurrentFolder() { QDir::setCurrent(old_); }

private:
    QString old_;
};

// Two open forms: the first holds the customers, a label, an expression and an edit box; the
// second the extended report "Sheetloom" and a data set of the same name as the first's.
struct OpenForms {
    TForm first{nullptr};
    TForm second{nullptr};
    TQRMemDataSet* customers = new TQRMemDataSet(QStringLiteral("Customers"), &first);
    TQRMemDataSet* shadow = new TQRMemDataSet(QStringLiteral("Customers"), &second);
    TQRPRororavu* report = new TQRPRororavu(&second);

    OpenForms()
    {
        customers->AddField(QStringLiteral("Name"), fcWideString);
        customers->Fields(0)->SetSize(40);
        customers->AddField(QStringLiteral("Note"), fcWideString);
        for (int i = 0; i < 12; ++i)
            customers->AppendRecord({QStringLiteral("顧客%1").arg(i + 1), i == 0 ? QVariant() : QVariant(QStringLiteral("x"))});
        customers->First();
        shadow->AddField(QStringLiteral("Code"), fcInteger);
        shadow->AppendRecord({1});
        auto* title = new TQRLabel(&first);
        title->SetName(QStringLiteral("Title"));
        title->SetCaption(QStringLiteral("請求書"));
        auto* total = new TQRExpr(&first);
        total->SetName(QStringLiteral("Total"));
        total->SetExpression(QStringLiteral("1+2"));
        auto* edit = new TEdit(&first);
        edit->SetName(QStringLiteral("Amount"));
        report->SetName(QStringLiteral("Sheetloom"));
        report->TotalPageCount = 3;
    }
};

} // namespace

TEST(AdditionalFunctions, AllTwentyEightOnLiveForms)
{
    const FixedClock clock(EncodeDate(2026, 6, 15) + EncodeTime(9, 30, 0, 0));
    const OpenForms forms;
    const CurrentFolder folder(testsupport::fixturePath(QString()));
    const struct {
        const char* expr;
        const char* result;
    } cases[] = {
        {"PAGECOUNT", "int 3"},
        {"PAGECOUNT(1)", "error"},
        {"DETAILCOUNT", "int 1"},  // the report has no data set: one record
        {"DETAILNO", "int 0"},
        {"COLUMNNO", "int 1"},
        {"CURRENCY", "string ¥"},
        {"QUERYPARAM('Q', 'P')", "error"},
        {"STRTOINT('12')", "int 12"},
        {"STRTOINT('-2147483648')", "int -2147483648"},
        {"STRTOINT('1.5')", "error"},
        {"STRTOINT('2147483648')", "error"},
        {"STRTOINT(12)", "error"},
        {"STRTONUM('1.5')", "float 1.5"},
        {"STRTONUM('1,5')", "error"},
        {"STRTONUM('')", "error"},
        {"GETCAPTION('Title')", "string 請求書"},
        {"GETCAPTION('title')", "string 請求書"},
        {"GETCAPTION('Amount')", "error"},  // an edit box has no caption
        {"GETCAPTION('Nothing')", "error"},
        {"RECORDCOUNT('Customers')", "int 12"},  // the first form's data set
        {"RECORDCOUNT('Nobody')", "error"},
        {"READINI('ini/report_settings.ini', '会社', '名前')", "string 株式会社テスト"},
        {"READINI('ini/report_settings.ini', '会社', 'TEL')", "string 03-1234-5678"},
        {"READINI('ini/report_settings.ini', 'Empty', '名前')", "string "},
        {"READINI('ini/missing.ini', '会社', '名前')", "string "},
        {"READINI('ini/report_settings.ini', '会社')", "error"},
        {"REFORMATDATE('2024/05/01 15:04:05', 'yyyy年m月d日(ddd) ampm h:nn')", "string 2024年5月1日(水) 午後 3:04"},
        {"REFORMATDATE('2024/05/01', 'gge/mm/dd dddd')", "string 令和6/05/01 水曜日"},
        {"REFORMATDATE('2026/01/05', 'gg e年m月d日')", "string 令和 8年1月5日"},
        {"REFORMATDATE('1989/01/07', 'gee.mm.dd')", "string S64.01.07"},
        {"REFORMATDATE('5/1', 'yyyy-mm-dd')", "string 2026-05-01"},
        {"REFORMATDATE('not a date', 'yyyy')", "error"},
        {"CALCDATE('2023/01/31', 0, 1, 0)", "string 2023/03/03"},
        {"CALCDATE('2024/01/31', 0, 1, 0)", "string 2024/03/02"},
        {"CALCDATE('2023/01/15', 0,-12, 0)", "string 2022/01/15"},
        {"CALCDATE('2023/01/15', 0,-1, 0)", "string 2022/12/15"},
        {"CALCDATE('2023/12/31', 1, 0, 0)", "string 2024/01/01"},
        {"CALCDATE('2023/01/15', 0,-25, 1)", "string 2021/12/15"},
        {"CALCDATE('1900/02/28', 1, 0, 0)", "string 1900/03/01"},  // 1900 has no 29 February
        {"CALCDATE('1900/01/01',-1, 0, 0)", "error"},            // before day 0
        {"CALCDATE('2079/06/06', 1, 0, 0)", "error"},             // past day 65535
        {"CALCDATE('2023/01/15', 0, 1.0, 0)", "error"},
        {"EXTRACTDAY('2024/05/01 10:00')", "int 1"},
        {"EXTRACTMONTH('2024/05/01')", "int 5"},
        {"EXTRACTYEAR('2024/05/01')", "int 2024"},
        {"EXTRACTYEAR('')", "error"},
        {"DAYOFWEEK('2024/05/05')", "int 1"},  // a Sunday
        {"DAYOFWEEK('2024/05/04')", "int 7"},
        {"DAYSTRING(1)", "string 日曜日"},
        {"DAYSTRING(8)", "error"},
        {"DAYSTRING(0)", "error"},
        {"MONTHSTRING(12)", "string 12月"},
        {"MONTHSTRING(13)", "error"},
        {"CALCTIME('10:59:30', 0, 0, 30)", "string 11:00:00"},
        {"CALCTIME('23:30:00', 1, 0, 0)", "string 0:30:00"},
        {"CALCTIME('00:10:00', 0,-20, 0)", "string 23:50:00"},
        {"CALCTIME('00:00:00', 0, 0,-1)", "string 23:59:59"},
        {"CALCTIME('12:00', 0, 0, 2147483647)", "string 15:14:07"},
        {"CALCTIME('25:00', 0, 0, 0)", "error"},
        {"TRIM('  a b  ')", "string a b"},
        {"TRIM('\ta ')", "string \ta"},  // blanks only
        {"CHR(65)", "string A"},
        {"CHR(65601)", "string A"},  // the low 16 bits
        {"CHR('A')", "error"},
        {"ISNULL('Customers', 'Note')", "bool true"},
        {"ISNULL('Customers', 'Name')", "bool false"},
        {"ISNULL('Customers', 'Code')", "bool false"},  // the second form's data set has it
        {"ISNULL('Customers', 'Missing')", "error"},
        {"ABS(-3)", "int 3"},
        {"ABS(-2.5)", "float 2.5"},
        {"ABS(-2147483647 - 1)", "int -2147483648"},
        {"ABS('x')", "error"},
        {"FIELDLEN('Customers', 'Name')", "int 40"},
        {"FIELDLEN('Customers', 'Missing')", "error"},
        {"PADLEFT('ab', 5)", "string    ab"},
        {"PADRIGHT('ab', 5)", "string ab   "},
        {"PADRIGHT('abcdef', 3)", "string abcdef"},
        {"PADLEFT('ab',-5)", "string ab"},
        {"PADLEFT('ab', 5.0)", "error"},
        {"PADLEFT('ab', 2000000000)", "error"},  // no gigabytes of blanks
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc(c.expr), c.result) << c.expr;
}
// (A sign is read only at the start of a slice, so negative arguments follow the comma directly.)

// Without a report on any open form the counters are errors; the screen order decides which of
// two data sets of one name counts.
TEST(AdditionalFunctions, CountersNeedAReportAndLookupsFollowTheScreenOrder)
{
    EXPECT_EQ(calc("DETAILNO"), "error");
    EXPECT_EQ(calc("DETAILCOUNT"), "error");
    EXPECT_EQ(calc("COLUMNNO"), "error");
    EXPECT_EQ(calc("PAGECOUNT"), "error");

    OpenForms forms;
    EXPECT_EQ(calc("RECORDCOUNT('Customers')"), "int 12");
    forms.second.Show();
    QApplication::setActiveWindow(forms.second.Widget());
    QApplication::processEvents();
    ASSERT_EQ(Screen()->Forms(0), &forms.second);
    EXPECT_EQ(calc("RECORDCOUNT('Customers')"), "int 1");
    forms.second.Hide();

    // Data modules are searched after the forms.
    TDataModule module(nullptr);
    auto* rates = new TQRMemDataSet(QStringLiteral("Rates"), &module);
    rates->AddField(QStringLiteral("Rate"), fcInteger);
    rates->Fields(0)->SetSize(4);
    EXPECT_EQ(calc("FIELDLEN('Rates', 'Rate')"), "int 4");
    EXPECT_EQ(calc("RECORDCOUNT('Rates')"), "error");  // record counts look at forms only
}

TEST(AdditionalFunctions, RegisteredOnceWithTheirDescriptions)
{
    const TQRFunctionLibrary* lib = QRFunctionLibrary();
    const TStringList& entries = lib->EntryList();
    const int pageCount = entries.IndexOf(QStringLiteral("PAGECOUNT"));
    ASSERT_GE(pageCount, 0);
    EXPECT_EQ(lib->GetEntry(pageCount)->Description, QStringLiteral("PAGENUMBER|Returns the total number of pages"));
    EXPECT_EQ(lib->GetEntry(pageCount)->Vendor, QRBuiltInVendor());
    const int padRight = entries.IndexOf(QStringLiteral("PADRIGHT"));
    EXPECT_EQ(padRight, pageCount + 27);
    EXPECT_EQ(lib->GetEntry(padRight)->Data, QStringLiteral("7SN"));
    // Registering again adds nothing: the first registration of a name wins.
    RegisterAdditionalQRFunctions(const_cast<TQRFunctionLibrary*>(lib));
    EXPECT_EQ(entries.Count(), padRight + 1);
}

// READREGISTRY reads the current user's keys and never writes the store, even for absent keys.
TEST(AdditionalFunctions, ReadRegistryReadsAndLeavesTheStoreAlone)
{
    testsupport::ScopedRegistryFile registry;
    QFile fixture(testsupport::fixturePath(QStringLiteral("registry/handwritten.reg")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    registry.seed(bytes);
    const struct {
        const char* expr;
        const char* result;
    } cases[] = {
        {"READREGISTRY('Software\\Brindlecove\\LedgrinPro', 'SETTING', 'IS_REMAIN')", "string 1"},
        {"READREGISTRY('Software\\Other Vendor', 'Free Edition', 'Name')", "string 請求書 \"A\\B\"\n二行目"},
        {"READREGISTRY('Software\\Other Vendor\\Free Edition', '', 'Name')", "string 請求書 \"A\\B\"\n二行目"},
        {"READREGISTRY('Software\\Brindlecove\\LedgrinPro', 'SETTING', 'MISSING')", "string "},
        {"READREGISTRY('Software\\Brindlecove\\LedgrinPro', 'NEWKEY', 'IS_REMAIN')", "string "},
        {"READREGISTRY('Software\\Nobody', 'Here', 'X')", "string "},
        {"READREGISTRY('Software\\Brindlecove\\LedgrinPro', 'SETTING', 'RATETYP01')", "error"},  // not text
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc(c.expr), c.result) << c.expr;
    EXPECT_EQ(registry.contents(), bytes);
}

// A preview's report runs on a worker, and READREGISTRY there reads the settings while the
// start's write of them may still go to the disk on a thread of its own: the worker waits for
// that write and no longer, though the thread that started it makes no call of the store
// meanwhile, and reads what it wrote.
TEST(AdditionalFunctions, ReadRegistryOnAWorkerWaitsForTheStartsWriteAloneAndReadsIt)
{
    testsupport::ScopedRegistryFile registry;
    TRegistry start;
    ASSERT_TRUE(start.OpenKey(QStringLiteral("Software\\Brindlecove\\LedgrinPro\\SETTING"), true));
    start.WriteString(QStringLiteral("IS_REMAIN"), QStringLiteral("0"));
    std::promise<void> held;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    SetReplacementStepHook([&](TReplacementStep step, const std::string&) {
        if (step == TReplacementStep::Written) {
            held.set_value();
            released.wait();
        }
    });
    start.BeginUpdate();
    start.WriteString(QStringLiteral("IS_REMAIN"), QStringLiteral("1"));
    start.EndUpdateInBackground();
    ASSERT_EQ(held.get_future().wait_for(std::chrono::milliseconds(testsupport::Patience)), std::future_status::ready);
    auto worker = std::async(std::launch::async, [] {
        return calc("READREGISTRY('Software\\Brindlecove\\LedgrinPro', 'SETTING', 'IS_REMAIN')");
    });
    release.set_value();
    const bool answered = worker.wait_for(std::chrono::milliseconds(testsupport::Patience)) == std::future_status::ready;
    EXPECT_TRUE(answered) << "the worker waited for the starting thread's next call of the store";
    RegistryStore::FinishBackgroundUpdate();
    SetReplacementStepHook({});
    EXPECT_EQ(worker.get(), "string 1");
}
