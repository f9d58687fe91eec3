#include "Application.h"

#include "Forms.h"
#include "PostedMessages.h"
#include "VirtualKeys.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>

TApplication* Application = nullptr;

// Feeds key-down messages to OnMessage before any window sees them. A key that the hook
// handles is eaten together with its shortcut, so menu shortcuts do not fire either.
class TApplication::KeyHook : public QObject {
public:
    explicit KeyHook(TApplication* app) : app_(app) { qApp->installEventFilter(this); }
    ~KeyHook() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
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
        if (app_->OnMessage) {
            TMsg msg;
            msg.message = (key->modifiers() & Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN;
            msg.wParam = VirtualKeyOf(key);
            GuardedCall([&] { app_->OnMessage(msg, handled); });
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
}

TApplication::~TApplication()
{
    // Forms go first while the hook and the global still exist for their handlers.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    mainForm_ = nullptr;
    hook_.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Run()
{
    if (mainForm_)
        mainForm_->Show();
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
        if (OnException)
            OnException(sender, &e);
        else
            ShowException(e);
    } catch (const std::exception& e) {
        Exception wrapped(QString::fromLocal8Bit(e.what()));
        if (OnException)
            OnException(sender, &wrapped);
        else
            ShowException(wrapped);
    } catch (...) {
        Exception unknown(QStringLiteral("An unknown error occurred"));
        if (OnException)
            OnException(sender, &unknown);
        else
            ShowException(unknown);
    }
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
    } catch (const std::exception& e) {
        ShowExceptionMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowExceptionMessage(QStringLiteral("An unknown error occurred"));
    }
}
