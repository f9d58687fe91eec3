// Timers, the application-events component, the picture dialog, a form's OnShow and outer
// bounds, and the program's command line.
#include "GuiTestSupport.h"

#include "platform/gui/Application.h"
#include "platform/gui/ApplicationEvents.h"
#include "platform/gui/CommandLine.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/Timer.h"
#include "platform/win/ProgramPath.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

TEST(Timer, TicksWhileEnabledAndAHandlerMayFreeItsTimer)
{
    TTimer timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    int ticks = 0;
    timer.SetInterval(1);
    timer.OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        // Switching off inside the handler must take effect at once, so the count stays at 3 for
        // the wait to see.
        if (++ticks == 3)
            timer.SetEnabled(false);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks == 3; }, testsupport::Patience));
    EXPECT_FALSE(timer.Enabled());

    // The first-start timer's way: the handler switches off and frees.
    auto* once = new TTimer(nullptr);
    once->SetInterval(1);
    bool freed = false;
    int runs = 0;
    // The closure is stored in the timer it deletes, yet still writes to `freed` afterwards. This
    // relies on the timer code keeping the running function alive beyond the timer itself.
    once->OnTimer = [&](TObject* sender) {
        ++runs;
        delete sender;
        freed = true;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return freed; }, testsupport::Patience));
    // Gives a tick still in the queue the chance to arrive; one more run would show in the count.
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(Timer, ADescriptionSetsItUp)
{
    class TimerForm : public TForm {
    public:
        // The name has to be registered before ReadFormText looks up the description's OnTimer.
        explicit TimerForm(TComponent* owner) : TForm(owner) { RegisterHandler("FirstTimerTimer", &TimerForm::FirstTimerTimer); }
        void FirstTimerTimer(TObject* sender)
        {
            // Switched off in the first tick, so the one-millisecond timer cannot run the count
            // past 1.
            static_cast<TTimer*>(sender)->SetEnabled(false);
            ++ticks;
        }
        int ticks = 0;
    } form(nullptr);
    ReadFormText(&form, QStringLiteral("object F: TForm\n object FirstTimer: TTimer\n  Enabled = False\n  Interval = 1\n"
                                       "  OnTimer = FirstTimerTimer\n end\nend\n"),
                 "t.form");
    auto* timer = dynamic_cast<TTimer*>(form.FindComponent("FirstTimer"));
    ASSERT_NE(timer, nullptr);
    // The description keeps it off, so it starts ticking only when the program enables it below.
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 1u);
    timer->SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.ticks == 1; }, testsupport::Patience));
    EXPECT_FALSE(timer->Enabled());
}

TEST(ApplicationEvents, MessagesExceptionsAndIdleReachItsHandlers)
{
    TApplication app;
    ShownForm f;
    auto* events = new TApplicationEvents(&f.form);
    std::vector<WORD> seen;
    events->OnMessage = [&](TMsg& msg, bool& handled) {
        seen.push_back(WORD(msg.wParam));
        // For a key message wParam is the virtual key code, which for letters equals the capital
        // letter.
        handled = msg.wParam == 'A';
    };
    std::vector<WORD> reached;
    f.form.OnKeyDown = [&](TObject*, WORD& key, TShiftState) { reached.push_back(key); };
    QTest::keyClick(f.form.Widget(), Qt::Key_A);
    QTest::keyClick(f.form.Widget(), Qt::Key_B);
    EXPECT_EQ(reached, std::vector<WORD>{'B'}) << "a handled key goes no further";
    EXPECT_FALSE(seen.empty());
    // A dialog takes the hook away while it shows and gives it back after.
    const TMessageEvent kept = events->OnMessage;
    events->OnMessage = nullptr;
    QTest::keyClick(f.form.Widget(), Qt::Key_A);
    EXPECT_EQ(reached, (std::vector<WORD>{'B', 'A'}));
    events->OnMessage = kept;
    QTest::keyClick(f.form.Widget(), Qt::Key_A);
    // With the hook back in place the key is held back again, so the count stays at the two keys
    // that had arrived.
    EXPECT_EQ(reached.size(), 2u);

    UnicodeString caught;
    events->OnException = [&](TObject*, Exception* e) { caught = e->Message; };
    // The exception does not leave GuardedCall: it goes to OnException, which copies the message.
    GuardedCall([] { throw Exception(QStringLiteral("broken")); });
    EXPECT_EQ(caught, u"broken"_qs);

    int idles = 0;
    // Answers false on calls 1 and 2 and true from the third on. Idle() below makes the first call
    // and passes the false on.
    events->OnIdle = [&](TObject*, bool& done) { done = ++idles >= 3; };
    EXPECT_FALSE(app.Idle());
    // The loop calls again, without waiting for a message, until the handler is done.
    QTimer wake;  // only a guard: the loop never sleeps for good if idle time stopped
    // WaitForMoreEvents sleeps until something happens. A tick every 100 ms wakes it, so with the
    // limit of 100 rounds a failure ends the test rather than hanging it.
    wake.start(100);
    for (int round = 0; round < 100 && idles < 3; ++round)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_GE(idles, 3);
    delete events;
    // Freeing the component also removes its handlers, and with none left idle time counts as
    // done.
    EXPECT_TRUE(app.Idle());
}

