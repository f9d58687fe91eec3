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
    for (const auto& r : pagerenders::RenderWithThreeReaders(pdf, 300, folder))
        if (r.reader == QLatin1String("poppler"))
            return r.image;
    return {};
}

struct FallbackWindow : apptest::UserWindow {
    // Clicks into the field and commits the text through the input method.
    void typeInto(const char* name, const QString& text)
    {
        clickOn(onObject(name));
        commit(text);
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
    w.typeInto("ItemEdit", Subject + Nowhere);
    w.clickOn(w.onObject("Grid"));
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
    const QString pdf = w.path(QStringLiteral("fallback.pdf"));
    w.answers.push_back({pdf});
    w.clickOn(w.onButton(w.form->PDFBtn));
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
    EXPECT_TRUE(w.boxTexts().at(0).contains(QStringLiteral("U+13000（件名）"))) << w.boxTexts().at(0).toStdString();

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
}

TEST(FallbackFaces, TheMessageNamesEachCharacterItCannotDrawByCodeAndFieldAndNeverAJoiner)
{
    if (!testsupport::PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    // A family joined by zero-width joiners, a flag, and symbols with variation selectors.
    const QString subject = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467 家族セット \U0001F1EF\U0001F1F5 \u2702\uFE0E \u2764\uFE0F");
    FallbackWindow w;
    w.typeInto("ItemEdit", subject);
    w.clickOn(w.onObject("Grid"));
    ASSERT_EQ(w.field("ItemEdit")->Text(), subject);
    const QString pdf = w.path(QStringLiteral("family.pdf"));
    w.answers.push_back({pdf});
    w.clickOn(w.onButton(w.form->PDFBtn));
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
    w.typeInto("ItemEdit", subject);
    w.clickOn(w.onObject("Grid"));
    ASSERT_EQ(w.field("ItemEdit")->Text(), subject);
    // The page: the pictures in their colour.
    const QImage page = w.field("ItemEdit")->Widget()->grab().toImage();
    // LEDGRIN_TEST_SHOTS names a folder to keep the picture in, for a look by eye.
    if (!qEnvironmentVariableIsEmpty("LEDGRIN_TEST_SHOTS"))
        page.save(qEnvironmentVariable("LEDGRIN_TEST_SHOTS") + QStringLiteral("/colour_emoji_subject.png"));
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            red += qRed(page.pixel(x, y)) > 200 && qGreen(page.pixel(x, y)) < 60 && qBlue(page.pixel(x, y)) < 60;
    EXPECT_GT(red, 20) << "the page shows no colour emoji";

    const QString pdf = w.path(QStringLiteral("colour.pdf"));
    w.answers.push_back({pdf});
    w.clickOn(w.onButton(w.form->PDFBtn));
    EXPECT_TRUE(testsupport::PdfPageText(pdf, 1).contains(subject)) << testsupport::PdfPageText(pdf, 1).toStdString();
    const QStringList rows = pdfreaders::FontRows(pdf);
    for (const QString& row : rows)
        EXPECT_FALSE(row.contains(QStringLiteral("Ledgrin"), Qt::CaseInsensitive)) << "the colour face embedded: " << row.toStdString();
    EXPECT_EQ(pdfreaders::DrawingComplaints(pdf), QString());
    // Named: each picture no outline face draws; never a joiner or a selector.
    ASSERT_EQ(w.boxTexts().size(), 1) << w.boxTexts().join(u'\n').toStdString();
    const QString message = w.boxTexts().at(0);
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
                                     QStringLiteral("13001=ornate:6000"), QStringLiteral("13002=ornate:12000"),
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
    w.typeInto("ItemEdit", QString::fromUtf16(u"装飾") + glyphs);
    w.clickOn(w.onObject("Grid"));
    const QString pdf = w.path(QStringLiteral("ornate.pdf"));
    w.answers.push_back({pdf});
    w.clickOn(w.onButton(w.form->PDFBtn));
    EXPECT_EQ(pdfreaders::DrawingComplaints(pdf), QString());
    ASSERT_EQ(w.boxTexts().size(), 1) << w.boxTexts().join(u'\n').toStdString();
    const QString told = w.boxTexts().at(0);
    EXPECT_TRUE(told.endsWith(QStringLiteral("\nU+13002（件名）"))) << told.toStdString();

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
