// Forms: top-level windows and dialogs, built from their form descriptions.
#pragma once

#include "Menus.h"
#include "WinControl.h"

#include <any>
#include <functional>
#include <map>

enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// Border styles of controls (bsNone, bsSingle) share the values of the form's.
using TBorderStyle = TFormBorderStyle;
enum TCloseAction { caNone, caHide, caFree, caMinimize };
// How a window shows: normal, as an icon or filling the screen.
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
// Kinds of window: a plain one, a document inside another, a frame of documents, one that stays
// above the others.
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
// The buttons of a window's title bar.
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = SmallSet<TBorderIcon>;

// What a modal form answers.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& caption);
    // Where the form appears when first shown.
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    // fsStayOnTop keeps the window above the program's other windows; the document styles are
    // kept but show as fsNormal.
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    // Title-bar buttons; without biSystemMenu the bar shows none (the window still closes by Close).
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    // Normal, minimised or filling the screen; a hidden form takes it when shown.
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    // The outer bounds the window has when neither minimised nor maximised: what a program
    // remembers for its next start, whatever state the window is in now.
    TRect NormalBounds() const;
    // When true the form's OnKeyDown and OnKeyPress see every key before the focused control.
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool keyPreview) { keyPreview_ = keyPreview; }
    // Setting a non-zero result closes a modal form, which ShowModal then returns.
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    // Left, Top, Width and Height are the window's outer bounds, frame included (once the
    // window system has told the frame's size: until the window first shows they are the
    // client area's). The client area lies inside the frame, below the menu bar.
    int ClientWidth() const override;
    int ClientHeight() const override;
    // Sets the size of the client area; the window's outer size follows, also when the frame
    // or the menu bar change later.
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    // The menu bar shown at the top of the window, or nullptr (not owned).
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    // The control holding the focus inside the form, or nullptr. While the exit notices of a
    // focus change run, it is already the control taking the focus.
    TWinControl* ActiveControl() const;
    // True while the form's window is the active one, the window the keyboard types into.
    bool Active() const;

    // Shows the form (OnShow first) and brings it to the front; when nothing inside it took
    // the focus, its first tab stop does, as a dialog's first control has the keyboard.
    void Show() { SetVisible(true); }
    // Raises a shown window above the program's others and makes it the active one.
    void BringToFront() override;
    // Shows the form modally and handles messages until ModalResult is set; hides it again
    // and returns the result (mrCancel when the application terminates).
    int ShowModal();
    // True while the form is shown by ShowModal.
    bool Modal() const { return modal_; }
    // Closes: asks OnCloseQuery, then OnClose decides; the main form's closing ends the program.
    void Close();
    // Runs OnCloseQuery; true when the form may close.
    bool CloseQuery();
    // Frees the form once the event being handled is over (its own handlers may still run).
    void Release();
    // Frees the form on a release message.
    void WndProc(TMessage& Message) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;
    // The window became the active one.
    TNotifyEvent OnActivate;

    // Reads the form description ":/forms/<name>.form" (or a file path) into the form: creates
    // its controls, sets properties, binds handlers and fields, then fires OnCreate.
    void LoadDescription(const UnicodeString& nameOrPath);
    // Makes a method available to the description by name ("OnClick = PrintBtnClick").
    template <class T, class... A>
    void RegisterHandler(const UnicodeString& name, void (T::*method)(A...))
    {
        T* self = static_cast<T*>(this);
        handlers_[name] = std::function<void(A...)>([self, method](A... args) { (self->*method)(std::forward<A>(args)...); });
    }
    // Binds a member pointer to the component of that name once the description was read.
    template <class T>
    void RegisterField(const UnicodeString& name, T*& field)
    {
        fields_.push_back({name, [&field](TComponent* c) {
                               field = dynamic_cast<T*>(c);
                               return field != nullptr;
                           }});
    }
    // A handler registered under a name, or nullptr.
    const std::any* FindHandler(const UnicodeString& name) const;
    // Offers a dialog key to the form's controls as CM_DIALOGKEY, with the modifiers held
    // (DialogKeyShift, DialogKeyCtrl); true when one acted.
    bool DialogKey(WORD key, LPARAM modifiers = 0);
    // A form of fixed size (single, dialog or tool border) takes the new size as its fixed one.
    void SetBounds(int left, int top, int width, int height) override;
    // Runs the menu item (of the form's menu, or the pop-up menu of `focused` or a parent)
    // whose shortcut this is; true when one had it.
    bool IsShortCut(TShortCut shortCut, TControl* focused);

protected:
    void VisibleChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TWinControl;
    friend class FormWidget;
    friend class TMainMenu;
    void closeFromWindow();
    // The window system minimised, maximised or restored the window: WindowState follows.
    void windowStateFromWindow();
    // Neither the form nor the window system has the window minimised or maximised.
    bool showsNormal() const;
    // The window system moved or resized the window, or told its frame: the bounds follow.
    void windowMoved();
    // Reads the frame's size from the window system; true when it changed.
    bool readFrame();
    // Puts the window (by its frame's corner), the menu bar and the client widget where the
    // bounds say; while the bounds follow the window system, only the inside.
    void placeWindow();
    // The menu's entries changed: the bar's height may have too.
    void menuChanged();
    int barHeight() const;
    void closeModal();
    void applyPosition();
    void applyBorderStyle();
    void applyWindowState();
    bool fixedSize() const;

    UnicodeString caption_;
    TPosition position_ = poDesigned;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TFormStyle formStyle_ = fsNormal;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    TWindowState windowState_ = wsNormal;
    bool released_ = false;
    bool keyPreview_ = false;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool positioned_ = false;
    TMainMenu* menu_ = nullptr;
    TRect normalBounds_;  // the outer bounds last set while the window showed normal
    TRect frame_{0, 0, 0, 0};  // the frame's width on each side (Left, Top, Right, Bottom)
    int placedBarHeight_ = 0;
    bool clientSized_ = false;  // the size was last given for the client area
    bool placing_ = false;      // the form is moving its own window
    bool followingWindow_ = false;  // the bounds follow where the window system put the window
    bool outerBoundsPending_ = false;  // the program gave outer bounds before the frame was told
    std::map<UnicodeString, std::any> handlers_;
    struct FieldBinding {
        UnicodeString name;
        std::function<bool(TComponent*)> bind;
    };
    std::vector<FieldBinding> fields_;
};
