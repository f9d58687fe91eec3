// List boxes and combo boxes: lists of texts, each with an object or number attached.
#pragma once

#include "WinControl.h"

class QListWidget;
class QComboBox;

// A list of texts to choose one from, over the platform's list view.
class TListBox : public TWinControl {
public:
    explicit TListBox(TComponent* owner);
    ~TListBox() override;

    // The texts shown, each with an object (or a number cast to one) attached.
    TStrings* Items() const { return items_; }
    // Replaces the texts by a copy of another list's.
    void SetItems(const TStrings* items);
    // The selected row, or -1.
    int ItemIndex() const;
    // Selects a row (-1 selects none); raises no OnClick.
    void SetItemIndex(int index);
    // Number of rows.
    int Count() const;
    // Removes every row.
    void Clear();
    // The row under the client point, or -1.
    int ItemAtPos(const TPoint& point, bool existing) const;
    void SetTabStop(bool tabStop) override;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void FontChanged() override;

private:
    QListWidget* list() const;
    TStrings* items_;
    bool changingByProgram_ = false;
    bool clickedByChange_ = false;  // this press already raised OnClick by moving the selection
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A text with a drop-down list of choices, over the platform's combo box.
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;

    // csDropDown lets the user type any text; csDropDownList allows only the list's texts.
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    TStrings* Items() const { return items_; }
    void SetItems(const TStrings* items);
    // The chosen row, or -1 (also when the typed text is not a row).
    int ItemIndex() const;
    // Chooses a row (-1 for none) and shows its text; raises no OnChange.
    void SetItemIndex(int index);
    // The text shown.
    UnicodeString Text() const;
    // Sets the text; a list-only box chooses the row of that text (none when there is none).
    void SetText(const UnicodeString& text);
    // When true the rows are kept in alphabetical order (letter case ignored): turning it on
    // sorts them, and every row added goes to its place.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    // Number of rows shown when the list drops down.
    int DropDownCount() const;
    void SetDropDownCount(int count);
    void SetTabStop(bool tabStop) override;
    void SetBounds(int left, int top, int width, int height) override;
    // Makes a list-only box fit its rows, as the platform's faces measure them: the list that
    // drops down is as wide as its widest row; the closed box grows to the right, from the width
    // it was given up to the room its parent leaves beside it (never over another control), until
    // the widest row shows whole with its picture; where that room is too small, the closed box
    // shows the row's text without its picture (the list keeps the pictures). Runs as the box
    // shows and when its rows, pictures or font change; nothing else moves.
    void FitItems();

    // Raised when the user types in the text or picks a row.
    TNotifyEvent OnChange;

protected:
    virtual void Change();
    void FontChanged() override;

private:
    QComboBox* box() const;
    void connectEditor();
    TStrings* items_;
    TComboBoxStyle style_ = csDropDown;
    bool sorted_ = false;
    int givenWidth_ = -1;   // the width set by the description or the program, before fitting
    bool fitting_ = false;  // FitItems is setting the width
};
