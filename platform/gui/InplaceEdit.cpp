/*
 * Edits a cell's text in a plain text widget laid over the grid, sharing the keyboard with that
 * grid. A key press reaches EditorWidget first, which lets the editor's handlers consume or change
 * it before the widget edits anything; composed text takes a similar path through
 * inputMethodEvent. KeyDown passes navigation keys to the grid, and KeyPress shows the grid each
 * character. Qt counts a line break as one position while callers count two, so positions are
 * converted on the way in and out. The text has to be set before Move shows the editor, since Move
 * records what Reset restores.
 */
#include "InplaceEdit.h"

#include "Application.h"
#include "Grids.h"
#include "VirtualKeys.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>

// The edit window: every key goes through the editor's KeyDown and KeyPress first; what they let
// through reaches the platform's editing (caret keys, deletion, undo, clipboard) or is typed.
class EditorWidget : public QPlainTextEdit {
public:
    EditorWidget()
    {
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // With this off, Tab arrives in keyPressEvent instead of moving the focus, so the handlers
        // can decide on it.
        setTabChangesFocus(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        document()->setDocumentMargin(1);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        auto* editor = static_cast<TInplaceEdit*>(TWinControl::FromWidget(this));
        if (!editor) {
            QPlainTextEdit::keyPressEvent(e);
            return;
        }
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
        int key = e->key();
        QString text = e->text();
        if (enter)  // as typed characters: Enter gives CR, Ctrl+Enter a line feed
            text = e->modifiers().testFlag(Qt::ControlModifier) ? QStringLiteral("\n") : QStringLiteral("\r");
        bool pass = false;
        // The handlers may change key and text through the pointers. pass starts false, so a key
        // counts as consumed unless WidgetKey says otherwise.
        GuardedCall([&] { pass = editor->WidgetKey(e, &key, &text); });
        e->accept();
        // A handler may have hidden the editor, for example by moving to another cell; the key
        // must not then alter its text.
        if (!pass || !isVisible())
            return;
        // The original event still carries the old character, so a changed one is inserted here:
        // if a handler turns "a" into "A", the base class would type "a". Enter and Tab also stay
        // away from the base class, which would insert them itself.
        if (enter || tab || key != e->key() || text != e->text()) {
            GuardedCall([&] { editor->InsertTyped(text); });
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        // The wheel belongs to the grid: it moves the current cell, which ends the edit.
        auto* editor = static_cast<TInplaceEdit*>(TWinControl::FromWidget(this));
        if (editor && editor->Grid())
            GuardedCall([&] { editor->Grid()->WidgetWheel(e); });
        e->accept();
    }
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        auto* editor = static_cast<TInplaceEdit*>(TWinControl::FromWidget(this));
        const QString commit = e->commitString();
        if (!editor || commit.isEmpty()) {
            QPlainTextEdit::inputMethodEvent(e);
            return;
        }
        // Composed text does not arrive as key presses, so it is filtered here. The event is then
        // rebuilt with the filtered text and the same preedit and replacement range.
        QString kept = commit;
        GuardedCall([&] { kept = editor->WidgetInputMethod(commit); });
        QInputMethodEvent changed(e->preeditString(), e->attributes());
        changed.setCommitString(kept, e->replacementStart(), e->replacementLength());
        QPlainTextEdit::inputMethodEvent(&changed);
    }
};

namespace {

// Line breaks of any kind as the edit's paragraph separator.
QString toEditText(const UnicodeString& text)
{
    QString s = text;
    // The pair goes first; otherwise its CR and LF would each become a break and "a\r\nb" would
    // gain an empty line.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar(u'\r'), QChar(u'\n'));
    return s;
}

} // namespace

TInplaceEdit::TInplaceEdit(TComponent* owner)
    : TWinControl(owner, new EditorWidget), grid_(dynamic_cast<TCustomGrid*>(owner))
{
    eraseBackground_ = false;
    Widget()->setFocusPolicy(Qt::StrongFocus);
    Widget()->setAttribute(Qt::WA_InputMethodEnabled, true);
    SetVisible(false);
    SetColor(clWindow);
    FontChanged();
}

QPlainTextEdit* TInplaceEdit::edit() const
{
    return static_cast<QPlainTextEdit*>(Widget());
}

UnicodeString TInplaceEdit::Text() const
{
    QString s = toEditText(edit()->toPlainText());
    s.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    return s;
}

void TInplaceEdit::SetText(const UnicodeString& text)
{
    edit()->setPlainText(toEditText(text));
    Deselect();
}

// Adds one unit for each break before the position: in "ab\ncd", Qt position 3, just before "c",
// becomes 4.
int TInplaceEdit::fromQtPosition(int position) const
{
    const QString plain = edit()->toPlainText();
    int breaks = 0;
    for (int i = 0; i < position && i < plain.size(); ++i) {
        if (plain[i] == u'\n')
            ++breaks;
    }
    return position + breaks;
}

// Walks the text until the next character would pass the position. In "ab\ncd", 4 gives 3, while 3
// falls inside the break and gives 2. A position past the end gives the end.
int TInplaceEdit::toQtPosition(int position) const
{
    const QString plain = edit()->toPlainText();
    int units = 0;
    int i = 0;
    for (; i < plain.size(); ++i) {
        const int width = plain[i] == u'\n' ? 2 : 1;
        if (units + width > position)
            break;
        units += width;
    }
    return i;
}

int TInplaceEdit::SelStart() const
{
    return fromQtPosition(edit()->textCursor().selectionStart());
}

void TInplaceEdit::SetSelStart(int position)
{
    QTextCursor cursor = edit()->textCursor();
    cursor.setPosition(toQtPosition(std::max(position, 0)));
    edit()->setTextCursor(cursor);
}

int TInplaceEdit::SelLength() const
{
    const QTextCursor cursor = edit()->textCursor();
    return fromQtPosition(cursor.selectionEnd()) - fromQtPosition(cursor.selectionStart());
}

// Anchors at the current selection start, so SetSelStart has to come before it. A negative length
// selects nothing, and one that is too long stops at the end of the text.
void TInplaceEdit::SetSelLength(int length)
{
    QTextCursor cursor = edit()->textCursor();
    const int start = SelStart();
    cursor.setPosition(toQtPosition(start));
    cursor.setPosition(toQtPosition(start + std::max(length, 0)), QTextCursor::KeepAnchor);
    edit()->setTextCursor(cursor);
}

void TInplaceEdit::SelectAll()
{
    edit()->selectAll();
}

void TInplaceEdit::Deselect()
{
    QTextCursor cursor = edit()->textCursor();
    cursor.movePosition(QTextCursor::End);
    edit()->setTextCursor(cursor);
}

void TInplaceEdit::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    const Qt::Alignment a = alignment == taRightJustify ? Qt::AlignRight : alignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    QTextOption option = edit()->document()->defaultTextOption();
    option.setAlignment(a);
    edit()->document()->setDefaultTextOption(option);
    // Lines already there take the new alignment too.
    QTextCursor cursor(edit()->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(a);
    cursor.mergeBlockFormat(format);
}

void TInplaceEdit::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    edit()->setFrameShape(style == bsNone ? QFrame::NoFrame : QFrame::Box);
}

