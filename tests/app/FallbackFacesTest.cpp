// Characters the document's face lacks, typed by a user: 𠮷 (past the Basic Multilingual Plane,
// in no IPA face) and an emoji show on the page, reach paper and copy out of the PDF as typed,
// drawn by the faces the desktop falls back to and embedded as subsets; a character that no
// installed face has is still in the PDF's text, and the user is told so once. So is one whose
// glyph is beyond what the PDF's fonts can hold, when it cannot be made to fit.
#include "PrintTestSupport.h"
#include "WindowSystemSupport.h"

#include "tests/common/OtherUsers.h"
#include "tests/common/PdfTools.h"
#include "tests/common/TestSupport.h"
#include "tests/export/PdfRun.h"
#include "model/CatalogueLookup.h"
#include "model/DocFile.h"
#include "platform/graphics/OutlineFont.h"
#include "tests/pdf/HomeFaces.h"
#include "tests/pdf/PageRenders.h"
#include "tests/pdf/PdfReaders.h"

#include <QDir>
#include <QFontDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

const QString Name = QString::fromUtf16(u"\U00020BB7野家");
const QString Subject = QString::fromUtf16(u"お花見\U0001F600");
// A hieroglyph: no installed face has it.
const QString Nowhere = QString::fromUtf16(u"\U00013000");

// The PDF drawn by poppler at the printer's resolution.
QImage Drawn(const QString& pdf, const QString& folder)
{
    QDir().mkpath(folder);
    return pagerenders::RenderWithReaders(pdf, 300, folder, {QStringLiteral("poppler")}).front().image;
}

// The share of the pixels of the name's box on a page drawn at 300 dpi that are ink.
double NameInkShare(const QImage& page)
{
    const typDocCompo* box = FindCompo(QStringLiteral("NameEdit"));
    const auto px = [](Extended mm) { return int(std::lround(double(mm) * 300 / 25.4)); };
    const QRect area(QPoint(px(box->Left), px(box->Top)), QPoint(px(box->Left + box->Width), px(box->Top + box->Height)));
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += qGray(page.pixel(x, y)) < 128;
    return double(ink) / (double(area.width()) * area.height());
}

struct FallbackWindow : apptest::UserWindow {
    // Clicks into the field and commits the text through the input method.
    void typeInto(const char* name, const QString& text)
    {
        clickOn(onObject(name));
        commit(text);
    }
    // Types the text into the field and leaves it for the grid, as a user goes on.
    void typeAndLeave(const char* name, const QString& text)
    {
        typeInto(name, text);
        clickOn(onObject("Grid"));
    }
    // Presses the PDF button, naming a file of the test's folder; its path.
    QString pressPdf(const QString& fileName)
    {
        const QString pdf = path(fileName);
        answers.push_back({pdf});
        clickOn(onButton(form->PDFBtn));
        return pdf;
    }
};

} // namespace

