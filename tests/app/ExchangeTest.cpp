// Values go between the page and the document at command boundaries; boxes go into records.
#include "MainWindowSupport.h"

#include "controls/BorderEdit.h"
#include "controls/WinLabel.h"
#include "controls/XnsGrid.h"
#include "model/Catalogue.h"
#include "model/DocFile.h"
#include "model/NullTypes.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/InplaceEdit.h"
#include "platform/win/MessageBoxScript.h"
#include "tests/common/SmallDisk.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cerrno>

using namespace apptest;

// Drives a main window that starts unshown and checks what its page hands to the global Document.
// Values go one way through StoreScreenToDocument, from field texts and grid cells into
// CurrentData(), and come back through ShowDocumentOnScreen. Boxes go through StoreControlToCompo,
// which turns pixel positions into millimetre records, and the layout export writes such records
// for the page to a separate file. Tests that need particular rows or records add them before
// RebuildPage, because the page is laid out from the document at that call.
TEST(ExchangeTest, FieldTextsBecomeDatesAndAmounts)
{
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    struct Case {
        const char* year;
        typNullInt stored;
    };
    // A thousands comma is dropped, so "2,024" stores 2024. Full-width digits, a trailing minus
    // and an empty text each store the null year, not 0 or the part that could be read.
    for (const Case& c : {Case{"2,024", 2024}, Case{"２０２４", NullIntValue}, Case{"-5", -5}, Case{"5-", NullIntValue}, Case{"", NullIntValue}}) {
        page.control<TBorderEdit>("YearEdit")->SetText(QString::fromUtf8(c.year));
        page.form->StoreScreenToDocument();
        EXPECT_EQ(Document.CurrentData().Year, c.stored) << c.year;
    }
    struct AmountCase {
        QString text;
        typNullAmount stored;
        const char* shown;
    };
    // Amounts are read more loosely than years: "12abc" gives 12, where the year "5-" gives null.
    // The stored value keeps its decimals and only the shown text is cut, so 3.999 is stored whole
    // and shown as "3.99". The expected 3.999 is a double literal because a long double one could
    // differ in its last bits; 1234.5 is exact either way.
    const AmountCase amounts[] = {
        {QStringLiteral("-1,000"), -1000, "-1000"},
        {QStringLiteral("1,234.5"), 1234.5L, "1234.5"},
        {QStringLiteral("3.999"), Extended(3.999), "3.99"},  // read as a double
        {QStringLiteral("12abc"), 12, "12"},
        {QString(130, QChar('1')), NullAmountValue, ""},
    };
    for (const AmountCase& c : amounts) {
        page.control<TBorderEdit>("MoneyEdit")->SetText(c.text);
        page.form->StoreScreenToDocument();
        EXPECT_EQ(Document.CurrentData().Money, c.stored) << c.text.toStdString();
        // Showing the document rewrites the edit from the stored amount, so the check below sees
        // the formatted figure and not the text just set.
        page.form->ShowDocumentOnScreen();
        EXPECT_EQ(page.control<TBorderEdit>("MoneyEdit")->Text(), QString::fromUtf8(c.shown));
    }
    page.control<TBorderEdit>("NameEdit")->SetText(QStringLiteral("山田商店"));
    page.control<TWinLabel>("NoteLabel")->SetCaption(QStringLiteral("備考：至急"));
    page.form->StoreScreenToDocument();
    EXPECT_EQ(Document.CurrentData().CustomerName, QStringLiteral("山田商店"));
    EXPECT_EQ(Document.CurrentData().Labels[20], QStringLiteral("備考：至急"));
    // Storing copies new values into the document without marking it modified.
    EXPECT_FALSE(Document.Modified);
}

TEST(ExchangeTest, RowsBeyondTheGridAreKept)
{
    MainWindow page{Unshown{}};
    // Twenty rows against a grid of 15, whose row 0 is not a data row: records 0 to 13 are on
    // screen and 14 to 19 have no cell.
    for (int i = 0; i < 20; ++i) {
        auto* row = new typDocRow;
        row->ItemName = QStringLiteral("品%1").arg(i);
        row->Quantity = i;
        Document.CurrentData().Rows.Add(row);
    }
    page.form->RebuildPage();
    XnsGrid* grid = page.form->Grid;
    ASSERT_EQ(grid->RowCount(), 15);
    // Grid row r shows record r - 1, so row 14 holds record 13.
    EXPECT_EQ(grid->GetCellText(1, 14), QStringLiteral("品13"));
    EXPECT_EQ(grid->GetCellText(2, 14), QStringLiteral("13"));
    grid->SetCellText(1, 1, QStringLiteral("変更"));
    page.form->StoreScreenToDocument();
    const typDocData& data = Document.CurrentData();
    // The store has to write into the existing rows. Rebuilding the list from the grid would leave
    // 14 rows and lose the last six.
    ASSERT_EQ(data.Rows.GetCount(), 20);
    EXPECT_EQ(data.Rows[0]->ItemName, QStringLiteral("変更"));
    EXPECT_EQ(data.Rows[19]->ItemName, QStringLiteral("品19"));
    EXPECT_EQ(data.Rows[19]->Quantity, 19);
}

