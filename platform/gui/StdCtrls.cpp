#include "StdCtrls.h"

#include "ControlWidget.h"
#include "DrawText.h"

#include "VirtualKeys.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetCaption(const UnicodeString& caption)
{
    caption_ = caption;
    adjustSize();
    Invalidate();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout layout)
{
    layout_ = layout;
    Invalidate();
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    adjustSize();
}

void TLabel::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    Invalidate();
}

void TLabel::FontChanged()
{
    adjustSize();
    TGraphicControl::FontChanged();
}

// Sizing waits while a form description is read, so that the caption, font and alignment are all in.
void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    adjustSize();
}

void TLabel::adjustSize()
{
    if (!autoSize_ || Loading())
        return;
    Canvas()->SetFont(Font());
    TRect r = Rect(0, 0, 0, 0);
    DrawText(Canvas(), caption_.isEmpty() ? QStringLiteral(" ") : caption_, &r, DT_CALCRECT | DT_EXPANDTABS);
    // A right-aligned label keeps its right edge.
    const int left = alignment_ == taRightJustify ? Left() + Width() - r.Width() : Left();
    SetBounds(left, Top(), r.Width(), r.Height());
}

void TLabel::Paint()
{
    TCanvas* c = Canvas();
    if (!transparent_) {
        c->Brush()->SetColor(Color());
        c->FillRect(ClientRect());
    }
    c->Brush()->SetStyle(bsClear);
    c->SetFont(Font());
    TRect calc = Rect(0, 0, Width(), 0);
    DrawText(c, caption_, &calc, DT_CALCRECT | DT_EXPANDTABS);
    TRect r = ClientRect();
    if (layout_ == tlCenter)
        r.Top = (Height() - calc.Height()) / 2;
    else if (layout_ == tlBottom)
        r.Top = Height() - calc.Height();
    unsigned flags = DT_EXPANDTABS;
    flags |= alignment_ == taRightJustify ? DT_RIGHT : alignment_ == taCenter ? DT_CENTER : DT_LEFT;
    DrawText(c, caption_, &r, flags);
}

TEdit::TEdit(TComponent* owner) : TWinControl(owner, new ForwardingWidget<QLineEdit>(false))
{
    eraseBackground_ = false;
    QObject::connect(edit(), &QLineEdit::textChanged, edit(), [this](const QString&) { GuardedCall([this] { Change(); }); });
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
    FontChanged();
}

QLineEdit* TEdit::edit() const
{
    return static_cast<QLineEdit*>(Widget());
}

UnicodeString TEdit::Text() const
{
    return edit()->text();
}

void TEdit::SetText(const UnicodeString& text)
{
    if (text != edit()->text())
        edit()->setText(text);
}

int TEdit::SelStart() const
{
    return edit()->hasSelectedText() ? edit()->selectionStart() : edit()->cursorPosition();
}

void TEdit::SetSelStart(int start)
{
    edit()->setCursorPosition(start);
}

int TEdit::SelLength() const
{
    return edit()->hasSelectedText() ? int(edit()->selectedText().size()) : 0;
}

void TEdit::SetSelLength(int length)
{
    edit()->setSelection(SelStart(), length);
}

void TEdit::SelectAll()
{
    edit()->selectAll();
}

void TEdit::Undo()
{
    edit()->undo();
}

bool TEdit::CanUndo() const
{
    return edit()->isUndoAvailable();
}

void TEdit::CopyToClipboard()
{
    edit()->copy();
}

void TEdit::CutToClipboard()
{
    edit()->cut();
}

void TEdit::PasteFromClipboard()
{
    edit()->paste();
}

void TEdit::ClearSelection()
{
    if (edit()->hasSelectedText())
        edit()->del();
}

void TEdit::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    const Qt::Alignment h = alignment == taRightJustify ? Qt::AlignRight : alignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    edit()->setAlignment(h | Qt::AlignVCenter);
}

void TEdit::SetImeMode(TImeMode mode)
{
    imeMode_ = mode;
    applyImeMode();
}

