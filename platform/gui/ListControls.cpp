/*
 * Puts string lists and selection rules over Qt's list and combo widgets. The rows live in the
 * widgets alone: the two string-list adapters keep no copy and go to the widget on each call, so
 * both views of the rows agree. User actions arrive as Qt signals and end in Click() or Change(),
 * while changes made by the program are kept quiet by a flag or a signal blocker. The combo box
 * also remembers the width it was given, so that it can grow to fit its rows and shrink back
 * again.
 */
#include "ListControls.h"

#include "ControlWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace {

// Throws unless index is in 0..count-1. Insertions pass Count() + 1 so that the end counts as a
// place: with 3 rows, index 3 is valid for InsertObject but not for Get.
void checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// A row whose data was never set holds an invalid QVariant, which converts to 0 and so comes back
// as a null object.
TObject* objectOf(const QVariant& data)
{
    return reinterpret_cast<TObject*>(data.value<quintptr>());
}

// The pointer is stored as a plain number, so a row never owns its object: removing the row leaves
// the object alive.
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
        // The selected row takes the selection with it, as the system's list box does: no
        // neighbour becomes selected and no OnClick runs.
        const QSignalBlocker blocker(list());
        // Read before the row goes, because removing it can make a neighbour current.
        const bool selected = list()->currentRow() == index;
        // takeItem gives the item up to the caller, so it has to be deleted here.
        delete list()->takeItem(index);
        if (selected) {
            list()->setCurrentRow(-1);
            list()->clearSelection();
        }
    }
    void Clear() override { list()->clear(); }

