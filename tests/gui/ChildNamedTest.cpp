// A parent's lookup of its children by name answers as a walk through its children in stacking
// order would, whatever came, went, moved or was renamed since the last lookup.
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The first child of that exact name, by walking the children.
TControl* walk(const TWinControl& parent, const UnicodeString& name)
{
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (!name.isEmpty() && parent.Controls(i)->Name() == name)
            return parent.Controls(i);
    return nullptr;
}

// Children of the page: windowless labels and windowed panels, each named and owned by one of
// two owners, so that two children may share a name.
struct Page {
    TPanel parent{nullptr};
    TPanel ownerA{nullptr};
    TPanel ownerB{nullptr};

    template <class C>
    C* add(TComponent& owner, const char* name)
    {
        auto* child = new C(&owner);
        child->SetName(QString::fromLatin1(name));
        child->SetParent(&parent);
        return child;
    }
    // Every name asked after a step, the empty one and one of another case among them.
    void expectSameAsWalk(const std::string& step) const
    {
        for (const char* name : {"Name", "Total", "Logo", "Stamp", "name", "Other", ""}) {
            const UnicodeString key = QString::fromLatin1(name);
            EXPECT_EQ(parent.ChildNamed(key), walk(parent, key)) << step << ": " << name;
        }
    }
};

TEST(ChildNamedTest, AnswersAsAWalkAfterEveryChangeOfTheChildren)
{
    Page page;
    TLabel* name = page.add<TLabel>(page.ownerA, "Name");
    TPanel* total = page.add<TPanel>(page.ownerA, "Total");
    TPanel* logo = page.add<TPanel>(page.ownerA, "Logo");
    TPanel* secondLogo = page.add<TPanel>(page.ownerB, "Logo");
    page.expectSameAsWalk("made");
    EXPECT_EQ(page.parent.ChildNamed(QStringLiteral("Logo")), logo);

    TLabel* stamp = nullptr;
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"windowed child of a repeated name to the front", [&] { logo->BringToFront(); }},
        {"and to the back", [&] { logo->SendToBack(); }},
        {"windowless child of a known name comes before the windowed one",
         [&] { stamp = page.add<TLabel>(page.ownerB, "Total"); }},
        {"renamed", [&] { stamp->SetName(QStringLiteral("Stamp")); }},
        {"renamed to a name only another case of which is known", [&] { name->SetName(QStringLiteral("name")); }},
        {"windowless child to the back", [&] { stamp->SendToBack(); }},
        {"a child freed", [&] { delete total; }},
        {"a child of a repeated name freed", [&] { delete secondLogo; }},
        {"a child moved to another parent", [&] { logo->SetParent(&page.ownerA); }},
        {"and back", [&] { logo->SetParent(&page.parent); }},
        {"a name taken away", [&] { name->SetName(UnicodeString()); }},
        {"a child of a name no one had", [&] { page.add<TPanel>(page.ownerA, "Other"); }},
    };
    for (const auto& [what, change] : steps) {
        change();
        page.expectSameAsWalk(what);
    }
}

} // namespace
