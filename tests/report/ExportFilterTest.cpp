/*
 * Checks how export filters are registered, found and told apart by kind, and what starting and
 * stopping the report engine sets up and frees. The filter tests build small filter classes and a
 * library of their own, so they leave the engine's shared registry alone. Three of the engine
 * tests stop the engine, put a colour count, a locale or export services in place, start it, and
 * read the global values the start has chosen. EngineRestart brackets those three, because values
 * picked up by a start would otherwise carry over into later tests.
 */
#include "report/core/QREngine.h"
#include "report/core/QRExportServices.h"
#include "report/core/QRUnits.h"
#include "report/device/QRExportFilter.h"
#include "report/device/QRPrinter.h"

#include "platform/gui/Screen.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// A filter with a name and an extension chosen by the test, counting how many were made.
template <int N>
class NamedFilter : public TQRExportFilter {
public:
    explicit NamedFilter(const UnicodeString& fileName) : TQRExportFilter(fileName) { ++made; }
    UnicodeString GetFilterName() override { return name; }
    UnicodeString GetExtension() override { return extension; }
    // Static because the library makes its own instance to read the name, so a test has no object
    // to set them on; they must be filled before AddFilter.
    static inline UnicodeString name;
    static inline UnicodeString extension;
    static inline int made = 0;
};

// A filter that refuses to be made.
class BrokenFilter : public TQRExportFilter {
public:
    // The base part is built first and the throw then undoes it, so no object results and a caller
    // wanting the name gets an exception instead.
    explicit BrokenFilter(const UnicodeString& fileName) : TQRExportFilter(fileName)
    {
        throw Exception(QStringLiteral("no"));
    }
};

// An HTML document filter as report/export will make one: a filter implementing the engine's face.
class HTMLFilter : public TQRExportFilter, public IQRHTMLDocumentFilter {
public:
    using TQRExportFilter::TQRExportFilter;
    void acceptHTMLTag(const UnicodeString&, int) override {}
    void acceptImageURL(TControl*, int, int) override {}
    void EnableJavascript(TComponent*) override {}
};
class DerivedHTMLFilter : public HTMLFilter {
public:
    using HTMLFilter::HTMLFilter;
};

// Restarts the engine for a test and again afterwards, so start-up values can be chosen.
struct EngineRestart {
    // The engine must be down before a test sets its overrides, since the next start is what picks
    // them up.
    EngineRestart() { QRStopEngine(); }
    ~EngineRestart()
    {
        // Order matters: the overrides are cleared while the engine is down, and the start that
        // follows reads the machine's own values again. Started first, it would leave the last
        // case's colours or locale to later tests.
        QRStopEngine();
        Screen()->SetNumColorsOverride(std::nullopt);
        SetSystemLocaleOverride(nullptr);
        QRStartEngine();
    }
};

} // namespace

TEST(ExportFilter, TheBaseFilterAnswersAsAnAbstractFilter)
{
    TQRExportFilter filter(QStringLiteral("out.txt"));
    EXPECT_EQ(filter.FFilename, QStringLiteral("out.txt"));
    EXPECT_EQ(filter.GetDescription(), QStringLiteral("Abstract non-working export filter"));
    EXPECT_EQ(filter.GetFilterName(), QStringLiteral("Abstract filter"));
    EXPECT_EQ(filter.GetExtension(), QString());
    EXPECT_EQ(filter.GetVendorName(), QStringLiteral("Ledgrin"));
    EXPECT_FALSE(filter.GetStreaming());
    EXPECT_EQ(filter.FOwner, nullptr);
    ASSERT_TRUE(filter.finalDoc);
    EXPECT_EQ(filter.finalDoc->Count(), 0);
    EXPECT_FALSE(filter.FActive);
    filter.Start(2100, 2970, nullptr);
    EXPECT_TRUE(filter.FActive);
    filter.EndPage();
    filter.NewPage();
    filter.TextOut(0, 0, nullptr, clWhite, taLeftJustify, QStringLiteral("x"));
    filter.TextOutRec(TExportInfoRec{});
    filter.Finish();
    EXPECT_FALSE(filter.FActive);
}

