/*
 * Keeps an ordered list of sheets and a row of tabs in step, with at most one sheet active. A
 * sheet joins or leaves through SetParent, which calls insertPage or removePage; these, like
 * changes of caption, order or tab visibility, end in updateTabs, which rebuilds the row from
 * pages_. A tab click or dialog key goes through changeByUser, which asks OnChanging, calls
 * SetActivePage, moves the focus and fires OnChange. tabPages_ holds only the pages whose tab
 * shows, so tab and page indexes differ once a tab is hidden.
 */
#include "PageControl.h"

#include "Application.h"
#include "Forms.h"
#include "Messages.h"
#include "VirtualKeys.h"

#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner)
{
    SetColor(clBtnFace);
    SetParentColor(true);
    SetVisible(false);  // the page control shows its active page only
}

TTabSheet::~TTabSheet()
{
    if (pageControl_)
        pageControl_->removePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pageControl)
{
    SetParent(pageControl);
}

void TTabSheet::SetParent(TWinControl* parent)
{
    // A sheet already in place must not reach insertPage again, which would list it twice.
    if (parent == Parent())
        return;
    if (pageControl_) {
        TPageControl* old = pageControl_;
        pageControl_ = nullptr;
        old->removePage(this);
    }
    TWinControl::SetParent(parent);
    if (auto* pageControl = dynamic_cast<TPageControl*>(parent)) {
        pageControl_ = pageControl;
        pageControl->insertPage(this);
    }
}

void TTabSheet::SetCaption(const UnicodeString& caption)
{
    caption_ = caption;
    if (pageControl_)
        pageControl_->updateTabs();
}

void TTabSheet::SetTabVisible(bool tabVisible)
{
    if (tabVisible == tabVisible_)
        return;
    tabVisible_ = tabVisible;
    if (!pageControl_)
        return;
    // FindNextPage passes over this sheet and returns nullptr when no other tab shows. Then no
    // page is active until a sheet whose tab is shown again takes the place in the branch below.
    if (!tabVisible && pageControl_->active_ == this)
        pageControl_->SetActivePage(pageControl_->FindNextPage(this, true, true));
    else if (tabVisible && !pageControl_->active_)
        pageControl_->SetActivePage(this);
    pageControl_->updateTabs();
}

int TTabSheet::PageIndex() const
{
    if (!pageControl_)
        return -1;
    const auto& pages = pageControl_->pages_;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index)
{
    if (!pageControl_)
        return;
    auto& pages = pageControl_->pages_;
    pages.erase(pages.begin() + PageIndex());
    // Clamped to the size after the erase: moving the first of three pages to index 5 leaves two,
    // so it goes in at 2, the end.
    index = std::clamp(index, 0, int(pages.size()));
    pages.insert(pages.begin() + index, this);
    pageControl_->updateTabs();
}

int TTabSheet::TabIndex() const
{
    if (!pageControl_)
        return -1;
    // Hidden tabs are not counted: with the middle one of three hidden, the last page has page
    // index 2 but tab index 1.
    const auto& tabs = pageControl_->tabPages_;
    const auto it = std::find(tabs.begin(), tabs.end(), this);
    return it == tabs.end() ? -1 : int(it - tabs.begin());
}

