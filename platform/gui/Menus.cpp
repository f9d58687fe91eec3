/*
 * Keeps trees of menu items, shows them through Qt menus and turns shortcut texts into key codes
 * and back. The tree is the lasting state: FillPlatformMenu copies it into a QMenu, and a refill
 * throws that copy away and builds it again. Setters that affect what a menu shows report through
 * changed(), which climbs to the root item and tells the menu that owns it. Choices and shortcuts
 * both end in TMenuItem::Click. Popup runs OnPopup, then asks either the installed handler or a
 * modal QMenu for an item, and clicks the answer.
 */
#include "Menus.h"

#include "Application.h"
#include "ImgList.h"
#include "VirtualKeys.h"

#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace {

// Returned by reference so that SetPopupMenuHandler can swap it in place; an empty handler means
// the platform's own menu.
TPopupMenuHandler& popupHandler()
{
    static TPopupMenuHandler handler;
    return handler;
}

// Drops each "&" and keeps the character after it, so "Save && E&xit" gives "Save & Exit". An "&"
// at the very end has nothing to mark and stays.
UnicodeString withoutAccessMarks(const UnicodeString& caption)
{
    UnicodeString plain;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        plain += caption[i];
    }
    return plain;
}

// Access keys that several items of one menu share: each press moves the highlight to the next
// such item, wrapping, without running it or opening its sub-menu; Return then runs it. A key
// that one item alone has is left to the menu, which runs that item at once.
class SharedAccessKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl and Meta combinations are left to the menu, and so are keys without exactly one
        // character of text. That also lets the Down presses sent below pass through this same
        // filter.
        if ((key->modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier)) || key->text().size() != 1)
            return false;
        // QKeySequence::mnemonic answers Alt plus the upper-case letter, so the typed character is
        // put in that form, whether or not Alt is held.
        const QKeySequence pressed(Qt::ALT | QKeyCombination::fromCombined(key->text().at(0).toUpper().unicode()).key());
        QList<QAction*> sharing;
        for (QAction* action : menu->actions())
            if (action->isVisible() && action->isEnabled() && !action->isSeparator() && QKeySequence::mnemonic(action->text()) == pressed)
                sharing << action;
        if (sharing.size() < 2)
            return false;
        // indexOf gives -1 when the highlight is on none of the sharing items, so the first press
        // picks number 0. With three sharing items, number 2 wraps to (2 + 1) % 3 = 0.
        const qsizetype at = sharing.indexOf(menu->activeAction());
        QAction* next = sharing[(at + 1) % sharing.size()];
        // The arrow keys move the highlight without opening a sub-menu, as the access key should.
        for (qsizetype step = 0; step < menu->actions().size() && menu->activeAction() != next; ++step) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &down);
        }
        return true;
    }
};

// Watches every menu the platform fills.
void watchAccessKeys(QMenu* menu)
{
    // The filter belongs to the application object and goes with it; the QPointer then reads null
    // and a new filter is made.
    static QPointer<SharedAccessKeys> filter;
    if (!filter)
        filter = new SharedAccessKeys(qApp);
    // Qt moves a filter that is already installed instead of adding it twice, so refilling a menu
    // does not make a key press count double.
    menu->installEventFilter(filter);
}

// Key names of shortcut texts beside single letters, digits and F1..F24.
const std::vector<std::pair<const char*, WORD>> keyNames = {
    {"BkSp", VK_BACK}, {"Tab", 0x09}, {"Enter", 0x0D}, {"Esc", 0x1B}, {"Space", 0x20},
    {"PgUp", VK_PRIOR}, {"PgDn", 0x22}, {"End", 0x23}, {"Home", 0x24}, {"Left", VK_LEFT},
    {"Up", 0x26}, {"Right", 0x27}, {"Down", 0x28}, {"Ins", 0x2D}, {"Del", VK_DELETE}};

// The item chosen in the platform's own menu, shown modally at the point.
TMenuItem* runPlatformPopup(TPopupMenu* menu, int x, int y)
{
    QMenu qmenu;
    // Filled with shortcutKeys on, so leaf actions are not connected to Click. The caller clicks
    // the returned item, and the choice runs once.
    FillPlatformMenu(&qmenu, menu->Items());
    QAction* chosen = qmenu.exec(QPoint(x, y));
    // exec answers null when the menu is dismissed; otherwise the action's data holds the item
    // pointer that FillPlatformMenu stored.
    return chosen ? static_cast<TMenuItem*>(chosen->data().value<void*>()) : nullptr;
}