TEST(OpenPictureDialog, OffersPicturesUntilAFilterIsSet)
{
    TOpenPictureDialog dialog(nullptr);
    TFileDialogRequest asked;
    // Stands in for the dialog: it keeps a copy of the request, fills in the chosen file and
    // returns true, as if the user had accepted.
    TScopedFileDialogHandler hook([&](TFileDialogRequest& r) {
        asked = r;
        r.FileName = u"/tmp/stamp.bmp"_qs;
        return true;
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(asked.Filter.contains(u"*.bmp"_qs));
    EXPECT_TRUE(asked.Filter.contains(u"*.jpg"_qs));
    EXPECT_EQ(dialog.FileName(), u"/tmp/stamp.bmp"_qs);
    dialog.SetFilter(u"ビットマップ (*.bmp)|*.bmp"_qs);
    dialog.Execute();
    // Compared whole, since a filter that was set must replace the built-in one, not be added to
    // it.
    EXPECT_EQ(asked.Filter, u"ビットマップ (*.bmp)|*.bmp"_qs);
}

TEST(Form, OnShowRunsOnlyWhenTheProgramShowsTheForm)
{
    TForm form(nullptr);
    int shows = 0;
    form.OnShow = [&](TObject*) { ++shows; };
    form.Show();
    (void)QTest::qWaitForWindowExposed(form.Widget());
    EXPECT_EQ(shows, 1);
    // Goes to the Qt widget directly, past the form's own Show, as the window system would. The
    // widget gets show events that must not be taken for a new OnShow.
    form.Widget()->showMinimized();
    QApplication::processEvents();
    form.Widget()->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(shows, 1) << "restoring a minimised window is no new show";
    form.Hide();
    form.Show();
    // After Hide, the next Show counts as a new one.
    EXPECT_EQ(shows, 2);
}

TEST(Form, BoundsAreTheOuterFrameAndTheClientSizeHolds)
{
    // Outer bounds given before the frame is known hold once it is.
    TForm outer(nullptr);
    outer.SetBounds(50, 60, 300, 200);
    outer.Show();
    (void)QTest::qWaitForWindowExposed(outer.Widget());
    // The margins are known once the window is on screen, so they are read after the wait. Where
    // windows have no frame they are 0 and the sums still hold.
    const QMargins m = outer.Widget()->windowHandle()->frameMargins();
    EXPECT_EQ(outer.Widget()->frameGeometry(), QRect(50, 60, 300, 200));
    // Width and height include the frame, so the client area is what remains inside the margins.
    EXPECT_EQ(outer.ClientWidth(), 300 - m.left() - m.right());
    EXPECT_EQ(outer.ClientHeight(), 200 - m.top() - m.bottom());
    outer.SetBounds(10, 20, 320, 240);
    EXPECT_EQ(outer.Widget()->frameGeometry(), QRect(10, 20, 320, 240));
    // The window system moving the window moves the bounds.
    outer.Widget()->move(100, 110);
    // The move is made on the widget, and the form learns of it through the events handled here.
    QApplication::processEvents();
    EXPECT_EQ(outer.Widget()->frameGeometry().topLeft(), QPoint(100, 110));
    EXPECT_EQ(outer.Left(), 100);
    EXPECT_EQ(outer.Top(), 110);

    // A client size holds and the frame is added outside.
    TForm client(nullptr);
    client.SetClientWidth(250);
    client.SetClientHeight(150);
    client.Show();
    (void)QTest::qWaitForWindowExposed(client.Widget());
    EXPECT_EQ(client.Widget()->size(), QSize(250, 150));
    // The margins were measured on the first window; both are plain forms and so expected to have
    // the same frame.
    EXPECT_EQ(client.Width(), 250 + m.left() + m.right());
    EXPECT_EQ(client.Height(), 150 + m.top() + m.bottom());
}

TEST(CommandLine, ParamStrGivesTheProgramAndItsArguments)
{
    EXPECT_EQ(ParamStr(0), GetProgramFileName());
    // The list leaves out the program's name, which stays at index 0. The spaces around the path
    // must come back untrimmed.
    SetCommandLineArguments({u" /home/u/請求書.lgd "_qs, u"-x"_qs});
    EXPECT_EQ(ParamCount(), 2);
    EXPECT_EQ(ParamStr(1), u" /home/u/請求書.lgd "_qs);
    EXPECT_EQ(ParamStr(2), u"-x"_qs);
    // An index past the end or below 0 gives an empty string and does not throw.
    EXPECT_EQ(ParamStr(3), UnicodeString());
    EXPECT_EQ(ParamStr(-1), UnicodeString());
    // An empty list is a valid setting and means no arguments; it does not bring back the real
    // ones. The reset below does, and also keeps this test's arguments from reaching later tests.
    SetCommandLineArguments({});
    EXPECT_EQ(ParamCount(), 0);
    ResetCommandLineArguments();
    // Qt's list starts with the program itself, which ParamCount leaves out.
    EXPECT_EQ(ParamCount(), QCoreApplication::arguments().size() - 1);
}
