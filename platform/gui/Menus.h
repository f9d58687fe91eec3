// Menus: items with captions, access keys, check marks and sub-items, and the pop-up menu.
#pragma once

#include "Component.h"

#include "platform/rtl/Types.h"
#include "platform/rtl/WinTypes.h"

#include <functional>
#include <vector>

class QMenu;
class QMenuBar;
class TForm;
class TImageList;
class TMenu;

// A key with its modifiers: the virtual-key code in the low byte, scShift, scCtrl and scAlt above.
using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// One menu command, or a sub-menu of further items; "-" as the caption makes a separator line.
// An item frees its sub-items.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    // The text as it was given.
    UnicodeString Caption() const { return caption_; }
    // Sets a text that shows exactly as given: an "&" shows as "&" (a file path, say).
    void SetCaption(const UnicodeString& caption);
    // Sets a text in which "&" marks the access key and "&&" shows one ampersand, as form
    // descriptions write captions.
    void SetCaptionWithAccessKey(const UnicodeString& caption);
    // True when "&" in the caption marks the access key.
    bool CaptionHasAccessKey() const { return accessKey_; }
    // The caption as the platform's menus take it ("&" marks the access key there).
    UnicodeString PlatformCaption() const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // Whether a check mark shows beside the caption.
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    // The picture beside the caption: an index into the menu's Images (-1 for none).
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    // Checked radio items of one GroupIndex exclude each other.
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool radioItem) { radioItem_ = radioItem; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index) { groupIndex_ = index; }
    // Checks the item on every click.
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool autoCheck) { autoCheck_ = autoCheck; }
    // The key that runs the item from its form (scNone for none).
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut shortCut);
    UnicodeString Hint() const { return hint_; }
    void SetHint(const UnicodeString& hint) { hint_ = hint; }
    // True for a separator line.
    bool IsLine() const { return caption_ == u"-"; }

    // Number of sub-items, and each in order.
    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(size_t(index)); }
    // The item this one is a sub-item of, or nullptr.
    TMenuItem* Parent() const { return parent_; }
    // The menu whose tree holds the item, or nullptr.
    TMenu* GetParentMenu() const;
    // The position among the parent's sub-items (-1 without a parent).
    int MenuIndex() const;
    // Appends a sub-item (taking it from its previous parent).
    void Add(TMenuItem* item);
    // Puts a sub-item at `index` (0..Count).
    void Insert(int index, TMenuItem* item);
    // Takes a sub-item out without freeing it.
    void Remove(TMenuItem* item);
    // Frees the sub-item at `index`.
    void Delete(int index);
    // Frees every sub-item.
    void Clear();
    // The sub-item whose caption, without "&", is `caption` (ignoring case), or nullptr.
    TMenuItem* Find(const UnicodeString& caption) const;

    // Joins the menu or item a form description nests it in.
    void SetParentComponent(TComponent* parent) override;

    // Runs the command as a choice of the user: AutoCheck, then OnClick with the item as Sender.
    // A disabled item does nothing.
    virtual void Click();
    TNotifyEvent OnClick;

private:
    friend class TMenu;
    // Tells the menu holding the item that it changed (`structure`: items came or went).
    void changed(bool structure = false);

    UnicodeString caption_;
    UnicodeString hint_;
    TMenu* menu_ = nullptr;  // set on a menu's root item
    bool accessKey_ = false;
    int imageIndex_ = -1;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    bool radioItem_ = false;
    bool autoCheck_ = false;
    int groupIndex_ = 0;
    TShortCut shortCut_ = scNone;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