void TInplaceEdit::ColorChanged()
{
    TWinControl::ColorChanged();
    // Starts from the current palette so that the text colour set by FontChanged survives.
    QPalette palette = edit()->palette();
    palette.setColor(QPalette::Base, ToQColor(Color()));
    edit()->setPalette(palette);
}

void TInplaceEdit::FontChanged()
{
    TWinControl::FontChanged();
    QPalette palette = edit()->palette();
    palette.setColor(QPalette::Text, ToQColor(Font()->Color()));
    edit()->setPalette(palette);
}

void TInplaceEdit::Move(const TRect& rect)
{
    SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    // The text is recorded only when a hidden editor appears; moving a visible one keeps the
    // earlier text for Reset.
    if (!Visible()) {
        Show();
        shownText_ = Text();
    }
    if (Widget()->isVisible() && !Widget()->hasFocus())
        Widget()->setFocus(Qt::OtherFocusReason);
}

void TInplaceEdit::Reset()
{
    SetText(shownText_);
    SelectAll();
}

void TInplaceEdit::InsertTyped(const UnicodeString& text)
{
    QString typed;
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n')
            typed += QChar(u'\n');
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            typed += c;
    }
    // Inserting an empty string would still delete the selection, so a key that yields only
    // control characters must stop here.
    if (!typed.isEmpty())
        edit()->insertPlainText(typed);
}

// The key is cleared even without a grid, so Up and Down do not move the caret between lines of
// the text.
void TInplaceEdit::sendToGrid(WORD& key, TShiftState shift)
{
    if (grid_)
        grid_->KeyDown(key, shift);
    key = 0;
}

bool TInplaceEdit::WantTabs() const
{
    return grid_ && grid_->WantTabs();
}

void TInplaceEdit::KeyDown(WORD& key, TShiftState shift)
{
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
        sendToGrid(key, shift);
        break;
    case VK_TAB:
        if (!shift.Contains(ssAlt))
            sendToGrid(key, shift);
        break;
    case VK_LEFT:
    case VK_HOME:
        if (SelLength() == 0 && SelStart() == 0)
            sendToGrid(key, shift);
        break;
    case VK_RIGHT:
    case VK_END:
        // Text() and SelStart() both count a break as two, so the end of "ab\r\ncd" is 6 in each.
        if (SelLength() == 0 && SelStart() == Text().size())
            sendToGrid(key, shift);
        break;
    default:
        break;
    }
    // A key handed to the grid ends here and is not offered again to the handlers below.
    if (key == 0)
        return;
    // The grid's owner sees the editor's keys as the grid's.
    if (grid_ && grid_->OnKeyDown)
        grid_->OnKeyDown(grid_, key, shift);
    if (key != 0)
        TWinControl::KeyDown(key, shift);
}

void TInplaceEdit::KeyPress(char16_t& key)
{
    // The grid may replace the character or set it to 0, which drops it before the editor's own
    // handler is asked.
    if (grid_)
        grid_->KeyPress(key);
    if (key != 0)
        TWinControl::KeyPress(key);
    // Enter, Tab and Escape act as keys, never as text; a line feed is the line break.
    if (key == u'\r' || key == u'\t' || key == 0x1B)
        key = 0;
}
