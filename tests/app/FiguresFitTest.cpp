// What a field or an item cell cannot hold, as the page, the PDF and paper show it: a figure
// whole (in smaller type where its own is too wide) or marked "#" when even the smallest type
// cannot hold it, never cut to another number; any other text cut to the same characters
// everywhere, from the end its alignment keeps. Typed as a user types; the PDF read back by
// poppler and drawn by poppler, MuPDF and Ghostscript; the print job read back too.
#include "MainWindowSupport.h"
#include "PrintTestSupport.h"

#include "tests/common/PdfTools.h"
#include "tests/common/TestSupport.h"
#include "tests/pdf/PageRenders.h"
#include "tests/pdf/PdfReaders.h"

#include <QImage>

#include <gtest/gtest.h>

using apptest::MainWindow;
using testsupport::PdfWord;

// The helpers' own namespace: the test files of a batch compile as one.
namespace figuresfit {

constexpr int Qty = 2, Price = 4, Amount = 5;
constexpr double PointsPerMM = 72 / 25.4;
// The resolution the PDF renders are drawn at.
constexpr int RenderDpi = 150;

// A rectangle in millimetres on the page.
struct MMRect {
    Extended left, top, width, height;
};

// A field's rectangle from its record.
MMRect fieldRect(const char* name)
{
    const typDocCompo* r = apptest::record(name);
    return {r->Left, r->Top, r->Width, r->Height};
}

// An item cell's rectangle as the table is printed: its column's record across, the table's
// height shared by its rows down.
MMRect cellRect(const MainWindow& w, int row, int col)
{
    const typDocCompo* table = apptest::record("Grid");
    const typDocCompo* column = FindCompo(GridColumnName(0, col));
    const int rows = w.grid()->RowCount();
    return {column->Left, table->Top + table->Height * row / rows, column->Width, table->Height / rows};
}

// The words of a PDF page whose middle lies across the rectangle and down within it, a text
// grown above a low field's box included; joined in the order pdftotext reads them.
QString wordsIn(const std::vector<PdfWord>& words, const MMRect& r)
{
    const QRectF across(r.left * PointsPerMM, (r.top - 4) * PointsPerMM, r.width * PointsPerMM, (r.height + 4) * PointsPerMM);
    QString text;
    for (const PdfWord& word : words)
        if (across.contains(word.box.center()))
            text += word.text;
    return text;
}

// True when every word in the rectangle lies within it from side to side.
bool wordsWithin(const std::vector<PdfWord>& words, const MMRect& r)
{
    const double left = r.left * PointsPerMM, right = (r.left + r.width) * PointsPerMM;
    const QRectF across(left, (r.top - 4) * PointsPerMM, right - left, (r.height + 4) * PointsPerMM);
    for (const PdfWord& word : words)
        if (across.contains(word.box.center()) && (word.box.left() < left - 0.5 || word.box.right() > right + 0.5))
            return false;
    return true;
}

// The runs of ink across an area of a picture: columns holding ink, separated by columns
// without. A figure drawn whole shows one run for each of its characters.
int inkRuns(const QImage& image, const QRect& area)
{
    const QRect a = area.intersected(image.rect());
    int runs = 0;
    bool inRun = false;
    for (int x = a.left(); x <= a.right(); ++x) {
        bool ink = false;
        for (int y = a.top(); y <= a.bottom() && !ink; ++y)
            ink = pagerenders::Ink(image.pixel(x, y));
        runs += ink && !inRun ? 1 : 0;
        inRun = ink;
    }
    return runs;
}

// The pixels on a page drawn at `dpi` where the words in the rectangle lie: across the
// rectangle, `inset` millimetres in from its sides (off a frame's lines), and down the words'
// own boxes (off the lines above and below them).
QRect wordPixels(const std::vector<PdfWord>& words, const MMRect& r, int dpi, double inset)
{
    const QRectF across(r.left * PointsPerMM, (r.top - 4) * PointsPerMM, r.width * PointsPerMM, (r.height + 4) * PointsPerMM);
    QRectF boxes;
    for (const PdfWord& word : words)
        if (across.contains(word.box.center()))
            boxes = boxes.united(word.box);
    const double perMM = dpi / 25.4, perPoint = dpi / 72.0;
    return QRect(QPoint(int((r.left + inset) * perMM), int(boxes.top() * perPoint)),
                 QPoint(int((r.left + r.width - inset) * perMM), int(boxes.bottom() * perPoint)));
}

// The screen's picture of a field.
QImage fieldPicture(MainWindow& w, const char* name)
{
    return w.field(name)->Widget()->grab().toImage();
}

// The screen's picture of an item cell, inside its frame.
QImage cellPicture(MainWindow& w, int row, int col)
{
    const TRect cell = w.grid()->CellRect(col, row);
    return w.grid()->Widget()->grab().toImage().copy(cell.Left + 2, cell.Top + 2, cell.Width() - 4, cell.Height() - 4);
}

// The text without its blanks, the ideographic space too.
QString squeezed(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// The text squeezed, without its characters beyond the basic plane.
QString inPlane(const QString& text)
{
    QString kept = squeezed(text);
    kept.removeIf([](QChar c) { return c.isSurrogate(); });
    return kept;
}

// Keeps a picture for a person to look at, when the pictures are kept.
void keep(const QImage& picture, const QString& name)
{
    if (const QString folder = testsupport::picturesFolder(); !folder.isEmpty())
        picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The words of the page printed through F4 to a fake printer at 300 dpi, as poppler reads them
// once the page is written out as the printer got it, and then placed as on the PDF's page.
std::vector<PdfWord> printedWords(MainWindow& w)
{
    constexpr int PrinterDpi = 300;
    std::vector<TFakePrinterBackend::Job> jobs;
    const apptest::ScopedKeptJobs printers(&jobs, apptest::MarginlessPrinter(PrinterDpi));
    QTest::keyClick(w.form->Widget(), Qt::Key_F4);
    w.form->Widget()->activateWindow();
    if (jobs.empty() || jobs.back().pictures.empty()) {
        ADD_FAILURE() << "nothing was printed";
        return {};
    }
    const QPicture& page = *jobs.back().pictures.front();
    const QString pdf = w.path(QStringLiteral("printed.pdf"));
    apptest::PrintedText(page, pdf);
    // The file counts the printer's pixels at the picture's own resolution.
    const double scale = double(page.logicalDpiX()) / PrinterDpi;
    std::vector<PdfWord> words = testsupport::PdfWords(pdf, 1);
    for (PdfWord& word : words)
        word.box = QRectF(word.box.topLeft() * scale, word.box.size() * scale);
    return words;
}

// Sets a field's record and shows the page again, as the layout commands do.
void reshape(MainWindow& w, const char* name, const std::function<void(typDocCompo&)>& change)
{
    change(*apptest::record(name));
    w.form->RebuildPage();
}

} // namespace figuresfit

TEST(FiguresFit, QuantitiesPricesAndTotalsStayWholeOnThePageInThePdfAndOnPaper)
{
    using namespace figuresfit;
    if (!testsupport::PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    // 10,000 sheets at 12 showed as "10,00" beside an amount of 120,000; the totals of 123,456 at
    // 98,765,432 lost their left end on the page and their right end in the PDF.
    MainWindow w;
    w.typeCell(1, Qty, QStringLiteral("10000"));
    w.typeCell(1, Price, QStringLiteral("12"));
    w.typeCell(2, Qty, QStringLiteral("123456"));
    w.typeCell(2, Price, QStringLiteral("98765432"));
    w.field("NameEdit")->SetFocus();

    const struct {
        int row, col;  // an item cell, or row 0 and a field's name
        const char* field;
        QString figure;
    } figures[] = {
        {1, Qty, nullptr, QStringLiteral("10,000")},
        {1, Price, nullptr, QStringLiteral("12")},
        {1, Amount, nullptr, QStringLiteral("120,000")},
        {2, Qty, nullptr, QStringLiteral("123,456")},
        {2, Price, nullptr, QStringLiteral("98,765,432")},
        {2, Amount, nullptr, QStringLiteral("12,193,185,172,992")},
        {0, 0, "SubtotalEdit", QStringLiteral("12,193,185,292,992")},
        {0, 0, "TaxEdit", QStringLiteral("1,219,318,529,299")},
        {0, 0, "TotalEdit", QStringLiteral("13,412,503,822,291")},
        {0, 0, "MoneyEdit", QStringLiteral("¥13,412,503,822,291")},
    };
    // The page decides each figure whole.
    std::map<QString, double> scales;
    for (const auto& f : figures) {
        SCOPED_TRACE(f.figure.toStdString());
        const TTextFit fit = f.field ? w.field(f.field)->GetDispFit() : w.grid()->GetCellFit(f.row, f.col);
        EXPECT_EQ(fit.Text, f.figure);
        EXPECT_LE(fit.Scale, 1.0);
        scales[f.figure] = fit.Scale;
        keep(f.field ? fieldPicture(w, f.field) : cellPicture(w, f.row, f.col), QStringLiteral("figure-%1").arg(f.figure));
    }
    EXPECT_EQ(scales[QStringLiteral("12")], 1.0) << "a figure that fits keeps its type";
    EXPECT_LT(scales[QStringLiteral("12,193,185,172,992")], 1.0) << "a wide one is set smaller";

    // The PDF holds each figure whole in its cell or field, and three readers draw it so.
    const QString pdf = w.pdf();
    const std::vector<PdfWord> words = testsupport::PdfWords(pdf, 1);
    for (const auto& f : figures) {
        SCOPED_TRACE(f.figure.toStdString());
        const MMRect r = f.field ? fieldRect(f.field) : cellRect(w, f.row, f.col);
        EXPECT_EQ(wordsIn(words, r), f.figure);
        EXPECT_TRUE(wordsWithin(words, r));
    }

    // Paper holds them too, and no note was needed.
    const std::vector<PdfWord> printed = printedWords(w);
    for (const auto& f : figures)
        EXPECT_EQ(wordsIn(printed, f.field ? fieldRect(f.field) : cellRect(w, f.row, f.col)), f.figure) << "on paper";
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();

    // Every zoom takes the same decision.
    for (const char* zoom : {"200%", "50%", "90%"}) {
        ASSERT_TRUE(w.chooseMenu({QStringLiteral("表示(&V)"), QStringLiteral("ズーム(&Z)"), QString::fromLatin1(zoom)}));
        for (const auto& f : figures) {
            const TTextFit fit = f.field ? w.field(f.field)->GetDispFit() : w.grid()->GetCellFit(f.row, f.col);
            EXPECT_EQ(fit.Text, f.figure) << zoom;
            EXPECT_EQ(fit.Scale, scales[f.figure]) << zoom << " " << f.figure.toStdString();
        }
        if (QLatin1String(zoom) == QLatin1String("200%"))
            keep(w.page()->grab().toImage(), QStringLiteral("figures-page-200"));
    }

    // Three readers draw each figure whole: one run of ink for each character, none spilling
    // over the cell's or the field's sides.
    if (!pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, mupdf-tools or ghostscript is not installed";
    for (const pagerenders::Render& render : pagerenders::RenderWithThreeReaders(pdf, RenderDpi, w.path(QString()))) {
        SCOPED_TRACE(render.reader.toStdString());
        ASSERT_FALSE(render.image.isNull());
        keep(render.image, QStringLiteral("figures-pdf-") + render.reader);
        for (const auto& f : figures) {
            const MMRect r = f.field ? fieldRect(f.field) : cellRect(w, f.row, f.col);
            const double inset = f.field && !apptest::record(f.field)->Border ? 0 : 0.3;
            EXPECT_EQ(inkRuns(render.image, wordPixels(words, r, RenderDpi, inset)), f.figure.size()) << f.figure.toStdString();
        }
    }
}

TEST(FiguresFit, AFigureIsWholeInItsTypeInSmallerTypeOrMarkedByTheWidthOfItsField)
{
    using namespace figuresfit;
    if (!testsupport::PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    const struct {
        double width;  // millimetres
        bool smaller;
        bool marked;
    } cases[] = {{45, false, false}, {20, true, false}, {8, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        MainWindow w;
        reshape(w, "SubtotalEdit", [&](typDocCompo& r) { r.Width = c.width; });
        w.typeField("SubtotalEdit", QStringLiteral("1234567"));
        w.key(Qt::Key_Return);
        const TTextFit fit = w.field("SubtotalEdit")->GetDispFit();
        keep(fieldPicture(w, "SubtotalEdit"), QStringLiteral("subtotal-%1mm").arg(c.width));
        if (c.marked) {
            EXPECT_FALSE(fit.Text.isEmpty());
            EXPECT_EQ(fit.Text, QString(fit.Text.size(), u'#'));
            EXPECT_EQ(fit.Scale, 1.0);
        } else {
            EXPECT_EQ(fit.Text, QStringLiteral("1,234,567"));
            EXPECT_EQ(fit.Scale < 1.0, c.smaller) << fit.Scale;
            // The floor: half the field's 15 points, rounded up.
            EXPECT_GE(fit.Scale * 15, 8.0);
        }
        const QString pdf = w.pdf();
        const std::vector<PdfWord> words = testsupport::PdfWords(pdf, 1);
        EXPECT_EQ(wordsIn(words, fieldRect("SubtotalEdit")), fit.Text);
        EXPECT_TRUE(wordsWithin(words, fieldRect("SubtotalEdit")));
        // The PDF's note names the field whose figure is marked, and only then is there one.
        if (c.marked) {
            ASSERT_EQ(w.boxTexts().size(), 1);
            EXPECT_TRUE(w.boxTexts().front().contains(QStringLiteral("「#」の印"))) << w.boxTexts().front().toStdString();
            EXPECT_TRUE(w.boxTexts().front().endsWith(QStringLiteral("\n小計"))) << w.boxTexts().front().toStdString();
        } else {
            EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
        }
        EXPECT_EQ(wordsIn(printedWords(w), fieldRect("SubtotalEdit")), fit.Text) << "on paper";
        if (c.marked) {
            ASSERT_EQ(w.boxTexts().size(), 2);
            EXPECT_TRUE(w.boxTexts().back().startsWith(QStringLiteral("印刷した書類には"))) << w.boxTexts().back().toStdString();
            EXPECT_TRUE(w.boxTexts().back().endsWith(QStringLiteral("\n小計"))) << w.boxTexts().back().toStdString();
        }
    }
}

TEST(FiguresFit, AFigureWithMoreCharactersThanDigitBoxesIsMarkedInEveryBox)
{
    using namespace figuresfit;
    if (!testsupport::PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    MainWindow w;
    // The subtotal in five boxes, the billed amount in seven, the quantities in four.
    reshape(w, "SubtotalEdit", [](typDocCompo& r) {
        r.FigureLine = true;
        r.Figures = 5;
    });
    reshape(w, "MoneyEdit", [](typDocCompo& r) {
        r.FigureLine = true;
        r.Figures = 7;
    });
    FindCompo(GridColumnName(0, Qty))->FigureLine = true;
    FindCompo(GridColumnName(0, Qty))->Figures = 4;
    w.typeCell(1, Qty, QStringLiteral("10000"));
    w.typeCell(1, Price, QStringLiteral("11"));
    w.typeCell(2, Qty, QStringLiteral("7"));
    w.typeCell(2, Price, QStringLiteral("30"));
    w.field("NameEdit")->SetFocus();

    const struct {
        const char* what;
        TTextFit fit;
        MMRect rect;
        QString shown;  // what every box holds, left to right
    } cases[] = {
        // "110,210" has seven characters for five boxes: its last five would read 0,210.
        {"subtotal", w.field("SubtotalEdit")->GetDispFit(), fieldRect("SubtotalEdit"), QStringLiteral("#####")},
        // "¥121,231" leaves only the yen sign out of its seven boxes.
        {"billed amount", w.field("MoneyEdit")->GetDispFit(), fieldRect("MoneyEdit"), QStringLiteral("121,231")},
        // "10,000" in four boxes would read 0,000; 7 fits.
        {"quantity 10,000", w.grid()->GetCellFit(1, Qty), cellRect(w, 1, Qty), QStringLiteral("####")},
        {"quantity 7", w.grid()->GetCellFit(2, Qty), cellRect(w, 2, Qty), QStringLiteral("7")},
    };
    const QString pdf = w.pdf();
    const std::vector<PdfWord> words = testsupport::PdfWords(pdf, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.fit.Text.endsWith(c.shown)) << c.fit.Text.toStdString();
        EXPECT_EQ(wordsIn(words, c.rect), c.shown);
    }
    keep(w.page()->grab().toImage(), QStringLiteral("digit-boxes-page"));
    ASSERT_EQ(w.boxTexts().size(), 1);
    EXPECT_TRUE(w.boxTexts().front().endsWith(QStringLiteral("\n小計\n明細1行目の数量"))) << w.boxTexts().front().toStdString();
    const std::vector<PdfWord> printed = printedWords(w);
    for (const auto& c : cases)
        EXPECT_EQ(wordsIn(printed, c.rect), c.shown) << c.what << " on paper";
    FindCompo(GridColumnName(0, Qty))->FigureLine = false;
}

TEST(FiguresFit, ATextTooLongForItsFieldKeepsTheSameCharactersOnThePageInThePdfAndOnPaper)
{
    using namespace figuresfit;
    if (!testsupport::PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    const QString company = QStringLiteral("髙﨑𠮷𩸽㈱①　株式会社ナガイナマエ取引先ホールディングス東日本営業本部");
    // The name pasted over and over, wider than Qt adds up in one measure (some 13,000 ems at the
    // size texts are fitted at), which kept thousands of characters: the page showed their end,
    // paper their start.
    QString pasted;
    for (int i = 0; pasted.size() < 30000; ++i)
        pasted += company + QString::number(i);
    const struct {
        int alignment;
        const char* end;
        const QString& name;
    } cases[] = {{0, "left", company},
                 {1, "right", company},
                 {2, "middle", company},
                 {1, "right-pasted", pasted},
                 {2, "middle-pasted", pasted}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        const QString& name = c.name;
        MainWindow w;
        reshape(w, "NameEdit", [&](typDocCompo& r) { r.Alignment = std::uint8_t(c.alignment); });
        w.commitField("NameEdit", name);
        w.field("ItemEdit")->SetFocus();
        const QString kept = w.field("NameEdit")->GetDispFit().Text;
        ASSERT_FALSE(kept.isEmpty());
        ASSERT_LT(kept.size(), name.size());
        switch (c.alignment) {
        case 0: EXPECT_TRUE(name.startsWith(kept)) << kept.toStdString(); break;
        case 1: EXPECT_TRUE(name.endsWith(kept)) << kept.toStdString(); break;
        default:
            EXPECT_TRUE(name.contains(kept) && !name.startsWith(kept) && !name.endsWith(kept)) << kept.toStdString();
        }
        keep(fieldPicture(w, "NameEdit"), QStringLiteral("name-%1").arg(QLatin1String(c.end)));
        // The PDF's text layer and the print job hold exactly those characters.
        const QString pdf = w.pdf();
        QString inPdf = squeezed(wordsIn(testsupport::PdfWords(pdf, 1), fieldRect("NameEdit")));
        inPdf.remove(QStringLiteral("様"));  // the honorific label beside the field
        EXPECT_EQ(inPdf, squeezed(kept));
        // The print job's text as poppler reads it back holds no characters beyond the basic plane.
        QString onPaper = inPlane(wordsIn(printedWords(w), fieldRect("NameEdit")));
        onPaper.remove(QStringLiteral("様"));
        EXPECT_EQ(onPaper, inPlane(kept));
        // Another zoom keeps the same characters.
        ASSERT_TRUE(w.chooseMenu({QStringLiteral("表示(&V)"), QStringLiteral("ズーム(&Z)"), QStringLiteral("200%")}));
        EXPECT_EQ(w.field("NameEdit")->GetDispFit().Text, kept);
        ASSERT_TRUE(w.chooseMenu({QStringLiteral("表示(&V)"), QStringLiteral("ズーム(&Z)"), QStringLiteral("50%")}));
        EXPECT_EQ(w.field("NameEdit")->GetDispFit().Text, kept);
    }
}
