// The TrueType fonts made of a face's outlines for the PDF writers, read back by the font engine
// of the screen: a glyph of thousands of cubic curves is simplified into one a reader holds, one
// reaching 30,000 units from its origin is drawn in place, and one the face cannot give is left
// out and named.
#include "platform/graphics/OutlineFont.h"

#include "tests/common/TestSupport.h"

#include <QPainterPath>
#include <QTemporaryDir>
#include <QRawFont>
#include <gtest/gtest.h>

TEST(OutlineFont, GlyphsBeyondWhatTrueTypeHoldsAreSimplifiedMadeSmallerOrLeftOut)
{
    QTemporaryDir dir;
    const QString face = dir.filePath(QStringLiteral("ornate.otf"));
    QByteArray out;
    if (testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                {testsupport::sourcePath(QStringLiteral("tools/make_outline_face.py")), face,
                                 QStringLiteral("Ornate Test"), QStringLiteral("13000=ornate:8"),
                                 QStringLiteral("13001=ornate:6000"), QStringLiteral("13002=ornate:12000"),
                                 QStringLiteral("13003=far")},
                                &out) != 0)
        GTEST_SKIP() << "python3-fonttools is needed to build the face: " << out.toStdString();
    const std::vector<char32_t> characters{U'\U00013000', U'\U00013001', U'\U00013002', U'\U00013003'};
    std::vector<char32_t> leftOut;
    const QByteArray font = BuildOutlineFont({face, 0}, characters, {u'\uE000', u'\uE001', u'\uE002', u'\uE003'}, &leftOut);
    ASSERT_FALSE(font.isEmpty());
    // FreeType holds no glyph of more than 32,767 points: the face cannot give the one of 12,000
    // cubic curves (36,001 points).
    EXPECT_EQ(leftOut, std::vector<char32_t>{U'\U00013002'});

    // A pixel a font unit of the face (1000 to the em): the glyphs as the face draws them, and
    // as the font made of them does.
    const QRawFont source(face, 1000), made(font, 1000);
    ASSERT_TRUE(made.isValid());
    const auto path = [&](quint32 glyph) { return made.pathForGlyph(glyph); };
    // The rings of 8 and of 6,000 curves (108,001 points cut within half a unit) over the face's
    // own, the second simplified within a few hundredths of the em.
    for (const auto& [glyph, within] : {std::pair{1u, 1.0}, std::pair{2u, 40.0}}) {
        SCOPED_TRACE(glyph);
        const QRectF box = path(glyph).boundingRect(), own = source.pathForGlyph(glyph + 1).boundingRect();
        ASSERT_FALSE(own.isEmpty());
        for (const auto& [edge, ownEdge] : {std::pair{box.left(), own.left()}, std::pair{box.right(), own.right()},
                                            std::pair{box.top(), own.top()}, std::pair{box.bottom(), own.bottom()}})
            EXPECT_NEAR(edge, ownEdge, within);
    }
    EXPECT_TRUE(path(3).isEmpty());
    // The squares 30,000 units right and left and the one within the em, each where the face
    // has it.
    const QPainterPath far = path(4);
    for (const QPointF& inside : {QPointF(29800, -200), QPointF(-29800, -200), QPointF(500, -400)})
        EXPECT_TRUE(far.contains(inside)) << inside.x() << "," << inside.y();
    EXPECT_FALSE(far.contains(QPointF(500, -100))) << "below the square within the em";
}

// A face fallen back to for thousands of characters (a name of them, say): the font's character
// map holds every one, however they lie, as fontTools and FreeType read it. Codes side by side
// with glyphs in their order take one range; codes apart share ranges through the glyph array;
// codes too far apart for the 16-bit map of every reader get the 32-bit map beside it, which
// holds them all while the 16-bit one holds what it can.
TEST(OutlineFont, TheCharacterMapHoldsEveryCharacterOfALargeFace)
{
    QTemporaryDir dir;
    const QString face = dir.filePath(QStringLiteral("boxes.otf"));
    QByteArray out;
    if (testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                {testsupport::sourcePath(QStringLiteral("tools/make_outline_face.py")), face,
                                 QStringLiteral("Boxes Test"), QStringLiteral("--no-space"), QStringLiteral("100-BA46=box")},
                                &out) != 0)
        GTEST_SKIP() << "python3-fonttools is needed to build the face: " << out.toStdString();
    // What fontTools reads of a font: per subtable its platform, encoding and entries, then
    // whether every entry of the best map reaches its glyph (glyph i + 1 for code i).
    const QString reader = QStringLiteral(
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1])\n"
        "order = f.getGlyphOrder()\n"
        "for t in f['cmap'].tables:\n"
        "    print(t.platformID, t.platEncID, t.format, len(t.cmap))\n"
        "codes = [int(c, 16) for c in sys.argv[2].split(',')]\n"
        "best = f.getBestCmap()\n"
        "print('all' if all(order.index(best.get(c, '.notdef')) == i + 1 for i, c in enumerate(codes)) else 'wrong')\n");
    const struct {
        const char* what;
        int count, step;
        const char* tables;
    } cases[] = {
        {"side by side", 10000, 1, "3 1 4 10000\n"},
        {"every other code", 9487, 2, "3 1 4 9487\n"},
        {"five codes apart", 9487, 5, "3 1 4 8188\n3 10 12 9487\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char32_t> characters;
        std::vector<char16_t> codes;
        QStringList listed;
        for (int i = 0; i < c.count; ++i) {
            characters.push_back(char32_t(0x100 + i * c.step));
            codes.push_back(char16_t(0x100 + i * c.step));
            listed << QString::number(0x100 + i * c.step, 16);
        }
        std::vector<char32_t> leftOut;
        const QByteArray font = BuildOutlineFont({face, 0}, characters, codes, &leftOut);
        ASSERT_FALSE(font.isEmpty());
        EXPECT_TRUE(leftOut.empty());
        const QString made = dir.filePath(QStringLiteral("made.ttf"));
        QFile file(made);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(font);
        file.close();
        QByteArray read;
        ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), reader, made, listed.join(u',')}, &read), 0)
            << read.toStdString();
        EXPECT_EQ(QString::fromUtf8(read), QString::fromLatin1(c.tables) + QStringLiteral("all\n"));
        // The screen's font engine finds the last character's glyph.
        const QRawFont raw(font, 100);
        ASSERT_TRUE(raw.isValid());
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString(QChar(codes.back())));
        ASSERT_EQ(glyphs.size(), 1);
        EXPECT_EQ(glyphs[0], quint32(c.count));
    }
}
