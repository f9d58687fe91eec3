// The framed field: its face in display mode (frame, digit boxes, one-line text, placeholder,
// display-text hook) and editing through the inner edit, driven by mouse and keys.
#include "PageControlTestSupport.h"

#include "tests/gui/GuiTestSupport.h"

#include "controls/BorderEdit.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace pagetest;

namespace {

TBorderEdit* makeField(TForm* form, int w, int h)
{
    auto* field = new TBorderEdit(form);
    field->SetParent(form);
    field->SetBounds(10, 10, w, h);
    field->SetColor(clWhite);
    return field;
}

// Columns of row y that carry this exact colour.
std::vector<int> columnsOf(const QImage& img, int y, TColor color)
{
    std::vector<int> xs;
    for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, y) == ToQColor(color))
            xs.push_back(x);
    return xs;
}

bool hasInk(const QImage& img, const QRect& area)
{
    return !inkBounds(img, clWhite, area).isNull();
}

// Runs of columns that hold ink (anything darker than light grey), left to right.
int inkRuns(const QImage& img)
{
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < img.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < img.height() && !ink; ++y)
            ink = qGray(img.pixel(x, y)) < 160;
        runs += ink && !inRun ? 1 : 0;
        inRun = ink;
    }
    return runs;
}

} // namespace

TEST(BorderEditFace, DigitBoxSeparatorsSplitTheWidthWithTheRemainderFirst)
{
    struct Case {
        int width, count;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {100, 7, {15, 30, 44, 58, 72, 86}},
        {13, 7, {2, 4, 6, 8, 10, 12}},
        {50, 1, {}},
        {50, 0, {}},   // a count below 1 draws one box instead of dividing by zero
        {50, -3, {}},
    };
    ShownForm f;
    for (const Case& c : cases) {
        TBorderEdit* field = makeField(&f.form, c.width, 20);
        field->ColPen()->SetColor(clRed);  // solid, so every pixel of a line is red
        field->SetColSeparateDraw(true);
        field->SetColSeparateNum(c.count);
        const QImage img = grab(field);
        for (int y : {0, 10, 18})
            EXPECT_EQ(columnsOf(img, y, clRed), c.lines) << c.width << "/" << c.count << " row " << y;
        EXPECT_TRUE(columnsOf(img, 19, clRed).empty());  // the line stops before the bottom row
        delete field;
    }
}

TEST(BorderEditFace, DigitBoxesShowTheTextRightAlignedOneCharacterPerBox)
{
    ShownForm f;
    TBorderEdit* field = makeField(&f.form, 140, 24);  // seven boxes of 20 pixels
    field->ColPen()->SetColor(clRed);
    field->SetColSeparateDraw(true);
    field->SetText("12345");
    QImage img = grab(field);
    auto box = [](int i) { return QRect(i * 20 + 1, 0, 18, 24); };
    auto nonRed = [&](const QImage& im, int i) {
        return !boundsOf(im, [](QColor c) { return c != QColor(Qt::white) && c != ToQColor(clRed); }, box(i)).isNull();
    };
    EXPECT_FALSE(nonRed(img, 0));
    EXPECT_FALSE(nonRed(img, 1));
    for (int i = 2; i < 7; ++i)
        EXPECT_TRUE(nonRed(img, i)) << "box " << i + 1;

    // A longer text shows its last seven characters.
    field->SetText("123456789");
    const QImage nine = grab(field);
    field->SetText("3456789");
    EXPECT_EQ(nine, grab(field));

    // Spaces take a box; an empty text never shows the placeholder.
    field->SetText(" 5");
    img = grab(field);
    EXPECT_FALSE(nonRed(img, 5));
    EXPECT_TRUE(nonRed(img, 6));
    field->SetText("");
    field->SetNoCaption("<金額>");
    field->SetNoCaptionDraw(true);
    const QImage empty = grab(field);
    field->SetNoCaptionDraw(false);
    EXPECT_EQ(empty, grab(field));
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(nonRed(empty, i));
}

TEST(BorderEditFace, FrameUsesBorderColorAndFillsWithColor)
{
    ShownForm f;
    TBorderEdit* field = makeField(&f.form, 80, 20);
    field->Pen()->SetColor(clGreen);  // the frame's colour and style come from BorderColor
    field->Pen()->SetStyle(psDot);
    field->SetBorderColor(clBlue);
    field->SetColor(clYellow);
    field->SetBorderDraw(true);
    const QImage img = grab(field);
    for (QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(4, 0), QPoint(79, 0), QPoint(79, 19), QPoint(0, 19), QPoint(40, 19)})
        EXPECT_EQ(img.pixelColor(p), ToQColor(clBlue)) << p.x() << "," << p.y();
    EXPECT_EQ(img.pixelColor(1, 1), ToQColor(clYellow));
    EXPECT_EQ(img.pixelColor(78, 18), ToQColor(clYellow));
    field->SetBorderDraw(false);
    EXPECT_EQ(grab(field).pixelColor(0, 0), ToQColor(clYellow));
}

