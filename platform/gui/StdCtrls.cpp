/*
 * Draws labels on a canvas and puts edits and push buttons over Qt widgets, turning the widgets'
 * signals into the controls' own events. An edit holds either a line edit or a plain text editor,
 * chosen at construction, and most of its methods branch on which one is there. User input to a
 * line edit passes through a validator that calls back into the edit, while typed keys are also
 * judged beforehand in KeyPress. Automatic sizes are held back during loading and worked out once
 * the Loaded methods run. Buttons share the form's focus state, so a focus change refreshes the
 * look of all buttons on the form.
 */
#include "StdCtrls.h"

#include "BalloonTip.h"
#include "ControlWidget.h"
#include "FocusFramedButton.h"

#include "platform/graphics/DrawText.h"
#include "platform/rtl/SystemTexts.h"

#include "VirtualKeys.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QPushButton>
#include <QValidator>

#include <algorithm>
#include <functional>

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetCaption(const UnicodeString& caption)
{
    caption_ = caption;
    // A different caption can measure the same size, so the repaint is asked for separately from
    // the resize.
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
    // adjustSize returns early while Loading() holds, so it comes after the inherited call.
    adjustSize();
}

// Measures the caption with DrawText in calculating mode, which fills in the rectangle instead of
// drawing, and takes its size. An empty caption is measured as one space so that the label keeps
// the height of a line. For a right-aligned label at 100 with width 65 and a new text width of 40,
// the left edge becomes 100 + 65 - 40 = 125 and the right edge stays at 165.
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
    // A clear brush lets the text be drawn without a filled box behind it.
    c->Brush()->SetStyle(bsClear);
    c->SetFont(Font());
    // DrawText has no vertical placement here, so the text is measured first and the top of the
    // drawing rectangle is moved. With a label 40 high and text 16 high, centred text starts at 12
    // and bottom text at 24. Text taller than the label gets a negative top.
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

namespace {

// A widget for an edit of the given style: a line edit, or a wrapping multi-line editor.
QWidget* editWidget(const TCreateParams& params)
{
    if (!(params.Style & ES_MULTILINE))
        return new ForwardingWidget<QLineEdit>(false);
    auto* memo = new ForwardingWidget<QPlainTextEdit>(false);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A word longer than the line is broken inside, since there is no horizontal scroll bar to
    // reach its end.
    memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the editor for the next control instead of inserting a tab character.
    memo->setTabChangesFocus(true);
    return memo;
}

// Position in the CR LF text of a position in the editor's LF text.
int crlfPosition(const QString& lfText, int position)
{
    return position + int(lfText.left(position).count(QLatin1Char('\n')));
}

// Position in the editor's LF text of a position in the CR LF text (inside a CR LF pair: after it).
int lfPosition(const QString& lfText, int position)
{
    int crlf = 0;
    int i = 0;
    for (; i < lfText.size() && crlf < position; ++i)
        crlf += lfText[i] == QLatin1Char('\n') ? 2 : 1;
    return i;
}

} // namespace

// Holds a line edit's text to what its edit takes: the text passes through the edit's
// OnInputText, then any character outside its AcceptedChars refuses the whole change.
class TEditInputValidator : public QValidator {
public:
    TEditInputValidator(TEdit* edit, QObject* parent) : QValidator(parent), edit_(edit) {}
    State validate(QString& input, int& pos) const override
    {
        // QValidator declares validate const, so the flag is mutable; it is cleared at each check
        // to speak for the latest text alone.
        refused_ = false;
        // Both the text and the caret are changed in place, and the line edit takes them back from
        // here.
        GuardedCall([&] { edit_->takeInput(input, pos); });
        const UnicodeString accepted = edit_->AcceptedChars();
        if (accepted.isEmpty())
            return Acceptable;
        for (QChar c : input)
            if (!accepted.contains(c)) {
                refused_ = true;
                return Invalid;
            }
        return Acceptable;
    }
    // True when the last change was refused for a character outside AcceptedChars (not for the
    // length limit).
    bool refusedCharacters() const { return refused_; }

private:
    TEdit* edit_;
    mutable bool refused_ = false;
};

TEdit::TEdit(TComponent* owner) : TWinControl(owner, new ForwardingWidget<QLineEdit>(false))
{
    init();
}

TEdit::TEdit(TComponent* owner, const TCreateParams& params) : TWinControl(owner, editWidget(params))
{
    // autoSize_ must be off before init, whose FontChanged would otherwise shrink the editor to
    // the height of one line.
    if (memo()) {
        wantReturns_ = true;
        autoSize_ = false;
    }
    init();
}