TEST(ExchangeTest, ColumnsAGridDoesNotShowKeepTheirValues)
{
    MainWindow page{Unshown{}};
    auto* row = new typDocRow;
    row->ItemName = QStringLiteral("鉛筆");
    row->Quantity = 3;
    row->UnitPrice = 120;
    row->Amount = 360;
    Document.CurrentData().Rows.Add(row);
    // Three columns leave room for the name in column 1 and the quantity in column 2, but none for
    // the unit price or the amount.
    typDocCompo* grid = apptest::addRecord("Grid", otGrid, 10, 100, 120, 80);
    grid->RowNum = 15;
    grid->ColNum = 3;
    page.form->RebuildPage();
    ASSERT_EQ(page.form->Grid->ColCount(), 3);
    page.form->Grid->SetCellText(2, 1, QStringLiteral("5"));
    page.form->StoreScreenToDocument();
    const typDocRow* stored = Document.CurrentData().Rows[0];
    EXPECT_EQ(stored->ItemName, QStringLiteral("鉛筆"));
    EXPECT_EQ(stored->Quantity, 5);
    // Columns without a cell are neither blanked nor recomputed: the amount stays 360 although the
    // quantity is now 5.
    EXPECT_EQ(stored->UnitPrice, 120);
    EXPECT_EQ(stored->Amount, 360);
}

TEST(ExchangeTest, AnEmptyDocumentStoresOneRowPerGridRow)
{
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    page.form->StoreScreenToDocument();
    const typDocData& data = Document.CurrentData();
    // One row for each of the 15 grid rows except row 0. Blank cells store null amounts, which
    // stay distinct from 0.
    ASSERT_EQ(data.Rows.GetCount(), 14);
    EXPECT_TRUE(IsNullAmount(data.Rows[13]->Amount));
}

TEST(ExchangeTest, StoringEndsAnOpenCellEdit)
{
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    page.form->Show();
    XnsGrid* grid = page.form->Grid;
    grid->SetFocus();
    grid->SetRow(2);
    grid->SetCol(1);
    grid->StartEdit(true);
    ASSERT_TRUE(grid->EditorMode());
    // The text is only in the cell editor and no Return follows, so the store itself must end the
    // edit to pick it up. Grid row 2 is record 1.
    grid->InplaceEditor()->SetText(QStringLiteral("入力中"));
    page.form->StoreScreenToDocument();
    EXPECT_EQ(Document.CurrentData().Rows[1]->ItemName, QStringLiteral("入力中"));
}

TEST(ExchangeTest, AGridBoxBecomesColumnRecords)
{
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    XnsGrid* grid = page.form->Grid;
    const int widths[] = {40, 138, 40, 68, 68, 64};
    // With the handler detached, setting the widths one at a time cannot set off the form's
    // reaction to a half-changed grid.
    grid->OnColWidthsChanged = nullptr;
    for (int c = 0; c < 6; ++c)
        grid->SetColWidths(c, widths[c]);
    // 418 is the sum of the six widths.
    grid->SetBounds(16, grid->Top(), 418, grid->Height());
    ASSERT_TRUE(page.form->StoreControlToCompo(grid));
    // Running sums from the grid's left edge: 16, 16 + 40 = 56, 56 + 138 = 194, and so on to 370.
    const int lefts[] = {16, 56, 194, 234, 302, 370};
    for (int c = 0; c < 6; ++c) {
        const typDocCompo* column = apptest::record(QStringLiteral("D_00_%1").arg(c, 2, 10, QChar('0')).toUtf8().constData());
        ASSERT_NE(column, nullptr);
        EXPECT_DOUBLE_EQ(double(column->Left), double(page.form->PixelToMmX(lefts[c])));
    }
    const typDocCompo* last = apptest::record("D_00_05");
    // The last column is recorded one pixel short, 63 for a width of 64, as the difference of two
    // converted positions.
    EXPECT_DOUBLE_EQ(double(last->Width), double(page.form->PixelToMmX(370 + 63) - page.form->PixelToMmX(370)));
    // Laid out again from the records, the grid keeps its columns.
    EXPECT_EQ(grid->Left(), 16);
    // The last column must come back as 64 although its record spans 63.
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(grid->ColWidths(c), widths[c]) << c;
}