void TEdit::applyImeMode()
{
    // The line edit decides the attribute itself when it becomes read-only or writable again.
    if (imeMode_ == imDisable)
        edit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    else
        edit()->setAttribute(Qt::WA_InputMethodEnabled, !edit()->isReadOnly());
}

void TEdit::SetMaxLength(int maxLength)
{
    maxLength_ = maxLength < 0 ? 0 : maxLength;
    edit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

bool TEdit::ReadOnly() const
{
    return edit()->isReadOnly();
}

void TEdit::SetReadOnly(bool readOnly)
{
    edit()->setReadOnly(readOnly);
    applyImeMode();
}

void TEdit::SetAcceptedChars(const UnicodeString& chars)
{
    acceptedChars_ = chars;
    delete edit()->validator();
    if (chars.isEmpty()) {
        edit()->setValidator(nullptr);
        return;
    }
    // A character class of the accepted characters, each one escaped.
    QString pattern = QStringLiteral("[");
    for (QChar c : chars)
        pattern += QRegularExpression::escape(QString(c));
    pattern += QStringLiteral("]*");
    edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit()));
}

void TEdit::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    edit()->setFrame(style != bsNone);
    if (style == bsNone)
        edit()->setTextMargins(-2, 0, -2, 0);  // text starts at the edge, as a frameless edit's does
    else
        edit()->setTextMargins(0, 0, 0, 0);
    adjustHeight();
}

void TEdit::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    adjustHeight();
}

void TEdit::SetTabStop(bool tabStop)
{
    TWinControl::SetTabStop(tabStop);
    edit()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TEdit::Loaded()
{
    TWinControl::Loaded();
    adjustHeight();
}

void TEdit::adjustHeight()
{
    if (!autoSize_ || Loading())
        return;
    const int textHeight = QFontMetrics(Font()->ToQFont()).height();
    SetHeight(borderStyle_ == bsNone ? textHeight : textHeight + 8);
}

void TEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TEdit::KeyPress(char16_t& key)
{
    TWinControl::KeyPress(key);
    // The line edit itself still takes committed input-method text while read-only.
    if (key >= 0x20 && edit()->isReadOnly())
        key = 0;
}

void TEdit::ColorChanged()
{
    TWinControl::ColorChanged();
    QPalette p = edit()->palette();
    p.setColor(QPalette::Base, ToQColor(Color()));
    edit()->setPalette(p);
}

void TEdit::FontChanged()
{
    TWinControl::FontChanged();
    QPalette p = edit()->palette();
    p.setColor(QPalette::Text, ToQColor(Font()->Color()));
    edit()->setPalette(p);
    adjustHeight();
}

TButton::TButton(TComponent* owner) : TWinControl(owner, new ForwardingWidget<QPushButton>(false))
{
    eraseBackground_ = false;
    clickOnMouseUp_ = false;
    QObject::connect(button(), &QPushButton::clicked, button(), [this] { GuardedCall([this] { Click(); }); });
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

QPushButton* TButton::button() const
{
    return static_cast<QPushButton*>(Widget());
}

void TButton::SetCaption(const UnicodeString& caption)
{
    caption_ = caption;
    button()->setText(caption);
}

void TButton::SetDefault(bool value)
{
    default_ = value;
    button()->setDefault(value);
}

void TButton::SetTabStop(bool tabStop)
{
    TWinControl::SetTabStop(tabStop);
    button()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TButton::Click()
{
    if (TForm* form = ParentForm())
        form->SetModalResult(modalResult_);
    TWinControl::Click();
}

void TButton::WndProc(TMessage& Message)
{
    if (Message.Msg != CM_DIALOGKEY) {
        TWinControl::WndProc(Message);
        return;
    }
    // Return belongs to the focused button, else to the default one.
    const TForm* form = ParentForm();
    const bool active = Focused() || (default_ && !(form && dynamic_cast<TButton*>(form->ActiveControl())));
    if (((Message.WParam == VK_RETURN && active) || (Message.WParam == VK_ESCAPE && cancel_)) && CanFocus()) {
        Click();
        Message.Result = 1;
    }
}
