#include "Application.h"

#include "ApplicationEvents.h"
#include "KeyState.h"
#include "DesktopServices.h"
#include "Forms.h"
#include "PostedMessages.h"
#include "VirtualKeys.h"

#include "platform/rtl/SystemTexts.h"
#include "platform/rtl/Threads.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>

#include <cstdio>
#include <mutex>
#include <new>

TApplication* Application = nullptr;

namespace {

const QEvent::Type WorkerExceptionEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// An exception that left a worker thread's Execute, on its way to the GUI thread.
class WorkerException : public QEvent {
public:
    explicit WorkerException(std::exception_ptr error) : QEvent(WorkerExceptionEvent), error_(std::move(error)) {}
    std::exception_ptr error_;
};

// Lives on the GUI thread and shows what workers hand it as the application shows exceptions.
// Its own event type keeps the display out of a WaitFor, which handles only sent messages.
class WorkerExceptionDisplay : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != WorkerExceptionEvent)
            return QObject::event(e);
        try {
            std::rethrow_exception(static_cast<WorkerException*>(e)->error_);
        } catch (...) {
            HandleCurrentException();
        }
        return true;
    }
};

// Made by the first worker that needs it and moved to the GUI thread; lives as long as the process.
WorkerExceptionDisplay* workerExceptionDisplay()
{
    static std::mutex mutex;
    static WorkerExceptionDisplay* instance = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (!instance && QCoreApplication::instance()) {
        instance = new WorkerExceptionDisplay;
        instance->moveToThread(QCoreApplication::instance()->thread());
    }
    return instance;
}

void showWorkerException(std::exception_ptr error)
{
    if (WorkerExceptionDisplay* display = workerExceptionDisplay()) {
        QCoreApplication::postEvent(display, new WorkerException(std::move(error)));
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Exception in a worker thread: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Exception in a worker thread\n");
    }
}

// A worker's SendMessage waits for the GUI thread; while that thread waits for the worker, it
// handles those calls (and only those), as a waiting window thread handles sent messages.
void handleSentMessages()
{
    if (IsGuiThread())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Every program with the GUI layer shows workers' exceptions and answers their sent messages.
[[maybe_unused]] const bool threadHooksInstalled = [] {
    SetThreadHooks({showWorkerException, handleSentMessages});
    return true;
}();

} // namespace

// Feeds key-down messages to OnMessage before any window sees them. A key that the hook
// handles is eaten together with its shortcut, so menu shortcuts do not fire either.
class TApplication::KeyHook : public QObject {
public:
    explicit KeyHook(TApplication* app) : app_(app) { qApp->installEventFilter(this); }
    ~KeyHook() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        NoteInputEventModifiers(event);
        const bool override = event->type() == QEvent::ShortcutOverride;
        if (!override && event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!override && key == lastEvent_ && key->timestamp() == lastTime_)
            return lastHandled_;  // the same key travelling up to a parent window
        lastEvent_ = key;
        lastTime_ = key->timestamp();
        if (!override && asked_ && key->key() == askedKey_) {
            asked_ = false;  // the hook already saw this key as a shortcut candidate
            lastHandled_ = askedHandled_;
            return askedHandled_;
        }
        bool handled = false;
        // An open menu takes its keys itself, as a desktop's menu does before the program sees
        // them: arrows and Return choose in it, whatever the hooks would make of them.
        if (app_->HasMessageHooks() && !QApplication::activePopupWidget()) {
            TMsg msg;
            msg.message = (key->modifiers() & Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN;
            msg.wParam = VirtualKeyOf(key);
            handled = app_->HandleMessageHooks(msg);
        }
        if (override) {
            asked_ = true;
            askedKey_ = key->key();
            askedHandled_ = handled;
            if (handled)
                event->accept();
        }
        lastHandled_ = handled;
        return handled;
    }

private:
    TApplication* app_;
    const QKeyEvent* lastEvent_ = nullptr;
    quint64 lastTime_ = 0;
    bool lastHandled_ = false;
    bool asked_ = false;
    int askedKey_ = 0;
    bool askedHandled_ = false;
};

