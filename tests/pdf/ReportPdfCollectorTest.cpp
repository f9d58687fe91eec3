// The PDF collector: what it records of report controls, and the files it exports, read back
// with poppler and qpdf; then a one-page run feeding it through the report's events as the
// printing form does; then labels of thousands of characters drawn only by a face of the user's
// own, which the writer embeds whole or spreads over several fonts.
#include "pdf/ReportPdfCollector.h"
#include "platform/graphics/Bitmap.h"
#include "platform/gui/Forms.h"
#include "platform/print/FakePrinterBackend.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRShape.h"
#include "report/core/RororAvu.h"
#include "tests/common/OtherUsers.h"
#include "tests/common/PdfTools.h"
#include "tests/common/TestSupport.h"
#include "tests/pdf/HomeFaces.h"
#include "tests/pdf/PdfReaders.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

namespace {

// A report on a hidden form with one band, no printer installed.
struct BandReport {
    BandReport()
    {
        SetPrinterBackendFactory([] { return std::make_unique<TFakePrinterBackend>(); });
        report = new TRororAvu(&form);
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
        band = report->CreateBand(rbTitle);
        band->Size()->SetValue(TQRBandValue::Length, 100);
    }
    ~BandReport() { SetPrinterBackendFactory(nullptr); }
    template <class C>
    C* add(int left, int top, int width, int height)
    {
        auto* c = new C(&form);
        c->SetParent(band);
        c->SetBounds(left, top, width, height);
        return c;
    }
    TQRLabel* label(const QString& caption, const QString& face = QStringLiteral("ＭＳ Ｐゴシック"))
    {
        auto* l = add<TQRLabel>(10, 10, 200, 20);
        l->SetAutoSize(false);
        l->Font()->SetName(face);
        l->SetCaption(caption);
        return l;
    }

    TForm form{nullptr};
    TRororAvu* report;
    TQRBand* band;
};

// Success when the page's text, blanks aside, is a start of `text` of 20 characters or more: the
// label's line copies out as it is drawn.
::testing::AssertionResult CopiesOutAsItsStart(const QString& pdf, const QString& text)
{
    const QString line = PdfPageText(pdf, 1).remove(QRegularExpression(QStringLiteral("\\s")));
    if (line.size() >= 20 && text.startsWith(line))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the page's text: " << line.left(200).toStdString();
}

// Writes a page holding a label of `text`, one line across half the page, into `folder` through
// the collector as the PDF button writes a page, and checks the file: nothing noted missing; the
// readers draw it without a word; the face `face` embedded in `fonts` fonts; the label's line
// copying out as it is. The entries of the character map of each font the file embeds.
std::vector<int> ExpectLabelInFonts(const QString& text, const QString& face, int fonts, const QString& folder)
{
    BandReport r;
    TQRLabel* label = r.label(text);
    label->SetBounds(10, 10, 400, 20);
    ReportPdfCollector c;
    c.SetSourceSize(794, 1123);
    c.AddPrintable(0, label, r.band, 0, 0, 0);
    const QString pdf = QDir(folder).filePath(QStringLiteral("label.pdf"));
    EXPECT_TRUE(c.ExportToPdf(pdf)) << c.LastError().toStdString();
    EXPECT_TRUE(c.Shortfalls().empty());
    EXPECT_EQ(pdfreaders::DrawingComplaints(pdf), QString());
    const QStringList rows = pdfreaders::FontRows(pdf);
    EXPECT_EQ(rows.filter(QRegularExpression(face + QStringLiteral("\\S* CID TrueType Identity-H yes yes yes"))).size(), fonts)
        << rows.join(u'\n').toStdString();
    EXPECT_TRUE(CopiesOutAsItsStart(pdf, text));
    return pdfreaders::EmbeddedMapSizes(pdf, QDir(folder).filePath(QStringLiteral("fonts")));
}

} // namespace

