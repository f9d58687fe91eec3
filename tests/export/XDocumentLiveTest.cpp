// A report run into an XML report document while a recording preview interface watches, and a
// report saved as a document file that xmllint validates.
#include "XDocumentSupport.h"

#include "report/export/xdoc/QRXDocument.h"
#include "report/export/xdoc/QRXMLPreviewInterface.h"
#include "report/export/xdoc/QRXMLSFilter.h"

#include "report/controls/QRLabel.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "tests/report/FakePrinters.h"

#include "platform/gui/Forms.h"

#include <QTemporaryDir>

using namespace xdoctest;

namespace {

// Runs a small list report into XML report documents and checks what comes out: the calls a
// preview interface receives, the pages and texts the document holds, and the saved file as
// xmllint reads it. The fixture installs a recording class as the global preview interface, so a
// run through PreviewXML leaves its call sequence in this list. The list stands outside the
// recorder because the tests read it after the recorder is destroyed, whose destructor adds the
// last entry.
std::vector<QString> calls;

// Notes every call the document makes.
class RecordingInterface : public TQRXMLPreviewInterface {
public:
    using TQRXMLPreviewInterface::TQRXMLPreviewInterface;
    ~RecordingInterface() override { calls.push_back(QStringLiteral("free")); }
    void Show() override { calls.push_back(QStringLiteral("Show")); }
    void ShowModal() override { calls.push_back(QStringLiteral("ShowModal")); }
    void SetDocument(TQRXDocument* doc) override
    {
        // The page count is taken at the moment of the call, so "SetDocument 0" means the document
        // was handed over before it had a page; -1 marks a null document.
        calls.push_back(QStringLiteral("SetDocument %1").arg(doc ? doc->GetPageCount() : -1));
    }
    void newpage(int pnum) override { calls.push_back(QStringLiteral("newpage %1").arg(pnum)); }
    void ReportCompleted(int pnum) override { calls.push_back(QStringLiteral("ReportCompleted %1").arg(pnum)); }
};

// A title and a detail band of one label, printed for `count` records: several pages.
struct ListReport {
    // Members are built in this order and destroyed in reverse: the fake printers are there before
    // the form and the report and outlive both.
    ScopedFakePrinters none;
    TForm form{nullptr};
    TRororAvu* report = new TRororAvu(&form);
    TQRLabel* cell = nullptr;
    // Counts the rows handed out and is not reset, so one ListReport serves one run; a second
    // would find next equal to count and get no rows.
    int next = 0;
    int count = 0;

    explicit ListReport(int records) : count(records)
    {
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
        report->ShowProgress = false;
        // A bare ampersand is not allowed in XML text, so this title needs escaping wherever it is
        // written as markup.
        report->ReportTitle = QStringLiteral("List & more");
        TQRBand* title = report->CreateBand(rbTitle);
        title->Size()->SetValue(TQRBandValue::Length, 12);
        label(title, QStringLiteral("Heading"))->SetCaption(QString::fromUtf16(u"一覧"));
        TQRBand* detail = report->CreateBand(rbDetail);
        // At 10 mm a row, sixty records need 600 mm and spread over pages, while five need only 50
        // mm.
        detail->Size()->SetValue(TQRBandValue::Length, 10);
        cell = label(detail, QStringLiteral("Cell"));
        // With a count of 2 the calls give "row 1", "row 2" and then no more. The handler captures
        // this, so the object must stay where it is while the report can run.
        report->OnNeedData = [this](TObject*, bool& more) {
            more = next < count;
            if (more)
                cell->SetCaption(QStringLiteral("row %1").arg(++next));
        };
    }
    TQRLabel* label(TQRBand* band, const QString& name)
    {
        auto* l = new TQRLabel(&form);
        l->SetName(name);
        l->SetParent(band);
        l->SetAutoSize(false);
        l->Size()->SetValue(TQRSizeValue::Left, 20);
        l->Size()->SetValue(TQRSizeValue::Top, 1);
        l->Size()->SetValue(TQRSizeValue::Width, 60);
        l->Size()->SetValue(TQRSizeValue::Height, 5);
        return l;
    }
};

struct LiveTest : ::testing::Test {
    // Taken when the fixture is constructed, before SetUp replaces the global, so TearDown can put
    // the earlier class back.
    TQRXMLPreviewInterfaceClass saved = GlobalXMLPreviewInterface;
    void SetUp() override
    {
        StartXMLReportDocuments();
        // The list outlives each test, so entries from the one before must go.
        calls.clear();
        GlobalXMLPreviewInterface = {QStringLiteral("RecordingInterface"),
                                     [](TComponent* owner) -> TComponent* { return new RecordingInterface(owner); }};
    }
    void TearDown() override { GlobalXMLPreviewInterface = saved; }
};

} // namespace

