/*
 * Shows rows in columns by pairing each TListItem with a row of a QTreeWidget. Captions, ticks and
 * selection are kept in the widget's row; sub-items are kept in a string list and copied to the
 * columns when it changes. Add() appends to both sides and Clear() empties both, so a position in
 * items_ is also the row's position in the tree. The tree owns its rows and items_ owns the
 * TListItems, which hold plain pointers to them.
 */
#include "ListView.h"

#include "ClassRegistry.h"
#include "ComboBoxEx.h"
#include "ControlWidget.h"
#include "VirtualKeys.h"

#include <QHeaderView>
#include <QTreeWidget>

TListItem::TListItem(TListView* owner, QTreeWidgetItem* row) : owner_(owner), row_(row), subItems_(std::make_unique<TStringList>())
{
    subItems_->OnChange = [this](TObject*) { showSubItems(); };
}

TListItem::~TListItem()
{
    // Detached first, so that a change raised while the list is destroyed cannot reach a
    // half-destroyed item.
    subItems_->OnChange = nullptr;
}

UnicodeString TListItem::Caption() const
{
    return row_->text(0);
}

void TListItem::SetCaption(const UnicodeString& caption)
{
    row_->setText(0, caption);
}

TStrings* TListItem::SubItems() const
{
    return subItems_.get();
}

void TListItem::showSubItems()
{
    // Covers the columns shown as well as the sub-items. With 3 columns and one sub-item, column 1
    // gets its text and column 2 is blanked, so a removed text does not linger.
    const int columns = std::max(owner_->ColumnCount(), subItems_->Count() + 1);
    for (int c = 1; c < columns; ++c)
        row_->setText(c, c - 1 < subItems_->Count() ? subItems_->Get(c - 1) : QString());
}

bool TListItem::Checked() const
{
    return row_->checkState(0) == Qt::Checked;
}

void TListItem::SetChecked(bool checked)
{
    row_->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool TListItem::Selected() const
{
    return row_->isSelected();
}

void TListItem::SetSelected(bool selected)
{
    row_->setSelected(selected);
    // Moves the keyboard cursor along, since KeyDown() ticks the current row. Deselecting leaves
    // the cursor where it is.
    if (selected)
        owner_->Tree()->setCurrentItem(row_);
}

int TListItem::Index() const
{
    return owner_->Tree()->indexOfTopLevelItem(row_);
}

TListView::TListView(TComponent* owner) : TWinControl(owner, new ForwardingWidget<QTreeWidget>(false))
{
    eraseBackground_ = false;
    clickOnMouseUp_ = false;
    QTreeWidget* tree = Tree();
    tree->setRootIsDecorated(false);
    // Qt's tree starts with one column; from zero, the first AddColumn() makes column 0, which
    // holds the captions.
    tree->setColumnCount(0);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Otherwise Qt would widen the last column beyond the width given for it.
    tree->header()->setStretchLastSection(false);
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
}

TListView::~TListView()
{
    // The rows' widget items go with the widget; the program's rows are freed first.
    items_.clear();
}

QTreeWidget* TListView::Tree() const
{
    return static_cast<QTreeWidget*>(Widget());
}

void TListView::AddColumn(const UnicodeString& caption, int width)
{
    QTreeWidget* tree = Tree();
    const int index = tree->columnCount();
    // The column has to exist before its caption and width can be set.
    tree->setColumnCount(index + 1);
    QTreeWidgetItem* header = tree->headerItem();
    header->setText(index, caption);
    tree->setColumnWidth(index, width);
}

int TListView::ColumnCount() const
{
    return Tree()->columnCount();
}

UnicodeString TListView::ColumnCaption(int index) const
{
    return Tree()->headerItem()->text(index);
}

int TListView::ColumnWidth(int index) const
{
    return Tree()->columnWidth(index);
}

// Either way existing ticks are lost: turning boxes on starts every row unticked. Turning them off
// removes the state altogether, because Qt draws a box, if an empty one, for Unchecked.
void TListView::SetCheckboxes(bool on)
{
    checkboxes_ = on;
    for (const auto& item : items_) {
        if (on)
            item->row_->setCheckState(0, Qt::Unchecked);
        else
            item->row_->setData(0, Qt::CheckStateRole, QVariant());
    }
}

void TListView::SetRowSelect(bool on)
{
    rowSelect_ = on;
    Tree()->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

TListItem* TListView::Item(int index) const
{
    // An index outside the rows gives nullptr, which KeyDown() relies on when there is no current
    // row.
    return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
}

TListItem* TListView::Add()
{
    auto* row = new QTreeWidgetItem(Tree());
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    // The returned pointer stays valid until Clear() or the view's end: the vector may move its
    // unique_ptrs as it grows, but not the items.
    items_.push_back(std::make_unique<TListItem>(this, row));
    if (checkboxes_)
        row->setCheckState(0, Qt::Unchecked);
    return items_.back().get();
}

void TListView::Clear()
{
    // Items go before the tree's rows, so none is left pointing to a deleted row.
    items_.clear();
    Tree()->clear();
}

TListItem* TListView::Selected() const
{
    for (const auto& item : items_)
        if (item->Selected())
            return item.get();
    return nullptr;
}

void TListView::KeyDown(WORD& key, TShiftState shift)
{
    // The base class goes first and may change the key, so the test below sees what is left of it.
    TWinControl::KeyDown(key, shift);
    if (key != VK_SPACE || !shift.Empty() || !checkboxes_)
        return;
    if (TListItem* row = Item(Tree()->indexOfTopLevelItem(Tree()->currentItem())))
        row->SetChecked(!row->Checked());
    // A zero key marks the Space as used.
    key = 0;
}

void TListView::KeyPress(char16_t& key)
{
    TWinControl::KeyPress(key);
    if (key == u' ' && checkboxes_)
        key = 0;
}

void RegisterListViewClasses()
{
    RegisterComponentClass<TListView>("TListView", "TWinControl")
        .Bool("Checkboxes", [](TListView* l, bool v) { l->SetCheckboxes(v); })
        .Bool("RowSelect", [](TListView* l, bool v) { l->SetRowSelect(v); })
        .Ignored("ViewStyle")
        .Ignored("ReadOnly")
        .Ignored("HideSelection")
        .Ignored("GridLines");
    RegisterComponentClass<TComboBoxEx>("TComboBoxEx", "TComboBox");
}
