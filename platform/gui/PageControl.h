// Page controls: pages stacked under a row of tabs, one shown at a time.
#pragma once

#include "WinControl.h"

#include <vector>

class QTabBar;
class TPageControl;

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// One page of a page control: shown while it is the active page; its tab can be hidden.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    // The page control the sheet belongs to (its parent), or nullptr.
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pageControl);
    // The tab's text ("&" marks the mnemonic).
    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& caption);
    // Whether the sheet has a tab; hiding the active page's tab moves to the next tab shown.
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool tabVisible);
    // Position among the page control's pages (-1 without one).
    int PageIndex() const;
    void SetPageIndex(int index);
    // Position among the tabs shown; -1 while the tab is hidden.
    int TabIndex() const;

    void SetParent(TWinControl* parent) override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    UnicodeString caption_;
    bool tabVisible_ = true;
};

// Tabs along the top; the sheets fill the area below them, only the active one showing.
// Choosing a tab with the mouse or the keys asks OnChanging, then shows the page and fires
// OnChange; focus that was on the page left goes to the first tab stop of the page shown.
// Setting ActivePage in code fires neither and moves no focus.
class TPageControl : public TCustomControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const { return int(pages_.size()); }
    TTabSheet* Pages(int index) const;
    // The page shown, or nullptr.
    TTabSheet* ActivePage() const { return active_; }
    // Shows a page of this control (nullptr shows none); its tab, when shown, becomes current.
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }
    void SetActivePageIndex(int index);
    // The page after (or before) `current`, wrapping round; with checkTabVisible only pages
    // whose tab shows. nullptr when there is none other.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
    // Moves to the next (or previous) page as a tab click would, with OnChanging and OnChange.
    void SelectNextPage(bool goForward, bool checkTabVisible = true);
    // The area the sheets fill, inside the frame below the tabs.
    TRect DisplayRect() const;
    // Names the active page in a form description; resolved once the pages are read.
    void SetActivePageName(const UnicodeString& name) { pendingActive_ = name; }

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

protected:
    void AlignControls(TControl* moved) override;
    // Ctrl+Tab and Ctrl+PgDn turn to the next page, with Shift or Ctrl+PgUp to the one before,
    // while the focus is on the control or one of its pages.
    void WndProc(TMessage& Message) override;
    void Paint() override;
    void Loaded() override;
    void FontChanged() override;

private:
    friend class TTabSheet;
    void insertPage(TTabSheet* page);
    void removePage(TTabSheet* page);
    // Rebuilds the tab row from the pages and makes the active page's tab current.
    void updateTabs();
    // A tab chosen with the mouse or SelectNextPage: asks OnChanging, then changes the page.
    void changeByUser(TTabSheet* page);
    int tabHeight() const;

    QTabBar* tabBar_;
    std::vector<TTabSheet*> pages_;
    std::vector<TTabSheet*> tabPages_;  // the page of each tab shown
    TTabSheet* active_ = nullptr;
    UnicodeString pendingActive_;
};
