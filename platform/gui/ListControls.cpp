#include "ListControls.h"

#include "ControlWidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

void checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

TObject* objectOf(const QVariant& data)
{
    return reinterpret_cast<TObject*>(data.value<quintptr>());
}

QVariant dataOf(TObject* object)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(object));
}

// The list box's rows as a string list.
class ListBoxStrings : public TStrings {
public:
    explicit ListBoxStrings(const TListBox* box) : box_(box) {}
    int Count() const override { return list()->count(); }
    UnicodeString Get(int index) const override
    {
        checkIndex(index, Count());
        return list()->item(index)->text();
    }
    void Put(int index, const UnicodeString& s) override
    {
        checkIndex(index, Count());
        list()->item(index)->setText(s);
    }
    TObject* GetObject(int index) const override
    {
        checkIndex(index, Count());
        return objectOf(list()->item(index)->data(Qt::UserRole));
    }
    void PutObject(int index, TObject* object) override
    {
        checkIndex(index, Count());
        list()->item(index)->setData(Qt::UserRole, dataOf(object));
    }
    void InsertObject(int index, const UnicodeString& s, TObject* object) override
    {
        checkIndex(index, Count() + 1);
        auto* item = new QListWidgetItem(s);
        item->setData(Qt::UserRole, dataOf(object));
        list()->insertItem(index, item);
    }
    void Delete(int index) override
    {
        checkIndex(index, Count());
        delete list()->takeItem(index);
    }
    void Clear() override { list()->clear(); }

private:
    QListWidget* list() const { return static_cast<QListWidget*>(box_->Widget()); }
    const TListBox* box_;
};

// The combo box's rows as a string list.
class ComboBoxStrings : public TStrings {
public:
    explicit ComboBoxStrings(const TComboBox* combo) : combo_(combo) {}
    int Count() const override { return box()->count(); }
    UnicodeString Get(int index) const override
    {
        checkIndex(index, Count());
        return box()->itemText(index);
    }
    // A sorted box puts the text in its place (after equal ones).
    int Add(const UnicodeString& s) override
    {
        if (!combo_->Sorted())
            return TStrings::Add(s);
        int index = Count();
        while (index > 0 && CompareText(Get(index - 1), s) > 0)
            --index;
        InsertObject(index, s, nullptr);
        return index;
    }
    void Put(int index, const UnicodeString& s) override
    {
        checkIndex(index, Count());
        box()->setItemText(index, s);
    }
    TObject* GetObject(int index) const override
    {
        checkIndex(index, Count());
        return objectOf(box()->itemData(index));
    }
    void PutObject(int index, TObject* object) override
    {
        checkIndex(index, Count());
        box()->setItemData(index, dataOf(object));
    }
    void InsertObject(int index, const UnicodeString& s, TObject* object) override
    {
        checkIndex(index, Count() + 1);
        // The platform box chooses its first row when filled; ours keeps the choice as it is.
        const QSignalBlocker blocker(box());
        const int current = box()->currentIndex();
        const QString text = box()->currentText();
        box()->insertItem(index, s, dataOf(object));
        box()->setCurrentIndex(current < 0 ? -1 : current + (index <= current ? 1 : 0));
        if (box()->isEditable())
            box()->setEditText(text);
    }
    void Delete(int index) override
    {
        checkIndex(index, Count());
        const QSignalBlocker blocker(box());
        box()->removeItem(index);
    }
    void Clear() override
    {
        const QSignalBlocker blocker(box());
        const QString text = box()->currentText();
        box()->clear();
        if (box()->isEditable())
            box()->setEditText(text);
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(combo_->Widget()); }
    const TComboBox* combo_;
};

} // namespace

