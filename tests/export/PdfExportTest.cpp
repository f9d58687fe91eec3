// Whole documents of the engine's PDF writer, read back by qpdf and poppler: texts in every
// alignment and style, Western and Japanese, standard and TrueType faces embedded or not; every
// shape kind; pictures of each control branch; page ranges, stored pages, broken fonts.
#include "PdfRun.h"

#include "tests/pdf/PdfReaders.h"
#include "tests/report/FakePrinters.h"

#include "platform/graphics/OutlineFont.h"
#include "report/controls/QRDataText.h"
#include "report/controls/QRLabel.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/export/xdoc/QRXDocument.h"
#include "report/export/xdoc/QRXDocumentFilter.h"
#include "report/expr/QRDataSet.h"

#include "platform/graphics/FontData.h"
#include "platform/gui/Forms.h"

#include <QImage>
#include <QProcess>

using namespace pdftest;

namespace {

// Page `page` of the file drawn at 96 pixels per inch, where a pixel is a device unit of the run.
QImage renderPage(const QString& path, int page)
{
    // The folder and its PNG go when the function returns. That is early enough, since QImage has
    // read the whole picture into memory by then.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    const QString n = QString::number(page);
    // With -singlefile pdftoppm writes exactly prefix.png, with no page number added, so the name
    // read back below is known. If the program fails there is no such file and the image returned
    // is null.
    testsupport::runProgram(QStringLiteral("pdftoppm"),
                            {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                             QStringLiteral("-singlefile"), QStringLiteral("-png"), path, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// Broad colour classes instead of exact values, because rendering blends the pixels at edges.
enum Tone { Red, Blue, Green, Yellow, Magenta, White, Dark };

// The thresholds leave gaps between the classes, so a blended pixel may belong to none of them.
// Green starts above 100, which takes in both clGreen (0, 128, 0) and clLime (0, 255, 0). clGreen
// is not Dark, since its 128 is over that limit.
bool hasTone(QRgb p, Tone tone)
{
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    switch (tone) {
    case Red: return r > 200 && g < 90 && b < 90;
    case Blue: return b > 150 && r < 110 && g < 110;
    case Green: return g > 100 && r < 90 && b < 90;
    case Yellow: return r > 200 && g > 200 && b < 90;
    case Magenta: return r > 200 && b > 200 && g < 90;
    case White: return r > 240 && g > 240 && b > 240;
    case Dark: return r < 100 && g < 100 && b < 100;
    }
    return false;
}

// True when a pixel within `reach` of (x, y) has the tone.
bool toneNear(const QImage& image, int x, int y, Tone tone, int reach = 3)
{
    // Searches a square of 2 * reach + 1 pixels a side: 7 x 7 for the default reach of 3, the
    // single pixel (x, y) for a reach of 0. Tests use 0 inside filled areas and the default for
    // thin lines, whose exact pixel depends on rounding.
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint p(x + dx, y + dy);
            // Points off the page are passed over, so a search at the border stays within the
            // image. A null image has no valid point and gives false.
            if (image.valid(p) && hasTone(image.pixel(p), tone))
                return true;
        }
    }
    return false;
}

// One shape kind and the two points that prove it was drawn. Both are offsets in pixels within an
// 80 x 60 control, the size page1 gives each shape.
struct ShapeCase {
    TQRShapeType type;
    QPoint fillAt;    // relative to the shape's top left: where the fill shows (none: (-1, -1))
    QPoint strokeAt;  // where the outline shows
};

// The position in this table is also the shape's place in the row on page 1. The check that a line
// shape is not filled relies on qrsVertLine being entry 3, so a new kind belongs at the end.
// Single lines are probed at the control's centre (40, 30), outlines at the middle of one edge.
const ShapeCase kShapes[] = {
    {qrsRectangle, {40, 30}, {0, 30}},      {qrsRoundRect, {40, 30}, {80, 30}},
    {qrsCircle, {40, 30}, {40, 0}},         {qrsVertLine, {-1, -1}, {40, 30}},
    {qrsHorLine, {-1, -1}, {40, 30}},       {qrsTopAndBottom, {-1, -1}, {40, 60}},
    {qrsRightAndLeft, {-1, -1}, {80, 30}},  {qrsLeftDiagonal, {-1, -1}, {40, 30}},
    {qrsRightDiagonal, {-1, -1}, {40, 30}},
};

// Everything a report hands the writer, over two pages; owns the controls.
struct FakeRun {
    // The regular Arial, the underlined and the struck out one become a single font of the PDF.
    // The font lists expected by the tests therefore name Arial once.
    std::unique_ptr<TFont> arial = MakeFont(QStringLiteral("Arial"), 12);
    std::unique_ptr<TFont> under = MakeFont(QStringLiteral("Arial"), 12, TFontStyles{fsUnderline});
    std::unique_ptr<TFont> struck = MakeFont(QStringLiteral("Arial"), 12, TFontStyles{fsStrikeOut}, 1, clRed);
    std::unique_ptr<TFont> times = MakeFont(QStringLiteral("Times New Roman"), 14, TFontStyles{fsBold});
    // Character set 128 is the Japanese one, code page 932. This face is named in full-width
    // letters with a space, and the PDF name expected by the tests lacks the space.
    std::unique_ptr<TFont> mincho = MakeFont(QString::fromUtf16(u"ＭＳ 明朝"), 12, {}, 128);
    std::unique_ptr<TFont> gothic = MakeFont(QStringLiteral("IPAPGothic"), 12, {}, 128);
    // The filter gets raw pointers to these controls, so they are held here until the run object
    // goes.
    std::vector<std::unique_ptr<TControl>> controls;
    std::vector<std::unique_ptr<TBitmap>> bitmaps;

    // Makes a control without an owner, which leaves the vector as the one to free it. Its
    // position stays at 0, 0 because the place on the page is passed to AcceptGraphic instead.
    template <class T>
    T* control(int w, int h)
    {
        auto made = std::make_unique<T>(nullptr);
        T* raw = made.get();
        raw->SetBounds(0, 0, w, h);
        controls.push_back(std::move(made));
        return raw;
    }
    // Fills a picture with one plain colour, so that a single pixel tells whether the picture
    // covers a point. The source bitmap is kept in the run object, not in a local.
    TPicture* picture(TPicture* target, int w, int h, TColor color)
    {
        bitmaps.push_back(SolidBitmap(w, h, color));
        target->Assign(bitmaps.back().get());
        return target;
    }

    // Two units meet here: TextOut takes tenths of a millimetre, AcceptGraphic takes pixels at 96
    // per inch. The lowest text, at 600, is 60 mm or about 227 pixels down, well above the shapes,
    // which start at pixel 400.
    void page1(TQRPDFDocumentFilter& f)
    {
        f.TextOut(200, 200, arial.get(), clWhite, taLeftJustify, QStringLiteral("Left"));
        f.TextOut(1800, 200, arial.get(), clWhite, taRightJustify, QStringLiteral("Right"));
        f.TextOut(1050, 300, arial.get(), clWhite, taCenter, QStringLiteral("Centre"));
        f.TextOut(200, 400, under.get(), clWhite, taLeftJustify, QStringLiteral("Under"));
        f.TextOut(800, 400, struck.get(), clWhite, taLeftJustify, QStringLiteral("Struck"));
        f.TextOut(200, 500, times.get(), clWhite, taLeftJustify, QStringLiteral("Times"));
        f.TextOut(200, 600, mincho.get(), clWhite, taLeftJustify, QString::fromUtf16(u"御請求書"));
        // In Shift-JIS the second byte of both ソ and 表 is 5C, the backslash, and ｱ is a single
        // byte. Backslash and parentheses have a meaning of their own in PDF strings, so this text
        // shows up mistakes in encoding and escaping.
        f.TextOut(1000, 600, gothic.get(), clWhite, taLeftJustify, QString::fromUtf16(u"ソ表ｱ(1)"));
        for (size_t i = 0; i < std::size(kShapes); ++i) {
            auto* shape = control<TQRShape>(80, 60);
            shape->SetShape(kShapes[i].type);
            shape->Brush()->SetColor(clRed);
            shape->Pen()->SetColor(clBlue);
            shape->Pen()->SetWidth(4);
            // A step of 85 leaves 5 pixels between shapes 80 wide. The ninth starts at 20 + 85 * 8
            // = 700 and ends at 780, still inside the 794 pixels of an A4 page. The test computes
            // its probe points with the same formula, so both must change together.
            f.AcceptGraphic(20 + 85 * int(i), 400, shape);
        }
        auto* pdfShape = control<TQRPDFShape>(100, 50);
        pdfShape->Brush()->SetColor(clGreen);
        // Without an outline the left edge at x = 20 shows no dark line, which the test looks for.
        pdfShape->Pen()->SetStyle(psClear);
        f.AcceptGraphic(20, 550, pdfShape);
        auto* rule = control<TQRHRule>(200, 10);
        rule->Pen()->SetWidth(3);
        f.AcceptGraphic(200, 650, rule);
    }

    // Each picture gets a size, a control and a colour that tell its branch apart from plain
    // drawing at natural size. The test probes near the far corner, where a wrongly scaled picture
    // would not reach.
    void page2(TQRPDFDocumentFilter& f)
    {
        f.TextOut(200, 100, gothic.get(), clWhite, taLeftJustify, QString::fromUtf16(u"二頁目"));
        auto* plain = control<TQRImage>(60, 40);
        picture(plain->Picture(), 60, 40, clBlue);
        f.AcceptGraphic(100, 100, plain);
        // A 20 x 10 picture in an 80 x 40 control at (300, 100). Unstretched it would end at (320,
        // 110), so colour at (375, 135) proves the stretching.
        auto* stretched = control<TQRImage>(80, 40);
        stretched->SetStretch(true);
        picture(stretched->Picture(), 20, 10, clLime);
        f.AcceptGraphic(300, 100, stretched);
        auto* natural = control<TQRImage>(90, 60);
        // The 30 x 30 picture would end at (530, 130) by itself. The probe at (585, 155) lies
        // inside the 90 x 60 control but outside the picture's own size.
        natural->SetTag(999);
        picture(natural->Picture(), 30, 30, clRed);
        f.AcceptGraphic(500, 100, natural);
        // The 100 x 100 picture would reach (200, 400) unclipped. The control ends at (150, 350),
        // so (145, 345) must be yellow and (160, 360) white.
        auto* clipped = control<TQRGrImage>(50, 50);
        clipped->SetClipImage(true);
        picture(clipped->Picture(), 100, 100, clYellow);
        f.AcceptGraphic(100, 300, clipped);
        // No clipping, stretching or fit mode is set here, so this shows what the control does by
        // default: 10 x 10 grows to fill 60 x 60.
        auto* fitted = control<TQRGrImage>(60, 60);
        picture(fitted->Picture(), 10, 10, clFuchsia);
        f.AcceptGraphic(300, 300, fitted);
    }

    void run(TQRPDFDocumentFilter& filter)
    {
        RunPages(filter, {[this](TQRPDFDocumentFilter& f) { page1(f); }, [this](TQRPDFDocumentFilter& f) { page2(f); }});
    }
};

// Asks for more than success from qpdf: its closing sentence must be there and no warning may
// appear. The checks are EXPECTs, so a test goes on to its other checks after a bad file and the
// whole qpdf report is printed.
void expectValid(const QString& path)
{
    QString report;
    EXPECT_TRUE(testsupport::QpdfCheck(path, &report)) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("No syntax or stream encoding errors"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("WARNING"))) << report.toStdString();
}

} // namespace