TEST(FallbackFaces, CharactersTheFaceLacksShowPrintAndCopyOutOfThePdfAsTyped)
{
    if (!testsupport::PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
    if (FontFileForCharacter(QStringLiteral("IPAPGothic"), U'\U00020BB7').FileName.isEmpty())
        GTEST_SKIP() << "no installed face has U+20BB7 (fonts-noto-cjk is not installed)";
    FallbackWindow w;
    w.typeInto("NameEdit", Name);
    w.typeAndLeave("ItemEdit", Subject + Nowhere);
    ASSERT_EQ(w.field("NameEdit")->Text(), Name);

    // On the page: the name as typed, not a question mark in its place.
    TBorderEdit* name = w.field("NameEdit");
    const QImage typed = name->Widget()->grab().toImage();
    name->SetText(QStringLiteral("?野家"));
    const QImage questioned = name->Widget()->grab().toImage();
    name->SetText(Name);
    EXPECT_NE(typed, questioned) << "the page shows 𠮷 as a question mark";

    // The PDF: every character as typed; the faces fallen back to embedded as subsets; the
    // readers draw it without a word; the user told once of the character no face has.
    const QString pdf = w.pressPdf(QStringLiteral("fallback.pdf"));
    const QString text = testsupport::PdfPageText(pdf, 1).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.contains(Name)) << text.toStdString();
    EXPECT_TRUE(text.contains(Subject + Nowhere)) << text.toStdString();
    const QStringList rows = pdfreaders::FontRows(pdf);
    bool noto = false;
    for (const QString& row : rows) {
        EXPECT_TRUE(row.contains(QStringLiteral(" yes yes yes"))) << row.toStdString();
        noto = noto || row.contains(QStringLiteral("NotoSansCJK"));
    }
    EXPECT_TRUE(noto) << rows.join(u'\n').toStdString();
    EXPECT_EQ(pdfreaders::DrawingComplaints(pdf), QString());
    ASSERT_EQ(w.boxTexts().size(), 1) << w.boxTexts().join(u'\n').toStdString();
    EXPECT_TRUE(w.boxTexts().at(0).endsWith(QStringLiteral("次の文字はインストールされているどのフォントにもないため、PDFでも画面と同じ"
                                                         "四角の印で描かれます（文字としては保存されています）。\nU+13000（件名）")))
        << w.boxTexts().at(0).toStdString();

    // Paper: the name where the PDF has it, as wide and as high: 𠮷 drawn, not a question mark.
    const QString printed = w.path(QStringLiteral("printed.pdf"));
    {
        const apptest::ScopedPdfPrinter printer(printed);
        w.pressKey(Qt::Key_F4);
        w.form->Widget()->activateWindow();
    }
    const QImage paper = Drawn(printed, w.path(QStringLiteral("paper")));
    const QImage written = Drawn(pdf, w.path(QStringLiteral("written")));
    ASSERT_FALSE(paper.isNull());
    ASSERT_FALSE(written.isNull());
    const typDocCompo* box = FindCompo(QStringLiteral("NameEdit"));
    const auto px = [](Extended mm) { return int(std::lround(double(mm) * 300 / 25.4)); };
    const QRect area(QPoint(px(box->Left), px(box->Top - 2)), QPoint(px(box->Left + box->Width), px(box->Top + box->Height + 1)));
    const QRect onPaper = pagerenders::InkBox(paper, area), inPdf = pagerenders::InkBox(written, area);
    ASSERT_FALSE(onPaper.isEmpty());
    for (const QPoint& moved : {onPaper.topLeft() - inPdf.topLeft(), onPaper.bottomRight() - inPdf.bottomRight()})
        EXPECT_LE(std::max(std::abs(moved.x()), std::abs(moved.y())), px(0.5)) << moved.x() << "," << moved.y();

    // The subject ends in U+13000, which the screen and paper show as the face's missing glyph,
    // a box: every reader draws the PDF's subject as far as paper's, the box with it.
    const typDocCompo* subject = FindCompo(QStringLiteral("ItemEdit"));
    const QRect line(QPoint(px(subject->Left), px(subject->Top)), QPoint(px(subject->Left + subject->Width), px(subject->Top + subject->Height)));
    const QRect subjectOnPaper = pagerenders::TextInkBox(paper, line, 0);
    ASSERT_FALSE(subjectOnPaper.isEmpty());
    QDir().mkpath(w.path(QStringLiteral("readers")));
    for (const auto& r : pagerenders::RenderWithThreeReaders(pdf, 300, w.path(QStringLiteral("readers")))) {
        ASSERT_FALSE(r.image.isNull()) << r.reader.toStdString();
        const QRect drawn = pagerenders::TextInkBox(r.image, line, 0);
        EXPECT_LE(std::abs(drawn.left() - subjectOnPaper.left()), px(0.5)) << r.reader.toStdString();
        EXPECT_LE(std::abs(drawn.right() - subjectOnPaper.right()), px(0.5)) << r.reader.toStdString();
    }
}

