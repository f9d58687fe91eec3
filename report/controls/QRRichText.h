// Rich text on reports: formatted text held by an inner rich edit (or another form's rich edit,
// or a data set's field) laid out range by range onto the page, growing its band in steps and
// carrying what does not fit over to the next page.
#pragma once

#include "report/core/QRPrintable.h"

#include "platform/gui/RichEdit.h"

class TDataSet;
class TField;

// Pixels per inch of the device the last rich-text print measured (horizontal, vertical).
extern int LogX;
extern int LogY;
// One transparency setting for every rich-text control's window.
extern bool globalTransparentRTF;

// The rich edit a rich-text control holds its document in; its window takes the shared
// transparency setting when it is made.
class TQRRichEdit : public TRichEdit {
public:
    // An edit that takes the shared transparency now.
    explicit TQRRichEdit(TComponent* owner);
};

// Base of the rich-text controls.
class TQRCustomRichText : public TQRPrintable {
public:
    // A 100 x 100 control with its inner rich edit, not stretching, growing 5 mm at a time.
    explicit TQRCustomRichText(TComponent* owner);
    ~TQRCustomRichText() override;

    // The inner rich edit (owned).
    TQRRichEdit* RichEdit() const { return FRichEdit; }
    // Grows the band until the document fits or the page is full.
    bool AutoStretch() const { return FAutoStretch; }
    void SetAutoStretch(bool Value) { FAutoStretch = Value; }
    // Renders exported metafiles against the printer's resolution.
    bool HiresExport() const { return FHiresExport; }
    void SetHiresExport(bool Value) { FHiresExport = Value; }
    // The band's growth step in 0.1 mm (a step below 1 counts as 1).
    int YIncrement() const { return FYIncrement; }
    void SetYIncrement(int Value) { FYIncrement = Value; }
    // The shared transparency of every rich-text control (not the printable's own).
    bool Transparent() const { return globalTransparentRTF; }
    void SetTransparent(bool Value);
    // Alignment of the document's paragraphs, kept by the inner rich edit.
    void SetAlignment(TAlignment Value) override;
    // The character where the next print continues (0 once a print ended the document).
    int LastChar() const { return FLastChar; }

    // Lays the document out in the control's rectangle from where the last print stopped; with
    // AutoStretch on a band, grows the band YIncrement at a time until the rest fits or the band
    // cannot grow, and leaves the rest for the band's next pass. Exports hand the same range to
    // the filter as a metafile image named after the control.
    void Print(int OfsX, int OfsY) override;
    // The height (pixels at the control's zoom) the whole document needs at the control's width.
    void GetExpandedHeight(Extended& NewHeight) override;
    bool ExpandsBand() const override { return true; }
    // Places the control; the inner edit keeps a one-pixel margin inside it.
    void SetBounds(int left, int top, int width, int height) override;

protected:
    // The rich edit whose document prints: the inner one unless another is assigned.
    virtual TRichEdit* PrintingEdit() const { return FRichEdit; }
    void ColorChanged() override;
    void FontChanged() override;

    TQRRichEdit* FRichEdit;
    int FLastChar = 0;
    bool FAutoStretch = false;
    bool FHiresExport = false;
    int FYIncrement = 50;

private:
    // The twips of a device length, as the rich edit counts them.
    static int twips(int pixels, int pixelsPerInch);
    void exportRange(TQRPrinter* device, const TFormatRangeRequest& request, int OfsX, int OfsY);

    bool FPlacedNothing = false;  // the last print placed no line: the next places one at least
};

// Rich text held by the control, or mirrored from a rich edit on a form.
class TQRRichText : public TQRCustomRichText {
public:
    // An empty rich text with no parent rich edit.
    explicit TQRRichText(TComponent* owner);
    ~TQRRichText() override;
    // The document's paragraphs (the inner edit's).
    TRichEditStrings* Lines() const { return FRichEdit->Lines(); }
    // Copies the texts (with formats from a rich edit) into the document, and into the
    // ParentRichEdit when one is assigned.
    void SetLines(const TStrings* Value);
    // A rich edit whose document is printed instead (not owned); setting it copies its lines.
    TRichEdit* ParentRichEdit() const { return FParentRichEdit; }
    void SetParentRichEdit(TRichEdit* Value);

protected:
    TRichEdit* PrintingEdit() const override { return FParentRichEdit ? FParentRichEdit : FRichEdit; }
    void Notification(TComponent* component, TOperation operation) override;
    // Lines read from a description reach the parent rich edit; without lines the parent's are
    // copied in, whichever of the two properties the description names first.
    void Loaded() override;

private:
    TRichEdit* FParentRichEdit = nullptr;
};

// Rich text read from a data set's field at each print: rich text from a blob's bytes or a
// field's text, other text as it is; an empty field prints nothing.
class TQRDBRichText : public TQRCustomRichText {
public:
    // A data rich text bound to no data set yet.
    explicit TQRDBRichText(TComponent* owner);
    ~TQRDBRichText() override;
    // The data set (not owned); one that is freed clears it.
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    // The name of the field holding the text.
    UnicodeString DataField() const { return FDataField; }
    void SetDataField(const UnicodeString& Value) { FDataField = Value; }
    // The field bound between Prepare and UnPrepare, or nullptr.
    TField* Field() const { return FField; }

    // Binds the field named DataField; a text or blob field empties the document until printed.
    void Prepare() override;
    // Forgets the field.
    void UnPrepare() override;
    // Loads the current record's field into the document, then prints it.
    void Print(int OfsX, int OfsY) override;
    // A memo or blob field loads into the document; a string field answers its display text.
    void GetFieldString(UnicodeString& DataStr) override;
    // Measures the current record's document.
    void GetExpandedHeight(Extended& NewHeight) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TField* currentField();
    // Reads the field into the document; anything that cannot be read leaves it empty.
    void loadField();

    TField* FField = nullptr;
    TDataSet* FDataSet = nullptr;
    UnicodeString FDataField;
};