// Gives each test a fresh folder, removed with its files afterwards, since googletest builds a new
// fixture object per test. A skip in SetUp keeps the test body from running at all.
class PdfExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::PdfToolsAvailable())
            GTEST_SKIP() << "poppler-utils and qpdf are needed";
        // A static switch shared by all filters, set here so that a value left by an earlier test
        // does not carry over.
        QRPDFFilt::SuppressDateTime = false;
    }
    QTemporaryDir dir;
};

TEST_F(PdfExport, TextsShapesAndPicturesReadBackByIndependentTools)
{
    const QString path = dir.filePath(QStringLiteral("run.pdf"));
    TQRPDFDocumentFilter filter(path);
    FakeRun run;
    run.run(filter);
    expectValid(path);

    const QString text1 = testsupport::PdfPageText(path, 1);
    for (const char16_t* word : {u"Left", u"Right", u"Centre", u"Under", u"Struck", u"Times", u"御請求書", u"ソ表ｱ(1)"})
        EXPECT_TRUE(text1.contains(QString::fromUtf16(word))) << QString::fromUtf16(word).toStdString() << " in " << text1.toStdString();
    EXPECT_TRUE(testsupport::PdfPageText(path, 2).contains(QString::fromUtf16(u"二頁目")));
    // The fonts are listed in the order page 1 first uses them. The last word of each entry tells
    // whether the face is embedded, here no for all four.
    EXPECT_EQ(testsupport::PdfFonts(path),
              (QStringList{QStringLiteral("Arial TrueType Custom no"), QStringLiteral("TimesNewRoman,Bold TrueType Custom no"),
                           QString::fromUtf16(u"ＭＳ明朝 CID TrueType UniJIS-UTF16-H no"),
                           QStringLiteral("IPAPGothic CID TrueType UniJIS-UTF16-H no")}));

    // Aligned texts: the right one ends at its anchor, the centred one is centred on it (points).
    for (const testsupport::PdfWord& word : testsupport::PdfWords(path, 1)) {
        // Anchors are converted from tenths of a millimetre to points: 1800 is 180 mm, or 180 * 72
        // / 25.4 = 510.2 points. A word that is absent is passed over by this loop; the text check
        // above reports it.
        if (word.text == QStringLiteral("Right")) {
            EXPECT_NEAR(word.box.right(), 180.0 * 72 / 25.4, 2.0);
        } else if (word.text == QStringLiteral("Centre")) {
            EXPECT_NEAR(word.box.center().x(), 105.0 * 72 / 25.4, 2.0);
        } else if (word.text == QStringLiteral("Left")) {
            EXPECT_NEAR(word.box.left(), 20.0 * 72 / 25.4, 1.0);
        }
    }

    const QImage page1 = renderPage(path, 1);
    ASSERT_FALSE(page1.isNull());
    for (size_t i = 0; i < std::size(kShapes); ++i) {
        const ShapeCase& c = kShapes[i];
        const int left = 20 + 85 * int(i), top = 400;
        SCOPED_TRACE(int(c.type));
        // Line shapes carry -1 as their fill point and have no inside to probe.
        if (c.fillAt.x() >= 0) {
            EXPECT_TRUE(toneNear(page1, left + c.fillAt.x(), top + c.fillAt.y(), Red, 0));
        }
        EXPECT_TRUE(toneNear(page1, left + c.strokeAt.x(), top + c.strokeAt.y(), Blue));
    }
    // Entry 3 is the vertical line, whose box starts at 275. Its stroke runs at 315, so 295 lies
    // halfway between the box's left edge and the stroke and must stay paper white.
    EXPECT_TRUE(toneNear(page1, 20 + 85 * 3 + 20, 430, White, 0)) << "a line shape is not filled";
    EXPECT_TRUE(toneNear(page1, 70, 575, Green, 0)) << "the PDF shape's fill";
    EXPECT_FALSE(toneNear(page1, 20, 575, Dark, 1)) << "no outline with a clear pen";
    EXPECT_TRUE(toneNear(page1, 300, 655, Dark)) << "the rule";

    const QImage page2 = renderPage(path, 2);
    ASSERT_FALSE(page2.isNull());
    EXPECT_TRUE(toneNear(page2, 130, 120, Blue, 0));
    // The picture covers (100, 100) to (160, 140). One probe lies 5 pixels inside its far corner
    // and one 5 pixels outside.
    EXPECT_TRUE(toneNear(page2, 155, 135, Blue, 0) && toneNear(page2, 165, 145, White, 0)) << "drawn at its size";
    EXPECT_TRUE(toneNear(page2, 375, 135, Green, 0)) << "stretched over the control";
    EXPECT_TRUE(toneNear(page2, 585, 155, Red, 0)) << "tag 999 scales the picture to the control";
    EXPECT_TRUE(toneNear(page2, 145, 345, Yellow, 0) && toneNear(page2, 160, 360, White, 0)) << "clipped";
    EXPECT_TRUE(toneNear(page2, 355, 355, Magenta, 0)) << "fitted";
}

