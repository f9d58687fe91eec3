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
