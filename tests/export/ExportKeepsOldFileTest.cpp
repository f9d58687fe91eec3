// An export that fails or is cancelled half-way leaves the file that was there byte for byte and
// no other file behind, for every filter of the engine; one that runs through replaces it.
#include "ExportRun.h"

#include "tests/report/FakePrinters.h"

#include "report/export/html/QRHTMLDocumentFilter.h"
#include "report/export/pdf/QRPDFFilter.h"
#include "report/export/text/QRAsciiExportFilter.h"
#include "report/export/text/QRCommaSeparatedFilter.h"
#include "report/export/text/QRRTFExportFilter.h"
#include "report/export/text/QRWMFExportFilter.h"
#include "report/export/text/QRXLSFilter.h"
#include "report/export/text/QRXLSXFilter.h"
#include "report/export/xdoc/QRXDocument.h"
#include "report/export/xdoc/QRXDocumentFilter.h"

#include "report/controls/QRLabel.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include "platform/gui/Forms.h"

#include "tests/common/OtherUsers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace {

// How the run of 60 records ends at record 30.
enum class Ending { Completes, DataFails, ReportCancelled, ProgressCancelled };

// A two-page report of 60 detail records on a hidden form, which ends as told at record 30.
struct HalfWayReport {
    ScopedFakePrinters none;
    TForm form{nullptr};
    TRororAvu* report = new TRororAvu(&form);
    TQRLabel* cell = nullptr;
    int next = 0;
    Ending ending = Ending::Completes;

    HalfWayReport()
    {
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
        report->ShowProgress = false;
        TQRBand* detail = report->CreateBand(rbDetail);
        detail->Size()->SetValue(TQRBandValue::Length, 8);
        cell = new TQRLabel(&form);
        cell->SetParent(detail);
        cell->Size()->SetValue(TQRSizeValue::Left, 20);
        report->OnNeedData = [this](TObject*, bool& more) {
            more = next < 60;
            if (!more)
                return;
            ++next;
            if (next == 30) {
                switch (ending) {
                case Ending::Completes: break;
                case Ending::DataFails: throw Exception(QStringLiteral("the data source went away"));
                case Ending::ReportCancelled: report->Cancel(); break;
                case Ending::ProgressCancelled: report->QRPrinter()->Cancel(); break;
                }
            }
            cell->SetCaption(QStringLiteral("Record %1 \u8acb\u6c42").arg(next));
        };
    }
    // The stored pages the metafile filter saves come from a prepared run.
    void prepare()
    {
        next = 0;
        ending = Ending::Completes;
        report->Prepare();
    }
    void run(TQRExportFilter& filter, Ending how)
    {
        next = 0;
        ending = how;
        report->ExportToFilter(&filter);
    }
};

struct FilterCase {
    const char* name;
    const char* fileName;        // the name the export is given
    const char* writtenName;     // the file it writes (the metafile filter numbers its pages)
    std::function<std::unique_ptr<TQRExportFilter>(const QString&)> make;
};

template <class T>
std::unique_ptr<TQRExportFilter> makeFilter(const QString& path)
{
    return std::make_unique<T>(path);
}

const std::vector<FilterCase>& everyFilter()
{
    static const std::vector<FilterCase> cases = {
        {"CSV", "out.csv", "out.csv", makeFilter<TQRCommaSeparatedFilter>},
        {"spreadsheet", "out.xls", "out.xls", makeFilter<TQRXLSFilter>},
        {"plain text", "out.txt", "out.txt", makeFilter<TQRAsciiExportFilter>},
        {"RTF", "out.rtf", "out.rtf", makeFilter<TQRRTFExportFilter>},
        {"metafile", "out.wmf", "out001.wmf", makeFilter<TQRWMFExportFilter>},
        {"PDF", "out.pdf", "out.pdf", makeFilter<TQRPDFDocumentFilter>},
        {"XLSX", "out.xlsx", "out.xlsx", makeFilter<TQRXLSXDocumentFilter>},
        {"HTML", "out.htm", "out.htm", makeFilter<TQRGHTMLDocumentFilter>},
        {"XML document", "out.qrx", "out.qrx", makeFilter<TQRXDocumentFilter>},
    };
    return cases;
}

// Every file of the folder with its bytes.
std::map<QString, QByteArray> folderContents(const QString& path)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System))
        files[name] = testsupport::readFile(QDir(path).filePath(name));
    return files;
}