TEST_F(PdfExport, UnderlineAndStrikeOutAreLinesOfTheTextsWidth)
{
    TQRPDFDocumentFilter filter(dir.filePath(QStringLiteral("lines.pdf")));
    auto both = MakeFont(QStringLiteral("Arial"), 24, TFontStyles{fsUnderline, fsStrikeOut});
    auto plain = MakeFont(QStringLiteral("Arial"), 24);
    RunPages(filter, {[&](TQRPDFDocumentFilter& f) {
        // 254 tenths of a millimetre are one inch, so the text starts at exactly 72 points, the
        // value expected for x0 below.
        f.TextOut(254, 254, both.get(), clWhite, taLeftJustify, QStringLiteral("Mixed"));
        f.TextOut(254, 1000, plain.get(), clWhite, taLeftJustify, QStringLiteral("Mixed"));
    }});
    // Reads the page's drawing operators from the filter itself, which is why the filter is still
    // in scope after the run.
    const std::vector<QByteArray>& g = filter.Pages().at(0).Graphics;
    QList<QByteArray> lines;
    for (const QByteArray& l : g) {
        if (l.endsWith(" l s"))
            lines.append(l);
    }
    ASSERT_EQ(lines.size(), 2) << "one underline, drawn as its shape's fill and outline";
    // A line reads "x0 y0 m x1 y1 l s", so split at the spaces the start is in parts 0 and 1 and
    // the end's x in part 3.
    const QList<QByteArray> parts = lines[0].split(' ');
    const int x0 = parts[0].toInt(), x1 = parts[3].toInt();
    EXPECT_EQ(x0, 72);
    // The underline is 1.05 times the text's width, measured as pdftotext places the words.
    double width = 0;
    // Both words are Mixed in the same face and size, so it does not matter which of them sets the
    // width last.
    for (const testsupport::PdfWord& word : testsupport::PdfWords(dir.filePath(QStringLiteral("lines.pdf")), 1))
        width = word.box.width();
    EXPECT_NEAR(x1 - x0, width * 1.05, 3.0);
    // Below the baseline.
    EXPECT_LT(parts[1].toInt(), 841 - 72 - 24);
}

