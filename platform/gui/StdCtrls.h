// Labels, single-line edits and push buttons.
#pragma once

#include "Forms.h"
#include "WinControl.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A windowless caption.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& caption);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    // When true the label takes the size of its text at every change of caption or font.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // When true the parent shows through around the text.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);

protected:
    void Paint() override;
    void FontChanged() override;
    void Loaded() override;

private:
    void adjustSize();
    UnicodeString caption_;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool autoSize_ = true;
    bool transparent_ = false;
};

// Input-method modes a control asks for (kept for the input method of the platform).
enum TImeMode { imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese, imSHanguel, imHanguel };

// Window-style bits of an edit that CreateParams may set.
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_AUTOHSCROLL = 0x80;

// What a windowed control's window is made with.
struct TCreateParams {
    // Window-style bits (ES_...).
    DWORD Style = 0;
};

// Changes the text the user puts into an edit (see TEdit::SetOnInputText).
using TInputTextEvent = std::function<void(TObject* Sender, UnicodeString& Text)>;

// A single-line edit over the platform's line edit: typing, selection, undo, the clipboard
// and input methods work as users expect. A descendant whose window style holds ES_MULTILINE
// gets an editor that wraps at its width and wants Return; its text gives every line break as
// CR LF, and positions count them as two characters.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);
    // Takes the input rules away first: the line edit still checks its text as it loses the
    // focus while the control is freed.
    ~TEdit() override;

    UnicodeString Text() const;
    // Replaces the text; OnChange fires when the text differs.
    void SetText(const UnicodeString& text);
    // Caret position (UTF-16 units), or the start of the selection.
    int SelStart() const;
    // Moves the caret and clears the selection.
    void SetSelStart(int start);
    // Length of the selection (UTF-16 units).
    int SelLength() const;
    // Selects `length` units from SelStart.
    void SetSelLength(int length);
    void SelectAll();
    // Undoes the last edit.
    void Undo();
    bool CanUndo() const;
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // Deletes the selected text.
    void ClearSelection();
    // Replaces the selection (or inserts at the caret) and puts the caret after the new text.
    void SetSelText(const UnicodeString& text);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TImeMode ImeMode() const { return imeMode_; }
    // imDisable switches the input method off for this edit; the other modes leave it to the
    // platform's input method.
    void SetImeMode(TImeMode mode);
    // Most characters the user can put in (typing, paste, drop, input method); 0 is no limit.
    // Text set by the program is cut to the limit too.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength);
    // When true the user cannot change the text; the program still can.
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    // The only characters the user can put in, however they arrive (typing, paste, drop, input
    // method): a change that would bring in any other is refused whole, with a balloon at the
    // edit that names what it takes, and a beep. Empty takes every character. Text set by the
    // program is not checked.
    UnicodeString AcceptedChars() const { return acceptedChars_; }
    void SetAcceptedChars(const UnicodeString& chars);
    // Changes what the user puts in before AcceptedChars judges it: the whole text of a one-line
    // edit passes through it at every change (the program's texts too), so a handler that reads
    // full-width digits as digits makes them digits however they came. It must give a text back
    // unchanged once it has changed it.
    TInputTextEvent OnInputText() const { return onInputText_; }
    void SetOnInputText(TInputTextEvent handler);
    // True when the edit takes the digits 0 to 9 only (AcceptedChars holds exactly them).
    bool NumbersOnly() const;
    void SetNumbersOnly(bool numbersOnly);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    // When true the height follows the font.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    void SetTabStop(bool tabStop) override;

    TNotifyEvent OnChange;

protected:
    // An edit made with the window style given: a descendant passes what its CreateParams
    // gives, because a base constructor cannot call the descendant's override.
    TEdit(TComponent* owner, const TCreateParams& params);
    // The window style of a plain edit (ES_AUTOHSCROLL); descendants change it.
    virtual void CreateParams(TCreateParams& Params) { Params.Style |= ES_AUTOHSCROLL; }
    // The text changed by typing or by assignment: fires OnChange.
    virtual void Change();
    // Fires OnKeyPress; a read-only edit then drops the character (input-method text too), and
    // one outside AcceptedChars is refused aloud, also when the key filter dropped it already.
    void KeyPress(char16_t& key) override;
    void ColorChanged() override;
    void FontChanged() override;
    // A hidden edit lays no text out: a field's inner edit, hidden until the field is entered,
    // follows every font the field gets, and each new size would load a font for nothing.
    bool windowFontWaits() const override { return !Visible() || TWinControl::windowFontWaits(); }
    void Loaded() override;

private:
    QLineEdit* edit() const;
    // The multi-line editor, or nullptr for a single-line edit.
    QPlainTextEdit* memo() const;
    void init();
    void adjustHeight();
    // Shows the balloon that says what the edit takes, and beeps.
    void refuseTyped();
    friend class TEditInputValidator;
    // Passes the text through OnInputText, moving the caret position with it.
    void takeInput(QString& text, int& pos) const;
    // Puts in (or takes away) the validator that applies OnInputText and AcceptedChars.
    void applyInputRules();
    TInputTextEvent onInputText_;
    TAlignment alignment_ = taLeftJustify;
    void applyImeMode();
    TImeMode imeMode_ = imDontCare;
    int maxLength_ = 0;
    UnicodeString acceptedChars_;
    TBorderStyle borderStyle_ = bsSingle;
    bool autoSize_ = true;
};

// A push button over the platform's button. A click (mouse, Space, or Return and Escape through
// Default and Cancel) sets the parent form's ModalResult to the button's, then fires OnClick.
// The button with the keys shows the desktop style's focus frame and the default button's look,
// which the form's Default button shows only while no button has the keys: the look always says
// which button Return presses.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    UnicodeString Caption() const { return caption_; }
    // The text on the button; "&" marks the access key.
    void SetCaption(const UnicodeString& caption);
    // When true Return clicks the button unless another button has the focus.
    bool Default() const { return default_; }
    void SetDefault(bool value);
    // When true Escape clicks the button.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    // What a click gives the parent form's ModalResult (mrNone leaves a modal form open).
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult value) { modalResult_ = value; }
    void SetTabStop(bool tabStop) override;
    // Clicks the button as the user would.
    void Click() override;
    // Takes Return or Escape offered by the form (CM_DIALOGKEY) as a click.
    void WndProc(TMessage& Message) override;

protected:
    // The keys came to the button: it looks the default one, the form's Default button no more.
    void DoEnter() override;
    // The keys left the button: the buttons of the form look as the new holder makes them.
    void DoExit() override;

private:
    QPushButton* button() const;
    // Whether Return presses this button: it has the keys, or no button has them and it is the
    // default one.
    bool returnPresses() const;
    // Shows the default button's look when Return presses this button.
    void showDefaultLook();
    UnicodeString caption_;
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
};
