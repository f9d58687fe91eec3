// The main window as a user meets it: built offscreen from its description.
#include "MainWindowSupport.h"

#include "controls/XnsGrid.h"

#include <gtest/gtest.h>

TEST(MainWindowTest, BuildsFromItsDescription)
{
    const apptest::MainWindow w{apptest::Unshown{}};
    const TMainForm* form = w.form.get();
    EXPECT_EQ(form->Caption(), QStringLiteral("Ledgrin"));
    EXPECT_EQ(form->ClientWidth(), 702);
    EXPECT_EQ(form->Grid->ColCount(), 6);
    EXPECT_EQ(form->Grid->RowCount(), 15);
    EXPECT_EQ(form->Grid->ColWidths(1), 138);
}
