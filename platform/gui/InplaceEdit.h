// The grid's in-place editor: a multi-line edit shown over the current cell.
#pragma once

#include "StdCtrls.h"

class TCustomGrid;
class QPlainTextEdit;

// A multi-line editor owned by a grid. Its text and caret positions count a line break as CR LF
// (two units), as cell texts store it; Ctrl+Enter starts a new line, and the keys it does not
// use itself (Up, Down, page keys, Escape, Tab, Left/Right at the ends) go to the grid.
class TInplaceEdit : public TWinControl {
public:
    explicit TInplaceEdit(TComponent* owner);

    // The grid it edits for (its owner).
    TCustomGrid* Grid() const { return grid_; }
    // The text with CR LF between lines.
    UnicodeString Text() const;
    // Replaces the text; any of CR LF, CR or LF starts a line.
    void SetText(const UnicodeString& text);
    // Caret position (or selection start) in CR LF units.
    int SelStart() const;
    // Moves the caret (a position inside a CR LF pair counts as before it) and clears the selection.
    void SetSelStart(int position);
    // Length of the selection in CR LF units.
    int SelLength() const;
    // Selects `length` units from the selection start.
    void SetSelLength(int length);
    void SelectAll();
    // Caret to the end, nothing selected.
    void Deselect();
    TAlignment Alignment() const { return alignment_; }
    // Aligns every line of the text.
    void SetAlignment(TAlignment alignment);
    TImeMode ImeMode() const { return imeMode_; }
    void SetImeMode(TImeMode mode) { imeMode_ = mode; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    // Places the editor over a cell rectangle and shows it with the focus.
    void Move(const TRect& rect);
    // Puts back the text the editor was shown with.
    void Reset();
    // Inserts typed text at the caret, replacing the selection (a CR or LF starts a new line).
    void InsertTyped(const UnicodeString& text);
    // Tab is the grid's when the grid keeps it.
    bool WantTabs() const override;

protected:
    friend class TCustomGrid;
    friend class EditorWidget;
    // Keys the editor does not use go to the grid; the grid's OnKeyDown sees the others too.
    void KeyDown(WORD& key, TShiftState shift) override;
    // Each typed character goes through the grid's KeyPress before it is inserted.
    void KeyPress(char16_t& key) override;
    void ColorChanged() override;
    void FontChanged() override;

private:
    QPlainTextEdit* edit() const;
    // Hands the key to the grid's KeyDown and consumes it.
    void sendToGrid(WORD& key, TShiftState shift);
    int toQtPosition(int position) const;
    int fromQtPosition(int position) const;

    TCustomGrid* grid_;
    TAlignment alignment_ = taLeftJustify;
    TImeMode imeMode_ = imDontCare;
    TBorderStyle borderStyle_ = bsSingle;
    UnicodeString shownText_;
};
