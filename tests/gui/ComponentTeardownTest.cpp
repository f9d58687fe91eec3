// Freeing an owner with its components: the notices a component relies on arrive, and freeing
// many costs in proportion to their number.
#include "platform/gui/Component.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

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
