// Pieces the report engine's dialogs use: a multi-line edit made through the window style,
// sorted combo boxes, the colour dialog's hook and a form shown inside another control.
#include "GuiTestSupport.h"

#include "platform/gui/ColorDialog.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/StdCtrls.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// An edit whose window style asks for several lines, as the builder's is.
class MultiLineEdit : public TEdit {
public:
    // The style goes in through the base constructor, as the kind of edit is settled there.
    // multiLine() is static because it runs before the base, and so this object, has been built.
    explicit MultiLineEdit(TComponent* owner) : TEdit(owner, multiLine()) {}

private:
    static TCreateParams multiLine()
    {
        TCreateParams params;
        params.Style = ES_MULTILINE;
        return params;
    }
};

} // namespace

TEST(MultiLineEdit, LineBreaksAreCrLfAndPositionsCountThemAsTwo)
{
    ShownForm f(300, 200);
    auto* edit = new MultiLineEdit(&f.form);
    edit->SetParent(&f.form);
    edit->SetBounds(10, 10, 120, 80);
    auto* ok = new TButton(&f.form);
    ok->SetParent(&f.form);
    ok->SetBounds(10, 120, 75, 25);
    // A default button is needed for the click count below to mean anything: without one, Return
    // could click nothing in either case.
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    edit->SetFocus();

    QTest::keyClicks(edit->Widget(), "ab");
    QTest::keyClick(edit->Widget(), Qt::Key_Return);
    QTest::keyClicks(edit->Widget(), "cd");
    EXPECT_EQ(edit->Text(), "ab\r\ncd");
    EXPECT_EQ(clicks, 0) << "Return makes a line break, not a click of the default button";
    // The offsets are a 0, b 1, CR 2, LF 3, c 4 and d 5, so a caret at the end stands at 6.
    EXPECT_EQ(edit->SelStart(), 6);

    edit->SetSelStart(4);  // after the line break
    // Two characters from position 4 are "cd", which the next call replaces.
    edit->SetSelLength(2);
    EXPECT_EQ(edit->SelLength(), 2);
    edit->SetSelText("X\r\nY");
    EXPECT_EQ(edit->Text(), "ab\r\nX\r\nY");
    // The insertion began at 4 and is four characters long with its CR and LF, hence 8.
    EXPECT_EQ(edit->SelStart(), 8) << "the caret stands behind the inserted text";
    EXPECT_EQ(edit->SelLength(), 0);

    edit->SetText("one\rtwo\nthree");
    EXPECT_EQ(edit->Text(), "one\r\ntwo\r\nthree") << "any line end comes back as CR LF";

    // A long line wraps at the edit's width.
    edit->SetText(QString(60, u'w'));
    // The cast is unchecked and relies on the multi-line style giving a QPlainTextEdit. If the
    // control's widget class changes, this line must change with it.
    auto* memo = static_cast<QPlainTextEdit*>(edit->Widget());
    // The text has no spaces, so more than one layout line also shows that a long word is broken.
    EXPECT_GT(memo->document()->firstBlock().layout()->lineCount(), 1);
}

TEST(MultiLineEdit, APlainEditStaysSingleLine)
{
    ShownForm f;
    auto* edit = new TEdit(&f.form);
    edit->SetParent(&f.form);
    edit->SetText("a");
    edit->SetSelStart(1);
    edit->SetSelText("bc");
    EXPECT_EQ(edit->Text(), "abc");
    // The insertion starts at 1 and adds two characters, leaving the caret at 3.
    EXPECT_EQ(edit->SelStart(), 3);
}

TEST(SortedComboBox, RowsKeepAlphabeticalOrderWithTheirObjects)
{
    ShownForm f;
    auto* combo = new TComboBox(&f.form);
    combo->SetParent(&f.form);
    TObject a, b, c;
    combo->Items()->AddObject("beta", &b);
    combo->Items()->AddObject("Alpha", &a);
    // "beta" is chosen at row 0, and sorting moves it to row 1. The text check therefore tells a
    // choice that follows its row from one that merely keeps its index.
    combo->SetItemIndex(0);
    combo->SetSorted(true);
    EXPECT_EQ(combo->Items()->Get(0), "Alpha");
    EXPECT_EQ(combo->Items()->GetObject(0), &a);
    EXPECT_EQ(combo->Text(), "beta") << "the chosen row stays chosen";
    combo->Items()->AddObject("Gamma", &c);
    combo->Items()->Add("alpha");
    QStringList rows;
    for (int i = 0; i < combo->Items()->Count(); ++i)
        rows << combo->Items()->Get(i);
    // Case is ignored in the order: by character code "Gamma" would come before "alpha". The two
    // equal names stay in the order they were added.
    EXPECT_EQ(rows, (QStringList{"Alpha", "alpha", "beta", "Gamma"}));
    // "Gamma" first lands at row 2, then "alpha" pushes it to row 3, and its object has to move
    // along.
    EXPECT_EQ(combo->Items()->GetObject(3), &c);
}

TEST(ColorDialog, TheHookAnswersAndCancelKeepsTheColour)
{
    TColorDialog dialog(nullptr);
    dialog.SetColor(clRed);
    TColor offered = clNone;
    {
        TScopedColorDialogHandler answer([&](TColor& color) {
            offered = color;
            color = clBlue;
            return true;
        });
        EXPECT_TRUE(dialog.Execute());
    }
    EXPECT_EQ(offered, clRed);
    EXPECT_EQ(dialog.Color(), clBlue);
    TScopedColorDialogHandler cancel([](TColor& color) {
        // The handler changes the colour before refusing, so the dialog may take over the
        // handler's value only when the answer is true.
        color = clLime;
        return false;
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Color(), clBlue);
}

TEST(EmbeddedForm, AFormMadeAChildShowsInsideItWithoutBorder)
{
    ShownForm host(400, 300);
    TForm inner(nullptr);
    inner.SetBorderStyle(bsNone);
    inner.SetBounds(0, 0, 200, 100);
    inner.SetParent(&host.form);
    inner.Show();
    EXPECT_FALSE(inner.Widget()->isWindow());
    // Only the window is compared, as the direct parent widget need not be the host form's own
    // widget.
    EXPECT_EQ(inner.Widget()->parentWidget()->window(), host.form.Widget());
    EXPECT_EQ(inner.Widget()->geometry(), QRect(0, 0, 200, 100));
    EXPECT_TRUE(inner.Widget()->isVisible());
}
