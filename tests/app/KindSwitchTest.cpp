// Switching between invoice, delivery slip and estimate on the real window offscreen.
#include "FileTestSupport.h"

#include "model/InputHistory.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/StatusBar.h"

#include <gtest/gtest.h>

namespace {

// Clicks the kind buttons of a real main window and checks what happens to the shared Document
// behind it. The first test goes from Data[0] to Data[2], the second clicks the button of the kind
// already shown. Document and InputHistory are globals that outlive a step, so history is compared
// as a difference between two counts, and each typed name is new.
int historyCount(const char* key)
{
    TStringList texts;
    InputHistory.GetTexts(QString::fromLatin1(key), &texts);
    return texts.Count();
}

// A customer name the input history has not seen in this run.
QString freshName()
{
    static int n = 0;
    return QStringLiteral("customer %1").arg(++n);
}

} // namespace

TEST(KindSwitch, CarriesDataAndRowsWhileTheTargetKeepsItsLabelsPicturesAndTaxRatio)
{
    // The switch must hand the flag on as it found it, so both states are tried.
    for (const bool modifiedBefore : {true, false}) {
        SCOPED_TRACE(modifiedBefore);
        apptest::MainWindow w;
        typDocData& estimate = Document.Data[2];
        // The label, tax ratio and stamp size set here must survive the switch, while the customer
        // name and the row must be overwritten.
        estimate.Labels[0] = QStringLiteral("御 見 積 書");
        estimate.TaxRatio = QStringLiteral("8");
        estimate.CustomerName = QStringLiteral("old customer");
        estimate.Rows.Add(new typDocRow());
        estimate.Rows.GetItem(0)->ItemName = QStringLiteral("old row");
        estimate.Stamp1->SetSize(3, 2);
        apptest::typeWork(w);
        const QString name = freshName();
        w.typeField("NameEdit", name);
        // A row beyond the grid's rows travels too.
        while (Document.Data[0].Rows.GetCount() < 20)
            Document.Data[0].Rows.Add(new typDocRow());
        Document.Data[0].Rows.GetItem(19)->ItemName = QStringLiteral("row twenty");
        // Typing has already set the flag, so the unmodified pass can clear it only after the last
        // edit.
        if (!modifiedBefore) {
            Document.Modified = false;
            w.form->UpdateCaption();
        }
        // Counted after the typing, so the one extra entry expected below comes from the switch
        // alone.
        const int namesBefore = historyCount("NameEdit");

        w.click(w.form->EstimateBtn);

        EXPECT_EQ(Document.KindIndex, 2);
        EXPECT_TRUE(w.form->EstimateBtn->Down());
        EXPECT_FALSE(w.form->BillBtn->Down());
        EXPECT_EQ(w.form->EstimateBtn->Font()->Color(), clBlue);
        EXPECT_EQ(estimate.CustomerName, name);
        EXPECT_EQ(w.field("NameEdit")->Text(), name);
        // The target had one row, so 20 means its rows were replaced; appending would give 21. It
        // is an assertion because item 19 is read next.
        ASSERT_EQ(estimate.Rows.GetCount(), 20);
        EXPECT_EQ(estimate.Rows.GetItem(0)->ItemName, QStringLiteral("bolt"));
        EXPECT_EQ(estimate.Rows.GetItem(19)->ItemName, QStringLiteral("row twenty"));
        EXPECT_EQ(w.grid()->GetCellText(1, 1), QStringLiteral("bolt"));
        EXPECT_EQ(estimate.Labels[0], QStringLiteral("御 見 積 書"));
        EXPECT_EQ(estimate.TaxRatio, QStringLiteral("8"));
        EXPECT_EQ(estimate.Stamp1->Width(), 3);
        EXPECT_EQ(Document.Modified, modifiedBefore);
        EXPECT_EQ(w.form->StatusBar->Panels()->Items(2)->Text(), modifiedBefore ? QStringLiteral("変更") : QString());
        EXPECT_EQ(historyCount("NameEdit"), namesBefore + 1);
        EXPECT_EQ(QApplication::focusWidget(), w.form->ScrollBox->Widget());
    }
}

TEST(KindSwitch, TheKindShownDoesNothing)
{
    apptest::MainWindow w;
    // A name already in the history could be stored again without changing the count, which would
    // hide a store.
    w.typeField("NameEdit", freshName());
    const int namesBefore = historyCount("NameEdit");
    w.click(w.form->BillBtn);
    EXPECT_EQ(Document.KindIndex, 0);
    EXPECT_TRUE(w.form->BillBtn->Down());
    EXPECT_EQ(historyCount("NameEdit"), namesBefore);
    // No store and no rebuild: the text is only on the screen still.
    EXPECT_EQ(Document.Data[0].CustomerName, QString());
    EXPECT_TRUE(Document.Modified);
}