TEST(ExportFilter, TheRegistryKeepsOneEntryPerClassAndFindsExtensionsWithoutCase)
{
    using Csv = NamedFilter<1>;
    using Xlsx = NamedFilter<2>;
    Csv::name = QStringLiteral("CSV file");
    Csv::extension = QStringLiteral("CSV");
    Xlsx::name = QStringLiteral("Excel workbook");
    Xlsx::extension = QStringLiteral("xlsx");
    TQRExportFilterLibrary library;
    EXPECT_EQ(library.GetSaveDialogFilter(), QStringLiteral("Sheetloom file(*.VOR)|*.VOR"));
    library.AddFilter(QRExportFilterClassOf<Csv>(QStringLiteral("TQRCSVFilter")));
    library.AddFilter(QRExportFilterClassOf<Xlsx>(QStringLiteral("TQRXLSXFilter")));
    // The second CSV registration still makes a probe, which is why Csv::made reaches 2, but the
    // list stays at two entries.
    library.AddFilter(QRExportFilterClassOf<Csv>(QStringLiteral("TQRCSVFilter")));
    EXPECT_EQ(Csv::made, 2) << "a probe is made to read the name, and freed";
    ASSERT_EQ(library.Filters().size(), 2u);
    EXPECT_EQ(library.GetSaveDialogFilter(),
              QStringLiteral("Sheetloom file(*.VOR)|*.VOR|CSV file (*.CSV)|*.CSV|Excel workbook (*.xlsx)|*.xlsx"));

    // A null name marks an extension that must find no entry: pdf was not registered, and the
    // empty extension matches nothing.
    const struct {
        const char* ext;
        const char* name;
    } lookups[] = {{"csv", "CSV file"}, {"CSV", "CSV file"}, {"XLSX", "Excel workbook"}, {"pdf", nullptr}, {"", nullptr}};
    for (const auto& l : lookups) {
        TQRExportFilterLibraryEntry* entry = library.GetFilterByExtension(QString::fromLatin1(l.ext));
        if (!l.name)
            EXPECT_EQ(entry, nullptr) << l.ext;
        else
            ASSERT_TRUE(entry && entry->FName == QString::fromLatin1(l.name)) << l.ext;
    }
    // The entry makes filters for a file.
    auto made = library.GetFilterByExtension(QStringLiteral("csv"))->FExportFilterClass.Create(QStringLiteral("a.csv"));
    EXPECT_EQ(made->FFilename, QStringLiteral("a.csv"));

    // Removal goes by the filter's name and never raises.
    library.RemoveFilter(QRExportFilterClassOf<BrokenFilter>(QStringLiteral("TBroken")));
    // An empty class has nothing to make a probe from, and the broken one throws while being made;
    // neither call disturbs the list, so the CSV removal leaves exactly one entry.
    library.RemoveFilter(TQRExportFilterClass());
    library.RemoveFilter(QRExportFilterClassOf<Csv>(QStringLiteral("TQRCSVFilter")));
    ASSERT_EQ(library.Filters().size(), 1u);
    EXPECT_EQ(library.Filters()[0]->FName, QStringLiteral("Excel workbook"));
}

TEST(ExportFilter, ClassTestsAdmitDescendantsAndOnlyTheirOwnClass)
{
    HTMLFilter html{QString()};
    DerivedHTMLFilter derived{QString()};
    TQRExportFilter plain{QString()};
    EXPECT_EQ(AsHTMLDocumentFilter(&html), &html);
    EXPECT_EQ(AsHTMLDocumentFilter(&derived), &derived);
    EXPECT_EQ(AsHTMLDocumentFilter(&plain), nullptr);
    EXPECT_EQ(AsHTMLDocumentFilter(nullptr), nullptr);
    EXPECT_EQ(AsPDFDocumentFilter(&html), nullptr);
    EXPECT_EQ(AsXLSXDocumentFilter(&html), nullptr);
    EXPECT_EQ(AsXDocumentFilter(&html), nullptr);
}

TEST(EngineStart, ChoosesThePaintSetByTheScreensColours)
{
    // The limit lies between 256 and 257 colours: up to 256 the plainer set is used, above it the
    // hiColor set. The count -1 goes with hiColor too.
    const struct {
        int colors;
        bool hiColor;
    } cases[] = {{256, false}, {16, false}, {2, false}, {257, true}, {65536, true}, {-1, true}};
    for (const auto& c : cases) {
        EngineRestart restart;
        Screen()->SetNumColorsOverride(c.colors);
        QRStartEngine();
        EXPECT_EQ(QRDesignPaint.RulerMinorColor, c.hiColor ? 0xF9F9F9 : 0xC0C0C0) << c.colors;
        EXPECT_EQ(QRDesignPaint.MarginStyle, c.hiColor ? psDot : psDash) << c.colors;
        EXPECT_EQ(QRDesignPaint.BandOutlineColor, c.hiColor ? 0x606060 : 0x808080) << c.colors;
        EXPECT_EQ(QRDesignPaint.RulerFontName, QStringLiteral("Small Fonts"));
        EXPECT_EQ(QRDesignPaint.RulerFontSize, 6);
    }
}