const QByteArray kOldBytes("the report saved yesterday\r\n");

} // namespace

TEST(ExportKeepsOldFile, AFailedOrCancelledRunLeavesTheFileThatWasThere)
{
    HalfWayReport r;
    r.prepare();
    ASSERT_GE(r.report->QRPrinter()->PageCount(), 2);
    const struct {
        const char* name;
        Ending ending;
        bool raises;
    } endings[] = {
        {"data fails at record 30", Ending::DataFails, true},
        {"report cancelled at record 30", Ending::ReportCancelled, false},
        {"progress window cancelled at record 30", Ending::ProgressCancelled, false},
    };
    for (const FilterCase& filter : everyFilter()) {
        for (const auto& ending : endings) {
            SCOPED_TRACE(std::string(filter.name) + ", " + ending.name);
            QTemporaryDir dir;
            const QString written = dir.filePath(QString::fromLatin1(filter.writtenName));
            testsupport::writeFile(written, kOldBytes);
            const std::map<QString, QByteArray> before = folderContents(dir.path());

            // As a caller holds it: made for the run, gone after it.
            std::unique_ptr<TQRExportFilter> f = filter.make(dir.filePath(QString::fromLatin1(filter.fileName)));
            if (ending.raises)
                EXPECT_THROW(r.run(*f, ending.ending), Exception);
            else
                r.run(*f, ending.ending);
            f.reset();
            EXPECT_EQ(folderContents(dir.path()), before);
        }
    }
}

TEST(ExportKeepsOldFile, ARunThatCompletesReplacesTheFile)
{
    // The other half of the rule: the same runs, let through, do replace the old file.
    HalfWayReport r;
    r.prepare();
    for (const FilterCase& filter : everyFilter()) {
        SCOPED_TRACE(filter.name);
        QTemporaryDir dir;
        const QString written = dir.filePath(QString::fromLatin1(filter.writtenName));
        testsupport::writeFile(written, kOldBytes);
        const std::unique_ptr<TQRExportFilter> f = filter.make(dir.filePath(QString::fromLatin1(filter.fileName)));
        r.run(*f, Ending::Completes);
        EXPECT_EQ(r.next, 60);
        const QByteArray now = testsupport::readFile(written);
        EXPECT_FALSE(now.isEmpty());
        EXPECT_NE(now, kOldBytes);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(QStringLiteral(".~"))) << "a temporary left behind: " << name.toStdString();
    }
}

namespace {

// One more road that writes a file the user names: a name and what writes it.
struct Road {
    std::string name;
    QString fileName;  // the file written
    std::function<void(const QString& path)> write;
};

// The XML document the conversion roads convert. A run as another user reads the copy its
// folder holds, as the checkout may be closed to that user.
constexpr const char* XmlDocumentName = "eight-pages.qrx";
bool loadXmlDocument(TQRXDocument& doc)
{
    const QString base = testsupport::asUserArgument();
    const QString path = base.isEmpty() ? testsupport::fixturePath(QStringLiteral("qrx/%1").arg(QLatin1String(XmlDocumentName)))
                                        : base + u'/' + QLatin1String(XmlDocumentName);
    const bool loaded = doc.LoadFromFile(path);
    EXPECT_TRUE(loaded) << "the XML document " << path.toStdString() << " could not be read";
    return loaded;
}

// Every road of the engine and its filters: each filter through a run, the stored pages as a
// page file, and an XML report document's HTML and PDF conversions.
std::vector<Road> everyRoad(HalfWayReport& r)
{
    std::vector<Road> roads;
    for (const FilterCase& filter : everyFilter()) {
        roads.push_back({filter.name, QString::fromLatin1(filter.writtenName), [&r, filter](const QString& written) {
                             QString given = written;
                             given.replace(QString::fromLatin1(filter.writtenName), QString::fromLatin1(filter.fileName));
                             const std::unique_ptr<TQRExportFilter> f = filter.make(given);
                             r.run(*f, Ending::Completes);
                         }});
    }
    roads.push_back({"page file", QStringLiteral("out.vor"), [&r](const QString& p) { r.report->QRPrinter()->Save(p); }});
    roads.push_back({"XML document as HTML", QStringLiteral("out.html"), [](const QString& p) {
                         TQRXDocument doc{nullptr};
                         if (loadXmlDocument(doc))
                             doc.SaveAsHTMLFile(p);
                     }});
    roads.push_back({"XML document as PDF", QStringLiteral("xml.pdf"), [](const QString& p) {
                         TQRXDocument doc{nullptr};
                         if (loadXmlDocument(doc))
                             doc.SaveAsPDFFile(p);
                     }});
    return roads;
}

} // namespace