TApplication::TApplication() : TComponent(nullptr), hook_(std::make_unique<KeyHook>(this))
{
    Application = this;
    title_ = QCoreApplication::applicationName();
    InstallDesktopShellOpen();
    InstallDesktopFolderDialog();
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread())) {
        idleConnection_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp, [this] {
            // A handler that wants more idle time gets it once the loop has looked at its queue.
            if (!idling_ && !Idle())
                QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));
        });
    }
}

bool TApplication::HasMessageHooks() const
{
    if (OnMessage)
        return true;
    for (const TApplicationEvents* events : ApplicationEventsComponents()) {
        if (events->OnMessage)
            return true;
    }
    return false;
}

bool TApplication::HandleMessageHooks(TMsg& msg)
{
    bool handled = false;
    if (OnMessage)
        GuardedCall([&] { OnMessage(msg, handled); });
    // The newest component first; each handler is copied, as it may change its component's.
    const auto components = ApplicationEventsComponents();
    for (auto it = components.rbegin(); it != components.rend() && !handled; ++it) {
        if (!IsApplicationEventsComponent(*it))
            continue;  // freed by an earlier handler
        if (const TMessageEvent hook = (*it)->OnMessage)
            GuardedCall([&] { hook(msg, handled); });
    }
    return handled;
}

bool TApplication::Idle()
{
    idling_ = true;
    bool allDone = true;
    auto run = [&](const TIdleEvent& hook) {
        bool done = true;
        GuardedCall([&] { hook(this, done); });
        allDone = allDone && done;
    };
    if (OnIdle)
        run(TIdleEvent(OnIdle));
    const auto components = ApplicationEventsComponents();
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        if (IsApplicationEventsComponent(*it) && (*it)->OnIdle)
            run(TIdleEvent((*it)->OnIdle));
    }
    idling_ = false;
    return allDone;
}

TApplication::~TApplication()
{
    // Forms go first while the hook and the global still exist for their handlers.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    mainForm_ = nullptr;
    QObject::disconnect(idleConnection_);
    hook_.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Run()
{
    // The main window's first show runs the program's start; what fails there is reported as a
    // failure in any event is, and the window stays for the user to go on with.
    if (mainForm_) {
        try {
            mainForm_->Show();
        } catch (...) {
            HandleException(mainForm_);
        }
    }
    while (!terminated_ && mainForm_ && mainForm_->Visible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

void TApplication::Terminate()
{
    terminated_ = true;
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));  // wake the loop
}

void TApplication::ProcessMessages()
{
    ProcessPendingMessages();
}

void TApplication::HandleException(TObject* sender)
{
    try {
        throw;
    } catch (Exception& e) {
        reportException(sender, e);
    } catch (const std::bad_alloc&) {
        Exception outOfMemory(SystemText(TSystemText::OutOfMemory));
        reportException(sender, outOfMemory);
    } catch (const std::exception& e) {
        Exception wrapped(QString::fromLocal8Bit(e.what()));
        reportException(sender, wrapped);
    } catch (...) {
        Exception unknown(SystemText(TSystemText::UnknownError));
        reportException(sender, unknown);
    }
}

void TApplication::reportException(TObject* sender, Exception& e)
{
    if (OnException) {
        OnException(sender, &e);
        return;
    }
    // Every application-events component with a handler sees it, the newest first.
    bool handled = false;
    const auto components = ApplicationEventsComponents();
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        if (!IsApplicationEventsComponent(*it))
            continue;
        if (const TExceptionEvent hook = (*it)->OnException) {
            hook(sender, &e);
            handled = true;
        }
    }
    if (!handled)
        ShowException(e);
}

void TApplication::ShowException(const Exception& e)
{
    QString text = e.Message;
    if (!text.isEmpty() && !text.endsWith(u'.') && !text.endsWith(u'。'))
        text += u'.';
    ShowExceptionMessage(text);
}

void HandleCurrentException(TObject* sender)
{
    try {
        if (Application) {
            Application->HandleException(sender);
            return;
        }
        throw;
    } catch (const Exception& e) {
        ShowExceptionMessage(e.Message);
    } catch (const std::bad_alloc&) {
        ShowExceptionMessage(SystemText(TSystemText::OutOfMemory));
    } catch (const std::exception& e) {
        ShowExceptionMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowExceptionMessage(SystemText(TSystemText::UnknownError));
    }
}