TEdit::~TEdit()
{
    // A multi-line edit gets no validator, so there is nothing to take away from it.
    if (QLineEdit* line = edit()) {
        delete line->validator();
        line->setValidator(nullptr);
    }
}

// Shared by both constructors. It runs during construction, so virtual calls made here reach
// TEdit's versions, not those of a descendant.
void TEdit::init()
{
    eraseBackground_ = false;
    if (QPlainTextEdit* m = memo())
        QObject::connect(m, &QPlainTextEdit::textChanged, m, [this] { GuardedCall([this] { Change(); }); });
    else {
        QObject::connect(edit(), &QLineEdit::textChanged, edit(), [this](const QString&) { GuardedCall([this] { Change(); }); });
        // A paste or a drop refused for its characters says so, as a typed character does.
        QObject::connect(edit(), &QLineEdit::inputRejected, edit(), [this] {
            // Without rules the cast gives null, and a refusal for length leaves the decision to
            // the flag, so the balloon is tied to refused characters.
            const auto* rules = dynamic_cast<const TEditInputValidator*>(edit()->validator());
            if (rules && rules->refusedCharacters())
                GuardedCall([this] { refuseTyped(); });
        });
    }
    SetColor(clWindow);
    SetTabStop(true);
    // The height of 21 is a starting value; FontChanged below fits it to the font when AutoSize
    // applies.
    SetBounds(0, 0, 121, 21);
    FontChanged();
}

// Null for a multi-line edit. Callers test memo() first or know they have a line edit.
QLineEdit* TEdit::edit() const
{
    return qobject_cast<QLineEdit*>(Widget());
}

QPlainTextEdit* TEdit::memo() const
{
    return qobject_cast<QPlainTextEdit*>(Widget());
}

UnicodeString TEdit::Text() const
{
    if (QPlainTextEdit* m = memo())
        return m->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return edit()->text();
}

void TEdit::SetText(const UnicodeString& text)
{
    if (QPlainTextEdit* m = memo()) {
        QString lf = text;
        // CR LF pairs go first: replacing single CRs first would turn each pair into two breaks.
        // "a\r\nb\rc" becomes "a\nb\nc".
        lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // Setting an equal text again would fire OnChange and lose the caret and the undo history.
        if (lf != m->toPlainText())
            m->setPlainText(lf);
        return;
    }
    if (text != edit()->text())
        edit()->setText(text);
}

int TEdit::SelStart() const
{
    if (QPlainTextEdit* m = memo())
        return crlfPosition(m->toPlainText(), m->textCursor().selectionStart());
    // With a selection the caret may stand at either end, so the start is asked for explicitly.
    return edit()->hasSelectedText() ? edit()->selectionStart() : edit()->cursorPosition();
}

void TEdit::SetSelStart(int start)
{
    if (QPlainTextEdit* m = memo()) {
        // textCursor gives a copy; the move takes effect when the cursor is set back.
        QTextCursor c = m->textCursor();
        c.setPosition(lfPosition(m->toPlainText(), start));
        m->setTextCursor(c);
        return;
    }
    edit()->setCursorPosition(start);
}

int TEdit::SelLength() const
{
    if (QPlainTextEdit* m = memo()) {
        const QTextCursor c = m->textCursor();
        const QString text = m->toPlainText();
        // Both ends are converted before subtracting, so line breaks inside the selection count
        // twice. All of "a\nb" gives 4 - 0 = 4.
        return crlfPosition(text, c.selectionEnd()) - crlfPosition(text, c.selectionStart());
    }
    return edit()->hasSelectedText() ? int(edit()->selectedText().size()) : 0;
}

void TEdit::SetSelLength(int length)
{
    if (QPlainTextEdit* m = memo()) {
        const QString text = m->toPlainText();
        QTextCursor c = m->textCursor();
        const int start = c.selectionStart();
        // The first move drops the old selection and sets the anchor; the second extends from it.
        // In "a\nb" with start 1 and length 2, the end is 3 in CR LF terms, which is 2 in the
        // editor, so the line break is selected.
        c.setPosition(start);
        c.setPosition(lfPosition(text, crlfPosition(text, start) + length), QTextCursor::KeepAnchor);
        m->setTextCursor(c);
        return;
    }
    edit()->setSelection(SelStart(), length);
}

void TEdit::SelectAll()
{
    if (QPlainTextEdit* m = memo())
        m->selectAll();
    else
        edit()->selectAll();
}

void TEdit::Undo()
{
    if (QPlainTextEdit* m = memo())
        m->undo();
    else
        edit()->undo();
}

bool TEdit::CanUndo() const
{
    if (QPlainTextEdit* m = memo())
        return m->document()->isUndoAvailable();
    return edit()->isUndoAvailable();
}

