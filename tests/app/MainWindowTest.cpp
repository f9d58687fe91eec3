// The main window as a user meets it: built offscreen from its description.
#include "app/MainForm.h"

#include "tests/common/RegistryTestSupport.h"

#include "controls/XnsGrid.h"

#include <gtest/gtest.h>

#include <memory>

TEST(MainWindowTest, BuildsFromItsDescription)
{
    testsupport::ScopedRegistryFile registry;
    auto form = std::make_unique<TMainForm>(nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Ledgrin"));
    EXPECT_EQ(form->ClientWidth(), 702);
    EXPECT_EQ(form->Grid->ColCount(), 6);
    EXPECT_EQ(form->Grid->RowCount(), 15);
    EXPECT_EQ(form->Grid->ColWidths(1), 138);
}
