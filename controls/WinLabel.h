// A windowed one-line label of the page, with its own font, frame pen and a placeholder shown
// while its caption is empty.
#pragma once

#include "platform/gui/WinControl.h"

class TWinLabel : public TCustomControl {
public:
    explicit TWinLabel(TComponent* owner);
    ~TWinLabel() override;

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    // Draw the frame with Pen; also gives the text a margin of 2 pixels.
    bool BorderDraw() const { return borderDraw_; }
    void SetBorderDraw(bool value);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout value);
    // The frame's pen (owned).
    TPen* Pen() const { return pen_; }
    void SetPen(const TPen* pen) { pen_->Assign(pen); }
    // The caption's font (owned; not the control's inherited font, which the label never uses).
    TFont* Font() const { return labelFont_; }
    void SetFont(const TFont* font) { labelFont_->Assign(font); }
    // The label's text (not the control's window text).
    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& value);
    // Show the placeholder and its dotted frame while Caption is empty.
    bool NoCaptionDraw() const { return noCaptionDraw_; }
    void SetNoCaptionDraw(bool value);
    // The placeholder frame's pen (owned).
    TPen* NoCaptionPen() const { return noCaptionPen_; }
    void SetNoCaptionPen(const TPen* pen) { noCaptionPen_->Assign(pen); }
    // The placeholder's font (owned).
    TFont* NoCaptionFont() const { return noCaptionFont_; }
    void SetNoCaptionFont(const TFont* font) { noCaptionFont_->Assign(font); }
    UnicodeString NoCaption() const { return noCaption_; }
    void SetNoCaption(const UnicodeString& value);
    // True when the caption shows whole on the label's one line, inside the frame's margin.
    bool CaptionShownWhole();

protected:
    void Paint() override;

private:
    bool borderDraw_ = false;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    TPen* pen_;
    TFont* labelFont_;
    TFont* noCaptionFont_;
    UnicodeString caption_;
    UnicodeString noCaption_;
    bool noCaptionDraw_ = false;
    TPen* noCaptionPen_;
};
