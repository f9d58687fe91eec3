/*
 * Checks messages to controls: PostMessage queues one for the event loop, while SendMessage and
 * Perform run the receiver's WndProc at once and return its Result. ProcessPendingMessages
 * delivers the queue on the GUI thread. The receivers write to a vector owned by the test, which
 * must outlive them, so the log shows the order of delivery. Receivers freed while messages wait
 * and a worker thread are covered too.
 */
#include "platform/gui/PostedMessages.h"
#include "platform/gui/WinControl.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A windowless control that logs what reaches its WndProc and answers sent messages.
class Receiver : public TControl {
public:
    explicit Receiver(std::vector<std::pair<UINT, WPARAM>>* log) : TControl(nullptr), log_(log) {}
    void WndProc(TMessage& m) override
    {
        // Lower numbers go to the base class unlogged, so the counts in the tests cover just their
        // own messages.
        if (m.Msg < WM_USER) {
            TControl::WndProc(m);
            return;
        }
        log_->emplace_back(m.Msg, m.WParam);
        // Twice the WParam lets a sender check that the answer is its own: 21 gives 42.
        m.Result = static_cast<LRESULT>(m.WParam * 2);
        if (onMessage)
            onMessage(m);
    }
    std::function<void(TMessage&)> onMessage;

private:
    std::vector<std::pair<UINT, WPARAM>>* log_;
};

} // namespace

TEST(PostedMessages, PostedOnesWaitForTheQueueInOrderAndSentOnesRunAtOnce)
{
    std::vector<std::pair<UINT, WPARAM>> log;
    Receiver r(&log);
    ASSERT_TRUE(PostMessage(&r, WM_USER + 1, 10, 0));
    ASSERT_TRUE(PostMessage(&r, WM_USER, 20, 0));
    EXPECT_EQ(SendMessage(&r, WM_USER + 4, 21, 0), 42);
    EXPECT_EQ(r.Perform(WM_USER + 5, 3, 0), 6);
    EXPECT_EQ(log.size(), 2u) << "posted messages wait for the event loop";
    ProcessPendingMessages();
    // The sent ones come first; the posted ones follow in the order of posting, not of their
    // numbers.
    const std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_USER + 4, 21}, {WM_USER + 5, 3}, {WM_USER + 1, 10}, {WM_USER, 20}};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
}

TEST(PostedMessages, AReceiverFreedBeforeDeliveryGetsNothing)
{
    std::vector<std::pair<UINT, WPARAM>> log;
    auto first = std::make_unique<Receiver>(&log);
    PostMessage(first.get(), WM_USER, 1, 0);
    first.reset();
    // A new control may take the freed one's address; the old message is still not its.
    Receiver second(&log);
    PostMessage(&second, WM_USER, 2, 0);
    ProcessPendingMessages();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, 2u);
}

TEST(PostedMessages, AHandlerMayFreeAnotherReceiverWhoseMessagesAreQueued)
{
    std::vector<std::pair<UINT, WPARAM>> log;
    auto victim = std::make_unique<Receiver>(&log);
    Receiver killer(&log);
    // The victim's message is already queued behind this one, so each receiver must be checked
    // when its turn comes.
    killer.onMessage = [&](TMessage&) { victim.reset(); };
    PostMessage(&killer, WM_USER, 1, 0);
    PostMessage(victim.get(), WM_USER, 2, 0);
    ProcessPendingMessages();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, 1u);
}

TEST(PostedMessages, WorkerThreadsPostAndSendToTheGuiThread)
{
    std::vector<std::pair<UINT, WPARAM>> log;
    Receiver r(&log);
    std::thread::id handledOn;
    r.onMessage = [&](TMessage&) { handledOn = std::this_thread::get_id(); };
    LRESULT sent = 0;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        EXPECT_FALSE(IsGuiThread());
        for (WPARAM i = 0; i < 100; ++i)
            PostMessage(&r, WM_USER, i, 0);
        ProcessPendingMessages();  // a worker has no queue of its own: nothing happens
        // Blocks until the GUI thread handles it, so that thread has to keep processing messages;
        // joining the worker before done is set would deadlock.
        sent = SendMessage(&r, WM_USER + 1, 50, 0);
        done = true;
    });
    // The sent message waits until the GUI thread handles its events.
    while (!done)
        ProcessPendingMessages();
    worker.join();
    ProcessPendingMessages();
    EXPECT_TRUE(IsGuiThread());
    EXPECT_EQ(sent, 100);
    EXPECT_EQ(handledOn, std::this_thread::get_id());
    ASSERT_EQ(log.size(), 101u);
    // The 100 posts fill the first places in order, so the sent message was handled after them, as
    // the last entry.
    for (WPARAM i = 0; i < 100; ++i)
        EXPECT_EQ(log[i].second, i);
}

TEST(PostedMessages, WindowedControlsHaveAHandle)
{
    TWinControl control(nullptr);
    EXPECT_TRUE(control.HandleAllocated());
}
