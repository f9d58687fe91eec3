// How labels and memos break their text into printed lines: with a measure that makes every
// character ten pixels wide, so the breaks follow from the counts alone, and then Japanese captions
// measured with the real IPA fonts.
#include "ReportOnForm.h"

#include "report/controls/QRLabel.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// Every UTF-16 unit is `advance` pixels wide.
class FixedAdvance : public TQRLineMeasure {
public:
    explicit FixedAdvance(int advance) : advance_(advance) {}
    int LineWidth(const TQRCustomLabel&, const UnicodeString& Text) const override
    {
        return advance_ * int(Text.size());
    }

private:
    int advance_;
};

QStringList Lines(const TQRCustomLabel* label)
{
    QStringList lines;
    for (int i = 0; i < label->FormattedLines()->Count(); ++i)
        lines << label->FormattedLines()->Get(i);
    return lines;
}

// A report on a form with one band for the labels.
struct LabelBand : ReportOnForm<> {
    TQRBand* band = addBand(rbTitle, "Title", 30);
    FixedAdvance tenPixels{10};

    // A label on the band, `width` pixels wide, not auto-sized, measured ten pixels a character.
    template <class T = TQRLabel>
    T* label(int width, const TQRLineMeasure* measure = nullptr)
    {
        auto* l = new T(&form);
        l->SetLineMeasure(measure ? measure : &tenPixels);
        l->SetParent(band);
        l->SetAutoSize(false);
        l->SetBounds(10, 2, width, 20);
        return l;
    }
};

} // namespace

