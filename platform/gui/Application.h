// The application object: forms created at start, the message loop, the application-wide
// message hook and the default exception handler.
#pragma once

#include "Component.h"
#include "Messages.h"

#include <functional>
#include <memory>

class TForm;

// The application-wide message hook: sees key-down messages before any window; Handled eats them.
using TMessageEvent = std::function<void(TMsg& Msg, bool& Handled)>;
// Replaces the default display of an exception that left an event handler.
using TExceptionEvent = std::function<void(TObject* Sender, Exception* E)>;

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
    // The title shown for the application (message-box captions and the like).
    UnicodeString Title() const { return title_; }
    void SetTitle(const UnicodeString& title) { title_ = title; }
    // Handles the exception being thrown: OnException when assigned, else ShowException.
    // Called inside a catch block; the program keeps running.
    void HandleException(TObject* sender);
    // Shows an exception's message in a message box.
    void ShowException(const Exception& e);

    TMessageEvent OnMessage;
    TExceptionEvent OnException;

private:
    class KeyHook;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    UnicodeString title_;
    std::unique_ptr<KeyHook> hook_;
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

// Shows an error text in a modal message box with the application's title.
void ShowExceptionMessage(const UnicodeString& text);