TEST(EngineStart, ReadsTheLocaleOnceAndStartsPagesInItsUnit)
{
    const struct {
        QLocale locale;
        LCID lcid;
        bool inches;
        TQRPaperSize paper;
    } cases[] = {
        {QLocale(QLocale::Japanese, QLocale::Japan), 0x0411, false, TQRPaperSize::A4},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0x0409, true, TQRPaperSize::Letter},
        {QLocale(QLocale::German, QLocale::Germany), 0x0407, false, TQRPaperSize::A4},
    };
    for (const auto& c : cases) {
        EngineRestart restart;
        // The override takes the address of the case's locale; the cases array outlives restart,
        // so the pointer stays good until the destructor resets it.
        SetSystemLocaleOverride(&c.locale);
        QRStartEngine();
        EXPECT_EQ(QRSystemLocale, c.lcid);
        // The primary language is the low ten bits of the LCID: 0x0411 gives 0x11, Japanese, while
        // 0x0409 gives 0x09.
        EXPECT_EQ(PRIMARYLANGID(QRSystemLocale) == LANG_JAPANESE, c.locale.language() == QLocale::Japanese);
        EXPECT_EQ(QRLocaleUsesInches, c.inches);
        EXPECT_EQ(QRDefaultUnits(), c.inches ? TQRUnit::Inches : TQRUnit::MM);
        // Built after the start, so it takes its paper and unit from the values just chosen; it is
        // also destroyed before restart stops the engine.
        TQRPage page(nullptr);
        EXPECT_EQ(page.GetPaperSize(), c.paper);
        EXPECT_EQ(page.GetUnits(), c.inches ? TQRUnit::Inches : TQRUnit::MM);
    }
}

TEST(EngineStart, MakesTheRegistryAndTheInterfacesAndTheStopFreesThem)
{
    EngineRestart restart;
    EXPECT_FALSE(QREngineStarted());
    EXPECT_EQ(QRExportFilterLibrary, nullptr);

    // Classes registered by report/export before the start are taken by it.
    TQRExportServices services;
    services.XMLStandardPreviewInterface = {QStringLiteral("TQRXMLStandardPreviewInterface"),
                                            [](TComponent*) -> TComponent* { return nullptr; }};
    // Kept so that the test's services can be replaced before the engine starts again.
    const TQRExportServices saved = QRExportServices();
    RegisterExportServices(services);
    QRStartEngine();
    EXPECT_TRUE(QREngineStarted());
    ASSERT_TRUE(QRExportFilterLibrary);
    EXPECT_TRUE(QRExportFilterLibrary->Filters().empty());
    EXPECT_EQ(GlobalXMLPreviewInterface.ClassName, QStringLiteral("TQRXMLStandardPreviewInterface"));
    RegisterHyperlinkSource(QStringLiteral("INV:"), [](TObject*, const UnicodeString&) {});
    TQRPrinter* shared = MakeQRPrinter();
    EXPECT_TRUE(shared);
    QRStartEngine();  // a second start changes nothing
    EXPECT_EQ(MakeQRPrinter(), shared);

    QRStopEngine();
    EXPECT_EQ(QRExportFilterLibrary, nullptr);
    EXPECT_FALSE(GlobalXMLPreviewInterface);
    EXPECT_TRUE(QRHyperlinkSources().empty());
    // Must come before restart is destroyed, as its destructor starts the engine and would take
    // the test's classes.
    RegisterExportServices(saved);
}

TEST(EngineStart, LinkSourcesAreKeptInOrderAndRemovedBySignature)
{
    // Two entries share a signature, with another between them. One removal takes only the first
    // INV: entry, leaving EST: and then INV:, so a duplicate needs a removal of its own.
    RegisterHyperlinkSource(QStringLiteral("INV:"), [](TObject*, const UnicodeString&) {});
    RegisterHyperlinkSource(QStringLiteral("EST:"), [](TObject*, const UnicodeString&) {});
    RegisterHyperlinkSource(QStringLiteral("INV:"), [](TObject*, const UnicodeString&) {});
    UnregisterHyperlinkSource(QStringLiteral("inv:"));
    EXPECT_EQ(QRHyperlinkSources().size(), 3u) << "signatures compare with case";
    UnregisterHyperlinkSource(QStringLiteral("INV:"));
    ASSERT_EQ(QRHyperlinkSources().size(), 2u);
    EXPECT_EQ(QRHyperlinkSources()[0].Signature, QStringLiteral("EST:"));
    EXPECT_EQ(QRHyperlinkSources()[1].Signature, QStringLiteral("INV:"));
    // Empties the process-wide list so that the entries left over do not reach later tests.
    FreeHyperlinkSources();
    EXPECT_TRUE(QRHyperlinkSources().empty());
}
