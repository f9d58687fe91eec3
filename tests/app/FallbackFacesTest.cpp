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
#include "tests/pdf/PageRenders.h"
#include "tests/pdf/PdfReaders.h"

#include <QDir>
#include <QFontDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        QDir().mkpath(home.filePath(QStringLiteral(".fonts")));
        QByteArray out;
        if (testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                    {testsupport::sourcePath(QStringLiteral("tools/make_outline_face.py")),
                                     home.filePath(QStringLiteral(".fonts/ornate.otf")), QStringLiteral("Ornate Test"),
                                     QStringLiteral("--no-space"), QStringLiteral("13001=ornate:6000"), QStringLiteral("13002=ornate:12000"),
                                     QStringLiteral("13003=far")},
                                    &out) != 0)
            GTEST_SKIP() << "python3-fonttools is needed to build the face: " << out.toStdString();
        EXPECT_EQ(testsupport::runCurrentTestAs(::geteuid(), home.path(), QStringLiteral("ornate face")), 0);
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

// Characters of the Basic Multilingual Plane, from U+0800 on, that no installed face has, up to
// `wanted` of them: no marks, which join the character before, and none of the controls,
// joiners and selectors a text draws as nothing (code points not yet assigned and private use
// ones are characters a face may have).
std::vector<char32_t> charactersNoFaceHas(size_t wanted)
{
    std::vector<char32_t> found;
    for (char32_t c = 0x800; c < 0xFFF0 && found.size() < wanted; ++c) {
        const QChar::Category category = QChar::category(c);
        const bool invisible = c >= 0x2060 && c <= 0x206F;  // the block's spare code points too
        if (QChar::isMark(c) || category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Other_Surrogate || invisible || !FontFileForCharacter(QStringLiteral("IPAPGothic"), c).FileName.isEmpty())
            continue;
        found.push_back(c);
    }
    return found;
}

// The entries of the character map of each TrueType font a PDF embeds, as fontTools reads the
// fonts MuPDF takes out of it.
std::vector<int> embeddedMapSizes(const QString& pdf, const QString& folder)
{
    QDir().mkpath(folder);
    testsupport::runProgram(QStringLiteral("mutool"), {QStringLiteral("extract"), pdf}, nullptr, folder);
    std::vector<int> sizes;
    for (const QString& font : QDir(folder).entryList({QStringLiteral("font-*.ttf")})) {
        QByteArray out;
        testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"), QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                                                                      "print(len(TTFont(sys.argv[1]).getBestCmap() or {}))"),
                                 QDir(folder).filePath(font)},
                                &out);
        sizes.push_back(out.trimmed().split('\n').last().toInt());
    }
    return sizes;
}

} // namespace

// A customer's name of 9,487 characters that only a face in the user's own ~/.fonts draws (one
// without a blank, as faces of symbols are): the PDF button embeds that face whole, the name
// drawn in it as the page shows it, and says nothing, since nothing is missing; the engine's PDF
// filter embeds it with a character map that holds every character.
TEST(FallbackFaces, ANameOfThousandsOfCharactersFromOneFaceIsDrawnWhole)
{
    if (!testsupport::PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
    constexpr size_t Count = 9487;
    if (testsupport::asUserArgument() != QLatin1String("large face")) {
        const std::vector<char32_t> characters = charactersNoFaceHas(Count);
        if (characters.size() < Count)
            GTEST_SKIP() << "the installed faces leave only " << characters.size() << " characters to a face of the test's own";
        const QTemporaryDir home;
        QDir().mkpath(home.filePath(QStringLiteral(".fonts")));
        QFile listed(home.filePath(QStringLiteral("characters.txt")));
        ASSERT_TRUE(listed.open(QIODevice::WriteOnly));
        for (const char32_t c : characters)
            listed.write(QByteArray::number(unsigned(c), 16) + '\n');
        listed.close();
        QByteArray out;
        if (testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                    {testsupport::sourcePath(QStringLiteral("tools/make_outline_face.py")),
                                     home.filePath(QStringLiteral(".fonts/boxes.otf")), QStringLiteral("Boxes Test"), QStringLiteral("--no-space"),
                                     QStringLiteral("@") + listed.fileName() + QStringLiteral("=box")},
                                    &out) != 0)
            GTEST_SKIP() << "python3-fonttools is needed to build the face: " << out.toStdString();
        EXPECT_EQ(testsupport::runCurrentTestAs(::geteuid(), home.path(), QStringLiteral("large face")), 0);
        return;
    }
    QFile listed(QDir::home().filePath(QStringLiteral("characters.txt")));
    ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
    QString name;
    for (const QByteArray& line : listed.readAll().split('\n'))
        if (!line.isEmpty())
            name += QChar(char16_t(line.toUInt(nullptr, 16)));
    ASSERT_EQ(size_t(name.size()), Count);
    ASSERT_EQ(FontFileForCharacter(QStringLiteral("IPAPGothic"), name.at(0).unicode()).FileName,
              QDir::home().filePath(QStringLiteral(".fonts/boxes.otf")));

    FallbackWindow w;
    w.typeAndLeave("NameEdit", name);
    ASSERT_EQ(w.field("NameEdit")->Text(), name);
    const QString pdf = w.pressPdf(QStringLiteral("name.pdf"));
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(pdfreaders::DrawingComplaints(pdf), QString());
    const QStringList rows = pdfreaders::FontRows(pdf);
    EXPECT_EQ(rows.filter(QRegularExpression(QStringLiteral("BoxesTest\\S* CID TrueType Identity-H yes yes yes"))).size(), 1)
        << rows.join(u'\n').toStdString();
    // The name's box on the page is filled with the face's squares, as far as its line reaches.
    const QImage written = Drawn(pdf, w.path(QStringLiteral("written")));
    ASSERT_FALSE(written.isNull());
    EXPECT_GT(NameInkShare(written), 0.2) << "the name is not drawn";
    // Every embedded font's map reads back whole; the face's holds every character.
    const std::vector<int> maps = embeddedMapSizes(pdf, w.path(QStringLiteral("fonts")));
    EXPECT_NE(std::find_if(maps.begin(), maps.end(), [](int n) { return n >= int(Count); }), maps.end())
        << "no embedded font maps all " << Count << " characters: " << ::testing::PrintToString(maps);
    EXPECT_EQ(std::count(maps.begin(), maps.end(), 0), 0) << "a font's map reads back empty";

    // The engine's PDF filter.
    const QString engine = w.path(QStringLiteral("engine.pdf"));
    {
        TQRPDFDocumentFilter filter(engine);
        filter.FontHandling = fhAutoEmbed;
        auto font = pdftest::MakeFont(QStringLiteral("IPAGothic"), 12, {}, SHIFTJIS_CHARSET);
        pdftest::RunPages(filter, {[&](TQRPDFDocumentFilter& f) { f.TextOut(200, 200, font.get(), clWhite, taLeftJustify, name); }});
    }
    EXPECT_EQ(pdfreaders::DrawingComplaints(engine), QString());
    const std::vector<int> engineMaps = embeddedMapSizes(engine, w.path(QStringLiteral("engine fonts")));
    EXPECT_NE(std::find(engineMaps.begin(), engineMaps.end(), int(Count)), engineMaps.end())
        << "no embedded font maps all " << Count << " characters: " << ::testing::PrintToString(engineMaps);
    EXPECT_EQ(std::count(engineMaps.begin(), engineMaps.end(), 0), 0) << "a font's map reads back empty";
}

