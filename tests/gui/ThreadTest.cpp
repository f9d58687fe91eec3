// Worker threads: start, wait, terminate, freeing themselves, exceptions shown on the GUI thread
// and messages a worker sends while the GUI thread waits for it.
#include "platform/gui/Application.h"
#include "platform/gui/PostedMessages.h"
#include "platform/gui/WinControl.h"
#include "platform/rtl/Threads.h"
#include "platform/win/MessageBoxScript.h"
#include "tests/common/TestWatch.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

// Runs a function as its Execute; `freed` tells when the object is gone.
class Worker : public TThread {
public:
    explicit Worker(std::function<int(Worker&)> body, bool freeOnTerminate = false, std::atomic<bool>* freed = nullptr)
        : body_(std::move(body)), freed_(freed)
    {
        SetFreeOnTerminate(freeOnTerminate);
        Start();
    }
    ~Worker() override
    {
        if (freed_)
            *freed_ = true;
    }

protected:
    void Execute() override { ReturnValue = body_(*this); }

private:
    std::function<int(Worker&)> body_;
    std::atomic<bool>* freed_;
};

// Counts rounds until told to stop, then says it ended; keeps nothing of its own, so it may be
// freed while running.
std::atomic<int> spinnerRounds{0};
std::atomic<bool> spinnerEnded{false};

class Spinner : public TThread {
public:
    Spinner() { Start(); }

protected:
    void Execute() override
    {
        while (!Terminated()) {
            ++spinnerRounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        spinnerEnded = true;
    }
};

class NeverStarted : public TThread {
protected:
    void Execute() override {}
};

// Waits on the GUI thread, handling events, until `done` holds, as long as a slow, busy machine
// may need.
template <class F>
bool waitUntil(F done)
{
    return QTest::qWaitFor(done, testsupport::Patience);
}

} // namespace

TEST(Thread, ExecuteRunsOnItsOwnThreadAndWaitForReturnsItsValue)
{
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id ranOn;
    Worker w([&](Worker&) {
        ranOn = std::this_thread::get_id();
        return 7;
    });
    EXPECT_EQ(w.WaitFor(), 7);
    EXPECT_TRUE(w.Finished());
    EXPECT_NE(ranOn, gui);
    EXPECT_EQ(ranOn, w.ThreadID());
    EXPECT_EQ(w.WaitFor(), 7) << "a second wait returns at once";
    EXPECT_THROW(w.Start(), EThread);
    EXPECT_FALSE(w.FatalException());

    NeverStarted idle;
    EXPECT_THROW(idle.WaitFor(), EThread);
    idle.SetFreeOnTerminate(true);
    EXPECT_THROW(idle.WaitFor(), EThread);

    // A thread cannot wait for itself.
    Worker self([](Worker& me) {
        try {
            me.WaitFor();
        } catch (const EThread&) {
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(self.WaitFor(), 1);
}

TEST(Thread, FreeingARunningThreadTerminatesItAndWaits)
{
    spinnerRounds = 0;
    spinnerEnded = false;
    auto* spinner = new Spinner;
    while (spinnerRounds == 0)
        std::this_thread::yield();
    EXPECT_FALSE(spinner->Finished());
    delete spinner;
    EXPECT_TRUE(spinnerEnded) << "the worker has ended before the free returned";
}

TEST(Thread, FreeOnTerminateFreesTheObjectWhenExecuteEnds)
{
    std::atomic<bool> freed{false};
    std::atomic<bool> running{false};
    std::atomic<bool> go{false};
    new Worker(
        [&](Worker&) {
            running = true;
            while (!go)
                std::this_thread::yield();
            return 0;
        },
        true, &freed);
    EXPECT_TRUE(waitUntil([&] { return running.load(); }));
    EXPECT_FALSE(freed) << "not while Execute runs";
    go = true;
    EXPECT_TRUE(waitUntil([&] { return freed.load(); }));
}

TEST(Thread, AnExceptionLeavingExecuteIsShownOnTheGuiThread)
{
    TApplication app;
    app.SetTitle("Ledgrin");
    TMessageBoxScript boxes;
    Worker w([](Worker&) -> int { throw Exception(QStringLiteral("帳票を作成できません")); });
    w.WaitFor();
    ASSERT_TRUE(w.FatalException());
    EXPECT_TRUE(boxes.Boxes().empty()) << "shown from the GUI thread's queue, not inside the wait";
    ASSERT_TRUE(waitUntil([&] { return !boxes.Boxes().empty(); }));
    EXPECT_EQ(boxes.Boxes()[0].Text, u"帳票を作成できません.");
    EXPECT_EQ(boxes.Boxes()[0].Caption, u"Ledgrin");

    // A thread that frees itself shows its exception too, whatever its type.
    std::atomic<bool> freed{false};
    new Worker([](Worker&) -> int { throw std::runtime_error("disk full"); }, true, &freed);
    ASSERT_TRUE(waitUntil([&] { return freed && boxes.Boxes().size() == 2; }));
    EXPECT_EQ(boxes.Boxes()[1].Text, u"disk full.");
}

TEST(Thread, WaitingOnTheGuiThreadAnswersTheWorkersSentMessagesOnly)
{
    struct Receiver : TControl {
        Receiver() : TControl(nullptr) {}
        void WndProc(TMessage& m) override
        {
            if (m.Msg < WM_USER)
                return TControl::WndProc(m);
            seen.push_back(m.Msg);
            handledOn = std::this_thread::get_id();
            m.Result = 42;
        }
        std::vector<UINT> seen;
        std::thread::id handledOn;
    } receiver;
    Worker w([&](Worker&) {
        PostMessage(&receiver, WM_USER + 1, 0, 0);
        return int(SendMessage(&receiver, WM_USER + 2, 0, 0));
    });
    // Without the GUI thread answering while it waits, the two would wait for each other.
    EXPECT_EQ(w.WaitFor(), 42);
    EXPECT_EQ(receiver.handledOn, std::this_thread::get_id());
    EXPECT_EQ(receiver.seen, (std::vector<UINT>{WM_USER + 2})) << "posted messages wait for the event loop";
    ProcessPendingMessages();
    EXPECT_EQ(receiver.seen, (std::vector<UINT>{WM_USER + 2, WM_USER + 1}));
}