TEST(PdfCollector, FaceNamesMapToLibharusFonts)
{
    ReportPdfCollector c;
    const struct {
        const char* face;
        const char* pdf;
    } cases[] = {
        {"ＭＳ 明朝", "MS-Mincyo"},   {"ＭＳ ゴシック", "MS-Gothic"}, {"ＭＳ Ｐ明朝", "MS-PMincyo"},
        {"ＭＳ Ｐゴシック", "MS-PGothic"}, {"MS-Gothic", "MS-Gothic"}, {"MS-PMincyo", "MS-PMincyo"},
        {"ms-gothic", "MS-PGothic"},  {"Arial", "MS-PGothic"},      {"MS 明朝", "MS-PGothic"},
        // The installed families the font dialog offers, under both their names.
        {"IPAMincho", "MS-Mincyo"},   {"IPA明朝", "MS-Mincyo"},       {"IPAPGothic", "MS-PGothic"},
        {"IPA Pゴシック", "MS-PGothic"}, {"IPAGothic", "MS-Gothic"},  {"IPAPMincho", "MS-PMincyo"},
        {"IPAexMincho", "MS-PMincyo"}, {"IPAexゴシック", "MS-PGothic"}, {"ipamincho", "MS-PGothic"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(c.MapFontName(QString::fromUtf8(k.face)), QString::fromLatin1(k.pdf)) << k.face;
}

TEST(PdfCollector, RecordsLabelsMemosShapesAndImagesWhereTheirBandsPutThem)
{
    BandReport r;
    ReportPdfCollector c;
    c.SetZoom(85);
    TQRLabel* bold = r.label(QStringLiteral("  合計  \r\n"), QStringLiteral("ＭＳ 明朝"));
    bold->Font()->SetStyle({fsBold, fsItalic});
    bold->Font()->SetHeight(-16);
    bold->SetAlignment(taRightJustify);
    TQRLabel* underlined = r.label(QStringLiteral("下線"), QStringLiteral("MS-Gothic"));
    underlined->Font()->SetStyle({fsUnderline});
    auto* memo = r.add<TQRMemo>(5, 6, 100, 40);
    memo->Lines()->Add(QStringLiteral("一行目"));
    memo->Lines()->Add(QStringLiteral("二行目"));
    memo->Lines()->Add(QString());
    auto* circle = r.add<TQRShape>(0, 0, 30, 30);
    circle->SetShape(qrsCircle);
    auto* line = r.add<TQRShape>(0, 40, 30, 2);
    line->SetShape(qrsHorLine);
    auto* image = r.add<TQRImage>(0, 50, 20, 20);
    QImage stamp(8, 4, QImage::Format_RGB32);
    stamp.fill(Qt::red);
    TBitmap bitmap;
    bitmap.SetImage(stamp);
    image->Picture()->Assign(&bitmap);
    auto* frame = new TQRPrintable(&r.form);
    frame->SetParent(r.band);

    for (TQRPrintable* p : std::initializer_list<TQRPrintable*>{bold, underlined, memo, circle, line, image})
        EXPECT_TRUE(c.AddPrintable(3, p, r.band, 0, 0, 0));
    EXPECT_FALSE(c.AddPrintable(3, frame, r.band, 0, 0, 0)) << "other controls are not understood";
    EXPECT_FALSE(c.AddPrintable(0, nullptr, r.band, 0, 0, 0));
    ASSERT_EQ(c.Pages().size(), 4u) << "pages up to the index are made";
    EXPECT_TRUE(c.Pages()[0].empty());
    const auto& items = c.Pages()[3];
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].kind, pdfLabel);
    EXPECT_EQ(items[0].fontName, QStringLiteral("MS-Mincyo,BoldItalic"));
    EXPECT_DOUBLE_EQ(items[0].fontSize, -13.6);
    EXPECT_EQ(items[0].text, QStringLiteral("  合計")) << "trailing blanks and line ends go, leading ones stay";
    EXPECT_EQ(items[0].alignment, std::uint8_t(taRightJustify));
    EXPECT_EQ(items[1].fontName, QStringLiteral("MS-Gothic"));
    EXPECT_EQ(items[2].kind, pdfMemo);
    EXPECT_EQ(items[2].text, QStringLiteral("一行目\r\n二行目"));
    EXPECT_EQ(items[3].kind, pdfRectangle) << "a circle is drawn as a rectangle";
    EXPECT_EQ(items[4].kind, pdfHorizontalLine);
    EXPECT_EQ(items[5].kind, pdfImage);
    EXPECT_EQ(items[5].picture->Width(), 8);
    image->Picture()->Assign(static_cast<const TGraphic*>(nullptr));
    EXPECT_EQ(items[5].picture->Width(), 8) << "the item keeps its own copy";

    // Band offsets: a detail band by record, a page footer at the page foot, columns.
    const int top = r.band->Top(), left = r.band->Left();
    EXPECT_EQ(items[0].top, 10 + top);
    EXPECT_EQ(items[0].left, 10 + left);
    EXPECT_EQ(items[0].right, 210 + left);
    TQRBand* detail = r.report->CreateBand(rbDetail);
    auto* cell = new TQRLabel(&r.form);
    cell->SetParent(detail);
    cell->SetBounds(10, 5, 40, 10);
    c.AddPrintable(0, cell, detail, 2, 7, 1);
    EXPECT_EQ(c.Pages()[0].back().top, 5 + detail->Top() + 2 * detail->Height());
    EXPECT_EQ(c.Pages()[0].back().left, 10 + detail->Left() + 1 * (7 + detail->Width()));
    TQRBand* footer = r.report->CreateBand(rbPageFooter);
    auto* foot = new TQRLabel(&r.form);
    foot->SetParent(footer);
    foot->SetBounds(0, 3, 40, 10);
    r.report->Page()->SetValue(TQRPageValue::BottomMargin, 27);  // bottom margin of A4's 297 mm
    c.AddPrintable(0, foot, footer, 0, 0, 0);
    const int h = r.report->Height();
    EXPECT_EQ(c.Pages()[0].back().top, 3 + int(h - 27.0 * h / 297 - footer->Height()));
}

