// Push buttons (clicks, modal results, Return and Escape), progress bars and the stay-on-top
// form style.
#include "GuiTestSupport.h"

#include "platform/gui/Application.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/StdCtrls.h"

#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Creates a button owned by the form, 75 by 25, that logs its name when clicked. The handler keeps
// both pointers, so the name has to be a literal or live as long as the button, and the log has to
// exist whenever a click can happen.
TButton* addButton(TForm& form, const char* name, int left, std::vector<std::string>* log)
{
    auto* b = new TButton(&form);
    b->SetName(name);
    b->SetCaption(name);
    b->SetParent(&form);
    b->SetBounds(left, 100, 75, 25);
    b->OnClick = [log, name](TObject*) { log->push_back(name); };
    return b;
}

} // namespace

TEST(Button, MouseAndSpaceClickOnceAndTheModalResultIsSetBeforeOnClick)
{
    ShownForm f;
    std::vector<std::string> log;
    TButton* ok = addButton(f.form, "ok", 10, &log);
    ok->SetModalResult(mrOk);
    TModalResult seenInClick = mrNone;
    // Replaces the logging handler from addButton, so it has to log the click itself. Reading the
    // form's result here shows that it is set before the handler runs.
    ok->OnClick = [&](TObject*) {
        log.push_back("ok");
        seenInClick = f.form.ModalResult();
    };
    QTest::mouseClick(ok->Widget(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"ok"})) << "the button's own click, not a second one from the mouse-up";
    EXPECT_EQ(seenInClick, mrOk);
    // Pressed inside and released outside: no click.
    QTest::mousePress(ok->Widget(), Qt::LeftButton, {}, QPoint(10, 10));
    // x = 200 is beyond the button's 75 pixels; the release still goes to the button, as it would
    // while the mouse is held down.
    QTest::mouseRelease(ok->Widget(), Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(log.size(), 1u);
    ok->SetFocus();
    QTest::keyClick(ok->Widget(), Qt::Key_Space);
    EXPECT_EQ(log.size(), 2u);

    TApplication app;
    TForm modal(&app);
    std::vector<std::string> modalLog;
    TButton* cancel = addButton(modal, "cancel", 10, &modalLog);
    cancel->SetModalResult(mrCancel);
    // Queued before ShowModal, which returns only after the form has closed. The button's modal
    // result alone has to end the showing, as its handler only logs.
    QTimer::singleShot(0, [&] { QTest::mouseClick(cancel->Widget(), Qt::LeftButton, {}, QPoint(5, 5)); });
    EXPECT_EQ(modal.ShowModal(), mrCancel);
    EXPECT_EQ(modalLog, (std::vector<std::string>{"cancel"}));
}

TEST(Button, ReturnGoesToTheFocusedOrElseTheDefaultButtonAndEscapeToTheCancelButton)
{
    ShownForm f;
    std::vector<std::string> log;
    auto* edit = new TEdit(&f.form);
    edit->SetParent(&f.form);
    edit->SetText("請求書");
    TButton* ok = addButton(f.form, "ok", 10, &log);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    TButton* cancel = addButton(f.form, "cancel", 90, &log);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    // Neither default nor cancel, and without a modal result, which matters for the Return pressed
    // on it below.
    TButton* other = addButton(f.form, "other", 170, &log);

    edit->SetFocus();
    QTest::keyClick(edit->Widget(), Qt::Key_Return);
    EXPECT_EQ(f.form.ModalResult(), mrOk);
    QTest::keyClick(edit->Widget(), Qt::Key_Escape);
    EXPECT_EQ(f.form.ModalResult(), mrCancel);
    // Enter on the keypad counts as Return: it adds the second "ok" to the log and sets the form's
    // result back to mrOk.
    QTest::keyClick(edit->Widget(), Qt::Key_Enter, Qt::KeypadModifier);
    other->SetFocus();
    QTest::keyClick(other->Widget(), Qt::Key_Return);
    // The result goes from mrOk to mrNone, so a click writes the button's result even when it is
    // mrNone, and the default button is not clicked as well.
    EXPECT_EQ(f.form.ModalResult(), mrNone) << "the focused button's own result";
    // A disabled default button and Return with a modifier click nothing.
    ok->SetEnabled(false);
    edit->SetFocus();
    QTest::keyClick(edit->Widget(), Qt::Key_Return);
    QTest::keyClick(edit->Widget(), Qt::Key_Escape, Qt::ShiftModifier);
    // Return, Escape and keypad Enter in the edit, then Return on the focused button, give the
    // four entries; the last two keys add nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"ok", "cancel", "ok", "other"}));
    EXPECT_EQ(edit->Text(), u"請求書");
}

