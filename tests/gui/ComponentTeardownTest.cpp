// Freeing an owner with its components: the notices a component relies on arrive, and freeing
// many costs in proportion to their number.
#include "platform/gui/Component.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// Counts the removal notices it is told and forgets the component it refers to when that goes.
class Referrer : public TComponent {
public:
    Referrer(TComponent* owner, std::map<const TComponent*, int>* told) : TComponent(owner), told_(told) {}
    ~Referrer() override
    {
        // A freed target would be a dangling pointer here.
        if (target)
            target->Tag();
    }
    void Refer(TComponent* to) { SetReference(target, to); }
    TComponent* target = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        if (operation != opRemove)
            return;
        ++(*told_)[this];
        if (component == target)
            target = nullptr;
    }

private:
    std::map<const TComponent*, int>* told_;
};

// A windowless control that notes when it is freed and counts the removals it is told of; it may
// refer to another control, which it must hear of going before it goes itself.
class CountedControl : public TGraphicControl {
public:
    CountedControl(TComponent* owner, std::vector<const TComponent*>* freed, int* notices)
        : TGraphicControl(owner), freed_(freed), notices_(notices)
    {
    }
    ~CountedControl() override
    {
        freed_->push_back(this);
        if (targetForgotten)
            *targetForgotten = !target;
    }
    // Refers to the control, noting in `forgotten`, when this one goes, whether it was told.
    void Refer(TControl* to, bool* forgotten)
    {
        SetReference(target, to);
        targetForgotten = forgotten;
    }
    TControl* target = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TGraphicControl::Notification(component, operation);
        if (operation != opRemove)
            return;
        ++*notices_;
        if (component == target)
            target = nullptr;
    }

private:
    std::vector<const TComponent*>* freed_;
    int* notices_;
    bool* targetForgotten = nullptr;
};

// Outside the form: told of each control it watches as that control is freed.
class FreeWatcher : public TComponent {
public:
    FreeWatcher() : TComponent(nullptr) {}
    std::vector<const TComponent*> told;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        if (operation == opRemove)
            told.push_back(component);
    }
};

} // namespace

TEST(ComponentTeardown, FreeNoticesArriveWithinAndAcrossOwners)
{
    std::map<const TComponent*, int> told;
    auto keeper = std::make_unique<TComponent>(nullptr);
    auto* outside = new Referrer(keeper.get(), &told);
    for (const bool explicitly : {false, true}) {
        SCOPED_TRACE(explicitly ? "DestroyComponents" : "the owner's destructor");
        auto owner = std::make_unique<TComponent>(nullptr);
        auto* early = new Referrer(owner.get(), &told);
        auto* late = new TComponent(owner.get());
        auto* lateReferrer = new Referrer(owner.get(), &told);
        auto* last = new TComponent(owner.get());
        early->Refer(late);          // the target goes first
        lateReferrer->Refer(early);  // the target goes after
        outside->Refer(last);        // from another owner, which stays
        if (explicitly) {
            owner->DestroyComponents();
            EXPECT_EQ(owner->ComponentCount(), 0);
        }
        owner.reset();
        EXPECT_EQ(outside->target, nullptr);
    }
    EXPECT_EQ(keeper->ComponentCount(), 1);
}

TEST(ComponentTeardown, AnOwnerFreeingManyComponentsTellsEachOneAFewTimesOnly)
{
    constexpr int Count = 2000;
    std::map<const TComponent*, int> told;
    auto owner = std::make_unique<TComponent>(nullptr);
    for (int i = 0; i < Count; ++i)
        new Referrer(owner.get(), &told);
    told.clear();  // the insertion notices
    owner.reset();
    int notices = 0;
    for (const auto& [component, count] : told)
        notices += count;
    EXPECT_LE(notices, Count);
}

// A form's controls sit on a panel and go with it before the form frees what else it owns: each is
// freed once, last made first, its free notices arrive in that order and a reference between two
// of them is forgotten in time, while none is told of every other going. A control freed by itself
// first leaves the panel's list with the others in their order.
TEST(ComponentTeardown, AFormFreesItsManyControlsWholeLastMadeFirst)
{
    constexpr int Count = 2000;
    std::vector<const TComponent*> freed;
    int notices = 0;
    FreeWatcher watcher;
    auto* form = new TForm(nullptr);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    std::vector<const TComponent*> made;
    for (int i = 0; i < Count; ++i) {
        auto* control = new CountedControl(form, &freed, &notices);
        control->SetParent(panel);
        control->FreeNotification(&watcher);
        made.push_back(control);
    }
    bool targetForgotten = false;
    static_cast<CountedControl*>(panel->Controls(0))->Refer(panel->Controls(Count - 1), &targetForgotten);

    delete panel->Controls(Count / 2);
    made.erase(made.begin() + Count / 2);
    ASSERT_EQ(panel->ControlCount(), Count - 1);
    for (int i = 0; i < Count - 1; ++i)
        ASSERT_EQ(panel->Controls(i), made[size_t(i)]) << i;
    freed.clear();
    watcher.told.clear();
    notices = 0;

    delete form;
    std::reverse(made.begin(), made.end());
    EXPECT_EQ(freed, made);
    EXPECT_EQ(watcher.told, made);
    EXPECT_TRUE(targetForgotten) << "the first control was not told of the last one going";
    EXPECT_LE(notices, Count) << "the controls were told of each other going";
}
