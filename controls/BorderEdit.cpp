#include "BorderEdit.h"

#include "platform/graphics/DrawText.h"
#include "platform/gui/ScrollBox.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The character whose height is the field's line height (U+525B, Shift-JIS 0x8D 0x84).
UnicodeString lineHeightSample()
{
    return AnsiToUnicode(AnsiString("\x8D\x84"));
}

// The text up to its first NUL, as a text control shows it. Every other character shows as it
// is, in the face the desktop falls back to where the field's own lacks it.
UnicodeString shownText(const UnicodeString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

} // namespace

TBorderEdit::TBorderEdit(TComponent* owner)
    : TCustomControl(owner), colPen_(new TPen), pen_(new TPen), noCaptionFont_(new TFont), noCaptionPen_(new TPen)
{
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
    edit_ = new TEdit(this);
    edit_->SetParent(this);
    edit_->SetBorderStyle(bsNone);
    edit_->SetAutoSize(false);
    edit_->SetBounds(0, 0, 1, 1);
    edit_->SetColor(Color());
    edit_->SetVisible(false);
    // The inner edit's events are the field's: key and change events keep the inner edit as
    // Sender, a double click reports the field.
    // A press in the inner edit is a press on the field (the page's selection and popup see it).
    edit_->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
        if (OnMouseDown)
            OnMouseDown(this, button, shift, x + edit_->Left(), y + edit_->Top());
    };
    edit_->OnDblClick = [this](TObject*) {
        if (OnDblClick)
            OnDblClick(this);
    };
    edit_->OnChange = [this](TObject* sender) {
        if (OnChange)
            OnChange(sender);
    };
    edit_->OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift) {
        if (OnKeyDown)
            OnKeyDown(sender, key, shift);
    };
    edit_->OnKeyPress = [this](TObject* sender, char16_t& key) {
        if (OnKeyPress)
            OnKeyPress(sender, key);
    };
    SetTabStop(true);
    noCaptionPen_->SetColor(clMoneyGreen);
    noCaptionPen_->SetStyle(psDot);
    noCaptionFont_->SetColor(clMoneyGreen);
    auto repaint = [this](TObject*) { Repaint(); };
    colPen_->OnChange = repaint;
    pen_->OnChange = repaint;
    noCaptionPen_->OnChange = repaint;
    noCaptionFont_->OnChange = repaint;
}

TBorderEdit::~TBorderEdit()
{
    delete colPen_;
    delete pen_;
    delete noCaptionPen_;
    delete noCaptionFont_;
}

UnicodeString TBorderEdit::Text() const
{
    return Editing() ? edit_->Text() : text_;
}

void TBorderEdit::SetText(const UnicodeString& text)
{
    if (Editing()) {
        edit_->SetText(text);
        return;
    }
    text_ = text;
    Repaint();
}

void TBorderEdit::CommitText()
{
    if (Editing())
        text_ = edit_->Text();
}

UnicodeString TBorderEdit::GetDispStr() const
{
    UnicodeString disp = text_;
    if (OnDispStr)
        OnDispStr(const_cast<TBorderEdit*>(this), disp);
    return disp;
}

TTextFit TBorderEdit::GetDispFit() const
{
    return fitted(GetDispStr());
}

TTextFit TBorderEdit::fitted(const UnicodeString& disp) const
{
    TTextFit fit{disp};
    if (OnDispFit)
        OnDispFit(const_cast<TBorderEdit*>(this), fit);
    return fit;
}

void TBorderEdit::SelectAll()
{
    if (Editing())
        edit_->SelectAll();
    else
        selectAllOnEnter_ = true;
}

bool TBorderEdit::CanUndo() const
{
    return Editing() && edit_->CanUndo();
}

int TBorderEdit::SelLength() const
{
    return Editing() ? edit_->SelLength() : 0;
}

void TBorderEdit::SetSelLength(int length)
{
    edit_->SetSelLength(length);
}

void TBorderEdit::SetBorderDraw(bool value)
{
    borderDraw_ = value;
    Repaint();
}

void TBorderEdit::SetAlignment(TAlignment value)
{
    alignment_ = value;
    Repaint();
}

void TBorderEdit::SetColSeparateDraw(bool value)
{
    colSeparateDraw_ = value;
    Repaint();
}

void TBorderEdit::SetColSeparateNum(int value)
{
    colSeparateNum_ = value;
    Repaint();
}

void TBorderEdit::SetNoCaption(const UnicodeString& value)
{
    noCaption_ = value;
    Repaint();
}

void TBorderEdit::SetBorderColor(TColor value)
{
    borderColor_ = value;
    Repaint();
}

int TBorderEdit::lineHeight()
{
    return Canvas()->TextHeight(lineHeightSample());
}

void TBorderEdit::Paint()
{
    if (erasing_)
        return;  // the background erase in Color is all the entering shows
    UnicodeString disp = text_;
    if (OnDispStr)
        OnDispStr(this, disp);
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    c->SetPen(pen_);
    if (Editing()) {
        if (borderDraw_) {
            c->Pen()->SetStyle(psSolid);
            c->Pen()->SetColor(borderColor_);
            c->Brush()->SetColor(Color());
            c->Brush()->SetStyle(bsClear);
            c->Rectangle(0, 0, w, h);
        }
        return;
    }
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    if (borderDraw_) {
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetColor(borderColor_);
        c->Rectangle(0, 0, w, h);
    } else {
        c->FillRect(Rect(0, 0, w, h));
    }
    c->SetFont(Font());
    if (colSeparateDraw_)
        drawDigitBoxes(c, fitted(disp).Text);
    else
        drawOneLine(c, disp);
}