void TEdit::CopyToClipboard()
{
    if (QPlainTextEdit* m = memo())
        m->copy();
    else
        edit()->copy();
}

void TEdit::CutToClipboard()
{
    if (QPlainTextEdit* m = memo())
        m->cut();
    else
        edit()->cut();
}

void TEdit::PasteFromClipboard()
{
    if (QPlainTextEdit* m = memo())
        m->paste();
    else
        edit()->paste();
}

void TEdit::ClearSelection()
{
    if (QPlainTextEdit* m = memo())
        m->textCursor().removeSelectedText();
    else if (edit()->hasSelectedText())
        edit()->del();
}

void TEdit::SetSelText(const UnicodeString& text)
{
    if (QPlainTextEdit* m = memo()) {
        QString lf = text;
        lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QTextCursor c = m->textCursor();
        c.insertText(lf);
        // After insertText the cursor stands behind the new text; setting it back moves the
        // editor's caret there.
        m->setTextCursor(c);
        return;
    }
    edit()->insert(text);
}

void TEdit::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    const Qt::Alignment h = alignment == taRightJustify ? Qt::AlignRight : alignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    if (QPlainTextEdit* m = memo()) {
        QTextOption option = m->document()->defaultTextOption();
        option.setAlignment(h);
        m->document()->setDefaultTextOption(option);
        return;
    }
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
    Widget()->setAttribute(Qt::WA_InputMethodEnabled, imeMode_ != imDisable && !ReadOnly());
}

void TEdit::SetMaxLength(int maxLength)
{
    maxLength_ = maxLength < 0 ? 0 : maxLength;
    if (memo())
        return;  // a multi-line edit keeps no limit
    // 32767 is the line edit's own default limit, used here for no limit.
    edit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

bool TEdit::ReadOnly() const
{
    if (QPlainTextEdit* m = memo())
        return m->isReadOnly();
    return edit()->isReadOnly();
}

void TEdit::SetReadOnly(bool readOnly)
{
    if (QPlainTextEdit* m = memo())
        m->setReadOnly(readOnly);
    else
        edit()->setReadOnly(readOnly);
    // Reads ReadOnly(), so it must follow the change above.
    applyImeMode();
}

void TEdit::SetAcceptedChars(const UnicodeString& chars)
{
    acceptedChars_ = chars;
    applyInputRules();
}

void TEdit::SetOnInputText(TInputTextEvent handler)
{
    onInputText_ = std::move(handler);
    applyInputRules();
}

// Finds the new caret by running the handler on the text before the caret alone and taking the
// length of the result. If a handler drops hyphens, "a-b" with the caret at 2 becomes "ab", and
// the head "a-" becomes "a", so the caret goes to 1. A handler that leaves the text as it was
// leaves the caret too.
void TEdit::takeInput(QString& text, int& pos) const
{
    if (!onInputText_)
        return;
    const UnicodeString before = text.left(pos);
    UnicodeString changed = text;
    onInputText_(const_cast<TEdit*>(this), changed);
    if (changed == text)
        return;
    UnicodeString head = before;
    onInputText_(const_cast<TEdit*>(this), head);
    text = changed;
    // The head alone may come out longer than the whole text, so the caret is held to its end.
    pos = std::min(int(head.size()), int(text.size()));
}

void TEdit::applyInputRules()
{
    if (memo())
        return;  // only a one-line edit filters its characters
    // The line edit does not own its validator, so the old one is deleted here; deleting null does
    // nothing.
    delete edit()->validator();
    if (acceptedChars_.isEmpty() && !onInputText_) {
        edit()->setValidator(nullptr);
        return;
    }
    edit()->setValidator(new TEditInputValidator(this, edit()));
}

namespace {

// NumbersOnly compares with this string exactly, so the same digits in another order do not count
// as it.
const UnicodeString Digits = QStringLiteral("0123456789");

} // namespace

bool TEdit::NumbersOnly() const
{
    return acceptedChars_ == Digits;
}

void TEdit::SetNumbersOnly(bool numbersOnly)
{
    if (numbersOnly)
        SetAcceptedChars(Digits);
    else if (NumbersOnly())
        SetAcceptedChars(UnicodeString());
}

void TEdit::refuseTyped()
{
    UnicodeString text;
    if (NumbersOnly()) {
        text = SystemText(TSystemText::OnlyNumbersAccepted);
    } else {
        QStringList chars;
        for (QChar c : acceptedChars_)
            chars << QString(c);
        text = SystemText(TSystemText::OnlyTheseCharactersAccepted, chars.join(QLatin1Char(' ')));
    }
    ShowBalloonTip(this, SystemText(TSystemText::UnacceptableCharacter), text);
    MessageBeep();
}

void TEdit::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    if (QPlainTextEdit* m = memo()) {
        // No height follows here, because a multi-line edit has AutoSize off.
        m->setFrameShape(style == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
        return;
    }
    edit()->setFrame(style != bsNone);
    if (style == bsNone)
        edit()->setTextMargins(-2, 0, -2, 0);  // text starts at the edge, as a frameless edit's does
    else
        edit()->setTextMargins(0, 0, 0, 0);
    adjustHeight();
}

void TEdit::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize && !memo();
    adjustHeight();
}

