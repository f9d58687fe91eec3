// The menu bar of a form: a QMenuBar in the form's window, rebuilt from the menu's items.
#include "Menus.h"

#include "Application.h"
#include "Forms.h"
#include "ImgList.h"

#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>

struct TMainMenu::BarState {
    QPointer<QMenuBar> bar;
    // The bar's action of each top-level item, in item order.
    std::vector<std::pair<TMenuItem*, QAction*>> entries;
};

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}

TMainMenu::~TMainMenu()
{
    if (form_)
        form_->SetMenu(nullptr);
    attach(nullptr);
}

QMenuBar* TMainMenu::Bar() const
{
    return bar_ ? bar_->bar.data() : nullptr;
}

void TMainMenu::attach(TForm* form)
{
    form_ = form;
    if (!form) {
        if (bar_) {
            // A bar may go while one of its menus runs a handler; it leaves once that is over.
            if (bar_->bar) {
                bar_->bar->hide();
                bar_->bar->deleteLater();
            }
            delete bar_;
            bar_ = nullptr;
        }
        return;
    }
    if (!bar_)
        bar_ = new BarState;
    if (!bar_->bar) {
        bar_->bar = new QMenuBar(form->Widget());
        bar_->bar->setNativeMenuBar(false);
        bar_->bar->setFocusPolicy(Qt::NoFocus);
    }
    rebuild();
}

void TMainMenu::Loaded()
{
    TMenu::Loaded();
    if (bar_)
        rebuild();
}

namespace {

// Gives a bar entry the item's text, state and picture.
void applyEntry(QAction* action, const TMenuItem* item, const TImageList* images)
{
    action->setText(item->PlatformCaption());
    action->setVisible(item->Visible() && !item->IsLine());
    action->setEnabled(item->Enabled());
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
    if (images && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count())
        action->setIcon(QIcon(QPixmap::fromImage(images->Image(item->ImageIndex()))));
    else
        action->setIcon(QIcon());
}

} // namespace

void TMainMenu::rebuild()
{
    QMenuBar* bar = Bar();
    if (!bar || Loading())
        return;
    for (auto& entry : bar_->entries) {
        bar->removeAction(entry.second);
        if (QMenu* menu = entry.second->menu())
            menu->deleteLater();
        else
            entry.second->deleteLater();
    }
    bar_->entries.clear();
    TMenuItem* root = Items();
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        QAction* action = nullptr;
        if (item->Count() > 0) {
            auto* menu = new QMenu(bar);
            // The entry's OnClick runs before its menu opens, so it can prepare the sub-items.
            QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, item] {
                GuardedCall([&] {
                    item->Click();
                    RefillPlatformMenu(menu, item, false);
                });
            });
            FillPlatformMenu(menu, item, false);
            action = menu->menuAction();
        } else {
            action = new QAction(bar);
            QObject::connect(action, &QAction::triggered, action, [item] { GuardedCall([&] { item->Click(); }); });
        }
        applyEntry(action, item, Images());
        bar->addAction(action);
        bar_->entries.emplace_back(item, action);
    }
    if (form_)
        form_->menuChanged();
}

void TMainMenu::ItemChanged(TMenuItem* item, bool structure)
{
    if (!Bar() || Loading())
        return;
    if (structure && (item == Items() || item->Parent() == Items())) {
        rebuild();
        return;
    }
    if (item == Items()) {
        rebuild();  // the pictures changed
        return;
    }
    // Deeper items are read again whenever their menu opens; bar entries change at once.
    for (auto& [entry, action] : bar_->entries) {
        if (entry == item) {
            applyEntry(action, item, Images());
            if (form_)
                form_->menuChanged();
        }
    }
}
