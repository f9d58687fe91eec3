// The rich edit: formatted text in a window over the platform's rich-text edit, whose document
// holds, lays out and searches the text. Reports lay its document out page-range by page-range
// through FormatRange.
#pragma once

#include "Forms.h"
#include "WinControl.h"

#include "platform/graphics/FormatRange.h"
#include "platform/graphics/RtfReader.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"

class QTextEdit;
class QTextDocument;
class TRichEdit;

// Options of FindText.
enum TSearchType { stWholeWord, stMatchCase };
using TSearchTypes = SmallSet<TSearchType>;

// The paragraphs of a rich edit as a string list: each text is one paragraph (a line break
// inside it reads as a vertical tab), and changes keep the formats of the text around them.
class TRichEditStrings : public TStrings {
public:
    // The paragraphs of `edit` (not owned).
    explicit TRichEditStrings(TRichEdit* edit) : edit_(edit) {}

    // Number of paragraphs; an empty document has none.
    int Count() const override;
    // The paragraph's text; throws EListError for an index out of range.
    UnicodeString Get(int index) const override;
    // Replaces a paragraph's text; the text takes the format the paragraph starts with.
    void Put(int index, const UnicodeString& s) override;
    // Paragraphs carry no objects.
    TObject* GetObject(int) const override { return nullptr; }
    void PutObject(int, TObject*) override {}
    // Inserts a paragraph before `index` (at the end when index is Count).
    void InsertObject(int index, const UnicodeString& s, TObject* object) override;
    // Removes a paragraph with its paragraph end.
    void Delete(int index) override;
    // Empties the document.
    void Clear() override;
    // Copies another list: from another rich edit with every format, else as plain paragraphs.
    void Assign(const TStrings& other);
    // Reads the stream from its position to its end: rich text when it starts with "{\rtf",
    // else plain text in the ANSI code page (UTF-8 after a byte-order mark). Raises ERtfError
    // for rich text that cannot be read (the document is then empty).
    void LoadFromStream(TStream* stream);
    // The same for bytes held in memory.
    void LoadFromBytes(const QByteArray& bytes);
    // Text that starts with "{\rtf" read as rich text (its characters taken in the ANSI code
    // page), any other text taken as it is.
    void LoadFromText(const UnicodeString& text);

private:
    TRichEdit* edit_;
};

// A multi-line edit of formatted text.
class TRichEdit : public TWinControl {
public:
    // An empty edit with a frame, in the window colour.
    explicit TRichEdit(TComponent* owner);
    ~TRichEdit() override;

    // The paragraphs (owned by the edit).
    TRichEditStrings* Lines() const { return lines_; }
    // Copies the texts (with formats when they come from a rich edit).
    void SetLines(const TStrings* value) { lines_->Assign(*value); }
    // The whole text, paragraphs joined by CR LF.
    UnicodeString Text() const;
    // Replaces the document by plain text (CR LF, CR or LF end paragraphs).
    void SetText(const UnicodeString& text);
    // Alignment of every paragraph, and of new text.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    // A sunken frame (bsSingle) or none.
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    // Shows what lies behind the window instead of the background colour.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

    // Characters in the document, a paragraph end between paragraphs counting one.
    int GetTextLen() const;
    // Position of the first match of `text` at or after `start` that ends within `length`
    // characters (to the end when negative), or -1.
    int FindText(const UnicodeString& text, int start, int length, TSearchTypes options) const;
    // The selection, in the positions GetTextLen counts.
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    // The selected text (paragraph ends as CR LF); setting it replaces the selection, the new
    // text taking the replaced text's format.
    UnicodeString SelText() const;
    void SetSelText(const UnicodeString& value);
    // Selects the whole document.
    void SelectAll();

    // Measures or draws a range of the document into a rectangle (see TFormatRange); the layout
    // is kept until ReleaseFormatRange or a change of the text.
    int FormatRange(bool render, const TFormatRangeRequest& request);
    void ReleaseFormatRange();
    // The height of the whole document laid out at the width, in twips.
    int DocumentHeightTwips(int widthTwips);

    // The document (for the platform layer: the string list and the format range).
    QTextDocument* Document() const;

    // The text changed, by typing or by a call.
    TNotifyEvent OnChange;

protected:
    void ColorChanged() override;
    void FontChanged() override;

private:
    QTextEdit* edit() const;
    void applyPalette();

    TRichEditStrings* lines_;
    TFormatRange* range_;
    TAlignment alignment_ = taLeftJustify;
    TBorderStyle borderStyle_ = bsSingle;
    bool transparent_ = false;
};