TEST(ExchangeTest, MovingALabelChangesOnlyItsBox)
{
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    auto* label = page.control<TWinLabel>("TitleLabel");
    typDocCompo* record = apptest::record("TitleLabel");
    const typFontInfo font = record->Font;
    record->Caption = QStringLiteral("件名");
    label->SetBounds(100, 200, label->Width(), label->Height());
    // The larger font on the control and the caption set on the record must both stay where they
    // are, since storing a box moves only the position.
    label->Font()->SetSize(40);
    ASSERT_TRUE(page.form->StoreControlToCompo(label));
    EXPECT_EQ(record->Font.Size, font.Size);
    EXPECT_EQ(record->Caption, QStringLiteral("件名"));
    EXPECT_EQ(page.form->MmToPixelX(record->Left), 100);
    EXPECT_EQ(page.form->MmToPixelY(record->Top), 200);
    EXPECT_EQ(label->Left(), 100);
    EXPECT_FALSE(page.form->StoreControlToCompo(nullptr));
}

TEST(ExchangeTest, TheLayoutExportRebuildsTheSamePageAndLeavesTheOpenDocumentsBackupAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.lgd"));
    MainWindow page{Unshown{}};
    // The open document has a file, and saves keep a backup of it.
    const QString open = dir.filePath(QStringLiteral("open.lgd"));
    // Saved before backups are switched on, so a .bak found later could only come from the export.
    ASSERT_TRUE(SaveDocFile(Document, open));
    // The guard also runs when an ASSERT leaves the test early; both settings are globals that
    // later tests would inherit.
    const auto restore = qScopeGuard([] {
        OptionSettings.BackupFile = false;
        Document.FileName.clear();
    });
    OptionSettings.BackupFile = true;
    page.form->RebuildPage();
    page.control<TBorderEdit>("NameEdit")->SetText(QStringLiteral("株式会社テスト"));
    {
        TScopedFileDialogHandler answer([&](TFileDialogRequest& request) {
            request.FileName = path;
            return true;
        });
        page.form->SaveFromDispInfoMenuClick(nullptr);
    }
    EXPECT_FALSE(QFile::exists(open + QStringLiteral(".bak"))) << "the layout is no save of the open document";
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));
    typDocument layout;
    ASSERT_TRUE(LoadDocFile(layout, path, {}));
    const typDocCompo* grid = nullptr;
    const typDocCompo* name = nullptr;
    int cells = 0;
    for (typDocCompo* compo : layout.Compos) {
        if (compo->Name == QStringLiteral("Grid"))
            grid = compo;
        else if (compo->Name == QStringLiteral("NameEdit"))
            name = compo;
        else if (compo->ObjectType == otCell)
            ++cells;
    }
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(grid->RowNum, 15);
    EXPECT_EQ(grid->ColNum, 6);
    // Every grid position has its own cell record, row 0 included: 90 in all.
    EXPECT_EQ(cells, 15 * 6);
    EXPECT_EQ(name->ObjectType, otEdit);
    EXPECT_EQ(name->Caption, QStringLiteral("株式会社テスト"));
    EXPECT_EQ(page.form->MmToPixelX(grid->Left), page.form->Grid->Left());
    // Right edges are compared, not widths, because a width converted by itself can round to a
    // different pixel.
    EXPECT_EQ(page.form->MmToPixelX(grid->Left + grid->Width), page.form->Grid->Left() + page.form->Grid->Width());
}

TEST(ExchangeTest, ALayoutExportThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    // The folder is never created, so the write fails with ENOENT, the reason the message must
    // carry.
    const QString path = dir.filePath(QStringLiteral("no such folder/layout.lgd"));
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    TMessageBoxScript boxes;
    TScopedFileDialogHandler answer([&](TFileDialogRequest& request) {
        request.FileName = path;
        return true;
    });
    page.form->SaveFromDispInfoMenuClick(nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text,
              QStringLiteral("Ledgrinファイル[%1]の保存に失敗しました（%2）。").arg(path, testsupport::systemReason(ENOENT)));
    EXPECT_FALSE(QFileInfo::exists(path));
}