TListBox::TListBox(TComponent* owner)
    : TWinControl(owner, new ForwardingWidget<QListWidget>(false)), items_(new ListBoxStrings(this))
{
    eraseBackground_ = false;
    clickOnMouseUp_ = false;
    list()->setSelectionMode(QAbstractItemView::SingleSelection);
    list()->setUniformItemSizes(true);
    // The user moving the selection (mouse or keys) is a click; so is a click on the row
    // already selected.
    QObject::connect(list(), &QListWidget::currentRowChanged, list(), [this](int row) {
        if (changingByProgram_ || row < 0)
            return;
        clickedByChange_ = true;
        GuardedCall([this] { Click(); });
    });
    QObject::connect(list(), &QListWidget::itemClicked, list(), [this](QListWidgetItem*) {
        if (clickedByChange_) {
            clickedByChange_ = false;
            return;
        }
        GuardedCall([this] { Click(); });
    });
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox()
{
    delete items_;
}

QListWidget* TListBox::list() const
{
    return static_cast<QListWidget*>(Widget());
}

void TListBox::SetItems(const TStrings* items)
{
    if (items)
        items_->Assign(*items);
    else
        items_->Clear();
}

int TListBox::ItemIndex() const
{
    return list()->currentRow();
}

void TListBox::SetItemIndex(int index)
{
    changingByProgram_ = true;
    if (index < 0 || index >= Count()) {
        list()->setCurrentRow(-1);
        list()->clearSelection();
    } else {
        list()->setCurrentRow(index);
        list()->scrollToItem(list()->item(index));
    }
    changingByProgram_ = false;
}

int TListBox::Count() const
{
    return list()->count();
}

void TListBox::Clear()
{
    changingByProgram_ = true;
    list()->clear();
    changingByProgram_ = false;
}

int TListBox::ItemAtPos(const TPoint& point, bool existing) const
{
    const QPoint viewport = list()->viewport()->mapFrom(list(), QPoint(point.X, point.Y));
    const int row = list()->row(list()->itemAt(viewport));
    if (row >= 0 || existing)
        return row;
    return Count();
}

void TListBox::SetTabStop(bool tabStop)
{
    TWinControl::SetTabStop(tabStop);
    list()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    clickedByChange_ = false;
    TWinControl::MouseDown(button, shift, x, y);
}

void TListBox::FontChanged()
{
    TWinControl::FontChanged();
    list()->setFont(Font()->ToQFont());
}

TComboBox::TComboBox(TComponent* owner)
    : TWinControl(owner, new ForwardingWidget<QComboBox>(false)), items_(new ComboBoxStrings(this))
{
    eraseBackground_ = false;
    clickOnMouseUp_ = false;
    box()->setEditable(true);
    box()->setInsertPolicy(QComboBox::NoInsert);
    box()->setMaxVisibleItems(8);
    QObject::connect(box(), &QComboBox::activated, box(), [this](int) { GuardedCall([this] { Change(); }); });
    connectEditor();
    SetTabStop(true);
    SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox()
{
    delete items_;
}

QComboBox* TComboBox::box() const
{
    return static_cast<QComboBox*>(Widget());
}

void TComboBox::connectEditor()
{
    if (QLineEdit* edit = box()->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, box(), [this](const QString&) { GuardedCall([this] { Change(); }); });
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    const bool editable = style == csDropDown || style == csSimple;
    if (editable == box()->isEditable())
        return;
    const QString text = box()->currentText();
    box()->setEditable(editable);
    if (editable) {
        box()->setInsertPolicy(QComboBox::NoInsert);
        box()->setEditText(text);
        connectEditor();
    }
}

void TComboBox::SetItems(const TStrings* items)
{
    if (items)
        items_->Assign(*items);
    else
        items_->Clear();
}

int TComboBox::ItemIndex() const
{
    const int index = box()->currentIndex();
    if (index >= 0 && box()->isEditable() && box()->currentText() != box()->itemText(index))
        return -1;
    return index;
}

void TComboBox::SetItemIndex(int index)
{
    const QSignalBlocker blocker(box());
    box()->setCurrentIndex(index >= 0 && index < box()->count() ? index : -1);
    if (index < 0 && box()->isEditable())
        box()->setEditText(QString());
}

UnicodeString TComboBox::Text() const
{
    return box()->currentText();
}

void TComboBox::SetText(const UnicodeString& text)
{
    const QSignalBlocker blocker(box());
    const int index = box()->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (box()->isEditable()) {
        box()->setCurrentIndex(index);
        box()->setEditText(text);
    } else {
        box()->setCurrentIndex(index);
    }
}

void TComboBox::SetSorted(bool sorted)
{
    sorted_ = sorted;
    if (!sorted || items_->Count() < 2)
        return;
    TStringList rows;
    rows.Assign(*items_);
    rows.CaseSensitive = false;
    rows.Duplicates = dupAccept;
    rows.SetSorted(true);
    const UnicodeString chosen = ItemIndex() >= 0 ? items_->Get(ItemIndex()) : UnicodeString();
    const QSignalBlocker blocker(box());
    box()->clear();
    for (int i = 0; i < rows.Count(); ++i)
        box()->addItem(rows.Get(i), QVariant::fromValue(reinterpret_cast<quintptr>(rows.GetObject(i))));
    box()->setCurrentIndex(chosen.isEmpty() ? -1 : items_->IndexOf(chosen));
}

int TComboBox::DropDownCount() const
{
    return box()->maxVisibleItems();
}

void TComboBox::SetDropDownCount(int count)
{
    box()->setMaxVisibleItems(std::max(1, count));
}

void TComboBox::SetTabStop(bool tabStop)
{
    TWinControl::SetTabStop(tabStop);
    box()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}