void TBorderEdit::drawDigitBoxes(TCanvas* c, const UnicodeString& text)
{
    c->SetPen(colPen_);
    c->Brush()->SetStyle(bsClear);
    // A count below 1 would divide by zero; such a field shows one box.
    const int n = std::max(1, colSeparateNum_);
    const int w = Width(), h = Height();
    const int q = w / n, r = w % n;
    const int len = int(text.size());
    int x = 0;
    for (int i = 0; i < n; ++i) {
        const int left = x;
        if (i < n - 1) {
            x += q + (i < r ? 1 : 0);
            c->MoveTo(x, 0);
            c->LineTo(x, h - 1);
        } else {
            x = w - 1;
        }
        if (n - 1 - i < len) {
            const UnicodeString ch = text.mid(i + len - n, 1);
            const int tw = c->TextWidth(ch), th = c->TextHeight(ch);
            const int dx = tw < x - left ? (x - left - tw) / 2 : 0;
            const int dy = th < h ? (h - th) / 2 - 1 : 0;
            c->TextRect(Rect(left, 0, x - 1, h - 1), left + dx, dy, ch);
        }
    }
}

void TBorderEdit::drawOneLine(TCanvas* c, const UnicodeString& text)
{
    UnicodeString shown = shownText(text);
    const int b = borderDraw_ ? 1 : 0;
    if (noCaptionDraw_ && Trim(text).isEmpty()) {  // U+3000 is not trimmed
        c->SetFont(noCaptionFont_);
        shown = noCaption_;
    } else if (OnDispFit) {
        // The owner's decision, drawn whole: its type in the room's pixels, a line of the
        // smaller type centred as the font's own is.
        const TTextFit fit = fitted(text);
        shown = fit.Text;
        SetFittedFont(c, Font(), fit, Width() - 2 * b - 1);
    }
    const int th = c->TextHeight(lineHeightSample());
    TRect r = Rect(b + 1, (Height() - th) / 2, Width() - b, Height() - 1);
    unsigned flags = DT_EXPANDTABS | DT_VCENTER;
    if (alignment_ == taRightJustify)
        flags |= DT_RIGHT;
    else if (alignment_ == taCenter)
        flags |= DT_CENTER;
    DrawText(c, shown, &r, flags);
}

void TBorderEdit::SetFocus()
{
    // The field's own window takes no keys: focusing it again while editing would strand them.
    if (Editing())
        edit_->SetFocus();
    else
        TCustomControl::SetFocus();
}

void TBorderEdit::Click()
{
    TCustomControl::Click();
    // A click on the frame while editing keeps the keyboard in the inner edit.
    if (Editing())
        edit_->SetFocus();
    else
        SetFocus();
}

void TBorderEdit::DoEnter()
{
    // No change event may fire while the inner edit takes the stored text.
    TNotifyEvent change = std::move(edit_->OnChange);
    edit_->OnChange = nullptr;
    struct Reattach {
        TEdit* edit;
        TNotifyEvent& change;
        ~Reattach() { edit->OnChange = std::move(change); }
    } reattach{edit_, change};

    edit_->SetFont(Font());
    Canvas()->SetFont(Font());
    TCustomControl::DoEnter();  // OnEnter may change Color, Text, Alignment, BorderDraw
    edit_->SetAlignment(alignment_);
    edit_->SetColor(Color());
    edit_->SetText(text_);
    if (selectAllOnEnter_) {
        selectAllOnEnter_ = false;
        edit_->SelectAll();
    }
    Canvas()->SetFont(Font());
    const int th = lineHeight();
    const int b = borderDraw_ ? 1 : 0;
    const int w = Width(), h = Height();
    edit_->SetBounds(b + 1, std::max(0, (h - (th + 2)) / 2), w - 2 * b - 1, th + 2);
    erasing_ = true;
    try {
        Repaint();
    } catch (...) {
        erasing_ = false;
        throw;
    }
    erasing_ = false;
    edit_->SetVisible(true);
    Invalidate();  // the editing face (the frame) comes back in the next paint
    edit_->SetFocus();
    // The whole field comes into view with the keyboard, not only the inner edit.
    ScrollFocusInView(this);
    savedTabStop_ = TabStop();
    tabStopSaved_ = true;
    SetTabStop(false);
}

void TBorderEdit::DoExit()
{
    selectAllOnEnter_ = false;
    // After an entering that failed before the inner edit was shown, the inner edit holds a
    // stale text: the stored text stays.
    if (Editing()) {
        edit_->SetVisible(false);
        text_ = edit_->Text();
    }
    Invalidate();  // the display face replaces the editing face everywhere, not only under the edit
    if (tabStopSaved_) {
        tabStopSaved_ = false;
        SetTabStop(savedTabStop_);
    }
    TCustomControl::DoExit();
}