unsigned& popupCount()
{
    static unsigned count = 0;
    return count;
}

} // namespace

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem()
{
    BeginDestruction();
    // Sub-items leave through Remove on this item as they are freed, so this must happen while the
    // list still exists. Then the item leaves its own parent, which would otherwise keep a
    // dangling pointer.
    Clear();
    if (parent_)
        parent_->Remove(this);
}

void TMenuItem::SetCaption(const UnicodeString& caption)
{
    caption_ = caption;
    accessKey_ = false;
    changed();
}

void TMenuItem::SetCaptionWithAccessKey(const UnicodeString& caption)
{
    caption_ = caption;
    accessKey_ = true;
    changed();
}

UnicodeString TMenuItem::PlatformCaption() const
{
    if (accessKey_)
        return caption_;
    // Works on a copy, because replace changes the string in place. A plain "A&B" becomes "A&&B",
    // which the platform shows as "A&B".
    UnicodeString text = caption_;
    return text.replace(u'&', QStringLiteral("&&"));
}

void TMenuItem::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    changed();
}

void TMenuItem::SetVisible(bool visible)
{
    visible_ = visible;
    changed();
}

void TMenuItem::SetImageIndex(int index)
{
    imageIndex_ = index;
    changed();
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    shortCut_ = shortCut;
    changed();
}

void TMenuItem::SetChecked(bool checked)
{
    checked_ = checked;
    // Only checking a radio item touches its siblings; unchecking one may leave the group with
    // none checked. The others are cleared directly, so the menu hears of one change, for this
    // item.
    if (checked && radioItem_ && parent_) {
        for (TMenuItem* other : parent_->items_) {
            if (other != this && other->radioItem_ && other->groupIndex_ == groupIndex_)
                other->checked_ = false;
        }
    }
    changed();
}

TMenu* TMenuItem::GetParentMenu() const
{
    // Only a root item has menu_ set, so the walk must reach the top; a tree that is in no menu
    // gives nullptr.
    const TMenuItem* root = this;
    while (root->parent_)
        root = root->parent_;
    return root->menu_;
}

void TMenuItem::changed(bool structure)
{
    if (TMenu* menu = GetParentMenu(); menu && !Destroying())
        menu->ItemChanged(this, structure);
}

int TMenuItem::MenuIndex() const
{
    if (!parent_)
        return -1;
    const auto it = std::find(parent_->items_.begin(), parent_->items_.end(), this);
    return int(it - parent_->items_.begin());
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item || item == this)
        return;
    // Refuses any ancestor of this item, which would close the tree into a loop and make the
    // upward walks endless. It runs before anything is moved, so a throw leaves both trees as they
    // were.
    for (const TMenuItem* p = this; p; p = p->parent_) {
        if (p == item)
            throw EComponentError(QStringLiteral("a menu item cannot hold itself"));
    }
    if (item->parent_)
        item->parent_->Remove(item);
    // Clamped after the removal, since a move within one parent shortens the list. With A, B, C,
    // Insert(3, A) finds Count() at 2 and gives B, C, A.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    changed(true);
}

void TMenuItem::Remove(TMenuItem* item)
{
    // An item that is not a direct sub-item is ignored, and its parent_ is left alone.
    const auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    item->parent_ = nullptr;
    changed(true);
}

void TMenuItem::Delete(int index)
{
    // The item's destructor takes it out of items_. An index out of range, negative ones included,
    // makes at() throw std::out_of_range.
    delete items_.at(size_t(index));
}

void TMenuItem::Clear()
{
    // The loop ends because each destructor removes its item from this list through Remove.
    while (!items_.empty())
        delete items_.back();
}

