// Fonts: points and pixels at 96 per inch, change notices, and the face rules.
#include "platform/graphics/FontSetup.h"
#include "platform/graphics/GraphicsObjects.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

TEST(Font, SizeAndHeightAt96PixelsPerInch)
{
    TFont f;
    EXPECT_EQ(f.Name(), u"ＭＳ Ｐゴシック");
    EXPECT_EQ(f.Size(), 9);
    f.SetSize(12);
    EXPECT_EQ(f.Height(), -16);
    f.SetHeight(-13);
    EXPECT_EQ(f.Size(), 10);
    f.SetSize(10);
    EXPECT_EQ(f.Height(), -13);
    EXPECT_EQ(f.ToQFont().pixelSize(), 13);
}

TEST(Font, EveryAttributeChangeIsReportedAndAssignCopiesAll)
{
    TFont a;
    int changes = 0;
    a.OnChange = [&](TObject* s) {
        EXPECT_EQ(s, &a);
        ++changes;
    };
    a.SetColor(clRed);
    a.SetColor(clRed);  // unchanged value still reported
    a.SetStyle({fsBold, fsUnderline});
    EXPECT_EQ(changes, 3);
    TFont b;
    b.SetName("ＭＳ 明朝");
    b.SetHeight(-20);
    a.Assign(&b);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(a.Name(), u"ＭＳ 明朝");
    EXPECT_EQ(a.Height(), -20);
    EXPECT_TRUE(a.Style().Empty());
}

TEST(Font, DocumentFacesMapToTheIpaFonts)
{
    struct Case {
        const char16_t* face;
        const char* family;
    };
    for (const Case& c : {Case{u"ＭＳ Ｐゴシック", "IPAPGothic"}, Case{u"ＭＳ ゴシック", "IPAGothic"},
                          Case{u"ＭＳ 明朝", "IPAMincho"}, Case{u"ＭＳ Ｐ明朝", "IPAPMincho"},
                          Case{u"MS PGothic", "IPAPGothic"}, Case{u"MS Mincho", "IPAMincho"}}) {
        TFont f;
        f.SetName(QString::fromUtf16(c.face));
        EXPECT_EQ(QFontInfo(f.ToQFont()).family(), c.family) << QString::fromUtf16(c.face).toStdString();
        EXPECT_EQ(MappedFontFamily(QString::fromUtf16(c.face)), c.family);
    }
}

TEST(Font, ReportFacesMapToLiberationSans)
{
    for (const char* face : {"Arial", "Small Fonts"}) {
        TFont f;
        f.SetName(QString::fromLatin1(face));
        EXPECT_EQ(QFontInfo(f.ToQFont()).family(), "Liberation Sans") << face;
        EXPECT_EQ(MappedFontFamily(QString::fromLatin1(face)), "Liberation Sans");
    }
    // Metric compatibility is the point of the choice: Arial's advance of "W" is 1933/2048 em.
    TFont arial;
    arial.SetName(QStringLiteral("Arial"));
    arial.SetHeight(-2048);
    EXPECT_EQ(QFontMetrics(arial.ToQFont()).horizontalAdvance(QLatin1Char('W')), 1933);
}

TEST(Pens, DefaultsAndAssign)
{
    TPen p;
    EXPECT_EQ(p.Color(), clBlack);
    EXPECT_EQ(p.Width(), 1);
    EXPECT_EQ(p.Style(), psSolid);
    TPen q;
    q.SetColor(clSilver);
    q.SetStyle(psDot);
    int changes = 0;
    p.OnChange = [&](TObject*) { ++changes; };
    p.Assign(&q);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(p.Style(), psDot);
    EXPECT_EQ(p.Color(), clSilver);
}