TEST(ProgressBar, PositionStaysWithinTheRangeAndTheBarFills)
{
    ShownForm f;
    auto* bar = new TProgressBar(&f.form);
    bar->SetParent(&f.form);
    bar->SetBounds(10, 10, 114, 16);
    EXPECT_EQ(bar->Max(), 100);
    bar->SetPosition(150);
    EXPECT_EQ(bar->Position(), 100);
    bar->SetPosition(-5);
    EXPECT_EQ(bar->Position(), 0);
    // Raising the lower end above the position takes the position along, from 0 to 20.
    bar->SetMin(20);
    EXPECT_EQ(bar->Position(), 20);
    // A maximum below the minimum pulls the minimum down with it: 20..100 becomes 10..10, and the
    // position follows to 10.
    bar->SetMax(10);
    EXPECT_EQ(bar->Min(), 10);
    EXPECT_EQ(bar->Position(), 10);

    bar->SetMin(0);
    bar->SetMax(100);
    bar->SetPosition(0);
    const QImage empty = bar->Widget()->grab().toImage();
    bar->SetPosition(50);
    // The bar is 114 pixels wide, so half full ends near x = 57. The samples at 28 and 85 lie well
    // to either side of that edge.
    const QImage half = bar->Widget()->grab().toImage();
    // Half full: the left quarter changed, the right quarter did not.
    EXPECT_NE(half.pixelColor(28, 8), empty.pixelColor(28, 8));
    EXPECT_EQ(half.pixelColor(85, 8), empty.pixelColor(85, 8));
}

TEST(Forms, StayOnTopSurvivesBorderChangesAndAFixedDialogTakesItsClientSize)
{
    TForm form(nullptr);
    const auto onTop = [&] { return form.Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    EXPECT_FALSE(onTop());
    form.SetFormStyle(fsStayOnTop);
    EXPECT_TRUE(onTop());
    // Qt's window flags are set as a whole, so a change of border has to carry the stay-on-top
    // flag over.
    form.SetBorderStyle(bsDialog);
    EXPECT_TRUE(onTop());
    form.SetClientWidth(149);
    form.SetClientHeight(97);
    // A widget's size leaves out the window frame, so it equals the client size asked for.
    EXPECT_EQ(form.Widget()->size(), QSize(149, 97));
    form.Show();
    // Changing the window flags of a visible widget hides it in Qt, so the form has to be shown
    // again and keep its size.
    form.SetFormStyle(fsNormal);
    EXPECT_FALSE(onTop());
    EXPECT_TRUE(form.Widget()->isVisible());
    EXPECT_EQ(form.Widget()->size(), QSize(149, 97));
}

TEST(FormReader, ButtonsProgressBarsAndTheFormStyle)
{
    // Position = 250 lies above the default maximum of 100 and would be cut to that if it took
    // effect before Max. The modal result is given once by name and once as a number.
    const char* text =
        "object F: TForm\n"
        "  BorderStyle = bsDialog\n"
        "  ClientWidth = 200\n"
        "  FormStyle = fsStayOnTop\n"
        "  object Ok: TButton\n"
        "    Caption = '&OK'\n"
        "    Default = True\n"
        "    ModalResult = mrOk\n"
        "    OnClick = OkClick\n"
        "  end\n"
        "  object No: TButton\n"
        "    Cancel = True\n"
        "    ModalResult = 7\n"
        "  end\n"
        "  object Bar: TProgressBar\n"
        "    Max = 300\n"
        "    Min = 200\n"
        "    Position = 250\n"
        "  end\n"
        "end\n";
    // The handler is registered in the constructor, since reading the text has to find "OkClick"
    // by name.
    struct Handlers : TForm {
        explicit Handlers(TComponent* owner) : TForm(owner) { RegisterHandler("OkClick", &Handlers::OkClick); }
        void OkClick(TObject*) { ++clicks; }
        int clicks = 0;
    } form(nullptr);
    ReadFormText(&form, QString::fromUtf8(text), "b.form");
    EXPECT_EQ(form.FormStyle(), fsStayOnTop);
    EXPECT_EQ(form.Widget()->width(), 200);
    auto* ok = dynamic_cast<TButton*>(form.FindComponent("Ok"));
    auto* no = dynamic_cast<TButton*>(form.FindComponent("No"));
    auto* bar = dynamic_cast<TProgressBar*>(form.FindComponent("Bar"));
    ASSERT_TRUE(ok && no && bar);
    EXPECT_EQ(ok->Caption(), u"&OK");
    EXPECT_TRUE(ok->Default());
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_TRUE(no->Cancel());
    EXPECT_EQ(no->ModalResult(), mrNo);
    EXPECT_EQ(bar->Min(), 200);
    EXPECT_EQ(bar->Max(), 300);
    EXPECT_EQ(bar->Position(), 250);
    // A click made by code does what a mouse click does: it runs the handler and passes the
    // button's result to the form.
    ok->Click();
    EXPECT_EQ(form.clicks, 1);
    EXPECT_EQ(form.ModalResult(), mrOk);
}