TMenuItem* TMenuItem::Find(const UnicodeString& caption) const
{
    // Looks at direct sub-items only and answers the first match. Marks are stripped from the
    // wanted text too, so "&Open" and "open" both find an item captioned "&Open" with an access
    // key.
    const UnicodeString wanted = withoutAccessMarks(caption);
    for (TMenuItem* item : items_) {
        const UnicodeString shown = item->accessKey_ ? withoutAccessMarks(item->caption_) : item->caption_;
        if (shown.compare(wanted, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

void TMenuItem::SetParentComponent(TComponent* parent)
{
    if (auto* menu = dynamic_cast<TMenu*>(parent))
        menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(parent))
        item->Add(this);
}

void TMenuItem::Click()
{
    if (!enabled_)
        return;
    // A plain item toggles, while a radio item always ends up checked, so clicking the checked one
    // again does not clear its group. This comes before OnClick, so the handler sees the new
    // state.
    if (autoCheck_)
        SetChecked(!checked_ || radioItem_);
    if (OnClick)
        OnClick(this);
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr))
{
    items_->menu_ = this;
}

TMenu::~TMenu()
{
    // Cut the link first: while the tree is freed, its items then find no menu to report to, and
    // ItemChanged is not called on a menu being destroyed.
    items_->menu_ = nullptr;
    delete items_;
}

void TMenu::SetImages(TImageList* images)
{
    SetReference(images_, images);
    // Passing the root with structure set marks the whole menu as changed, since any item may show
    // a picture.
    ItemChanged(items_, true);
}

void TMenu::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The list is not owned, so the pointer is dropped when the list goes away, before a refill
    // could read it.
    if (operation == opRemove && component == images_) {
        images_ = nullptr;
        ItemChanged(items_, true);
    }
}

bool TMenu::IsShortCut(TShortCut shortCut)
{
    TMenuItem* item = FindItemByShortCut(shortCut);
    if (!item)
        return false;
    std::vector<TMenuItem*> parents;
    // Climbs from the item and inserts at the front, which leaves the parents in top-down order.
    // The root is left out, as it is no visible entry.
    for (TMenuItem* p = item->Parent(); p && p != items_; p = p->Parent())
        parents.insert(parents.begin(), p);
    for (TMenuItem* p : parents)
        p->Click();
    // The parents' handlers may have disabled or hidden the item, or the way to it.
    if (FindItemByShortCut(shortCut) == item)
        item->Click();
    // The key counts as handled even when the second lookup no longer found the item and nothing
    // was clicked.
    return true;
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut shortCut) const
{
    // Items without a shortcut hold scNone, so searching for it would match the first of them.
    if (shortCut == scNone)
        return nullptr;
    // An explicit stack takes the place of recursion. A hidden or disabled item is not pushed,
    // which shuts off its whole branch. The last branch pushed is searched first, so if two
    // sub-menus side by side share a shortcut, the later one wins.
    std::vector<const TMenuItem*> pending{items_};
    while (!pending.empty()) {
        const TMenuItem* item = pending.back();
        pending.pop_back();
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem* sub = item->Items(i);
            if (!sub->Visible() || !sub->Enabled())
                continue;
            if (sub->ShortCut() == shortCut)
                return sub;
            pending.push_back(sub);
        }
    }
    return nullptr;
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

void TPopupMenu::SetPopupComponent(TComponent* component)
{
    SetReference(popupComponent_, component);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation)
{
    TMenu::Notification(component, operation);
    if (operation == opRemove && component == popupComponent_)
        popupComponent_ = nullptr;
}

void TPopupMenu::Popup(int X, int Y)
{
    // Counted before OnPopup and whatever the user then does, so a dismissed menu counts as well.
    ++popupCount();
    if (OnPopup)
        OnPopup(this);
    TMenuItem* chosen = popupHandler() ? popupHandler()(this, X, Y) : runPlatformPopup(this, X, Y);
    if (chosen)
        chosen->Click();
}

unsigned PopupMenusShown()
{
    return popupCount();
}

TPopupMenuHandler SetPopupMenuHandler(TPopupMenuHandler handler)
{
    // Hands back the old handler, which TScopedPopupMenuHandler needs to restore it at the end of
    // its lifetime.
    return std::exchange(popupHandler(), std::move(handler));
}

void FillPlatformMenu(QMenu* menu, TMenuItem* root, bool shortcutKeys)
{
    // Adds to whatever the menu already holds; RefillPlatformMenu is the one that empties it
    // first.
    watchAccessKeys(menu);
    const TMenu* owner = root->GetParentMenu();
    const TImageList* images = owner ? owner->Images() : nullptr;
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        // Hidden items get no action at all, so positions in the platform menu can differ from
        // MenuIndex.
        if (!item->Visible())
            continue;
        if (item->IsLine()) {
            menu->addSeparator();
            continue;
        }
        UnicodeString text = item->PlatformCaption();
        // A bar's shortcuts are the form's to run; the menu only shows them after a tab.
        if (!shortcutKeys && item->ShortCut() != scNone)
            text += u'\t' + ShortCutToText(item->ShortCut());
        QAction* action = nullptr;
        if (item->Count() > 0) {
            QMenu* sub = menu->addMenu(text);
            // The parent's OnClick runs as its sub-menu opens, so it can prepare the sub-items.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, item, shortcutKeys] {
                GuardedCall([&] {
                    // Click first, refill second, so that items the handler adds, hides or checks
                    // are in the menu when it opens.
                    item->Click();
                    RefillPlatformMenu(sub, item, shortcutKeys);
                });
            });
            FillPlatformMenu(sub, item, shortcutKeys);
            action = sub->menuAction();
        } else {
            action = menu->addAction(text);
            // Kept as a plain pointer for runPlatformPopup to read back, so the item must outlive
            // the action.
            action->setData(QVariant::fromValue(static_cast<void*>(item)));
            // A pop-up menu clicks the item it answers; a bar's menu clicks at the choice.
            if (!shortcutKeys)
                QObject::connect(action, &QAction::triggered, action, [item] { GuardedCall([&] { item->Click(); }); });
        }
        action->setEnabled(item->Enabled());
        // Only a checked item gets a checkable action; the state itself lives in the TMenuItem,
        // and the action just shows it.
        if (item->Checked()) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        // An index of -1 or past the end of the list shows no picture.
        if (images && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count())
            action->setIcon(QIcon(QPixmap::fromImage(images->Image(item->ImageIndex()))));
        if (shortcutKeys && item->ShortCut() != scNone)
            action->setShortcut(QKeySequence(ShortCutToText(item->ShortCut())));
        action->setShortcutVisibleInContextMenu(true);
    }
}

