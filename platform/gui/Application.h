// The application object: forms created at start, the message loop, the application-wide
// message hook and the default exception handler.
#pragma once

#include "Component.h"
#include "Messages.h"

#include <QMetaObject>
#include <functional>
#include <memory>

class TForm;

// The application-wide message hook: sees key-down messages before any window; Handled eats them.
using TMessageEvent = std::function<void(TMsg& Msg, bool& Handled)>;
// Replaces the default display of an exception that left an event handler.
using TExceptionEvent = std::function<void(TObject* Sender, Exception* E)>;
// Runs when the message loop has nothing left to do; Done (true when called) set to false asks
// for another call at once instead of waiting for the next message.
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;

class TApplication : public TComponent {
public:
    // Creates the application object and makes it the global Application.
    TApplication();
    // Frees the forms (the application owns them).
    ~TApplication() override;

    // Prepares the application (nothing more is needed on this platform).
    void Initialize() {}
    // Creates a form owned by the application; the first form created becomes the main form.
    template <class T>
    void CreateForm(T*& reference)
    {
        reference = new T(this);
        if (!mainForm_)
            mainForm_ = reference;
    }
    // The main window: closing it ends Run.
    TForm* MainForm() const { return mainForm_; }
    // Shows the main form and handles messages until Terminate or until the main form closes.
    void Run();
    // Asks the message loop to end.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles every pending message of the GUI thread, then returns (nothing on other threads).
    void ProcessMessages();
    // The title shown for the application; message boxes carry it while the program has set no
    // message caption (MessageTitle).
    UnicodeString Title() const { return title_; }
    void SetTitle(const UnicodeString& title) { title_ = title; }
    // Handles the exception being thrown: OnException when assigned, else ShowException.
    // Called inside a catch block; the program keeps running.
    void HandleException(TObject* sender);
    // Shows an exception's message in a message box.
    void ShowException(const Exception& e);

    // Runs the message hooks (OnMessage, then those of the application-events components);
    // true when one handled the message.
    bool HandleMessageHooks(TMsg& msg);
    // True when some message hook is set.
    bool HasMessageHooks() const;
    // Runs the idle hooks (OnIdle, then the application-events components'); true when all
    // are done, false when one asks to be called again. The message loop calls it whenever it
    // is about to wait.
    bool Idle();

    TMessageEvent OnMessage;
    TExceptionEvent OnException;
    TIdleEvent OnIdle;

private:
    class KeyHook;
    // Hands an exception to OnException, the application-events components' or ShowException.
    void reportException(TObject* sender, Exception& e);
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    UnicodeString title_;
    std::unique_ptr<KeyHook> hook_;
    QMetaObject::Connection idleConnection_;
    bool idling_ = false;
};

// The application object, or nullptr before it is created.
extern TApplication* Application;

// Handles the exception being thrown (inside a catch block) as the application does, also
// before the application object exists.
void HandleCurrentException(TObject* sender = nullptr);

// Runs an event handler; an exception that leaves it is shown and the program goes on.
template <class F>
void GuardedCall(F&& f)
{
    try {
        f();
    } catch (...) {
        HandleCurrentException();
    }
}

// The caption of the boxes the class library and the report engine show: the program's message
// caption (MessageBoxCaption), else the application's title, so that they read as the program's.
UnicodeString MessageTitle();

// Shows an error text in a modal message box with the error icon, titled MessageTitle().
void ShowExceptionMessage(const UnicodeString& text);