TEST_F(LiveTest, AReportRunReachesTheInterfacePageByPage)
{
    ListReport list(60);
    // The report's own XML preview goes through the hooks this subsystem filled at start.
    list.report->PreviewXML(false);
    // Two pages give the least: SetDocument, Show, two newpage calls, ReportCompleted and free.
    // Stopping here also keeps the indexing below in range.
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls[0], QStringLiteral("SetDocument 0"));
    EXPECT_EQ(calls[1], QStringLiteral("Show"));
    int pages = 0;
    for (size_t i = 2; i < calls.size() && calls[i].startsWith(QStringLiteral("newpage")); ++i)
        EXPECT_EQ(calls[i], QStringLiteral("newpage %1").arg(++pages));
    EXPECT_GE(pages, 2);
    // The four others are SetDocument, Show, ReportCompleted and free; an equal total rules out
    // stray calls and late pages.
    ASSERT_EQ(calls.size(), size_t(pages) + 4);
    EXPECT_EQ(calls[calls.size() - 2], QStringLiteral("ReportCompleted -1"));
    EXPECT_EQ(calls.back(), QStringLiteral("free"));
    EXPECT_EQ(CurrentXMLPreviewInterface(), nullptr);
}

TEST_F(LiveTest, TheLiveDocumentHoldsEveryPageAndIndexesItsTexts)
{
    ListReport list(60);
    TQRXDocument doc(nullptr);
    doc.FShowprogress = false;
    doc.ViewReport(list.report);
    EXPECT_FALSE(list.report->ShowProgress);
    EXPECT_TRUE(doc.FDisplayFinished);
    EXPECT_EQ(doc.FTitle, QStringLiteral("List & more"));
    EXPECT_GE(doc.GetPageCount(), 2);
    EXPECT_EQ(doc.FPagecount, doc.GetPageCount());
    ASSERT_EQ(doc.FTextindex.size(), 61u);  // the heading and sixty rows
    EXPECT_EQ(doc.FTextindex[0]->cText, QString::fromUtf16(u"一覧"));
    EXPECT_EQ(doc.FTextindex.back()->cText, QStringLiteral("row 60"));
    // Lines reach the filter as records: the control's place travels with them.
    // (Each band's white background comes first, as a filled rectangle.)
    const TXMLNode first = doc.GetPage(0).ChildNodes()[1];
    EXPECT_EQ(first.Attribute(QStringLiteral("CID")), QStringLiteral("Heading"));
    EXPECT_EQ(first.Attribute(QStringLiteral("OX")), QStringLiteral("30.00"));  // 10 mm margin and 20 mm
}

TEST_F(LiveTest, SaveReportAsXMLWritesAValidFile)
{
    SKIP_WITHOUT_XMLLINT();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.qrx"));
    ListReport list(5);
    TQRXDocument doc(nullptr);
    ASSERT_TRUE(doc.SaveReportAsXML(list.report, file));
    QByteArray out;
    EXPECT_EQ(Xmllint({QStringLiteral("--valid"), QStringLiteral("--noout"), file}, &out), 0) << out.toStdString();
    EXPECT_EQ(XPath(file, QStringLiteral("count(//Item[@CID='Cell'])")), QStringLiteral("5"));
    // The [5] counts among the items of one parent, so this also needs all five rows to be on the
    // same page.
    EXPECT_EQ(XPath(file, QStringLiteral("//Item[@CID='Cell'][5]")), QStringLiteral("row 5"));
}

TEST_F(LiveTest, TheFilterComponentOffersTheFormatWhileItExists)
{
    ASSERT_TRUE(QRExportFilterLibrary);
    {
        // The inner block ends the component's life before the last lookup.
        TQRXMLSFilter component(nullptr);
        TQRExportFilterLibraryEntry* entry = QRExportFilterLibrary->GetFilterByExtension(QStringLiteral("qrx"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->FName, QStringLiteral("QRX document (XML)"));
    }
    EXPECT_EQ(QRExportFilterLibrary->GetFilterByExtension(QStringLiteral("QRX")), nullptr);
}

TEST_F(LiveTest, AModalXMLPreviewShowsTheWholeDocumentAndWaits)
{
    ListReport list(60);
    list.report->PreviewXML(true);
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls[0], QStringLiteral("SetDocument 0"));
    // Seven entries, for example, mean three pages: the newpage calls fill indexes 1 to 3, so
    // calls[pages] is the last of them. The size check above keeps this unsigned subtraction from
    // wrapping.
    const size_t pages = calls.size() - 4;
    EXPECT_GE(pages, 2u);
    EXPECT_EQ(calls[pages], QStringLiteral("newpage %1").arg(pages));
    EXPECT_EQ(calls[pages + 1], QStringLiteral("ReportCompleted -1"));
    EXPECT_EQ(calls[pages + 2], QStringLiteral("ShowModal")) << "shown modally once every page is there";
    EXPECT_EQ(calls.back(), QStringLiteral("free"));
}
