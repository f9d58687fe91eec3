// Figures follow their rules at once: the options dialog's rounding, a company profile's or
// another kind's tax ratio, and cells pasted or cut in the grid recompute the rows and the
// total chain as typing does, and mark the document modified when a figure changed.
#include "MainWindowSupport.h"
#include "ModalTestSupport.h"

#include "app/SettingForm.h"
#include "model/CompanyInfo.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/StdCtrls.h"

#include <QTimer>
#include <gtest/gtest.h>

using apptest::MainWindow;

namespace {

constexpr int Qty = 2, Price = 4, Amount = 5;

// Opens the options through the Settings menu and, on the dialog's page of figures, makes the
// change and presses OK.
template <class Change>
void changeFigureOptions(MainWindow& w, TSettingForm& settings, Change change)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        settings.PageControl->SetActivePage(settings.TabSheet2);
        change();
        QTest::mouseClick(settings.OkBtn->Widget(), Qt::LeftButton, {}, QPoint(4, 8));
        ran = true;
    });
    w.chooseMenu({QStringLiteral("設定(&S)"), QStringLiteral("オプション(&O)...")});
    EXPECT_TRUE(ran);
    // The desktop gives the window its activation back when the dialog closes; offscreen, the
    // test does.
    w.form->Widget()->activateWindow();
    (void)QTest::qWaitForWindowActive(w.form->Widget());
}

// Types the decimals of the quantity slot in the options dialog.
void setQuantityDecimals(MainWindow& w, TSettingForm& settings, const QString& decimals)
{
    changeFigureOptions(w, settings, [&] {
        TEdit* edit = settings.RatioEdits[0];
        edit->SetFocus();
        edit->SelectAll();
        QTest::keyClicks(edit->Widget(), decimals);
    });
}

} // namespace

TEST(FiguresFollowRules, RoundingChangedInTheOptionsDialogRecomputesAmountsAndTotals)
{
    MainWindow w;
    auto* settings = SettingForm ? SettingForm : new TSettingForm(w.form.get());
    // 2.5 shows as 2 at no decimals: 2 x 3,980.
    w.typeCell(1, Qty, QStringLiteral("2.5"));
    w.typeCell(1, Price, QStringLiteral("3980"));
    ASSERT_EQ(w.grid()->GetCellText(Amount, 1), QStringLiteral("7960"));
    // An amount typed over its figures is the user's.
    w.typeCell(2, Qty, QStringLiteral("1.5"));
    w.typeCell(2, Price, QStringLiteral("100"));
    w.typeCell(2, Amount, QStringLiteral("90"));
    Document.Modified = false;

    setQuantityDecimals(w, *settings, QStringLiteral("1"));
    EXPECT_EQ(OptionSettings.RateAccuracy[0], 1);
    EXPECT_EQ(w.grid()->GetCellText(Amount, 1), QStringLiteral("9950"));
    EXPECT_EQ(w.grid()->GetCellText(Amount, 2), QStringLiteral("90"));
    EXPECT_EQ(w.field("SubtotalEdit")->Text(), QStringLiteral("10,040"));
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("1,004"));
    EXPECT_EQ(w.field("MoneyEdit")->Text(), QStringLiteral("11,044"));
    EXPECT_TRUE(Document.Modified);

    // OK without a change changes no figure and leaves the flag.
    Document.Modified = false;
    setQuantityDecimals(w, *settings, QStringLiteral("1"));
    EXPECT_EQ(w.field("SubtotalEdit")->Text(), QStringLiteral("10,040"));
    EXPECT_FALSE(Document.Modified);
    delete settings;
}

// A return is its invoice with the quantity negative: with the tax rounded up it must cancel the
// invoice's tax to the yen, so a negative tax rounds up by its magnitude.
TEST(FiguresFollowRules, ATaxRoundedUpOnAReturnCancelsTheInvoicesTax)
{
    MainWindow w;
    auto* settings = SettingForm ? SettingForm : new TSettingForm(w.form.get());
    // The tax's 切り上げ, the second button of the fourth slot.
    changeFigureOptions(w, *settings, [&] {
        QTest::mouseClick(settings->RoundingButtons[3][1]->Widget(), Qt::LeftButton, {}, QPoint(4, 8));
    });
    ASSERT_EQ(OptionSettings.RateType[3], 0);

    // 1,235 at 10 % is a tax of 123.5.
    w.typeCell(1, Qty, QStringLiteral("1"));
    w.typeCell(1, Price, QStringLiteral("1235"));
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("124"));
    EXPECT_EQ(w.field("MoneyEdit")->Text(), QStringLiteral("1,359"));

    w.typeCell(1, Qty, QStringLiteral("-1"));
    EXPECT_EQ(w.field("SubtotalEdit")->Text(), QStringLiteral("-1,235"));
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("-124"));
    EXPECT_EQ(w.field("MoneyEdit")->Text(), QStringLiteral("-1,359"));

    // A tax of whole yen stays as it is.
    w.typeCell(1, Price, QStringLiteral("1230"));
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("-123"));
    delete settings;
}