private:
    // The cast is unchecked: it relies on the widget the TListBox constructor made.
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
        // Without sorting the base class decides the place; the search below is for sorted boxes.
        if (!combo_->Sorted())
            return TStrings::Add(s);
        int index = Count();
        // Searches from the end and stops at the first row that is not greater. Adding "b" to a,
        // b, b, c starts at 4, passes c, stops at 3, and so lands after both equal rows. It relies
        // on the rows already being in order.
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
        // Row and text are both saved: inserting may move the choice, and setting the current row
        // overwrites what the user has typed.
        const int current = box()->currentIndex();
        const QString text = box()->currentText();
        box()->insertItem(index, s, dataOf(object));
        // Follows the chosen row as it shifts. With row 2 chosen, inserting at 1 or 2 makes it row
        // 3, and inserting at 3 leaves it at 2; no choice stays no choice.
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
        // Clearing the box empties its edit field too, so typed text is saved and put back: only
        // the rows go.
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
    // Clicks are raised by the two connections below.
    clickOnMouseUp_ = false;
    list()->setSelectionMode(QAbstractItemView::SingleSelection);
    list()->setUniformItemSizes(true);
    // The user moving the selection (mouse or keys) is a click; so is a click on the row
    // already selected.
    QObject::connect(list(), &QListWidget::currentRowChanged, list(), [this](int row) {
        // Taking the focus makes a row current without selecting it: no choice, no click.
        if (changingByProgram_ || row < 0 || !list()->item(row)->isSelected())
            return;
        // Tells the itemClicked handler that this press has been reported. Without it, one mouse
        // click on a new row would raise Click() twice: at the change and at the release.
        clickedByChange_ = true;
        GuardedCall([this] { Click(); });
    });
    QObject::connect(list(), &QListWidget::itemClicked, list(), [this](QListWidgetItem*) {
        if (clickedByChange_) {
            // The mark covers a single click; the next click on the same row changes nothing and
            // must be reported from here.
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
    // A null list empties the box.
    if (items)
        items_->Assign(*items);
    else
        items_->Clear();
}

int TListBox::ItemIndex() const
{
    // The current row counts only while it is selected, so a list that merely has the focus
    // answers -1 until the user picks a row.
    const int row = list()->currentRow();
    return row >= 0 && list()->item(row)->isSelected() ? row : -1;
}

// Any index outside the rows selects none: with 3 rows, both -1 and 3 do. The flag silences the
// row-change handler while the list's signals still run.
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
    // Emptying the list can change the current row, which must not pass for a click.
    changingByProgram_ = true;
    list()->clear();
    changingByProgram_ = false;
}

int TListBox::ItemAtPos(const TPoint& point, bool existing) const
{
    // itemAt expects viewport coordinates, while the point is relative to the whole list including
    // its frame.
    const QPoint viewport = list()->viewport()->mapFrom(list(), QPoint(point.X, point.Y));
    const int row = list()->row(list()->itemAt(viewport));
    // Where no row lies under the point, row is -1. With 3 rows the caller then gets -1 if
    // existing is true, and 3, the place after the last row, if it is false.
    if (row >= 0 || existing)
        return row;
    return Count();
}

void TListBox::SetTabStop(bool tabStop)
{
    TWinControl::SetTabStop(tabStop);
    // Without a tab stop the Tab key passes the list by, but a mouse click still focuses it.
    list()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // A selection moved by keys sets the mark with no itemClicked to clear it, and the next click
    // on that row would be swallowed. This has to run before the list handles the press, or the
    // mark of the new change would be lost.
    clickedByChange_ = false;
    TWinControl::MouseDown(button, shift, x, y);
}

void TListBox::FontChanged()
{
    TWinControl::FontChanged();
    list()->setFont(Font()->ToQFont());
}

namespace {

// Set on a combo box's window whose closed face shows its rows without their pictures.
const char* const ClosedFaceWithoutPicture = "closedFaceWithoutPicture";

// A combo box's window: it fits its rows each time it shows, and its closed face leaves out the
// row's picture when its box is too narrow for both (TComboBox::FitItems).
class ComboBoxWidget : public ForwardingWidget<QComboBox> {
public:
    ComboBoxWidget() : ForwardingWidget<QComboBox>(false) {}

protected:
    // Fits before the base class handles the event. This also catches up on fitting skipped while
    // the box was loading or hidden.
    void showEvent(QShowEvent* e) override
    {
        if (auto* c = dynamic_cast<TComboBox*>(control()))
            GuardedCall([c] { c->FitItems(); });
        ForwardingWidget<QComboBox>::showEvent(e);
    }
    // Normally Qt paints the face. With the property set, the same style parts are drawn from an
    // option without the icon; the rows keep theirs, so the open list still shows them.
    void paintEvent(QPaintEvent* e) override
    {
        if (!property(ClosedFaceWithoutPicture).toBool()) {
            ForwardingWidget<QComboBox>::paintEvent(e);
            return;
        }
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentIcon = QIcon();
        option.iconSize = QSize();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

} // namespace

TComboBox::TComboBox(TComponent* owner)
    : TWinControl(owner, new ComboBoxWidget), items_(new ComboBoxStrings(this))
{
    eraseBackground_ = false;
    clickOnMouseUp_ = false;
    // Matches the initial style_, csDropDown. It must come before connectEditor(), since the box
    // has an editor only while it is editable.
    box()->setEditable(true);
    // Pressing Enter must not add the typed text as a new row.
    box()->setInsertPolicy(QComboBox::NoInsert);
    box()->setMaxVisibleItems(8);
    // Qt emits activated for a choice by the user, not for setCurrentIndex, so program changes do
    // not reach Change() this way.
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

// Must run again whenever the box becomes editable, because Qt then makes a new line edit and the
// old connection went with the old one. textEdited reports typing but not setText, so text set by
// the program raises no OnChange.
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
    // Every other style, the owner-drawn ones included, is list-only here. Moving between two
    // styles of the same group just stores the style.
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
    // Typing leaves Qt's current index alone. After choosing "Blue" and deleting a letter the
    // index still names that row, so the texts are compared and the answer is -1.
    if (index >= 0 && box()->isEditable() && box()->currentText() != box()->itemText(index))
        return -1;
    return index;
}

void TComboBox::SetItemIndex(int index)
{
    const QSignalBlocker blocker(box());
    box()->setCurrentIndex(index >= 0 && index < box()->count() ? index : -1);
    // If no row was current, setCurrentIndex(-1) changes nothing and typed text would remain;
    // clear it explicitly.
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
    // Matches the whole text, letter case included; findText gives -1 when no row has it.
    const int index = box()->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (box()->isEditable()) {
        box()->setCurrentIndex(index);
        // Comes after setCurrentIndex, which replaces the edit field's text with the row's.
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
    // A separate copy is needed because the box is the storage behind items_, and clear() below
    // empties it. Turning sorting off leaves the rows where they are.
    TStringList rows;
    rows.Assign(*items_);
    rows.CaseSensitive = false;
    // Rows with equal texts must all survive the sort.
    rows.Duplicates = dupAccept;
    rows.SetSorted(true);
    // The choice is remembered by text, since sorting changes row numbers, and must be read before
    // the box is cleared.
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
    // Zero and negative counts become 1.
    box()->setMaxVisibleItems(std::max(1, count));
}

void TComboBox::SetTabStop(bool tabStop)
{
    TWinControl::SetTabStop(tabStop);
    box()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TComboBox::SetBounds(int left, int top, int width, int height)
{
    // Remembers the width asked for, not the fitted one. If a box given 100 and fitted to 140
    // recorded 140, shorter rows could never bring it back to 100.
    if (!fitting_)
        givenWidth_ = width;
    TWinControl::SetBounds(left, top, width, height);
}

void TComboBox::FontChanged()
{
    TWinControl::FontChanged();
    // A hidden box is fitted by its show event instead.
    if (box()->isVisible())
        FitItems();
}

void TComboBox::FitItems()
{
    QComboBox* b = box();
    // Boxes of other styles, empty boxes and boxes still loading keep their width.
    if (style_ != csDropDownList || b->count() == 0 || Loading())
        return;
    if (givenWidth_ < 0)
        givenWidth_ = Width();
    const QFontMetrics metrics(b->font());
    int textWidth = 0;
    bool pictures = false;
    for (int i = 0; i < b->count(); ++i) {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(b->itemText(i)));
        pictures = pictures || !b->itemIcon(i).isNull();
    }
    const int pictureWidth = pictures ? b->iconSize().width() + 4 : 0;
    QStyleOptionComboBox option;
    option.initFrom(b);
    option.editable = false;
    option.iconSize = b->iconSize();
    // Turns a content width into the width of the whole closed box by letting the style add its
    // frame and arrow, so that the results compare directly with Width().
    const auto need = [&](int contents) {
        return b->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(contents, metrics.height()), b).width();
    };
    // The room to the right: up to the parent's inner edge, short of any control beside the box.
    int room = givenWidth_;
    if (TWinControl* parent = Parent()) {
        int right = parent->ClientWidth() - 2;
        for (int i = 0; i < parent->ControlCount(); ++i) {
            const TControl* c = parent->Controls(i);
            // A neighbour counts if it is visible, starts right of the given width and shares some
            // height with the box: for a box at top 20, height 21, a control at top 40 counts and
            // one at 41 does not. Measuring from givenWidth_, not the fitted width, gives repeated
            // runs the same answer.
            if (c != this && c->Visible() && c->Left() >= Left() + givenWidth_ && c->Top() < Top() + Height() && c->Top() + c->Height() > Top())
                right = std::min(right, c->Left() - 2);
        }
        room = std::max(givenWidth_, right - Left());
    }
    const int whole = need(textWidth + pictureWidth);
    // Example: given 100 at left 10, parent 200 wide, neighbour at 150. The right limit is
    // min(198, 148) = 148, so room is 138; if whole is 160, the box becomes 138 wide.
    const int width = std::max(givenWidth_, std::min(whole, room));
    if (width != Width()) {
        fitting_ = true;
        TWinControl::SetBounds(Left(), Top(), width, Height());
        fitting_ = false;
    }
    // The picture is dropped only where that helps. At width 138 and whole 160, text needing 130
    // shows without its picture; text needing 145 would be cut either way, so the picture stays.
    b->setProperty(ClosedFaceWithoutPicture, pictures && width < whole && need(textWidth) <= width);
    // The drop-down list is sized by its rows, pictures included, however narrow the closed box
    // is.
    b->view()->setMinimumWidth(textWidth + pictureWidth + 2 * b->view()->frameWidth() + 16);
    b->update();
}

// Picking a row and typing both end here, so an override sees each of them.
void TComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}