void TEdit::SetTabStop(bool tabStop)
{
    TWinControl::SetTabStop(tabStop);
    // Without a tab stop the edit can still be entered with a click.
    Widget()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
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
    // Text 15 pixels high gives an edit of 23 with a border and 15 without.
    const int textHeight = QFontMetrics(Font()->ToQFont()).height();
    SetHeight(borderStyle_ == bsNone ? textHeight : textHeight + 8);
}

// SetText does not call this; the widget's textChanged signal does, so typing and assignment share
// one path.
void TEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TEdit::KeyPress(char16_t& key)
{
    // The inherited call may change or clear the key, and the character first typed is still
    // needed below.
    const char16_t typed = key;
    TWinControl::KeyPress(key);
    // The line edit itself still takes committed input-method text while read-only.
    if (key >= 0x20 && ReadOnly())
        key = 0;
    // Control characters such as Backspace go through unjudged, as does a character the key filter
    // turned into one.
    if (typed < 0x20 || typed == 0x7F || (key != 0 && key < 0x20) || ReadOnly() || acceptedChars_.isEmpty())
        return;
    // What the character becomes in the edit decides (a full-width digit read as a digit);
    // one the key filter let through as another character is judged as that one.
    QString offered(QChar(key != 0 ? key : typed));
    int end = 1;
    takeInput(offered, end);
    // A refused character never passes silently: the user learns what the edit takes.
    for (QChar c : offered)
        if (!acceptedChars_.contains(c)) {
            key = 0;
            refuseTyped();
            return;
        }
}

void TEdit::ColorChanged()
{
    TWinControl::ColorChanged();
    // Changing a copy of the current palette keeps the text colour that FontChanged set.
    QPalette p = Widget()->palette();
    p.setColor(QPalette::Base, ToQColor(Color()));
    Widget()->setPalette(p);
}

void TEdit::FontChanged()
{
    TWinControl::FontChanged();
    QPalette p = Widget()->palette();
    p.setColor(QPalette::Text, ToQColor(Font()->Color()));
    Widget()->setPalette(p);
    adjustHeight();
}

namespace {

// A button of a form: its control's events, and the focus frame beside the default look.
using ButtonWidget = FocusFramed<ForwardingWidget<QPushButton>>;

// Every button of the window, inside containers too.
void forEachButton(TWinControl* parent, const std::function<void(TButton*)>& visit)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        if (auto* child = dynamic_cast<TWinControl*>(parent->Controls(i))) {
            if (auto* button = dynamic_cast<TButton*>(child))
                visit(button);
            forEachButton(child, visit);
        }
    }
}

} // namespace

TButton::TButton(TComponent* owner) : TWinControl(owner, new ButtonWidget(false))
{
    eraseBackground_ = false;
    clickOnMouseUp_ = false;
    // Mouse and keyboard clicks on the widget reach Click through this signal.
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
    // The look depends on the focus as well as on default_, so setting Default need not change it
    // at once.
    showDefaultLook();
}

bool TButton::returnPresses() const
{
    // The button with the keys, else the default one.
    const TForm* form = ParentForm();
    const auto* focused = form ? dynamic_cast<const TButton*>(form->ActiveControl()) : nullptr;
    // With OK as default and Cancel focused, Cancel answers true and OK false. With an edit
    // focused, or no form, default_ decides.
    return focused ? focused == this : default_;
}

void TButton::showDefaultLook()
{
    button()->setDefault(returnPresses());
}

void TButton::DoEnter()
{
    TWinControl::DoEnter();
    // Gaining the focus can change two looks, this button's and the default button's, so all are
    // refreshed.
    if (TForm* form = ParentForm())
        forEachButton(form, [](TButton* b) { b->showDefaultLook(); });
}

void TButton::DoExit()
{
    TWinControl::DoExit();
    if (TForm* form = ParentForm())
        forEachButton(form, [](TButton* b) { b->showDefaultLook(); });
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
    // A button that cannot take the focus does not take the key either. Result 1 reports the key
    // as used; otherwise Result is left as it came.
    if (((Message.WParam == VK_RETURN && returnPresses()) || (Message.WParam == VK_ESCAPE && cancel_)) && CanFocus()) {
        Click();
        Message.Result = 1;
    }
}