TEST(FiguresFollowRules, AnotherTaxRatioFromACompanyProfileOrAKindRecomputesTheTax)
{
    MainWindow w;
    CompanyInfo[1] = typCompanyInfo();
    CompanyInfo[1].TaxRatio = QStringLiteral("8");
    Document.Data[1].TaxRatio = QStringLiteral("10");
    Document.Data[2].TaxRatio = QStringLiteral("5");
    w.typeCell(1, Amount, QStringLiteral("1000"));
    ASSERT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("100"));

    w.chooseMenu({QStringLiteral("編集(&E)"), QStringLiteral("自社情報の反映(&C)"), QStringLiteral("自社情報２")});
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("80"));
    EXPECT_EQ(w.field("MoneyEdit")->Text(), QStringLiteral("1,080"));
    EXPECT_EQ(Document.Data[0].Tax, 80) << "stored with the profile";

    // The delivery slip's ratio is the invoice's old one: the carried tax was made with 8.
    Document.Modified = false;
    w.click(w.form->DeliveredBtn);
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("100"));
    EXPECT_EQ(w.field("TotalEdit")->Text(), QStringLiteral("1,100"));
    EXPECT_TRUE(Document.Modified);

    // A kind of the same ratio keeps even a tax typed by hand, and the flag.
    Document.Data[2].TaxRatio = QStringLiteral("10");
    w.typeField("TaxEdit", QStringLiteral("99"));
    Document.Modified = false;
    w.click(w.form->EstimateBtn);
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("99"));
    EXPECT_FALSE(Document.Modified);
    CompanyInfo[1] = typCompanyInfo();
}

TEST(FiguresFollowRules, PastedAndCutCellsCountAsTyped)
{
    MainWindow w;
    XnsGrid* g = w.grid();
    struct Case {
        const char* clipboard;
        const char* quantity;
        const char* price;
        const char* amount;
    };
    // Pasted at the quantity of row 1: quantity, unit, price and amount.
    const Case cases[] = {
        {"３\t個\t１，２００", "3", "1200", "3600"},
        {"2\t個\t100\t150", "2", "100", "150"},
        {"2\t個\t100\t", "2", "100", "200"},
        {"1.239\t\t1000", "1.23", "1000", "1000"},
        {"abc", "0", "1000", "0"},
    };
    for (const Case& c : cases) {
        Document.Modified = false;
        Clipboard()->SetAsText(QString::fromUtf8(c.clipboard));
        g->SetFocus();
        g->SetRow(1);
        g->SetCol(Qty);
        MainWindow::key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(g->GetCellText(Qty, 1), QString::fromUtf8(c.quantity)) << c.clipboard;
        EXPECT_EQ(g->GetCellText(Price, 1), QString::fromUtf8(c.price)) << c.clipboard;
        EXPECT_EQ(g->GetCellText(Amount, 1), QString::fromUtf8(c.amount)) << c.clipboard;
        EXPECT_EQ(ReadFigure(w.field("SubtotalEdit")->Text()), ReadFigure(QString::fromUtf8(c.amount))) << c.clipboard;
        EXPECT_TRUE(Document.Modified) << c.clipboard;
    }

    // Two lines through the popup's 貼り付け, at the price of row 2.
    Clipboard()->SetAsText(QStringLiteral("５０\n60"));
    g->SetCellText(Qty, 2, QStringLiteral("2"));
    g->SetCellText(Qty, 3, QStringLiteral("3"));
    g->SetRow(2);
    g->SetCol(Price);
    w.form->ModifyLabelPopupMenu->SetPopupComponent(g);
    dynamic_cast<TMenuItem*>(w.form->FindComponent(QStringLiteral("EditPasteMenu")))->Click();
    EXPECT_EQ(g->GetCellText(Amount, 2), QStringLiteral("100"));
    EXPECT_EQ(g->GetCellText(Amount, 3), QStringLiteral("180"));
    EXPECT_EQ(w.field("SubtotalEdit")->Text(), QStringLiteral("280"));

    // Ctrl+X on row 2's quantity empties its amount; the close then asks.
    Document.Modified = false;
    g->SetFocus();
    g->SetRow(2);
    g->SetCol(Qty);
    MainWindow::key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("2"));
    EXPECT_EQ(g->GetCellText(Amount, 2), QString());
    EXPECT_EQ(w.field("SubtotalEdit")->Text(), QStringLiteral("180"));
    EXPECT_EQ(w.field("MoneyEdit")->Text(), QStringLiteral("198"));
    EXPECT_TRUE(Document.Modified);
    w.boxes.Answer(IDCANCEL);
    w.click(w.form->EndBtn);
    EXPECT_EQ(w.boxTexts().size(), 1);
    EXPECT_TRUE(w.form->Visible());
}
