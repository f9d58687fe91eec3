// What the preview's Save proposes and what a chosen name is saved as, with and without filters
// registered.
#include "report/preview/QRPreviewSaveTarget.h"

#include <gtest/gtest.h>

namespace {

// A filter that only names its extension.
template <const char* Ext>
class ExtFilter : public TQRExportFilter {
public:
    using TQRExportFilter::TQRExportFilter;
    // The extension comes back in upper case, the spelling the saved types are compared in below.
    UnicodeString GetExtension() override { return QString::fromLatin1(Ext); }
    UnicodeString GetFilterName() override { return QStringLiteral("Filter ") + QString::fromLatin1(Ext); }
};

// These are named arrays because a string literal can't be a template argument; an array with
// static storage can, and each one gives ExtFilter a type of its own.
constexpr char csv[] = "CSV";
constexpr char htm[] = "HTM";
constexpr char xlsx[] = "XLSX";

} // namespace

TEST(PreviewSaveTarget, TheProposalUsesTheDefaultTypeOnlyWhenAFilterWritesIt)
{
    // An empty library and no library at all give the same proposal, so a caller may pass null.
    TQRExportFilterLibrary none;
    EXPECT_EQ(QRProposedSaveName(stPDF, &none), u"*.VOR") << "no PDF filter: the page file is proposed";
    EXPECT_EQ(QRProposedSaveName(stPDF, nullptr), u"*.VOR");
    EXPECT_EQ(QRProposedSaveName(stVOR, &none), u"*.VOR");
    TQRExportFilterLibrary some;
    some.AddFilter(QRExportFilterClassOf<ExtFilter<csv>>(QStringLiteral("TCsv")));
    some.AddFilter(QRExportFilterClassOf<ExtFilter<htm>>(QStringLiteral("THtm")));
    EXPECT_EQ(QRProposedSaveName(stCSV, &some), u"*.CSV");
    // The proposal keeps the type's own spelling: the filter reports HTM, yet the name ends in
    // HTML.
    EXPECT_EQ(QRProposedSaveName(stHTML, &some), u"*.HTML") << "HTML is written by the HTM filter";
    EXPECT_EQ(QRProposedSaveName(stXLSX, &some), u"*.VOR");
}

TEST(PreviewSaveTarget, AChosenNameSavesAsItsExtensionOrTheChosenEntrys)
{
    TQRExportFilterLibrary library;
    library.AddFilter(QRExportFilterClassOf<ExtFilter<csv>>(QStringLiteral("TCsv")));
    library.AddFilter(QRExportFilterClassOf<ExtFilter<xlsx>>(QStringLiteral("TXlsx")));
    struct Case {
        const char* chosen;
        // Counts from 1: entry 1 is the page file, 2 and 3 are the filters in the order they were
        // added. Entry 9 lies past the end, so defaultType decides and "/tmp/report" becomes
        // "/tmp/report.PDF".
        int filterIndex;
        TPrevSaveType defaultType;
        const char* fileName;
        // Upper case and at most four characters: "backup" gives "BACK" while the file name keeps
        // its full ending. A typed extension wins over the chosen entry, so "report.vor" with
        // entry 2 stays VOR.
        const char* ext;
    } cases[] = {
        {"/tmp/report", 1, stPDF, "/tmp/report.VOR", "VOR"},
        {"/tmp/report", 2, stPDF, "/tmp/report.CSV", "CSV"},
        {"/tmp/report", 3, stPDF, "/tmp/report.XLSX", "XLSX"},
        {"/tmp/report", 9, stPDF, "/tmp/report.PDF", "PDF"},
        {"/tmp/report.", 1, stPDF, "/tmp/report.VOR", "VOR"},
        {"/tmp/report.pdf", 1, stPDF, "/tmp/report.pdf", "PDF"},
        {"/tmp/report.vor", 2, stPDF, "/tmp/report.vor", "VOR"},
        {"/tmp/page.html", 1, stPDF, "/tmp/page.html", "HTML"},
        {"/tmp/data.backup", 1, stPDF, "/tmp/data.backup", "BACK"},
        {"/tmp/帳票.xlsx", 1, stPDF, "/tmp/帳票.xlsx", "XLSX"},
    };
    for (const Case& c : cases) {
        const TQRSaveChoice choice = QRSaveChoice(QString::fromUtf8(c.chosen), c.filterIndex, c.defaultType, &library);
        EXPECT_EQ(choice.FileName, QString::fromUtf8(c.fileName)) << c.chosen << " " << c.filterIndex;
        EXPECT_EQ(choice.Ext, QString::fromUtf8(c.ext)) << c.chosen << " " << c.filterIndex;
    }
}

TEST(PreviewSaveTarget, FiltersAreFoundByExtensionAndTheSpreadsheetGetsItsMark)
{
    TQRExportFilterLibrary library;
    library.AddFilter(QRExportFilterClassOf<ExtFilter<htm>>(QStringLiteral("THtm")));
    library.AddFilter(QRExportFilterClassOf<ExtFilter<xlsx>>(QStringLiteral("TXlsx")));
    // The result is compared by address with the library's own filter object, so HTML and HTM must
    // lead to the very same instance.
    EXPECT_EQ(QRSaveFilterFor(QStringLiteral("HTML"), &library), library.Filters()[0].get());
    EXPECT_EQ(QRSaveFilterFor(QStringLiteral("HTM"), &library), library.Filters()[0].get());
    EXPECT_EQ(QRSaveFilterFor(QStringLiteral("XLSX"), &library), library.Filters()[1].get());
    EXPECT_EQ(QRSaveFilterFor(QStringLiteral("PDF"), &library), nullptr);
    EXPECT_EQ(QRSaveFilterFor(QStringLiteral("PDF"), nullptr), nullptr);
    // The name for XLSX gets "+++" in front; the name for HTML passes through unchanged.
    EXPECT_EQ(QRFilterFileName(QStringLiteral("/tmp/book.xlsx"), QStringLiteral("XLSX")), u"+++/tmp/book.xlsx");
    EXPECT_EQ(QRFilterFileName(QStringLiteral("/tmp/page.html"), QStringLiteral("HTML")), u"/tmp/page.html");
}