TPageControl::TPageControl(TComponent* owner) : TCustomControl(owner), tabBar_(new QTabBar(Widget()))
{
    SetColor(clBtnFace);
    SetParentColor(true);
    tabBar_->setFocusPolicy(Qt::NoFocus);
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    tabBar_->hide();
    QObject::connect(tabBar_, &QTabBar::currentChanged, tabBar_, [this](int index) {
        // The signal carries -1 when no tab is current.
        if (index >= 0 && index < int(tabPages_.size()))
            GuardedCall([&] { changeByUser(tabPages_[size_t(index)]); });
    });
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl()
{
    // The sheets go with the control's children; they need not report back.
    for (TTabSheet* page : pages_)
        page->pageControl_ = nullptr;
    pages_.clear();
    active_ = nullptr;
    // The tab bar outlives this body, and its signal must not run the lambda on a control half
    // destroyed.
    QObject::disconnect(tabBar_, nullptr, nullptr, nullptr);
}

TTabSheet* TPageControl::Pages(int index) const
{
    if (index < 0 || index >= PageCount())
        throw EComponentError(QStringLiteral("Page index %1 out of range").arg(index));
    return pages_[size_t(index)];
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    if (page && page->pageControl_ != this)
        return;
    if (page == active_)
        return;
    TTabSheet* old = active_;
    active_ = page;
    if (page) {
        // The new page is sized, raised and shown before the old one is hidden, so the area is not
        // left empty in between.
        page->SetBounds(DisplayRect().Left, DisplayRect().Top, DisplayRect().Width(), DisplayRect().Height());
        page->BringToFront();
        page->Show();
    }
    if (old)
        old->Hide();
    updateTabs();
}

void TPageControl::SetActivePageIndex(int index)
{
    // Unlike Pages, an index out of range raises no error here; it leaves no page shown.
    SetActivePage(index >= 0 && index < PageCount() ? pages_[size_t(index)] : nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const
{
    const int count = PageCount();
    if (count == 0)
        return nullptr;
    const auto it = std::find(pages_.begin(), pages_.end(), current);
    // When current is not in the list, the start is chosen so that the first step lands on page 0
    // going forward and on the last page going back.
    int start = it == pages_.end() ? (goForward ? count - 1 : 0) : int(it - pages_.begin());
    for (int step = 1; step <= count; ++step) {
        // Adding count keeps the index from going negative: from page 0 of 3 going back, -1 % 3 is
        // -1, plus 3 gives page 2.
        TTabSheet* page = pages_[size_t(((start + (goForward ? step : -step)) % count + count) % count)];
        if (page != current && (!checkTabVisible || page->TabVisible()))
            return page;
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible)
{
    if (TTabSheet* page = FindNextPage(active_, goForward, checkTabVisible))
        changeByUser(page);
}

void TPageControl::changeByUser(TTabSheet* page)
{
    if (page == active_)
        return;
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow) {
        updateTabs();  // the tab row goes back to the page shown
        return;
    }
    // The focus is noted before the switch, because hiding the old page can move it.
    TTabSheet* old = active_;
    const TForm* form = ParentForm();
    TWinControl* focus = form ? form->ActiveControl() : nullptr;
    const bool focusLeaves = focus && old && (focus == old || old->ContainsControl(focus));
    SetActivePage(page);
    // The keyboard goes with the page the user turned to, not to whatever control the window
    // system finds next.
    if (focusLeaves && active_ == page) {
        // A page without a control that can take the focus leaves it to the page control itself.
        TWinControl* first = page->FindNextControl(nullptr, true, true, false);
        if (first && first->CanFocus())
            first->SetFocus();
        else if (CanFocus())
            SetFocus();
    }
    if (OnChange)
        OnChange(this);
}

void TPageControl::WndProc(TMessage& Message)
{
    if (Message.Msg != CM_DIALOGKEY) {
        TCustomControl::WndProc(Message);
        return;
    }
    const WORD key = WORD(Message.WParam);
    if ((key != VK_TAB && key != VK_PRIOR && key != VK_NEXT) || !(Message.LParam & DialogKeyCtrl))
        return;
    const TForm* form = ParentForm();
    TWinControl* focus = form ? form->ActiveControl() : nullptr;
    if (!focus || (focus != this && !ContainsControl(focus)))
        return;
    // Shift reverses Tab only; the page keys carry their own direction.
    const bool forward = key == VK_NEXT || (key == VK_TAB && !(Message.LParam & DialogKeyShift));
    SelectNextPage(forward);
    Message.Result = 1;
}

void TPageControl::insertPage(TTabSheet* page)
{
    pages_.push_back(page);
    page->SetBounds(DisplayRect().Left, DisplayRect().Top, DisplayRect().Width(), DisplayRect().Height());
    // The first page with a visible tab becomes active by itself. Any other is hidden, also one
    // that was showing in another page control.
    if (!active_ && page->TabVisible())
        SetActivePage(page);
    else
        page->Hide();
    updateTabs();
}

void TPageControl::removePage(TTabSheet* page)
{
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    // Chosen before the erase, since FindNextPage starts from the page's own position.
    TTabSheet* next = active_ == page ? FindNextPage(page, true, true) : active_;
    pages_.erase(it);
    if (active_ == page) {
        // Cleared so that SetActivePage does not call Hide on the leaving sheet, which may be in
        // its destructor.
        active_ = nullptr;
        SetActivePage(next);
    }
    // Also drops the sheet from tabPages_, which would otherwise keep a pointer to it.
    updateTabs();
}

void TPageControl::updateTabs()
{
    if (Dying())
        return;
    const int oldHeight = tabHeight();
    {
        // Removing and adding tabs changes the current index; unblocked, the signal would run
        // changeByUser as if the user had chosen a page.
        const QSignalBlocker blocker(tabBar_);
        tabPages_.clear();
        while (tabBar_->count() > 0)
            tabBar_->removeTab(0);
        for (TTabSheet* page : pages_) {
            if (!page->TabVisible())
                continue;
            tabBar_->addTab(page->Caption());
            tabPages_.push_back(page);
        }
        // TabIndex searches tabPages_, so this has to follow the loop that fills it.
        const int current = active_ ? active_->TabIndex() : -1;
        if (current >= 0)
            tabBar_->setCurrentIndex(current);
        tabBar_->setVisible(!tabPages_.empty());
    }
    tabBar_->setGeometry(0, 0, Width(), tabHeight());
    // DisplayRect starts below the tabs, so the pages need new bounds when the row appears,
    // vanishes or changes height.
    if (tabHeight() != oldHeight)
        Realign();
    Invalidate();
}

int TPageControl::tabHeight() const
{
    return tabBar_->count() > 0 ? tabBar_->sizeHint().height() : 0;
}

TRect TPageControl::DisplayRect() const
{
    const int top = tabHeight();
    // At 289 by 193 with tabs 20 high this is (4, 24, 285, 189). The max calls keep a tiny control
    // from giving a negative width or height.
    return Rect(4, top + 4, std::max(4, Width() - 4), std::max(top + 4, Height() - 4));
}

void TPageControl::AlignControls(TControl* moved)
{
    if (Loading() || Dying())
        return;
    tabBar_->setGeometry(0, 0, Width(), tabHeight());
    const TRect r = DisplayRect();
    for (TTabSheet* page : pages_)
        page->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    TCustomControl::AlignControls(moved);
}

void TPageControl::FontChanged()
{
    TCustomControl::FontChanged();
    updateTabs();
    // updateTabs takes its old height with the new font already set, so it may see no change; the
    // pages are realigned regardless.
    Realign();
}

void TPageControl::Loaded()
{
    TCustomControl::Loaded();
    if (pendingActive_.isEmpty())
        return;
    // Replaces the page that insertPage made active while the form was read.
    if (Owner())
        SetActivePage(dynamic_cast<TTabSheet*>(Owner()->FindComponent(pendingActive_)));
    pendingActive_.clear();
}

void TPageControl::Paint()
{
    // A raised frame around the page area, joined to the current tab above it.
    TCanvas* c = Canvas();
    TRect r = DisplayRect();
    // The frame lies two pixels outside the sheets, within the margin of four that DisplayRect
    // leaves, so no sheet covers it.
    r = Rect(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2);
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(r.Left, r.Bottom - 1);
    c->LineTo(r.Left, r.Top);
    c->LineTo(r.Right, r.Top);
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(r.Right - 1, r.Top);
    c->LineTo(r.Right - 1, r.Bottom - 1);
    c->LineTo(r.Left - 1, r.Bottom - 1);
}