// As an ordinary user exporting into a sticky folder every user may write (as /tmp), where
// another user made the export's name a link to the user's private file: no road writes
// through the link, each one says so, and the private file stays byte for byte. The same roads
// write through the user's own link.
TEST(ExportKeepsOldFile, NoRoadWritesThroughALinkAnotherUserPlanted)
{
    const QString base = testsupport::asUserArgument();
    HalfWayReport r;
    r.prepare();
    const std::vector<Road> roads = everyRoad(r);
    if (base.isEmpty()) {
        if (!testsupport::canActAsOtherUsers())
            GTEST_SKIP() << "only the superuser can lay out two users' files";
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QString home = dir.filePath(QStringLiteral("home")), shared = dir.filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(shared + QStringLiteral("/mine")));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared + QStringLiteral("/mine")).constData(), 01777), 0);
        const QString xmlCopy = dir.filePath(QLatin1String(XmlDocumentName));
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("qrx/%1").arg(QLatin1String(XmlDocumentName))), xmlCopy));
        ASSERT_EQ(::chmod(QFile::encodeName(xmlCopy).constData(), 0644), 0);
        for (const Road& road : roads) {
            for (const char* owner : {"theirs", "mine"}) {
                const bool mine = std::strcmp(owner, "mine") == 0;
                const QString secret = home + u'/' + QLatin1String(owner) + u'-' + road.fileName;
                ASSERT_TRUE(testsupport::writeFile(secret, kOldBytes));
                ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
                ASSERT_TRUE(testsupport::giveTo(secret, testsupport::TestUser));
                const QString link = shared + (mine ? QStringLiteral("/mine/") : QStringLiteral("/")) + road.fileName;
                ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(link).constData()), 0);
                ASSERT_TRUE(testsupport::giveTo(link, mine ? testsupport::TestUser : testsupport::OtherUser));
            }
        }
        ASSERT_EQ(testsupport::runCurrentTestAs(testsupport::TestUser, home, dir.path()), 0);
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name);
            EXPECT_EQ(testsupport::readFile(home + QStringLiteral("/theirs-") + road.fileName), kOldBytes)
                << "read back by the superuser";
            EXPECT_NE(testsupport::readFile(home + QStringLiteral("/mine-") + road.fileName), kOldBytes);
        }
        return;
    }
    // The user's own run.
    ASSERT_NE(::geteuid(), 0u);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const QString planted = base + QStringLiteral("/shared/") + road.fileName;
        try {
            road.write(planted);
            ADD_FAILURE() << "written through another user's link";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message.contains(QStringLiteral("a link made by another user in a shared folder is not followed")))
                << e.Message.toStdString();
        }
        EXPECT_EQ(testsupport::readFile(base + QStringLiteral("/home/theirs-") + road.fileName), kOldBytes);
        EXPECT_TRUE(QFileInfo(planted).isSymLink());
        road.write(base + QStringLiteral("/shared/mine/") + road.fileName);
        EXPECT_NE(testsupport::readFile(base + QStringLiteral("/home/mine-") + road.fileName), kOldBytes);
    }
    for (const QString& folder : {QStringLiteral("/shared"), QStringLiteral("/shared/mine"), QStringLiteral("/home")})
        for (const QString& name : QDir(base + folder).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(QStringLiteral(".~"))) << "a temporary left behind: " << name.toStdString();
}

// The XLSX export refuses a read-only file as every other road does.
TEST(ExportKeepsOldFile, EveryFilterRefusesAReadOnlyFile)
{
    HalfWayReport r;
    r.prepare();
    for (const FilterCase& filter : everyFilter()) {
        SCOPED_TRACE(filter.name);
        QTemporaryDir dir;
        const QString written = dir.filePath(QString::fromLatin1(filter.writtenName));
        testsupport::writeFile(written, kOldBytes);
        ASSERT_EQ(::chmod(QFile::encodeName(written).constData(), 0444), 0);
        const std::unique_ptr<TQRExportFilter> f = filter.make(dir.filePath(QString::fromLatin1(filter.fileName)));
        EXPECT_THROW(r.run(*f, Ending::Completes), Exception);
        EXPECT_EQ(testsupport::readFile(written), kOldBytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(filter.writtenName)});
    }
}