TEST(PdfCollector, ExportsEveryPageOnItsPaper)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    QTemporaryDir dir;
    BandReport r;
    TQRLabel* label = r.label(QStringLiteral("御請求書"));
    label->Font()->SetHeight(-16);
    const struct {
        TQRPaperSize paper;
        std::uint8_t orientation;
        double wmm, hmm;
        QSize points;
    } papers[] = {
        {TQRPaperSize::A4, 0, 0, 0, {595, 842}},       {TQRPaperSize::A4Small, 0, 0, 0, {595, 842}},
        {TQRPaperSize::Letter, 1, 0, 0, {842, 595}},   {TQRPaperSize::A3, 0, 0, 0, {842, 1191}},
        {TQRPaperSize::A5, 1, 0, 0, {595, 420}},       {TQRPaperSize::B4, 0, 0, 0, {729, 1032}},
        {TQRPaperSize::B5, 1, 0, 0, {729, 516}},       {TQRPaperSize::Custom, 0, 105, 148, {298, 420}},
        {TQRPaperSize::Custom, 1, 148, 105, {420, 298}},
    };
    for (const auto& p : papers) {
        ReportPdfCollector c;
        c.SetPaper(std::uint8_t(p.paper), p.orientation, p.wmm, p.hmm);
        c.SetSourceSize(794, 1123);
        c.AddPrintable(1, label, r.band, 0, 0, 0);
        const QString file = dir.filePath(QStringLiteral("paper.pdf"));
        ASSERT_TRUE(c.ExportToPdf(file)) << c.LastError().toStdString();
        EXPECT_TRUE(QpdfCheck(file));
        EXPECT_EQ(PdfPageCount(PdfInfo(file)), 2) << "an empty page before the label's";
        EXPECT_EQ(PdfPageSizeOf(file, 2), p.points) << int(p.paper) << " " << int(p.orientation);
        EXPECT_TRUE(PdfPageText(file, 2).contains(QStringLiteral("御請求書")));
    }

    // Nothing recorded still gives a page; a picture without pixels is left out.
    ReportPdfCollector empty;
    EXPECT_TRUE(empty.ExportToPdf(dir.filePath(QStringLiteral("empty.pdf"))));
    EXPECT_EQ(PdfPageCount(PdfInfo(dir.filePath(QStringLiteral("empty.pdf")))), 1);
    ReportPdfCollector pictures;
    pictures.SetSourceSize(794, 1123);
    auto* blank = r.add<TQRImage>(0, 0, 50, 50);
    auto* stamp = r.add<TQRImage>(100, 100, 50, 50);
    QImage red(30, 20, QImage::Format_ARGB32);
    red.fill(Qt::transparent);
    TBitmap bitmap;
    bitmap.SetImage(red);
    stamp->Picture()->Assign(&bitmap);
    pictures.AddPrintable(0, blank, r.band, 0, 0, 0);
    pictures.AddPrintable(0, stamp, r.band, 0, 0, 0);
    const QString withPictures = dir.filePath(QStringLiteral("pictures.pdf"));
    ASSERT_TRUE(pictures.ExportToPdf(withPictures));
    EXPECT_EQ(PdfImages(withPictures), QStringList{QStringLiteral("jpeg 30 20")});
    // The stamp's transparent pixels are white in the file, not black.
    runProgram(QStringLiteral("pdfimages"), {QStringLiteral("-j"), withPictures, dir.filePath(QStringLiteral("img"))});
    const QImage extracted(dir.filePath(QStringLiteral("img-000.jpg")));
    ASSERT_FALSE(extracted.isNull());
    EXPECT_GT(qGray(extracted.pixel(15, 10)), 240);

    // A file that cannot be written: false, and the old one stays.
    const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
    writeFile(kept, "old");
    EXPECT_FALSE(pictures.ExportToPdf(dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
    EXPECT_FALSE(pictures.LastError().isEmpty());
    EXPECT_EQ(readFile(kept), QByteArray("old"));
}

TEST(PdfCollector, APictureThatCannotBeHandedOverIsLeftOutAndThePageIsWritten)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    QTemporaryDir dir;
    BandReport r;
    TQRLabel* title = r.label(QStringLiteral("御請求書"), QStringLiteral("ＭＳ 明朝"));
    title->Font()->SetHeight(-16);
    title->Font()->SetStyle(TFontStyles() << fsBold);
    // Wider than a JPEG can be: the picture cannot go into the file.
    auto* banner = r.add<TQRImage>(0, 40, 50, 50);
    QImage wide(70000, 1, QImage::Format_RGB32);
    wide.fill(Qt::red);
    TBitmap wideBitmap;
    wideBitmap.SetImage(wide);
    banner->Picture()->Assign(&wideBitmap);
    auto* stamp = r.add<TQRImage>(100, 100, 50, 50);
    QImage red(30, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    TBitmap stampBitmap;
    stampBitmap.SetImage(red);
    stamp->Picture()->Assign(&stampBitmap);

    ReportPdfCollector c;
    c.SetSourceSize(794, 1123);
    for (TQRPrintable* control : {static_cast<TQRPrintable*>(title), static_cast<TQRPrintable*>(banner),
                                  static_cast<TQRPrintable*>(stamp)})
        c.AddPrintable(0, control, r.band, 0, 0, 0);
    const QString file = dir.filePath(QStringLiteral("banner.pdf"));
    ASSERT_TRUE(c.ExportToPdf(file)) << c.LastError().toStdString();
    EXPECT_TRUE(c.LastError().isEmpty());
    EXPECT_TRUE(QpdfCheck(file));
    EXPECT_EQ(PdfImages(file), QStringList{QStringLiteral("jpeg 30 20")}) << "the stamp, without the banner";
    EXPECT_TRUE(PdfPageText(file, 1).contains(QStringLiteral("御請求書")));
    // The title's bold Mincho is the IPA Mincho face, embedded and drawn bold.
    const QStringList fonts = PdfFonts(file);
    ASSERT_EQ(fonts.size(), 1);
    EXPECT_TRUE(fonts[0].contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+IPAMincho CID TrueType Identity-H yes$"))))
        << fonts[0].toStdString();
    EXPECT_TRUE(PdfContent(file).contains(QStringLiteral("2 Tr")));
}

TEST(PdfCollector, AOnePageRunHandsItTheBandsControls)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    QTemporaryDir dir;
    BandReport r;
    r.report->SetZoom(300);
    r.report->Page()->SetPaperSize(TQRPaperSize::A5);
    r.band->Size()->SetValue(TQRBandValue::Length, 420.53);
    TQRLabel* title = r.label(QStringLiteral("御請求書"));
    title->Font()->SetSize(18);
    title->SetAlignment(taCenter);
    title->Size()->SetValue(TQRSizeValue::Width, 50);  // 50 mm wide, room for the title
    title->Size()->SetValue(TQRSizeValue::Height, 8);
    auto* frame = r.add<TQRShape>(30, 30, 600, 300);
    auto* rule = r.add<TQRShape>(30, 400, 600, 6);
    rule->SetShape(qrsHorLine);
    (void)frame;

    // The printing form's four handlers.
    ReportPdfCollector collector;
    int pageIndex = 0, recordsOnPage = 0;
    r.report->BeforePrint = [&](TCustomRororAvu* report, bool&) {
        pageIndex = -1;
        collector.SetPaper(std::uint8_t(report->Page()->GetPaperSize()), std::uint8_t(report->Page()->Orientation()),
                           double(report->Page()->Width()), double(report->Page()->Length()));
        collector.SetSourceSize(report->Width(), report->Height());
        collector.SetZoom(report->Zoom());
    };
    r.report->OnStartPage = [&](TCustomRororAvu*) {
        recordsOnPage = 0;
        pageIndex = std::max(pageIndex, 0);
    };
    r.report->OnNeedData = [&](TObject*, bool& more) {
        if (recordsOnPage > 0) {
            more = false;
            return;
        }
        if (pageIndex < 0)
            return;
        for (int i = 0; i < r.band->ControlCount(); ++i) {
            if (auto* p = dynamic_cast<TQRPrintable*>(r.band->Controls(i)))
                collector.AddPrintable(pageIndex, p, r.band, recordsOnPage, 0, 0);
        }
        ++recordsOnPage;
        more = true;
    };
    r.report->OnEndPage = [&](TCustomRororAvu*) {
        recordsOnPage = 0;
        ++pageIndex;
    };
    r.report->Prepare();
    EXPECT_EQ(pageIndex, 1);
    ASSERT_EQ(collector.Pages().size(), 1u);
    EXPECT_EQ(collector.Pages()[0].size(), 3u);
    const QString file = dir.filePath(QStringLiteral("請求書 A5.pdf"));
    ASSERT_TRUE(collector.ExportToPdf(file));
    EXPECT_TRUE(QpdfCheck(file));
    EXPECT_EQ(PdfPageSizeOf(file, 1), QSize(420, 595));
    const auto words = PdfWords(file, 1);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].text, QStringLiteral("御請求書"));
    // Centred on the label's box.
    const double scale = 420.0 / r.report->Width();
    EXPECT_NEAR(words[0].box.center().x(), (r.band->Left() + title->Left() + title->Width() / 2.0) * scale, 3);
}