void RefillPlatformMenu(QMenu* menu, TMenuItem* root, bool shortcutKeys)
{
    // Deleting a direct sub-menu frees the ones nested in it too, so the loop below need not look
    // deeper.
    menu->clear();
    // Sub-menus are children of the menu and outlive clear(); the fill makes new ones.
    for (QMenu* old : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        delete old;
    FillPlatformMenu(menu, root, shortcutKeys);
}

TShortCut ShortCut(WORD key, bool shift, bool ctrl, bool alt)
{
    // The mask keeps the key out of the modifier bits. Shift+Ctrl+S is 0x53 | 0x2000 | 0x4000 =
    // 0x6053.
    TShortCut s = TShortCut(key & 0xFF);
    if (shift)
        s |= scShift;
    if (ctrl)
        s |= scCtrl;
    if (alt)
        s |= scAlt;
    return s;
}

TShortCut TextToShortCut(const UnicodeString& text)
{
    QStringList parts = text.split(u'+');
    // "Ctrl++" names the plus key.
    if (text.endsWith(u"++")) {
        parts.removeLast();
        parts.last() = QStringLiteral("+");
    }
    if (parts.isEmpty())
        return scNone;
    // The last part is the key and those before it are modifiers, in any order or case. One
    // unknown modifier makes the whole text scNone.
    const QString key = parts.takeLast().trimmed();
    bool shift = false, ctrl = false, alt = false;
    for (const QString& part : parts) {
        const QString m = part.trimmed();
        if (m.compare(u"Shift", Qt::CaseInsensitive) == 0)
            shift = true;
        else if (m.compare(u"Ctrl", Qt::CaseInsensitive) == 0)
            ctrl = true;
        else if (m.compare(u"Alt", Qt::CaseInsensitive) == 0)
            alt = true;
        else
            return scNone;
    }
    // Stays 0 until a rule below knows the key, so an empty or unknown name ends as scNone.
    WORD vk = 0;
    // Virtual-key codes of digits and letters equal their upper-case ASCII codes, so "s" gives
    // 0x53. Letters and digits beyond ASCII are kept out because they have no such code.
    if (key.size() == 1 && key[0].isLetterOrNumber() && key[0].unicode() < 128) {
        vk = WORD(key[0].toUpper().unicode());
    } else if (key.size() >= 2 && (key[0] == u'F' || key[0] == u'f')) {
        bool ok = false;
        // "F5" leaves "5" and gives VK_F1 + 4; "F25" or "Fx" sets nothing.
        const int n = key.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 24)
            vk = WORD(VK_F1 + n - 1);
    }
    for (const auto& [name, code] : keyNames) {
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            vk = code;
    }
    return vk ? ShortCut(vk, shift, ctrl, alt) : scNone;
}

UnicodeString ShortCutToText(TShortCut shortCut)
{
    const WORD vk = shortCut & 0xFF;
    UnicodeString name;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        name = QChar(vk);
    else if (vk >= VK_F1 && vk < VK_F1 + 24)
        name = QStringLiteral("F%1").arg(vk - VK_F1 + 1);
    for (const auto& [n, code] : keyNames) {
        if (code == vk)
            name = QLatin1String(n);
    }
    // A key without a name gives empty text even when modifiers are set, never a bare "Ctrl+".
    if (name.isEmpty())
        return UnicodeString();
    // Modifiers come out in a fixed order, so 0x6053 reads "Shift+Ctrl+S" however it was typed;
    // TextToShortCut turns that back into 0x6053.
    UnicodeString text;
    if (shortCut & scShift)
        text += QStringLiteral("Shift+");
    if (shortCut & scCtrl)
        text += QStringLiteral("Ctrl+");
    if (shortCut & scAlt)
        text += QStringLiteral("Alt+");
    return text + name;
}