// A menu: a tree of items under Items.
class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    // The root item, whose sub-items the menu shows (owned).
    TMenuItem* Items() const { return items_; }
    // The item of the tree with this shortcut (enabled and visible), or nullptr.
    TMenuItem* FindItemByShortCut(TShortCut shortCut) const;
    // Runs the item with this shortcut as the key would: the OnClick of each parent item from
    // the top down (so they can prepare their sub-items), then the item's, if it is still
    // enabled and visible. False when no item has the shortcut.
    bool IsShortCut(TShortCut shortCut);
    // The pictures that items show by ImageIndex, or nullptr (not owned).
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    // An item of the tree changed (`structure`: items came or went); menus on screen follow.
    virtual void ItemChanged(TMenuItem*, bool /*structure*/) {}

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TMenuItem* items_;
    TImageList* images_ = nullptr;
};

// The menu bar of a form (the form's Menu): its items are the bar's entries, their sub-items
// the menus that drop down. A bar entry without sub-items is a command of its own.
class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    // The form showing the bar, or nullptr (set by the form's SetMenu).
    TForm* Form() const { return form_; }
    // The platform's bar while the menu is a form's Menu, else nullptr (for the platform layer).
    QMenuBar* Bar() const;
    void ItemChanged(TMenuItem* item, bool structure) override;

protected:
    void Loaded() override;

private:
    friend class TForm;
    // Makes the bar in the form's window, or takes it away (nullptr).
    void attach(TForm* form);
    // Builds the bar's entries afresh from the items.
    void rebuild();

    TForm* form_ = nullptr;
    struct BarState;
    BarState* bar_ = nullptr;
};

class TPopupMenu;
// Shows a pop-up menu at a screen point and answers the item chosen, or nullptr.
using TPopupMenuHandler = std::function<TMenuItem*(TPopupMenu* menu, int x, int y)>;

// A menu that pops up at a point of the screen.
class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner);
    // Shows the menu with its top-left corner at screen point (X, Y): OnPopup first, then the
    // user's choice is clicked once the menu has closed.
    virtual void Popup(int X, int Y);
    // Whether a right click on a control that names this menu pops it up.
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool autoPopup) { autoPopup_ = autoPopup; }
    // The component the menu was last popped up for (the control right-clicked, or what the
    // caller set).
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* component);
    // Runs just before the menu shows (to enable or check items).
    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TComponent* popupComponent_ = nullptr;
    bool autoPopup_ = true;
};

// How many pop-up menus have been shown in this run. A control compares it around a right-button
// press: a press that showed one gets no built-in context menu as well.
unsigned PopupMenusShown();

// Replaces the handler that shows pop-up menus (an empty one restores the platform's menu) and
// returns the previous one.
TPopupMenuHandler SetPopupMenuHandler(TPopupMenuHandler handler);

// Answers pop-up menus through `handler` for its lifetime (tests pick items this way).
class TScopedPopupMenuHandler {
public:
    explicit TScopedPopupMenuHandler(TPopupMenuHandler handler) : previous_(SetPopupMenuHandler(std::move(handler))) {}
    ~TScopedPopupMenuHandler() { SetPopupMenuHandler(std::move(previous_)); }
    TScopedPopupMenuHandler(const TScopedPopupMenuHandler&) = delete;
    TScopedPopupMenuHandler& operator=(const TScopedPopupMenuHandler&) = delete;

private:
    TPopupMenuHandler previous_;
};

// Builds the platform menu for the sub-items of `root` into `menu`; the actions click their
// items when triggered, and a sub-menu clicks its parent item before it opens. With
// `shortcutKeys` the actions own their shortcuts (a pop-up menu); without, the shortcut only
// shows beside the caption and the form runs it (a menu bar).
void FillPlatformMenu(QMenu* menu, TMenuItem* root, bool shortcutKeys = true);
// Empties a platform menu made by FillPlatformMenu (its sub-menus too) and fills it again.
void RefillPlatformMenu(QMenu* menu, TMenuItem* root, bool shortcutKeys = true);

// "Ctrl+S", "Shift+F5" and the like to a shortcut (scNone when not understood), and back.
TShortCut TextToShortCut(const UnicodeString& text);
UnicodeString ShortCutToText(TShortCut shortCut);
// A shortcut from a virtual-key code and modifiers.
TShortCut ShortCut(WORD key, bool shift, bool ctrl, bool alt);
