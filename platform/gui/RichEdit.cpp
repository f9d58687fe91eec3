/*
 * Puts a list-of-paragraphs view and an edit-control interface over one QTextDocument, which holds
 * the text for both. TRichEditStrings reaches that document through its edit and changes it with
 * cursors, so there is no second copy to keep in step. Changes to the contents come back through
 * the contentsChanged signal, which drops the page layout held by the format range and then calls
 * OnChange. Loading tells rich text from plain text by how the data begins.
 */
#include "RichEdit.h"

#include "ControlWidget.h"

#include "platform/graphics/RtfReader.h"
#include "platform/rtl/CodePage.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

Qt::Alignment toQtAlignment(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// Paragraph ends of the class library's texts (CR LF, CR or LF) as the document's.
QString toDocumentText(QString text)
{
    // The pair has to go first: were lone CRs replaced before it, "a\r\nb" would become "a\n\nb"
    // and gain an empty paragraph.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// A paragraph's text as a string list shows it: a line break inside as a vertical tab.
QString paragraphText(const QTextBlock& block)
{
    QString text = block.text();
    text.replace(QChar::LineSeparator, u'\v');
    return text;
}

QTextBlock blockAt(const QTextDocument* doc, int index)
{
    const QTextBlock b = doc->findBlockByNumber(index);
    if (!b.isValid())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return b;
}

} // namespace

// -- TRichEditStrings ------------------------------------------------------------------------

int TRichEditStrings::Count() const
{
    const QTextDocument* doc = edit_->Document();
    // A QTextDocument holds at least one block even when empty, so blockCount alone would report 1
    // for an empty document.
    return doc->isEmpty() ? 0 : doc->blockCount();
}

UnicodeString TRichEditStrings::Get(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return paragraphText(blockAt(edit_->Document(), index));
}

void TRichEditStrings::Put(int index, const UnicodeString& s)
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    const QTextBlock b = blockAt(edit_->Document(), index);
    QTextCursor c(b);
    // Read before the text is replaced, since the replacement removes the fragment that carries
    // the format. An empty paragraph has no fragment and gives its block's format instead.
    const QTextCharFormat format = b.begin().atEnd() ? b.charFormat() : b.begin().fragment().charFormat();
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // Inserting over a selection replaces it. CR and LF are removed because either would split the
    // paragraph and shift the indexes after it; a vertical tab becomes a line break within the
    // paragraph.
    c.insertText(QString(s).replace(u'\v', QChar::LineSeparator).remove(u'\r').remove(u'\n'), format);
}