TEST(BorderEditFace, PlaceholderShowsForBlankTextInItsFontOnly)
{
    ShownForm f;
    TBorderEdit* field = makeField(&f.form, 120, 22);
    field->SetNoCaption("<会社名>");
    field->NoCaptionFont()->SetColor(clRed);
    struct Case {
        const char16_t* text;
        bool draw;
        bool placeholder;
        bool ink;
    };
    const Case cases[] = {
        {u"", true, true, true},
        {u"   ", true, true, true},
        {u"\t \r\n", true, true, true},
        {u"\u3000\u3000", true, false, false},  // ideographic spaces are not blank, and draw nothing
        {u"", false, false, false},
        {u"株式会社", true, false, true},
    };
    for (const Case& c : cases) {
        field->SetText(QString::fromUtf16(c.text));
        field->SetNoCaptionDraw(c.draw);
        field->Repaint();
        const QImage img = grab(field);
        EXPECT_EQ(!boundsOfColor(img, clRed).isNull(), c.placeholder) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(hasInk(img, img.rect()), c.ink) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(BorderEditFace, OneLineTextFollowsAlignmentInsideTheTextRectangle)
{
    ShownForm f;
    TBorderEdit* field = makeField(&f.form, 200, 24);
    field->SetText("1,234");
    field->SetBorderDraw(true);
    field->SetBorderColor(clWhite);  // keep the frame out of the ink
    const QRect left = inkBounds(grab(field), clWhite);
    field->SetAlignment(taRightJustify);
    const QRect right = inkBounds(grab(field), clWhite);
    field->SetAlignment(taCenter);
    const QRect centre = inkBounds(grab(field), clWhite);
    ASSERT_FALSE(left.isNull());
    EXPECT_LE(left.left(), 4);                       // starts at x = 2
    EXPECT_GE(right.right(), 200 - 1 - 4);            // ends before x = 199
    EXPECT_LE(right.right(), 200 - 2);
    EXPECT_EQ(right.width(), left.width());
    EXPECT_LE(std::abs((centre.left() + centre.right()) / 2 - 100), 2);
    EXPECT_EQ(left.top(), right.top());  // the first line's top is the rectangle's top
}

TEST(BorderEditFace, DisplayTextHookChangesWhatIsShownButNotTheText)
{
    ShownForm f;
    TBorderEdit* field = makeField(&f.form, 120, 22);
    field->SetNoCaption("<金額>");
    field->NoCaptionFont()->SetColor(clRed);
    field->SetNoCaptionDraw(true);
    int calls = 0;
    field->OnDispStr = [&](TObject* sender, UnicodeString& s) {
        EXPECT_EQ(sender, field);
        ++calls;
        s = s.isEmpty() ? QStringLiteral("1,000") : QString();
    };
    field->SetText("");
    QImage img = grab(field);
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(boundsOfColor(img, clRed).isNull());  // the hook's text suppresses the placeholder
    EXPECT_TRUE(hasInk(img, img.rect()));
    EXPECT_EQ(field->GetDispStr(), u"1,000");
    EXPECT_EQ(field->Text(), u"");
    field->SetText("500");
    img = grab(field);
    EXPECT_FALSE(boundsOfColor(img, clRed).isNull());  // emptied by the hook: the placeholder shows
    EXPECT_EQ(field->GetDispStr(), u"");
}

TEST(BorderEditFace, AnOwnersFitIsDrawnWholeInItsSizeAPixelSmallerWhereThePixelsWouldOverflow)
{
    ShownForm f;
    TBorderEdit* field = makeField(&f.form, 80, 24);
    field->Font()->SetHeight(-16);
    field->SetText("1 1 1 1 1 1 1 1 1 1");  // ten strokes, too wide for the field at 16 pixels
    const QImage clipped = grab(field);
    EXPECT_LT(inkRuns(clipped), 10);
    // Decided to fit at the font's size: the screen's whole pixels still overflow, and the font
    // steps down until every stroke shows.
    field->OnDispFit = [](TObject*, TTextFit& fit) { fit.Fitted = true; };
    EXPECT_EQ(inkRuns(grab(field)), 10);
    EXPECT_EQ(field->GetDispFit().Text, u"1 1 1 1 1 1 1 1 1 1");
    // A smaller share draws smaller type, centred as the font's line is.
    field->SetText("1");
    const QRect whole = inkBounds(grab(field), clWhite);
    field->OnDispFit = [](TObject*, TTextFit& fit) {
        fit.Scale = 0.5;
        fit.Fitted = true;
    };
    const QRect half = inkBounds(grab(field), clWhite);
    EXPECT_LE(half.height(), whole.height() * 2 / 3);
    EXPECT_LE(std::abs(half.center().y() - whole.center().y()), 3);
    // The decision's characters are what shows, in one line or in the digit boxes alike.
    field->OnDispFit = [](TObject*, TTextFit& fit) { fit.Text = "###"; };
    EXPECT_EQ(inkRuns(grab(field)), 3);
    field->SetColSeparateNum(4);
    field->SetColSeparateDraw(true);
    field->ColPen()->SetColor(clWhite);  // keep the separators out of the ink
    EXPECT_EQ(inkRuns(grab(field)), 3);
    EXPECT_EQ(field->Text(), u"1");
}

TEST(BorderEditEditing, ClickEntersEditingWithTheFieldsColourFontTextAndAlignment)
{
    ShownForm f;
    TBorderEdit* field = makeField(&f.form, 150, 24);
    field->SetBorderDraw(true);
    field->SetBorderColor(clBlue);
    field->SetAlignment(taRightJustify);
    field->Font()->SetColor(clNavy);
    field->SetText("1,200");
    TBorderEdit* other = makeField(&f.form, 150, 24);
    other->SetTop(60);
    std::vector<std::string> log;
    field->OnEnter = [&](TObject* s) {
        EXPECT_EQ(s, field);
        EXPECT_FALSE(field->Editing());
        log.push_back("enter");
        field->SetColor(clYellow);   // the main window's highlight
        field->SetText("1200");      // a formatted amount becomes a plain number
    };
    field->OnExit = [&](TObject* s) {
        EXPECT_EQ(s, field);
        EXPECT_FALSE(field->Editing());
        log.push_back("exit " + field->Text().toStdString());
        field->SetColor(clWhite);
    };
    field->OnChange = [&](TObject* s) {
        EXPECT_EQ(s, field->Edit());
        log.push_back("change " + field->Text().toStdString());
    };
    int keys = 0;
    field->OnKeyPress = [&](TObject* s, char16_t&) {
        EXPECT_EQ(s, field->Edit());
        ++keys;
    };
    int downs = 0;
    field->OnMouseDown = [&](TObject* s, TMouseButton, TShiftState, int x, int y) {
        EXPECT_EQ(s, field);
        EXPECT_EQ(x, 5);
        EXPECT_EQ(y, 5);
        ++downs;
    };
    ASSERT_TRUE(field->TabStop());

    QTest::mouseClick(field->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(downs, 1);
    ASSERT_TRUE(field->Editing());
    EXPECT_EQ(log, (std::vector<std::string>{"enter"}));  // entering fires no change
    EXPECT_TRUE(field->Edit()->Focused());
    EXPECT_FALSE(field->TabStop());
    EXPECT_EQ(field->Edit()->Text(), u"1200");
    EXPECT_EQ(field->Edit()->Color(), clYellow);
    EXPECT_EQ(field->Edit()->Font()->Color(), clNavy);
    EXPECT_EQ(field->Edit()->Alignment(), taRightJustify);
    const int th = field->Canvas()->TextHeight(QStringLiteral("剛"));
    EXPECT_EQ(field->Edit()->BoundsRect(), Bounds(2, (24 - (th + 2)) / 2, 147, th + 2));

    // The editing face: the frame around the inner edit on the highlight colour.
    QImage img = grab(field);
    savePicture(img, "border-edit-editing.png");
    EXPECT_EQ(img.pixelColor(0, 0), ToQColor(clBlue));
    EXPECT_EQ(img.pixelColor(149, 23), ToQColor(clBlue));
    EXPECT_EQ(img.pixelColor(5, 12), ToQColor(clYellow));   // inner edit's background, left of the right-aligned text
    EXPECT_FALSE(boundsOf(img, [](QColor c) { return c.blue() > c.red() + 40 && c.red() < 100; }, QRect(100, 2, 48, 20)).isNull());  // navy digits at the right

    QTest::keyClicks(field->Edit()->Widget(), "34");
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(field->Text(), u"120034");
    EXPECT_EQ(field->GetDispStr(), u"1200");  // the stored text waits until leaving
    EXPECT_TRUE(field->CanUndo());
    field->SelectAll();
    EXPECT_EQ(field->SelLength(), 6);

    other->SetFocus();
    EXPECT_FALSE(field->Editing());
    EXPECT_TRUE(field->TabStop());
    EXPECT_EQ(field->Text(), u"120034");
    EXPECT_FALSE(field->CanUndo());
    EXPECT_EQ(field->SelLength(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "change 12003", "change 120034", "exit 120034"}));
    img = grab(field);
    EXPECT_EQ(img.pixelColor(5, 12), QColor(Qt::white));  // back to the display face
}

TEST(BorderEditEditing, WritingTextFiresChangeOnlyWhileEditing)
{
    ShownForm f;
    TBorderEdit* field = makeField(&f.form, 100, 22);
    int changes = 0;
    field->OnChange = [&](TObject*) { ++changes; };
    field->SetText("abc");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(field->GetDispStr(), u"abc");
    field->SetFocus();
    ASSERT_TRUE(field->Editing());
    field->SetText("xyz");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(field->Text(), u"xyz");
    EXPECT_EQ(field->GetDispStr(), u"abc");
    f.form.SetFocus();
    EXPECT_EQ(field->GetDispStr(), u"xyz");
    EXPECT_EQ(changes, 1);  // leaving copies the text back silently
}

TEST(BorderEditEditing, DoubleClickCountsOnlyInsideTheInnerEdit)
{
    ShownForm f;
    TBorderEdit* field = makeField(&f.form, 100, 22);
    std::vector<TObject*> senders;
    field->OnDblClick = [&](TObject* s) { senders.push_back(s); };
    QTest::mouseDClick(field->Widget(), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(field->Widget(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(senders.empty());
    field->SetFocus();
    ASSERT_TRUE(field->Editing());
    QTest::mouseDClick(field->Edit()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(senders, (std::vector<TObject*>{field}));
}

TEST(BorderEditEditing, InnerEditBoundsFollowBorderAndLineHeight)
{
    ShownForm f;
    struct Case {
        bool border;
        int height;
    };
    for (const Case c : {Case{true, 24}, Case{false, 24}, Case{false, 8}}) {
        TBorderEdit* field = makeField(&f.form, 100, c.height);
        field->SetBorderDraw(c.border);
        field->SetFocus();
        ASSERT_TRUE(field->Editing());
        const int b = c.border ? 1 : 0;
        const int th = field->Canvas()->TextHeight(QStringLiteral("剛"));
        const TRect r = field->Edit()->BoundsRect();
        EXPECT_EQ(r.Left, b + 1);
        EXPECT_EQ(r.Right, 100 - b);  // the same columns as the one-line text
        EXPECT_EQ(r.Top, std::max(0, (c.height - (th + 2)) / 2));
        EXPECT_EQ(r.Height(), th + 2);
        f.form.SetFocus();
        delete field;
    }
}

TEST(BorderEditEditing, ClickOnTheFrameWhileEditingKeepsTheKeyboardInTheEdit)
{
    ShownForm f;
    TBorderEdit* field = makeField(&f.form, 100, 30);
    field->SetFocus();
    ASSERT_TRUE(field->Editing());
    QTest::mouseClick(field->Widget(), Qt::LeftButton, {}, QPoint(50, 1));
    EXPECT_TRUE(field->Edit()->Focused());
    QTest::keyClicks(field->Edit()->Widget(), "7");
    EXPECT_EQ(field->Text(), u"7");
}

TEST(BorderEditEditing, EditingCommandsReachTheInnerEdit)
{
    ShownForm f;
    TBorderEdit* field = makeField(&f.form, 100, 22);
    field->SetText("abcdef");
    field->SetFocus();
    field->SelectAll();
    field->CutToClipboard();
    EXPECT_EQ(field->Text(), u"");
    field->PasteFromClipboard();
    field->PasteFromClipboard();
    EXPECT_EQ(field->Text(), u"abcdefabcdef");
    field->Undo();
    EXPECT_EQ(field->Text(), u"abcdef");
    field->SelectAll();
    field->ClearSelection();
    EXPECT_EQ(field->Text(), u"");
    field->SetImeMode(imHira);
    EXPECT_EQ(field->Edit()->ImeMode(), imHira);
}

TEST(BorderEditEditing, AFailedEnterKeepsTheTextAndGivesTheChangeEventBack)
{
    ShownForm f;
    TBorderEdit* field = makeField(&f.form, 100, 22);
    field->SetText("abc");
    int changes = 0;
    field->OnChange = [&](TObject*) { ++changes; };
    field->OnEnter = [](TObject*) { throw Exception("enter failed"); };
    field->SetFocus();  // the handler's exception is shown and the program goes on
    EXPECT_FALSE(field->Editing());
    field->OnEnter = nullptr;
    f.form.SetFocus();
    EXPECT_EQ(field->Text(), u"abc");  // the inner edit never took it, so leaving must not copy it back
    EXPECT_TRUE(field->TabStop());
    field->SetFocus();
    ASSERT_TRUE(field->Editing());
    QTest::keyClicks(field->Edit()->Widget(), "1");
    EXPECT_EQ(changes, 1);
}