// A customer's name of 64,780 characters, more than the codes of one embedded font reach, that
// only a face of 65,535 glyphs in the user's own ~/.fonts draws, in a document the user opens: the
// PDF button embeds that face in as many fonts as its characters need and draws the name's line as
// the page shows it, characters from the first of those fonts and from the last, and says nothing,
// since nothing is missing.
TEST(FallbackFaces, ANameOfMoreCharactersThanOneFontHoldsIsDrawnFromOneFace)
{
    if (!testsupport::PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
    // The supplementary private use plane's characters, which no installed face has.
    constexpr char32_t First = 0xF0000, Last = 0xFFFFD;
    constexpr int Count = 64780;
    if (testsupport::asUserArgument() != QLatin1String("face of 65,535 glyphs")) {
        if (!FontFileForCharacter(QStringLiteral("IPAPGothic"), First).FileName.isEmpty())
            GTEST_SKIP() << "an installed face has U+F0000";
        const QTemporaryDir home;
        QDir().mkpath(home.filePath(QStringLiteral(".fonts")));
        QByteArray out;
        if (testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                    {testsupport::sourcePath(QStringLiteral("tools/make_outline_face.py")),
                                     home.filePath(QStringLiteral(".fonts/plane.ttf")), QStringLiteral("Plane Test"),
                                     QStringLiteral("--no-space"), QStringLiteral("--truetype"),
                                     QStringLiteral("%1-%2=box").arg(unsigned(First), 0, 16).arg(unsigned(Last), 0, 16)},
                                    &out) != 0)
            GTEST_SKIP() << "python3-fonttools is needed to build the face: " << out.toStdString();
        EXPECT_EQ(testsupport::runCurrentTestAs(::geteuid(), home.path(), QStringLiteral("face of 65,535 glyphs")), 0);
        return;
    }
    ASSERT_EQ(FontFileForCharacter(QStringLiteral("IPAPGothic"), First).FileName, QDir::home().filePath(QStringLiteral(".fonts/plane.ttf")));

    // The name takes its characters from both ends of the range in turn, so the line the page
    // shows holds characters of the face's first font and of its last.
    QString name;
    for (int i = 0; i < Count; ++i) {
        const char32_t c = i % 2 ? First + Count - 1 - i / 2 : First + i / 2;
        name += QString::fromUcs4(&c, 1);
    }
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

    const QString pdf = w.pressPdf(QStringLiteral("name.pdf"));
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').left(2000).toStdString();
    EXPECT_EQ(pdfreaders::DrawingComplaints(pdf), QString());
    const QStringList rows = pdfreaders::FontRows(pdf);
    EXPECT_EQ(rows.filter(QRegularExpression(QStringLiteral("PlaneTest\\S* CID TrueType Identity-H yes yes yes"))).size(), 2)
        << rows.join(u'\n').toStdString();
    // The line the page shows copies out of the PDF as it is.
    const QString text = testsupport::PdfPageText(pdf, 1).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.contains(name.left(20))) << text.left(200).toStdString();
    // The name's box holds the face's squares.
    const QImage written = Drawn(pdf, w.path(QStringLiteral("written")));
    ASSERT_FALSE(written.isNull());
    EXPECT_GT(NameInkShare(written), 0.2) << "the name is not drawn";
}
