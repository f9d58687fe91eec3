// A list of rows with columns (report style), optional check boxes and whole-row selection.
#pragma once

#include "WinControl.h"

#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TListView;
class TStringList;
class TStrings;

// One row: Caption is the first column, SubItems the ones after it.
class TListItem {
public:
    TListItem(TListView* owner, QTreeWidgetItem* row);
    ~TListItem();
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;

    UnicodeString Caption() const;
    void SetCaption(const UnicodeString& caption);
    // The texts of the second and later columns; changes show at once.
    TStrings* SubItems() const;
    // The row's check box (with the list's Checkboxes).
    bool Checked() const;
    void SetChecked(bool checked);
    // Whether the row is selected.
    bool Selected() const;
    void SetSelected(bool selected);
    // A pointer the program keeps with the row (not owned).
    void* Data() const { return data_; }
    void SetData(void* data) { data_ = data; }
    // The row's position in the list.
    int Index() const;

private:
    friend class TListView;
    void showSubItems();
    TListView* owner_;
    QTreeWidgetItem* row_;
    std::unique_ptr<TStringList> subItems_;
    void* data_ = nullptr;
};

// Report-style list view over the platform's tree widget.
class TListView : public TWinControl {
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    // Adds a column with its caption and width in pixels.
    void AddColumn(const UnicodeString& caption, int width);
    int ColumnCount() const;
    UnicodeString ColumnCaption(int index) const;
    int ColumnWidth(int index) const;
    // Check boxes in the first column of every row.
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool on);
    // Selecting a row highlights all its columns.
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool on);

    // The rows.
    int Count() const { return int(items_.size()); }
    TListItem* Item(int index) const;
    // A new empty row at the end.
    TListItem* Add();
    void Clear();
    // The first selected row, or nullptr.
    TListItem* Selected() const;

    // The platform's widget.
    QTreeWidget* Tree() const;

protected:
    // With check boxes, Space ticks or unticks the row with the cursor, wherever in the row the
    // cursor stands.
    void KeyDown(WORD& key, TShiftState shift) override;
    // The Space that ticked a box types nothing.
    void KeyPress(char16_t& key) override;

private:
    std::vector<std::unique_ptr<TListItem>> items_;
    bool checkboxes_ = false;
    bool rowSelect_ = false;
};

// Registers TListView and TComboBoxEx for form descriptions.
void RegisterListViewClasses();