void TRichEditStrings::InsertObject(int index, const UnicodeString& s, TObject*)
{
    const int count = Count();
    if (index < 0 || index > count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    QTextDocument* doc = edit_->Document();
    const QString text = QString(s).replace(u'\v', QChar::LineSeparator).remove(u'\r').remove(u'\n');
    QTextCursor c(doc);
    // The empty document already has one block, so the first text fills it; adding a block here
    // would leave a blank paragraph in front.
    if (count == 0) {
        c.insertText(text);
    } else if (index == count) {
        c.movePosition(QTextCursor::End);
        c.insertBlock();
        c.insertText(text);
    } else {
        // The text first joins the front of the old paragraph and the new block then splits them:
        // "x" before "a" gives "xa", then "x" and "a".
        c.setPosition(blockAt(doc, index).position());
        c.insertText(text);
        c.insertBlock();
    }
}

void TRichEditStrings::Delete(int index)
{
    const int count = Count();
    if (index < 0 || index >= count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    QTextDocument* doc = edit_->Document();
    const QTextBlock b = blockAt(doc, index);
    QTextCursor c(doc);
    if (count == 1) {
        // The sole paragraph has no neighbouring paragraph end to take along, so its contents go
        // and Count becomes 0.
        c.select(QTextCursor::Document);
    } else if (index == count - 1) {
        // The last paragraph goes with the paragraph end before it.
        c.setPosition(b.position() - 1);
        // For "ab" and "cd" the last block starts at 3, so the selection runs from 2 to the end
        // and "ab" remains without a blank paragraph after it.
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    } else {
        c.setPosition(b.position());
        // A block's length includes its paragraph end: with "ab" first, positions 0 to 3 go and
        // the next paragraph moves up.
        c.setPosition(b.position() + b.length(), QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
}

void TRichEditStrings::Clear()
{
    edit_->Document()->clear();
}

void TRichEditStrings::Assign(const TStrings& other)
{
    // Without this test, copying a list to itself would be a needless replacement of the document
    // by its own contents.
    if (&other == this)
        return;
    if (const auto* rich = dynamic_cast<const TRichEditStrings*>(&other)) {
        // Replacing the whole text with the other document leaves no extra paragraph behind.
        QTextCursor cursor(edit_->Document());
        cursor.select(QTextCursor::Document);
        cursor.insertFragment(QTextDocumentFragment(rich->edit_->Document()));
        return;
    }
    Clear();
    for (int i = 0; i < other.Count(); ++i)
        Add(other.Get(i));
}

void TRichEditStrings::LoadFromStream(TStream* stream)
{
    const std::int64_t left = std::max<std::int64_t>(0, stream->Size() - stream->Position());
    QByteArray bytes(qsizetype(left), Qt::Uninitialized);
    // Read may deliver fewer bytes than asked for; cutting the array to its result keeps
    // uninitialized bytes out of the text.
    bytes.resize(stream->Read(bytes.data(), int(left)));
    LoadFromBytes(bytes);
}

void TRichEditStrings::LoadFromBytes(const QByteArray& bytes)
{
    QTextDocument* doc = edit_->Document();
    // Tested on the raw bytes, before any decoding, because ReadRtf takes bytes and not converted
    // text.
    if (LooksLikeRtf(bytes)) {
        ReadRtf(bytes, doc);
        return;
    }
    // The byte-order mark is three bytes long and is skipped, so it does not become a character of
    // the text.
    const QString text = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : AnsiToUnicode(bytes);
    doc->setPlainText(toDocumentText(text));
}

void TRichEditStrings::LoadFromText(const UnicodeString& text)
{
    if (text.startsWith(QLatin1String("{\\rtf"))) {
        ReadRtf(UnicodeToAnsi(text), edit_->Document());
        return;
    }
    edit_->Document()->setPlainText(toDocumentText(text));
}

// -- TRichEdit -------------------------------------------------------------------------------

TRichEdit::TRichEdit(TComponent* owner)
    : TWinControl(owner, new ForwardingWidget<QTextEdit>(false)), lines_(new TRichEditStrings(this))
{
    eraseBackground_ = false;
    // Made before the signal is connected and before FontChanged runs below, as both use it.
    range_ = new TFormatRange(edit()->document());
    edit()->document()->setDocumentMargin(0);
    // The layout is released before OnChange runs, so a handler that measures the text gets a
    // fresh one. Formatting counts as a content change in Qt, so SetAlignment can reach OnChange
    // too.
    QObject::connect(edit()->document(), &QTextDocument::contentsChanged, edit(), [this] {
        range_->Release();
        GuardedCall([this] {
            if (OnChange)
                OnChange(this);
        });
    });
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 185, 89);
    FontChanged();
}

TRichEdit::~TRichEdit()
{
    delete range_;
    delete lines_;
}

QTextEdit* TRichEdit::edit() const
{
    // The unchecked cast relies on the constructor giving TWinControl a QTextEdit-based widget.
    return static_cast<QTextEdit*>(Widget());
}

QTextDocument* TRichEdit::Document() const
{
    return edit()->document();
}

UnicodeString TRichEdit::Text() const
{
    return lines_->Text();
}

void TRichEdit::SetText(const UnicodeString& text)
{
    Document()->setPlainText(toDocumentText(text));
}

void TRichEdit::SetAlignment(TAlignment value)
{
    alignment_ = value;
    QTextCursor c(Document());
    c.select(QTextCursor::Document);
    // The alignment is the one property set in this format, so merging it leaves the paragraphs'
    // other properties, such as indents, alone.
    QTextBlockFormat f;
    f.setAlignment(toQtAlignment(value));
    c.mergeBlockFormat(f);
    edit()->setAlignment(toQtAlignment(value));
}

void TRichEdit::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    edit()->setFrameShape(style == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TRichEdit::SetTransparent(bool value)
{
    transparent_ = value;
    applyPalette();
}

int TRichEdit::GetTextLen() const
{
    return range_->TextLength();
}

int TRichEdit::FindText(const UnicodeString& text, int start, int length, TSearchTypes options) const
{
    if (text.isEmpty())
        return -1;
    QTextDocument::FindFlags flags;
    if (options.Contains(stMatchCase))
        flags |= QTextDocument::FindCaseSensitively;
    if (options.Contains(stWholeWord))
        flags |= QTextDocument::FindWholeWords;
    const QTextCursor found = Document()->find(text, std::max(0, start), flags);
    if (found.isNull())
        return -1;
    // Testing the first match is enough, since later ones end further on. With start 5 and length
    // 10, a four-character match at 11 ends at 15 and counts; one at 12 ends at 16 and gives -1.
    if (length >= 0 && found.selectionEnd() > std::max(0, start) + length)
        return -1;
    return found.selectionStart();
}

int TRichEdit::SelStart() const
{
    return edit()->textCursor().selectionStart();
}

void TRichEdit::SetSelStart(int value)
{
    QTextCursor c = edit()->textCursor();
    // Moving without KeepAnchor also drops the selection, so set SelStart before SelLength.
    // textCursor returns a copy, which takes effect through setTextCursor.
    c.setPosition(std::clamp(value, 0, GetTextLen()));
    edit()->setTextCursor(c);
}

int TRichEdit::SelLength() const
{
    const QTextCursor c = edit()->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TRichEdit::SetSelLength(int value)
{
    QTextCursor c = edit()->textCursor();
    const int start = c.selectionStart();
    // Puts the anchor at the selection's start first, whichever way it was made, so that the next
    // move extends from there.
    c.setPosition(start);
    c.setPosition(std::clamp(start + value, 0, GetTextLen()), QTextCursor::KeepAnchor);
    edit()->setTextCursor(c);
}

UnicodeString TRichEdit::SelText() const
{
    QString text = edit()->textCursor().selectedText();
    // Qt marks a paragraph end with one character and this text uses two, so the result can be
    // longer than SelLength: "a" and "b" across a paragraph end count 3 but give 4 characters.
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    return text;
}

void TRichEdit::SetSelText(const UnicodeString& value)
{
    QTextCursor c = edit()->textCursor();
    // The format of the first character replaced (or the one before the caret).
    QTextCursor probe(Document());
    // A cursor reports the format of the character before it, hence the 1 added: for a selection
    // from 3 to 6 the probe stands at 4 and reads character 3.
    probe.setPosition(c.hasSelection() ? c.selectionStart() + 1 : c.position());
    const QTextCharFormat format = probe.charFormat();
    c.insertText(toDocumentText(value), format);
    edit()->setTextCursor(c);
}

void TRichEdit::SelectAll()
{
    edit()->selectAll();
}

int TRichEdit::FormatRange(bool render, const TFormatRangeRequest& request)
{
    return range_->Format(render, request);
}

int TRichEdit::DocumentHeightTwips(int widthTwips)
{
    return range_->DocumentHeightTwips(widthTwips);
}

void TRichEdit::ReleaseFormatRange()
{
    range_->Release();
}

void TRichEdit::ColorChanged()
{
    TWinControl::ColorChanged();
    applyPalette();
}

void TRichEdit::FontChanged()
{
    TWinControl::FontChanged();
    // Text without a font of its own shows the control's, by its point size at any resolution.
    QFont f(Font()->Name());
    // setPointSizeF needs a positive size, so zero or a negative one becomes 10 points.
    f.setPointSizeF(Font()->Size() > 0 ? Font()->Size() : 10);
    f.setBold(Font()->Style().Contains(fsBold));
    f.setItalic(Font()->Style().Contains(fsItalic));
    f.setUnderline(Font()->Style().Contains(fsUnderline));
    f.setStrikeOut(Font()->Style().Contains(fsStrikeOut));
    Document()->setDefaultFont(f);
    range_->SetDefaultColor(Font()->Color());
    // Released here explicitly because a new default font alters line breaks and heights although
    // the text stays the same.
    range_->Release();
    applyPalette();
}

void TRichEdit::applyPalette()
{
    QPalette p = edit()->palette();
    p.setColor(QPalette::Base, transparent_ ? QColor(Qt::transparent) : ToQColor(Color()));
    p.setColor(QPalette::Text, ToQColor(Font()->Color()));
    edit()->setPalette(p);
    // The transparent base colour alone is not relied on: the viewport also stops filling its
    // background, so what lies behind can show.
    edit()->viewport()->setAutoFillBackground(!transparent_);
}