TEST(LabelLines, BreaksForTheWidth)
{
    const struct {
        const char* name;
        const char16_t* caption;
        int width;
        TWrapStyle style;
        bool wordWrap;
        QStringList lines;
    } cases[] = {
        {"a space ends the word and stays with it", u"A B", 20, BreakOnSpaces, true, {"A ", "B"}},
        {"a hyphen too", u"well-known fact", 60, BreakOnSpaces, true, {"well-", "known ", "fact"}},
        {"CR LF starts a line", u"ab\r\ncd", 100, BreakOnSpaces, true, {"ab", "cd"}},
        {"a lone LF is dropped", u"ab\ncd", 100, BreakOnSpaces, true, {"abcd"}},
        {"a lone CR starts a line", u"ab\rcd", 100, BreakOnSpaces, true, {"ab", "cd"}},
        {"a final CR leaves an empty line", u"ab\r", 100, BreakOnSpaces, true, {"ab", ""}},
        {"a final CR LF too", u"ab\r\n", 100, BreakOnSpaces, true, {"ab", ""}},
        {"an empty line between", u"ab\r\n\r\ncd", 100, BreakOnSpaces, true, {"ab", "", "cd"}},
        {"but not when breaking anywhere", u"ab\r", 100, BreakAnywhere, true, {"ab"}},
        {"an empty caption is one empty line", u"", 100, BreakOnSpaces, true, {""}},
        // A word wider than the line keeps what is strictly narrower than the control and loses
        // the rest, leaving no empty line behind it.
        {"a word wider than the control", u"ABCDEFGH", 35, BreakOnSpaces, true, {"ABC"}},
        {"strictly narrower", u"ABCD", 30, BreakOnSpaces, true, {"AB"}},
        {"a cut word, then a line break", u"ABCDEFGH\r\nxy", 35, BreakOnSpaces, true, {"ABC", "xy"}},
        {"a cut word, then more words", u"ABCDEFGH ij", 35, BreakOnSpaces, true, {"ABC", "ij"}},
        {"what overflows after a line is cut to the width", u"go ABCDEFGH", 50, BreakOnSpaces, true, {"go ", "ABCDE"}},
        // Without word wrap an overflowing word is dropped; later words collect in a line that
        // prints only when another word overflows it.
        {"no word wrap", u"aaa bbb ccc ddd", 80, BreakOnSpaces, false, {"aaa bbb "}},
        {"no word wrap, two overflows", u"aaa bbb ccc ddd eee fff ggg", 80, BreakOnSpaces, false,
         {"aaa bbb ", "ddd eee "}},
        {"anywhere: before the character that overflows", u"abcdefg", 30, BreakAnywhere, true, {"abc", "def", "g"}},
        {"anywhere: a blank last line is left out", u"ab cd  ", 30, BreakAnywhere, true, {"ab ", "cd "}},
        {"anywhere: a first character wider than the control", u"ab", 5, BreakAnywhere, true, {"", "a", "b"}},
        {"anywhere keeps a surrogate pair whole", u"a\U00020BB7\U00020BB7", 30, BreakAnywhere, true,
         {QString::fromUtf16(u"a\U00020BB7"), QString::fromUtf16(u"\U00020BB7")}},
        {"width 0: one empty line for each word", u"AB CD", 0, BreakOnSpaces, true, {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LabelBand r;
        TQRLabel* l = r.label(c.width);
        l->SetWordWrap(c.wordWrap);
        l->SetWrapStyle(c.style);
        l->SetCaption(QString::fromUtf16(c.caption));
        EXPECT_EQ(Lines(l), c.lines);
    }
}

TEST(LabelLines, AutoSizeTakesTheWidestLineAndKeepsTheAlignedEdge)
{
    // The control starts at 100 and is 100 wide; each character is 7 pixels.
    const struct {
        TAlignment alignment;
        bool left, right;
        int frameWidth;
        const char16_t* caption;
        int newLeft, newWidth;
    } cases[] = {
        {taLeftJustify, false, false, 1, u"abcde\r\nab", 100, 35},
        {taRightJustify, true, true, 2, u"abcde", 161, 39},  // the right edge stays at 200
        {taCenter, true, true, 2, u"abcde", 130, 39},        // (100 - 39) div 2 = 30
        // Wider than before: (100 - 141) div 2 truncates toward zero, to -20.
        {taCenter, true, false, 1, u"abcdefghijklmnopqrst", 80, 141},
        {taRightJustify, false, false, 1, u"a b c d e f g h", 95, 105},  // no wrapping at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.caption).toStdString());
        LabelBand r;
        FixedAdvance seven(7);
        TQRLabel* l = r.label(100, &seven);
        l->SetBounds(100, 2, 100, 20);
        l->SetAlignment(c.alignment);
        l->Frame()->SetDrawLeft(c.left);
        l->Frame()->SetDrawRight(c.right);
        l->Frame()->SetWidth(c.frameWidth);
        l->SetAutoSize(true);
        l->SetCaption(QString::fromUtf16(c.caption));
        EXPECT_EQ(l->Left(), c.newLeft);
        EXPECT_EQ(l->Width(), c.newWidth);
        EXPECT_EQ(Lines(l), QString::fromUtf16(c.caption).split(QStringLiteral("\r\n")));
    }
}

TEST(LabelLines, MemosBreakEachLineAndTakeTypedLineBreaks)
{
    LabelBand r;
    TQRMemo* memo = r.label<TQRMemo>(60);
    // Lines typed in an editor arrive as the text's CR LF lines; a line may hold a break too.
    memo->Lines()->SetText(QStringLiteral("one two three\r\n\r\nfour"));
    memo->Lines()->Add(QStringLiteral("five\r\nsix"));
    memo->FormatLines();
    EXPECT_EQ(Lines(memo), (QStringList{"one ", "two ", "three", "", "four", "five", "six"}));
    // Auto-sized, the lines are taken as they are.
    memo->SetAutoSize(true);
    memo->FormatLines();
    EXPECT_EQ(Lines(memo), (QStringList{"one two three", "", "four", "five\r\nsix"}));
    EXPECT_EQ(memo->Width(), 130);
}

TEST(LabelLines, ACutWordAddsNoHeight)
{
    LabelBand r;
    TQRLabel* l = r.label(35);
    const Extended line = r.report->TextHeight(l->Font(), QStringLiteral("W"));
    const struct {
        const char16_t* caption;
        int lines;
    } cases[] = {{u"ABCDEFGH", 1}, {u"AB CDEFGH", 2}, {u"ABC\r\n", 2}, {u"ABCDEFGH\r\nABCDEFGH", 2}};
    for (const auto& c : cases) {
        l->SetCaption(QString::fromUtf16(c.caption));
        Extended height = 0;
        l->GetExpandedHeight(height);
        EXPECT_EQ(height, c.lines * line) << QString::fromUtf16(c.caption).toStdString();
    }
}

TEST(LabelLines, TheCaptionFollowsTheNameUntilItIsSetOtherwise)
{
    LabelBand r;
    TQRLabel* l = r.label(200);
    l->SetName(QStringLiteral("Label1"));
    EXPECT_EQ(l->GetCaption(), u"Label1");
    l->SetName(QStringLiteral("Total"));
    EXPECT_EQ(l->GetCaption(), u"Total");
    EXPECT_THROW(l->SetName(QStringLiteral("1st")), EComponentError);
    EXPECT_EQ(l->GetCaption(), u"Total");  // a refused name changes nothing
    l->SetCaption(QStringLiteral("合計"));
    l->SetName(QStringLiteral("Sum"));
    EXPECT_EQ(l->GetCaption(), u"合計");
}

TEST(LabelLines, JapaneseCaptionsMeasuredWithTheIpaFonts)
{
    LabelBand r;
    TFont mincho;
    mincho.SetName(QStringLiteral("ＭＳ 明朝"));
    mincho.SetSize(10);
    // The face the label's text is measured in, asked of Qt directly (whole pixels per character,
    // as the page draws it).
    QFont face(QStringLiteral("IPAMincho"));
    face.setPixelSize(13);
    face.setKerning(false);
    face.setHintingPreference(QFont::PreferFullHinting);
    const QFontMetrics metrics(face);
    ASSERT_EQ(metrics.horizontalAdvance(QStringLiteral("請")), 13);
    // The report measures a text's extent plus one, at the label's zoom.
    const auto measured = [&](const QString& s, int zoom) {
        return MulDiv(metrics.horizontalAdvance(s) + 1, zoom, 100);
    };
    const auto J = [](const char16_t* s) { return QString::fromUtf16(s); };

    const struct {
        const char* name;
        const char16_t* caption;
        int zoom;
        int width;
        TWrapStyle style;
        QStringList lines;
    } cases[] = {
        // No spaces: the caption is cut to the characters strictly narrower than the control.
        {"unbroken text", u"請求書の合計金額は以下の通りです", 100, 100, BreakOnSpaces, {J(u"請求書の合計金")}},
        {"at zoom 300", u"請求書の合計金額は以下の通りです", 300, 300, BreakOnSpaces, {J(u"請求書の合計金")}},
        {"ASCII spaces break", u"株式会社 レドグリン 御中", 100, measured(J(u"株式会社 レドグリン "), 100),
         BreakOnSpaces, {J(u"株式会社 レドグリン "), J(u"御中")}},
        {"an ideographic space does not", u"株式会社　御中", 100, 60, BreakOnSpaces, {J(u"株式会社")}},
        {"anywhere", u"あいうえおかきくけこさしすせそ", 100, measured(J(u"あいうえ"), 100), BreakAnywhere,
         {J(u"あいうえ"), J(u"おかきく"), J(u"けこさし"), J(u"すせそ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r.report->SetZoom(c.zoom);
        TQRLabel* l = r.label(c.width, QRReportLineMeasure());
        l->SetFont(&mincho);
        l->SetWrapStyle(c.style);
        l->SetWidth(c.width);
        l->SetCaption(QString::fromUtf16(c.caption));
        ASSERT_EQ(l->Width(), c.width);
        EXPECT_EQ(Lines(l), c.lines);
        for (const QString& line : c.lines)
            EXPECT_LE(measured(line, c.zoom), c.width) << line.toStdString();
        delete l;
    }
}

TEST(LabelLines, SplitStringDropsBlankPiecesAndKeepsTheWholeRest)
{
    const QString longWord(70000, u'b');
    const struct {
        QString text, sep;
        QStringList pieces;
    } cases[] = {
        {"aa  bb cc", " ", {"aa", "bb", "cc"}},
        {" lead", " ", {"lead"}},
        {"solo  ", " ", {"solo"}},
        {" no separator ", "|", {" no separator "}},  // as it stands
        {"a | b |", "|", {"a", "b"}},
        {"a " + longWord + " c", " ", {"a", longWord, "c"}},
        {"x y", "", {"x y"}},
        {"", " ", {}},
    };
    for (const auto& c : cases) {
        TStringList list;
        list.Add(QStringLiteral("old"));
        SplitString(c.text, c.sep, &list);
        QStringList pieces;
        for (int i = 0; i < list.Count(); ++i)
            pieces << list[i];
        EXPECT_EQ(pieces, c.pieces) << c.text.left(20).toStdString();
    }
}