// A label holding a name of 9,487 characters that only a face in the user's own ~/.fonts draws
// (one without a blank, as faces of symbols are): the writer embeds that face whole, with a
// character map that holds every character, draws the label's line in it without a word from the
// readers, and notes nothing missing. The name field hands paper only the characters it shows,
// so a text this long reaches the writer on this road (FallbackFaces tests the field's).
TEST(PdfCollector, ALabelOfThousandsOfCharactersFromOneFaceEmbedsItWithAMapOfEveryCharacter)
{
    using homefaces::BoxesFace;
    if (!PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
    if (asUserArgument() != BoxesFace::Run()) {
        BoxesFace::RunAgainWithIt();
        return;
    }
    const QString name = BoxesFace::Text();
    ASSERT_EQ(size_t(name.size()), BoxesFace::Count);
    ASSERT_EQ(FontFileForCharacter(QStringLiteral("IPAPGothic"), name.at(0).unicode()).FileName, BoxesFace::File());

    const QTemporaryDir dir;
    const std::vector<int> maps = ExpectLabelInFonts(name, QStringLiteral("BoxesTest"), 1, dir.path());
    // Every embedded font's map reads back whole; the face's holds every character.
    EXPECT_NE(std::find_if(maps.begin(), maps.end(), [](int n) { return n >= int(BoxesFace::Count); }), maps.end())
        << "no embedded font maps all " << BoxesFace::Count << " characters: " << ::testing::PrintToString(maps);
    EXPECT_EQ(std::count(maps.begin(), maps.end(), 0), 0) << "a font's map reads back empty";
}

// A label holding a name of 64,780 characters, more than the codes of one embedded font reach,
// that only a face of 65,535 glyphs in the user's own ~/.fonts draws: the writer embeds that face
// in the two fonts its characters need, whose maps together hold every character, draws the
// label's line with characters of both without a word from the readers, and notes nothing
// missing. The name field hands paper only the characters it shows, so a text this long reaches
// the writer on this road (FallbackFaces tests the field's).
TEST(PdfCollector, ALabelOfMoreCharactersThanOneFontHoldsSpreadsItsFaceOverTwoFonts)
{
    using homefaces::PlaneFace;
    constexpr int Count = 64780;
    if (!PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
    if (asUserArgument() != PlaneFace::Run()) {
        PlaneFace::RunAgainWithIt();
        return;
    }
    ASSERT_EQ(FontFileForCharacter(QStringLiteral("IPAPGothic"), PlaneFace::First).FileName, PlaneFace::File());

    // The line the label shows takes characters from both ends of the range in turn: from the
    // first of the face's fonts and from the last.
    const QString name = PlaneFace::Text(Count);
    const QTemporaryDir dir;
    std::vector<int> maps = ExpectLabelInFonts(name, QStringLiteral("PlaneTest"), 2, dir.path());
    // The face's two fonts, the largest, map every character between them.
    std::sort(maps.rbegin(), maps.rend());
    ASSERT_GE(maps.size(), 2u);
    EXPECT_GE(maps[0] + maps[1], Count) << ::testing::PrintToString(maps);
}