TEST(FallbackFaces, TheMessageNamesEachCharacterItCannotDrawByCodeAndFieldAndNeverAJoiner)
{
    if (!testsupport::PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    // A family joined by zero-width joiners, a flag, and symbols with variation selectors.
    const QString subject = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467 家族セット \U0001F1EF\U0001F1F5 \u2702\uFE0E \u2764\uFE0F");
    FallbackWindow w;
    w.typeAndLeave("ItemEdit", subject);
    ASSERT_EQ(w.field("ItemEdit")->Text(), subject);
    const QString pdf = w.pressPdf(QStringLiteral("family.pdf"));
    const QString text = testsupport::PdfPageText(pdf, 1);
    EXPECT_TRUE(text.contains(subject)) << text.toStdString();
    // What no outline face draws is named by its code and field; joiners and selectors, drawn as
    // nothing, are never named.
    QStringList expected;
    for (const char32_t c : {U'\U0001F468', U'\U0001F469', U'\U0001F467', U'\U0001F1EF', U'\U0001F1F5'}) {
        if (FontFileForCharacter(QStringLiteral("IPAPGothic"), c).FileName.isEmpty())
            expected << QStringLiteral("U+%1（件名）").arg(unsigned(c), 0, 16).toUpper();
    }
    if (expected.isEmpty())
        GTEST_SKIP() << "an installed outline face draws every emoji here";
    ASSERT_EQ(w.boxTexts().size(), 1) << w.boxTexts().join(u'\n').toStdString();
    const QString message = w.boxTexts().at(0);
    for (const QString& line : expected)
        EXPECT_TRUE(message.contains(line)) << line.toStdString() << "\n" << message.toStdString();
    for (const QString& never : {QStringLiteral("U+200D"), QStringLiteral("U+FE0F"), QStringLiteral("U+FE0E"), QString(QChar(0x200D))})
        EXPECT_FALSE(message.contains(never)) << message.toStdString();
}

// With a colour emoji face in the user's own fonts (a face of pictures, no outlines, as colour
// emoji faces are), the page shows the emoji in colour; the PDF, which embeds outlines, draws
// what an outline face draws, embeds nothing of the colour face, marks no joiner, and the
// message names what it left out. The face is installed in a home of the test's own, which the
// program reads from its start, so the test runs again in a process of its own there.
TEST(FallbackFaces, AColourEmojiFaceShowsOnThePageAndThePdfNamesWhatItCannotDraw)
{
    const char32_t pictured[] = {U'\U0001F468', U'\U0001F469', U'\U0001F467', U'\U0001F1EF', U'\U0001F1F5', U'\u2764'};
    if (testsupport::asUserArgument() != QLatin1String("colour face")) {
        if (!testsupport::PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
            GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
        QTemporaryDir home;
        const QString fonts = home.filePath(QStringLiteral(".local/share/fonts"));
        QDir().mkpath(fonts);
        QStringList arguments{testsupport::sourcePath(QStringLiteral("tools/make_colour_face.py")),
                              fonts + QStringLiteral("/LedgrinTestColour.ttf"), QStringLiteral("Ledgrin Test Colour")};
        for (const char32_t c : pictured)
            arguments << QString::number(unsigned(c), 16);
        QByteArray out;
        if (testsupport::runProgram(QStringLiteral("/usr/bin/python3"), arguments, &out) != 0)
            GTEST_SKIP() << "python3-fonttools is needed to build the colour face: " << out.toStdString();
        EXPECT_EQ(testsupport::runCurrentTestAs(::geteuid(), home.path(), QStringLiteral("colour face")), 0);
        return;
    }

    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Ledgrin Test Colour")));
    const QString subject = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467 家族セット \U0001F1EF\U0001F1F5 \u2702\uFE0E \u2764\uFE0F");
    FallbackWindow w;
    w.typeAndLeave("ItemEdit", subject);
    ASSERT_EQ(w.field("ItemEdit")->Text(), subject);
    // The page: the pictures in their colour.
    const QImage page = w.field("ItemEdit")->Widget()->grab().toImage();
    // Kept for a look by eye where LEDGRIN_SAVE_PICTURES names a folder.
    if (const QString folder = testsupport::picturesFolder(); !folder.isEmpty())
        page.save(folder + QStringLiteral("/colour_emoji_subject.png"));
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            red += qRed(page.pixel(x, y)) > 200 && qGreen(page.pixel(x, y)) < 60 && qBlue(page.pixel(x, y)) < 60;
    EXPECT_GT(red, 20) << "the page shows no colour emoji";

    const QString pdf = w.pressPdf(QStringLiteral("colour.pdf"));
    EXPECT_TRUE(testsupport::PdfPageText(pdf, 1).contains(subject)) << testsupport::PdfPageText(pdf, 1).toStdString();
    const QStringList rows = pdfreaders::FontRows(pdf);
    for (const QString& row : rows)
        EXPECT_FALSE(row.contains(QStringLiteral("Ledgrin"), Qt::CaseInsensitive)) << "the colour face embedded: " << row.toStdString();
    EXPECT_EQ(pdfreaders::DrawingComplaints(pdf), QString());
    // Named: each picture no outline face draws, as drawn on the screen by the colour face and
    // left out of the PDF, not as drawn by no face at all; never a joiner or a selector.
    ASSERT_EQ(w.boxTexts().size(), 1) << w.boxTexts().join(u'\n').toStdString();
    const QString message = w.boxTexts().at(0);
    EXPECT_TRUE(message.contains(QStringLiteral("画面ではフォント「Ledgrin Test Colour」が絵で描いていますが"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("絵のフォントはPDFに埋め込めないため、PDFでは四角の印で描かれます"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("どのフォント"))) << message.toStdString();
    for (const char32_t c : pictured) {
        const QString line = QStringLiteral("U+%1（件名）").arg(QString::number(unsigned(c), 16).toUpper());
        EXPECT_EQ(message.contains(line), FontFileForCharacter(QStringLiteral("IPAPGothic"), c).FileName.isEmpty())
            << line.toStdString() << "\n" << message.toStdString();
    }
    for (const QString& never : {QStringLiteral("U+200D"), QStringLiteral("U+FE0F"), QStringLiteral("U+FE0E")})
        EXPECT_FALSE(message.contains(never)) << message.toStdString();
}

// A face in the user's own ~/.fonts draws hieroglyphs no other face has: a ring of 6,000 cubic
// curves (108,001 points when cut finely), squares 30,000 units either side of the origin, and a
// ring of 12,000 curves, more points than FreeType holds. On both PDF roads every reader draws
// the document without a word; the first two are drawn, and the PDF button names the third.
TEST(FallbackFaces, GlyphsBeyondWhatAFontHoldsAreSimplifiedMadeSmallerOrNamed)
{
    if (!pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, mupdf-tools or ghostscript is not installed";
    const QString glyphs = QString::fromUcs4(U"\U00013001\U00013003\U00013002");
    if (testsupport::asUserArgument() != QLatin1String("ornate face")) {
        const QTemporaryDir home;
        homefaces::RunAgainWithFace(home, QStringLiteral("ornate face"), QStringLiteral("ornate.otf"), QStringLiteral("Ornate Test"),
                                    {QStringLiteral("13001=ornate:6000"), QStringLiteral("13002=ornate:12000"), QStringLiteral("13003=far")});
        return;
    }
    ASSERT_EQ(FontFileForCharacter(QStringLiteral("IPAPGothic"), U'\U00013001').FileName,
              QDir::home().filePath(QStringLiteral(".fonts/ornate.otf")));

    // The PDF button.
    FallbackWindow w;
    w.typeAndLeave("ItemEdit", QString::fromUtf16(u"装飾") + glyphs);
    const QString pdf = w.pressPdf(QStringLiteral("ornate.pdf"));
    EXPECT_EQ(pdfreaders::DrawingComplaints(pdf), QString());
    ASSERT_EQ(w.boxTexts().size(), 1) << w.boxTexts().join(u'\n').toStdString();
    const QString told = w.boxTexts().at(0);
    // Only the glyph the PDF leaves blank: the blank the face lacks is drawn by the document's own.
    EXPECT_TRUE(told.endsWith(QStringLiteral("フォント「Ornate Test」の字形がPDFのフォントに収まらないため、PDFでは空白になります"
                                            "（文字としては保存されています）。\nU+13002（件名）")))
        << told.toStdString();
    EXPECT_EQ(told.count(QStringLiteral("U+")), 1) << told.toStdString();

    // The engine's PDF filter.
    const QString engine = w.path(QStringLiteral("engine.pdf"));
    {
        TQRPDFDocumentFilter filter(engine);
        filter.FontHandling = fhAutoEmbed;
        auto font = pdftest::MakeFont(QStringLiteral("IPAGothic"), 12, {}, SHIFTJIS_CHARSET);
        pdftest::RunPages(filter, {[&](TQRPDFDocumentFilter& f) {
                              f.TextOut(200, 200, font.get(), clWhite, taLeftJustify, QString::fromUtf16(u"装飾") + glyphs);
                          }});
    }
    EXPECT_EQ(pdfreaders::DrawingComplaints(engine), QString());
    EXPECT_TRUE(testsupport::PdfPageText(engine, 1).contains(glyphs)) << testsupport::PdfPageText(engine, 1).toStdString();
}

namespace {

// The characters of `text` that `of` holds, in their order in `text`.
QString CharactersOf(const QString& of, const QString& text)
{
    const QList<uint> held = of.toUcs4();
    const std::set<uint> wanted(held.begin(), held.end());
    QString kept;
    for (const uint c : text.toUcs4()) {
        const char32_t character = c;
        if (wanted.count(c))
            kept += QString::fromUcs4(&character, 1);
    }
    return kept;
}

// The PDF button's file of a page whose name field holds a name that only the face `face` draws,
// longer than the field: the user told nothing, since nothing is missing; the readers draw it
// without a word; the face embedded in one font; the text layer holding exactly the characters
// of the name the field keeps, as the page shows them; the name's box inked with the face's
// squares.
void ExpectTheNameAsItsFieldHoldsIt(FallbackWindow& w, const QString& pdf, const QString& name, const QString& face)
{
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').left(2000).toStdString();
    EXPECT_EQ(pdfreaders::DrawingComplaints(pdf), QString());
    const QStringList rows = pdfreaders::FontRows(pdf);
    EXPECT_EQ(rows.filter(QRegularExpression(face + QStringLiteral("\\S* CID TrueType Identity-H yes yes yes"))).size(), 1)
        << rows.join(u'\n').toStdString();
    const QString kept = w.field("NameEdit")->GetDispFit().Text;
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_LT(kept.size(), name.size());
    EXPECT_TRUE(name.contains(kept));
    EXPECT_EQ(CharactersOf(name, testsupport::PdfPageText(pdf, 1)), kept);
    const QImage written = Drawn(pdf, w.path(QStringLiteral("written")));
    ASSERT_FALSE(written.isNull());
    EXPECT_GT(NameInkShare(written), 0.2) << "the name is not drawn";
}

} // namespace

// A customer's name of 9,487 characters that only a face in the user's own ~/.fonts draws (one
// without a blank, as faces of symbols are): the PDF button draws in that face the characters
// the field keeps, as the page shows them, and says nothing, since nothing is missing; the
// engine's PDF filter embeds the face with a character map that holds every character.
// A field hands paper only what it shows, so the writer takes the whole name below the page:
// PdfCollector.ALabelOfThousandsOfCharactersFromOneFaceEmbedsItWithAMapOfEveryCharacter.
TEST(FallbackFaces, ANameOfThousandsOfCharactersFromOneFaceIsDrawnAsItsFieldHoldsIt)
{
    using homefaces::BoxesFace;
    if (!testsupport::PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
    if (testsupport::asUserArgument() != BoxesFace::Run()) {
        BoxesFace::RunAgainWithIt();
        return;
    }
    const QString name = BoxesFace::Text();
    ASSERT_EQ(size_t(name.size()), BoxesFace::Count);
    ASSERT_EQ(FontFileForCharacter(QStringLiteral("IPAPGothic"), name.at(0).unicode()).FileName, BoxesFace::File());

    FallbackWindow w;
    w.typeAndLeave("NameEdit", name);
    ASSERT_EQ(w.field("NameEdit")->Text(), name);
    ExpectTheNameAsItsFieldHoldsIt(w, w.pressPdf(QStringLiteral("name.pdf")), name, QStringLiteral("BoxesTest"));

    // The engine's PDF filter.
    const QString engine = w.path(QStringLiteral("engine.pdf"));
    {
        TQRPDFDocumentFilter filter(engine);
        filter.FontHandling = fhAutoEmbed;
        auto font = pdftest::MakeFont(QStringLiteral("IPAGothic"), 12, {}, SHIFTJIS_CHARSET);
        pdftest::RunPages(filter, {[&](TQRPDFDocumentFilter& f) { f.TextOut(200, 200, font.get(), clWhite, taLeftJustify, name); }});
    }
    EXPECT_EQ(pdfreaders::DrawingComplaints(engine), QString());
    const std::vector<int> engineMaps = pdfreaders::EmbeddedMapSizes(engine, w.path(QStringLiteral("engine fonts")));
    EXPECT_NE(std::find(engineMaps.begin(), engineMaps.end(), int(BoxesFace::Count)), engineMaps.end())
        << "no embedded font maps all " << BoxesFace::Count << " characters: " << ::testing::PrintToString(engineMaps);
    EXPECT_EQ(std::count(engineMaps.begin(), engineMaps.end(), 0), 0) << "a font's map reads back empty";
}

// A customer's name of 64,780 characters, more than the codes of one embedded font reach, that
// only a face of 65,535 glyphs in the user's own ~/.fonts draws, in a document the user opens: the
// PDF button draws from that face the characters the field keeps, as the page shows them, and
// says nothing, since nothing is missing.
// A field hands paper only what it shows, so the writer takes the whole name below the page:
// PdfCollector.ALabelOfMoreCharactersThanOneFontHoldsSpreadsItsFaceOverTwoFonts.
TEST(FallbackFaces, AnOpenedNameOfMoreCharactersThanOneFontHoldsIsDrawnAsItsFieldHoldsIt)
{
    using homefaces::PlaneFace;
    if (!testsupport::PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
    if (testsupport::asUserArgument() != PlaneFace::Run()) {
        PlaneFace::RunAgainWithIt();
        return;
    }
    ASSERT_EQ(FontFileForCharacter(QStringLiteral("IPAPGothic"), PlaneFace::First).FileName, PlaneFace::File());

    const QString name = PlaneFace::Text(64780);
    FallbackWindow w;
    const QString file = w.path(QStringLiteral("long name.lgd"));
    {
        typDocument document;
        document.Data[0].CustomerName = name;
        ASSERT_TRUE(SaveDocFile(document, file));
    }
    w.answers.push_back({file});
    w.click(w.form->OpenFileSettingSpBtn);
    ASSERT_EQ(w.field("NameEdit")->Text(), name);
    ExpectTheNameAsItsFieldHoldsIt(w, w.pressPdf(QStringLiteral("name.pdf")), name, QStringLiteral("PlaneTest"));
}