TEST_F(PdfExport, FontsEmbeddedFromTheListSubstitutedAndFromACollection)
{
    const QString embedded = dir.filePath(QStringLiteral("embedded.pdf"));
    {
        TQRPDFDocumentFilter filter(embedded);
        filter.AddTTFont(QStringLiteral("IPAPGothic"));
        // Written in lower case on purpose of the check: the list is expected to match the font
        // named Arial regardless of case. Times New Roman and the Mincho face are not listed and
        // stay unembedded.
        filter.AddTTFont(QStringLiteral("arial"));
        filter.CompressionOn = false;
        FakeRun run;
        run.run(filter);
    }
    expectValid(embedded);
    EXPECT_EQ(testsupport::PdfFonts(embedded),
              (QStringList{QStringLiteral("Arial TrueType Custom yes"), QStringLiteral("TimesNewRoman,Bold TrueType Custom no"),
                           QString::fromUtf16(u"ＭＳ明朝 CID TrueType UniJIS-UTF16-H no"),
                           QStringLiteral("IPAPGothic CID TrueType Identity-H yes")}));
    // Once embedded, the Gothic face is written with Identity-H, whose codes select glyphs and are
    // not characters. Reading the text back shows that the file also tells readers which
    // characters the glyphs stand for.
    const QString text = testsupport::PdfPageText(embedded, 1);
    EXPECT_TRUE(text.contains(QString::fromUtf16(u"ソ表ｱ(1)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Right")));
    EXPECT_TRUE(toneNear(renderPage(embedded, 2), 130, 120, Blue, 0)) << "pictures without packing";

    const QString substituted = dir.filePath(QStringLiteral("substituted.pdf"));
    {
        TQRPDFDocumentFilter filter(substituted);
        filter.FontHandling = fhSubstitute;
        FakeRun run;
        run.run(filter);
    }
    expectValid(substituted);
    // Courier appears twice because the two Japanese faces are each replaced by an entry of their
    // own.
    const QStringList standard{QStringLiteral("Helvetica Type 1 WinAnsi no"), QStringLiteral("Times-Bold Type 1 WinAnsi no"),
                               QStringLiteral("Courier Type 1 WinAnsi no"), QStringLiteral("Courier Type 1 WinAnsi no")};
    // The Japanese texts the standard fonts' encoding lacks come from embedded faces.
    const QStringList fonts = testsupport::PdfFonts(substituted);
    EXPECT_EQ(fonts.mid(0, 4), standard);
    // Without this check an empty rest of the list would let the loop below pass with nothing
    // tested.
    EXPECT_FALSE(fonts.mid(4).isEmpty());
    for (const QString& f : fonts.mid(4))
        EXPECT_TRUE(f.startsWith(QLatin1String("Fallback")) && f.endsWith(QLatin1String("Identity-H yes"))) << f.toStdString();
    EXPECT_TRUE(testsupport::PdfPageText(substituted, 1).contains(QString::fromUtf16(u"ソ表ｱ(1)")));

    // A face of a collection built from two installed faces, embedded on its own.
    const QString ttc = dir.filePath(QStringLiteral("two.ttc"));
    QByteArray out;
    // If the collection cannot be built the rest of the test is skipped, but failures already
    // recorded above still count.
    if (testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                {testsupport::sourcePath(QStringLiteral("tools/make_font_collection.py")), ttc,
                                 QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
                                 QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf")},
                                &out) != 0)
        GTEST_SKIP() << "python3-fonttools is needed to build the collection: " << out.toStdString();
    // Faces are counted from zero, so 1 picks the second face of the collection. The name given
    // here is the one MakeFont asks for, and without its space it becomes the PDF font's name.
    AddPrivateFontFile(QStringLiteral("Collected Serif"), {ttc, 1});
    const QString collected = dir.filePath(QStringLiteral("collected.pdf"));
    {
        TQRPDFDocumentFilter filter(collected);
        filter.FontHandling = fhAutoEmbed;
        auto font = MakeFont(QStringLiteral("Collected Serif"), 20);
        RunPages(filter, {[&](TQRPDFDocumentFilter& f) { f.TextOut(200, 200, font.get(), clWhite, taLeftJustify, QStringLiteral("Wave")); }});
    }
    // The registration outlives the filter and the font, so it is taken back before the checks and
    // does not reach other tests.
    RemovePrivateFontFile(QStringLiteral("Collected Serif"));
    expectValid(collected);
    EXPECT_EQ(testsupport::PdfFonts(collected), QStringList{QStringLiteral("CollectedSerif TrueType Custom yes")});
    EXPECT_TRUE(testsupport::PdfPageText(collected, 1).contains(QStringLiteral("Wave")));
    EXPECT_LT(QFileInfo(collected).size(), 500000) << "only the face cut out of the collection";
}

