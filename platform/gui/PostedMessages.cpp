#include "PostedMessages.h"

#include "Control.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

#include <mutex>
#include <unordered_map>

// Controls that messages were posted to, by a number that is never reused: a message queued
// for a control that is freed before delivery finds no entry and is dropped, even when a new
// control has taken the freed one's address.
class MessageRegistry {
public:
    static MessageRegistry& Instance()
    {
        static MessageRegistry registry;
        return registry;
    }

    std::uint64_t IdOf(TControl* control)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!control->messageId_) {
            control->messageId_ = nextId_++;
            controls_[control->messageId_] = control;
        }
        return control->messageId_;
    }

    TControl* Find(std::uint64_t id)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = controls_.find(id);
        return it == controls_.end() ? nullptr : it->second;
    }

    void Forget(TControl* control)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        controls_.erase(control->messageId_);
        control->messageId_ = 0;
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::uint64_t, TControl*> controls_;
    std::uint64_t nextId_ = 1;
};

namespace {

const QEvent::Type PostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// One queued message and the number of the control it is for.
class MessageEvent : public QEvent {
public:
    MessageEvent(std::uint64_t receiver, const TMessage& message)
        : QEvent(PostedMessageEvent), receiver_(receiver), message_(message)
    {
    }
    std::uint64_t receiver_;
    TMessage message_;
};

// Lives on the GUI thread and hands queued messages to their controls there.
class MessageDispatcher : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != PostedMessageEvent)
            return QObject::event(e);
        auto* posted = static_cast<MessageEvent*>(e);
        // Looked up at delivery: the control may have been freed since the message was queued.
        if (TControl* control = MessageRegistry::Instance().Find(posted->receiver_))
            control->WndProc(posted->message_);
        return true;
    }
};

// The dispatcher, made on first use by whichever thread posts first and moved to the GUI thread.
MessageDispatcher* dispatcher()
{
    static std::mutex mutex;
    static MessageDispatcher* instance = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (!instance && QCoreApplication::instance()) {
        instance = new MessageDispatcher;  // lives as long as the process
        instance->moveToThread(QCoreApplication::instance()->thread());
    }
    return instance;
}

} // namespace

bool IsGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool PostMessage(TControl* receiver, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return false;
    MessageDispatcher* target = dispatcher();
    if (!target)
        return false;
    const std::uint64_t id = MessageRegistry::Instance().IdOf(receiver);
    QCoreApplication::postEvent(target, new MessageEvent(id, TMessage{msg, wParam, lParam, 0}));
    return true;
}

LRESULT SendMessage(TControl* receiver, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return 0;
    if (IsGuiThread() || !QCoreApplication::instance())
        return receiver->Perform(msg, wParam, lParam);
    MessageDispatcher* target = dispatcher();
    const std::uint64_t id = MessageRegistry::Instance().IdOf(receiver);
    LRESULT result = 0;
    QMetaObject::invokeMethod(
        target,
        [id, msg, wParam, lParam, &result] {
            if (TControl* control = MessageRegistry::Instance().Find(id))
                result = control->Perform(msg, wParam, lParam);
        },
        Qt::BlockingQueuedConnection);
    return result;
}

void ProcessPendingMessages()
{
    if (IsGuiThread())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForMessagesWhile(const std::function<bool()>& condition)
{
    if (!IsGuiThread())
        return;
    while (condition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

void ForgetMessageReceiver(TControl* receiver)
{
    MessageRegistry::Instance().Forget(receiver);
}
