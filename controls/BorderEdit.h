// The page's entry field: draws its own face (background, frame, one-line text or digit boxes,
// placeholder) and edits through an inner single-line edit shown only while it has the focus.
#pragma once

#include "TextFit.h"

#include "platform/gui/StdCtrls.h"

#include <functional>

// Lets the owner change the text that a field shows and prints, without changing the text.
using TDispStrEvent = std::function<void(TObject* Sender, UnicodeString& DispStr)>;

class TBorderEdit : public TCustomControl {
public:
    explicit TBorderEdit(TComponent* owner);
    ~TBorderEdit() override;

    // The stored text in display mode, the inner edit's live text while editing.
    UnicodeString Text() const;
    // In display mode stores the text and repaints (no OnChange); while editing it becomes the
    // inner edit's text (OnChange fires) and the stored text waits until leaving.
    void SetText(const UnicodeString& text);
    // While editing, the inner edit's live text becomes the stored text, as leaving the field
    // would make it, and editing goes on (no OnChange); nothing in display mode.
    void CommitText();
    // The stored text passed through OnDispStr: what the page shows and prints.
    UnicodeString GetDispStr() const;
    // What the field draws of its display text (its one line or its digit boxes): the display
    // text passed through OnDispFit, or the display text as it stands without one.
    TTextFit GetDispFit() const;
    // True while editing and the inner edit can undo.
    bool CanUndo() const;
    // The inner edit's selection length while editing, 0 in display mode.
    int SelLength() const;
    // Sets the inner edit's selection length in either mode.
    void SetSelLength(int length);
    // The inner edit's input-method mode; takes effect when it next takes the focus.
    TImeMode ImeMode() const { return edit_->ImeMode(); }
    void SetImeMode(TImeMode mode) { edit_->SetImeMode(mode); }
    // The inner edit (owned and parented by the field).
    TEdit* Edit() const { return edit_; }
    // True while the inner edit is shown and holds the live text.
    bool Editing() const { return edit_->Visible(); }
    // Takes the focus; while editing the keyboard stays with the inner edit.
    void SetFocus() override;

    // Selects the whole text; in display mode (an OnEnter handler runs there) the selection
    // takes effect once the inner edit holds the text.
    void SelectAll();
    // Editing commands of the inner edit, in either mode.
    void CopyToClipboard() { edit_->CopyToClipboard(); }
    void CutToClipboard() { edit_->CutToClipboard(); }
    void PasteFromClipboard() { edit_->PasteFromClipboard(); }
    void ClearSelection() { edit_->ClearSelection(); }
    void Undo() { edit_->Undo(); }

    bool BorderDraw() const { return borderDraw_; }
    void SetBorderDraw(bool value);
    // Placement of the one-line text, and of the inner edit's text from the next entering.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    // Digit boxes (one character per box, right-aligned) instead of one-line text.
    bool ColSeparateDraw() const { return colSeparateDraw_; }
    void SetColSeparateDraw(bool value);
    // Number of digit boxes; below 1 draws as one box.
    int ColSeparateNum() const { return colSeparateNum_; }
    void SetColSeparateNum(int value);
    // Pen of the separator lines between digit boxes (owned).
    TPen* ColPen() const { return colPen_; }
    void SetColPen(const TPen* pen) { colPen_->Assign(pen); }
    // Pen of the frame (owned): its width and mode apply; colour and style come from BorderColor.
    TPen* Pen() const { return pen_; }
    void SetPen(const TPen* pen) { pen_->Assign(pen); }
    // Kept for form descriptions and callers; no drawing uses it.
    TPen* NoCaptionPen() const { return noCaptionPen_; }
    void SetNoCaptionPen(const TPen* pen) { noCaptionPen_->Assign(pen); }
    // Font of the placeholder (owned).
    TFont* NoCaptionFont() const { return noCaptionFont_; }
    void SetNoCaptionFont(const TFont* font) { noCaptionFont_->Assign(font); }
    // Placeholder shown when the display text is blank and NoCaptionDraw is set.
    UnicodeString NoCaption() const { return noCaption_; }
    void SetNoCaption(const UnicodeString& value);
    bool NoCaptionDraw() const { return noCaptionDraw_; }
    // Stored only: takes effect at the next paint.
    void SetNoCaptionDraw(bool value) { noCaptionDraw_ = value; }
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);

    // Fired at every paint and every GetDispStr with a copy of the stored text.
    TDispStrEvent OnDispStr;
    // Decides what a display text that is not blank draws (the characters and their size); fired
    // at every paint and every GetDispFit.
    TTextFitEvent OnDispFit;
    // The inner edit's text changes (Sender = the inner edit).
    TNotifyEvent OnChange;
    // OnKeyDown and OnKeyPress (inherited members) fire for the inner edit's keys, with the
    // inner edit as Sender; OnDblClick fires for a double click in the inner edit (Sender = the
    // field), never for one on the field's own surface.

protected:
    void Paint() override;
    // A click on the surface runs the inherited click handling, then takes the focus.
    void Click() override;
    // A double click on the field's own surface fires nothing.
    void DblClick() override {}
    // Switches to editing mode: the inner edit takes colour, font, alignment, text and bounds.
    void DoEnter() override;
    // Back to display mode: the inner edit's text becomes the stored text.
    void DoExit() override;
    // The field's own window never raises the key events: they belong to the inner edit.
    void KeyDown(WORD&, TShiftState) override {}
    void KeyPress(char16_t&) override {}

private:
    // The display text passed through OnDispFit.
    TTextFit fitted(const UnicodeString& disp) const;
    int lineHeight();
    void drawDigitBoxes(TCanvas* c, const UnicodeString& text);
    void drawOneLine(TCanvas* c, const UnicodeString& text);

    TEdit* edit_;
    bool savedTabStop_ = false;
    bool tabStopSaved_ = false;  // entering got as far as switching the tab stop off
    bool borderDraw_ = false;
    TAlignment alignment_ = taLeftJustify;
    UnicodeString text_;
    bool colSeparateDraw_ = false;
    int colSeparateNum_ = 7;
    TPen* colPen_;
    TPen* pen_;
    TFont* noCaptionFont_;
    UnicodeString noCaption_;
    bool noCaptionDraw_ = false;
    TPen* noCaptionPen_;
    TColor borderColor_ = clBlack;
    bool erasing_ = false;  // the erase at entering: paint the background alone
    bool selectAllOnEnter_ = false;
};