TEST_F(PdfExport, BrokenFontsAndUnwritableTargetsLeaveNoFileAndReachTheCaller)
{
    const QString broken = dir.filePath(QStringLiteral("broken.ttf"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length 6 is given because the literal contains zero bytes; without it QByteArray
        // would stop at the first one and the header would be empty.
        file.write(QByteArray("\0\1\0\0\0\x09", 6) + QByteArray(100, 'x'));
    }
    AddPrivateFontFile(QStringLiteral("Broken Face"), {broken, 0});
    auto font = MakeFont(QStringLiteral("Broken Face"), 12);
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    // The filter lives inside the lambda, so its destructor has run by the time the exception is
    // caught. The checks on the folder thus see what is left after cleaning up.
    const auto attempt = [&] {
        TQRPDFDocumentFilter filter(path);
        RunPages(filter, {[&](TQRPDFDocumentFilter& f) { f.TextOut(200, 200, font.get(), clWhite, taLeftJustify, QStringLiteral("x")); }});
    };
    try {
        attempt();
        ADD_FAILURE() << "a broken font was written";
    } catch (const EQRError& e) {
        // The message has to name both the font and its file, so that a user can tell which one to
        // replace. An exception of another type is not caught here and fails the test.
        EXPECT_TRUE(e.Message.startsWith(QStringLiteral("GetFontData error"))) << e.what();
        EXPECT_TRUE(e.Message.contains(QStringLiteral("Broken Face")) && e.Message.contains(broken)) << e.what();
    }
    EXPECT_FALSE(QFile::exists(path));
    {
        // The inner scope closes the file, so its bytes are on disk before the second attempt.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    EXPECT_THROW(attempt(), EQRError);
    EXPECT_EQ(ReadAll(path), "earlier") << "an earlier file stays whole";
    RemovePrivateFontFile(QStringLiteral("Broken Face"));
    // The two files are broken.ttf and the earlier out.pdf.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";

    // The filter is built outside EXPECT_THROW, so the constructor must accept the path; the
    // missing folder is reported by the run, as a stream error and not as an EQRError.
    TQRPDFDocumentFilter nowhere(dir.filePath(QStringLiteral("missing/folder/out.pdf")));
    EXPECT_THROW(RunPages(nowhere, {}), EStreamError);
}

TEST_F(PdfExport, ARunWithNothingIsAValidOnePageDocument)
{
    const QString path = dir.filePath(QStringLiteral("empty.pdf"));
    TQRPDFDocumentFilter filter(path);
    // Start and Finish with no page in between. The sheet is given in tenths of a millimetre: 210
    // mm are 595.28 points and 297 mm are 841.89, cut to 595 and 841.
    filter.Start(2100, 2970, nullptr);
    filter.Finish();
    expectValid(path);
    EXPECT_EQ(testsupport::PdfPageCount(testsupport::PdfInfo(path)), 1);
    EXPECT_EQ(testsupport::PdfPageSize(testsupport::PdfInfo(path)), QSize(595, 841)) << "A4, truncated to whole points";
}

namespace {

// A report of numbered rows, one band each, several pages long.
struct RowsReport {
    ScopedFakePrinters none;
    TForm form{nullptr};
    TRororAvu* report = new TRororAvu(&form);
    TQRLabel* cell = nullptr;
    // Number of the last row handed out; 0 before a run.
    int next = 0;
    int rows = 0;

    explicit RowsReport(int count) : rows(count)
    {
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
        report->ShowProgress = false;
        TQRBand* detail = report->CreateBand(rbDetail);
        detail->Size()->SetValue(TQRBandValue::Length, 40);
        cell = new TQRLabel(&form);
        cell->SetParent(detail);
        cell->Size()->SetValue(TQRSizeValue::Left, 20);
        cell->Size()->SetValue(TQRSizeValue::Top, 5);
        // Asked before each row: it sets the caption for the coming band, or ends the report by
        // setting more to false. With 20 rows it prints Row1 to Row20 and refuses the next call.
        // It captures this, so the object must stay where it was built.
        report->OnNeedData = [this](TObject*, bool& more) {
            more = next < rows;
            if (more)
                cell->SetCaption(QStringLiteral("Row%1").arg(++next));
        };
    }
    void run(TQRExportFilter& filter)
    {
        // Starting again from zero lets one report be exported several times with the same rows.
        next = 0;
        report->ExportToFilter(&filter);
    }
};

} // namespace

TEST_F(PdfExport, AReportRunKeepsThePageRange)
{
    // Bands are 40 mm long, so a 297 mm page holds seven at most and 20 rows need at least three
    // pages, enough for the range 2 to 3 used below.
    RowsReport r(20);
    const QString all = dir.filePath(QStringLiteral("all.pdf"));
    {
        TQRPDFDocumentFilter filter(all);
        r.run(filter);
    }
    expectValid(all);
    const int pages = testsupport::PdfPageCount(testsupport::PdfInfo(all));
    ASSERT_GE(pages, 3);
    EXPECT_TRUE(testsupport::PdfPageText(all, 1).contains(QStringLiteral("Row1")));

    // Both ends are included, so 2 to 3 gives two pages.
    r.report->PrinterSettings()->FFirstPage = 2;
    r.report->PrinterSettings()->FLastPage = 3;
    const QString range = dir.filePath(QStringLiteral("range.pdf"));
    {
        TQRPDFDocumentFilter filter(range);
        r.run(filter);
    }
    r.report->PrinterSettings()->FFirstPage = 0;
    r.report->PrinterSettings()->FLastPage = 0;
    expectValid(range);
    EXPECT_EQ(testsupport::PdfPageCount(testsupport::PdfInfo(range)), 2);
    // The rows start again at Row1 in this run too, so equal texts show that page 1 was produced
    // and left out, not that printing began later in the data.
    EXPECT_EQ(testsupport::PdfPageText(range, 1), testsupport::PdfPageText(all, 2));
    EXPECT_EQ(testsupport::PdfPageText(range, 2), testsupport::PdfPageText(all, 3));
}

TEST_F(PdfExport, StoredPagesBecomeAPageEachOfTheirPictures)
{
    ScopedFakePrinters none;
    // ExportMetafile below is given a path and a page range but no filter object, so the PDF
    // filter is started here first.
    QRPDFFilterStart();
    TQRPrinter device;
    device.BeginDoc();
    for (const TColor color : {clRed, clBlue}) {
        // NewPage is called for the first page as well. The exact count of two checked below shows
        // that BeginDoc adds no page of its own.
        device.NewPage();
        device.GetCanvas()->Brush()->SetColor(color);
        device.GetCanvas()->FillRect(TRect{100, 100, 200, 200});
    }
    device.EndDoc();
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    device.ExportMetafile(path, 1, 2);
    expectValid(path);
    ASSERT_EQ(testsupport::PdfPageCount(testsupport::PdfInfo(path)), 2);
    EXPECT_TRUE(toneNear(renderPage(path, 1), 150, 150, Red, 0));
    EXPECT_TRUE(toneNear(renderPage(path, 2), 150, 150, Blue, 0));
    EXPECT_TRUE(toneNear(renderPage(path, 2), 250, 250, White, 0));
}

TEST_F(PdfExport, DataAwarePicturesComeFromTheCurrentRecord)
{
    TQRMemDataSet items(QStringLiteral("Items"));
    items.AddField(QStringLiteral("Photo"), fcGraphic);
    const std::unique_ptr<TBitmap> green = SolidBitmap(20, 10, clLime);
    items.AppendRecord({green->SaveToBytes()});
    // The pictures are read from the current record, so the data set is put on its one record
    // before anything is prepared.
    items.First();
    TQRDBImage stretched(nullptr);
    stretched.SetBounds(0, 0, 80, 40);
    stretched.SetDataSet(&items);
    stretched.SetDataField(QStringLiteral("Photo"));
    stretched.SetStretch(true);
    // Comes after the data set and field name are set, because the check on Field() below expects
    // the field to be found by then. UnPrepare at the end is its counterpart, called while the
    // data set still exists.
    stretched.Prepare();
    TQRGrDBImage fitted(nullptr);
    fitted.SetBounds(0, 0, 60, 60);
    fitted.SetDataSet(&items);
    fitted.SetDataField(QStringLiteral("Photo"));
    fitted.SetFitMode(fmInsideProp);
    fitted.Prepare();
    ASSERT_TRUE(stretched.Field() && fitted.Field());

    const QString path = dir.filePath(QStringLiteral("records.pdf"));
    TQRPDFDocumentFilter filter(path);
    RunPages(filter, {[&](TQRPDFDocumentFilter& f) {
        f.AcceptGraphic(100, 100, &stretched);
        f.AcceptGraphic(300, 100, &fitted);
    }});
    expectValid(path);
    const QImage page = renderPage(path, 1);
    EXPECT_TRUE(toneNear(page, 140, 120, Green, 0) && toneNear(page, 175, 135, Green, 0)) << "stretched over the control";
    // 20 x 10 fitted into 60 x 60: 60 x 30, centred from 15 to 45 pixels down.
    EXPECT_TRUE(toneNear(page, 330, 130, Green, 0)) << "fitted";
    // The fitted picture covers 115 to 145 down the page, so 108 and 152 lie in the white strips
    // above and below it.
    EXPECT_TRUE(toneNear(page, 330, 108, White, 0) && toneNear(page, 330, 152, White, 0)) << "centred";
    stretched.UnPrepare();
    fitted.UnPrepare();
}

TEST_F(PdfExport, EveryCharacterADataSetHoldsReachesThePdfTextThroughTheFilterAndTheXmlDocument)
{
    // A string field printed through an expression went through the ANSI code page: "?n?c?d?
    // caf?", "?野家" and "?" in the PDF, while the field's own text control kept every character.
    const QString held = QString::fromUtf16(u"Ünïcödé café 𠮷野家 \U0001F600");
    ScopedFakePrinters none;
    TForm form{nullptr};
    TRororAvu* report = new TRororAvu(&form);
    report->SetParent(&form);
    report->SetUnits(TQRUnit::MM);
    report->ShowProgress = false;
    TQRMemDataSet items(QStringLiteral("Items"));
    items.AddField(QStringLiteral("Name"), fcString);
    items.AppendRecord({held});
    report->SetDataSet(&items);
    TQRBand* detail = report->CreateBand(rbDetail);
    detail->Size()->SetValue(TQRBandValue::Length, 40);
    auto* text = new TQRDBText(&form);
    text->SetParent(detail);
    text->SetDataSet(&items);
    text->SetDataField(QStringLiteral("Name"));
    auto* expr = new TQRExpr(&form);
    expr->SetParent(detail);
    expr->SetExpression(QStringLiteral("Items.Name"));
    // The first pair spells out its type so that both controls convert to their common base. The
    // tops, 5 and 20 mm within the 40 mm band, put the two texts on separate lines, and the width
    // of 150 mm leaves room for the whole text.
    for (auto [control, top] : {std::pair<TQRCustomLabel*, int>{text, 5}, {expr, 20}}) {
        control->Size()->SetValue(TQRSizeValue::Left, 20);
        control->Size()->SetValue(TQRSizeValue::Top, top);
        control->Size()->SetValue(TQRSizeValue::Width, 150);
    }
    const QString pdf = dir.filePath(QStringLiteral("data.pdf"));
    {
        TQRPDFDocumentFilter filter(pdf);
        report->ExportToFilter(&filter);
    }
    const QString embedded = dir.filePath(QStringLiteral("embedded.pdf")), standard = dir.filePath(QStringLiteral("standard.pdf"));
    // The first file above used the default font handling; these two force embedding and
    // substitution on the same report.
    for (const auto& [file, handling] : {std::pair{embedded, fhAutoEmbed}, {standard, fhSubstitute}}) {
        TQRPDFDocumentFilter filter(file);
        filter.FontHandling = handling;
        report->ExportToFilter(&filter);
    }
    const QString qrx = dir.filePath(QStringLiteral("data.qrx"));
    {
        TQRXDocumentFilter filter(qrx);
        report->ExportToFilter(&filter);
    }
    // Second way to a PDF: the report is saved as an XML document, loaded again and converted, so
    // a character lost in the document's own format shows up too.
    TQRXDocument document(nullptr);
    ASSERT_TRUE(document.LoadFromFile(qrx));
    const QString converted = dir.filePath(QStringLiteral("converted.pdf"));
    document.SaveAsPDFFile(converted);
    // Readers work out spaces from the gaps between glyphs and may add or drop some, so spaces are
    // removed from both sides before comparing.
    QString squeezedHeld = held;
    squeezedHeld.remove(u' ');
    // Each font handling and the conversion, read by poppler and MuPDF.
    for (const QString& file : {pdf, embedded, standard, converted}) {
        expectValid(file);
        QStringList texts{testsupport::PdfPageText(file, 1)};
        // Without the additional readers the file is still checked through poppler's text alone.
        if (pdfreaders::ReadersAvailable()) {
            QByteArray out;
            testsupport::runProgram(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                                               QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("-"), file},
                                    &out);
            texts << QString::fromUtf8(out);
        }
        for (QString& text : texts) {
            const QStringList lines = text.remove(u' ').split(u'\n', Qt::SkipEmptyParts);
            // The count is two because the field's text control and the expression each print the
            // string as a whole line of its own.
            EXPECT_EQ(lines.count(squeezedHeld), 2) << file.toStdString() << "\n" << lines.join(u'\n').toStdString();
        }
        // 𠮷 and the emoji drawn by the faces the desktop falls back to, embedded.
        if (!FontFileForCharacter(QStringLiteral("Arial"), U'\U00020BB7').FileName.isEmpty() &&
            pdfreaders::ReadersAvailable()) {
            const QStringList rows = pdfreaders::FontRows(file);
            EXPECT_GE(rows.filter(QRegularExpression(QStringLiteral("^Fallback\\d+ .* yes \\S+ yes$"))).size(), 2)
                << rows.join(u'\n').toStdString();
        }
    }
}
