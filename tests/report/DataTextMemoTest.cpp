// Expression memos printed by real runs and read back from the stored pages: values merged into
// their lines for each record, lines that merge to nothing left out or kept, the lines given back
// after the run; and the five data texts read from a form description.
#include "RunSupport.h"
#include "StoredPageTexts.h"

#include "platform/gui/FormReader.h"
#include "report/controls/QRDataText.h"

#include <gtest/gtest.h>

namespace {

// Two records of items for the memos to merge.
std::unique_ptr<TQRMemDataSet> Items(TComponent* owner = nullptr)
{
    // With an owner given, the caller takes the pointer out with release() and leaves the data set
    // to that owner, as the form test does; without one the returned unique_ptr deletes it.
    auto data = std::make_unique<TQRMemDataSet>(QStringLiteral("Items"), owner);
    data->AddField(QStringLiteral("Name"), fcWideString);
    data->AddField(QStringLiteral("Remark"), fcWideString);
    data->AddField(QStringLiteral("Qty"), fcInteger);
    data->AddField(QStringLiteral("Price"), fcFloat);
    // The null Remark makes a line holding only {Remark} merge to nothing here, while the second
    // record fills it. Both prices are exact in binary, so the products print without stray
    // digits: 12 * 80.5 = 966 and 3 * 100.25 = 300.75.
    data->AppendRecord({QStringLiteral("鉛筆"), QVariant(), 12, 80.5});
    data->AppendRecord({QStringLiteral("消しゴム"), QStringLiteral("soft"), 3, 100.25});
    return data;
}

} // namespace

TEST(DataTextMemo, ValuesAreMergedIntoTheLinesOfEachRecord)
{
    // One line for each case: text around a field, a field that is null in the first record,
    // blanks alone, several expressions with arithmetic in one line, and a brace that is never
    // closed, which must print as it stands.
    const QStringList source = {"Item: {Name}", "{Remark}", "   ", "Qty {Qty} x {Price} = {Qty * Price}",
                                "{not closed"};
    // Both settings must print the same texts, so only the distances between the lines can tell
    // them apart. Each pass builds its own report and memo.
    for (const bool removeBlankLines : {true, false}) {
        SCOPED_TRACE(removeBlankLines);
        LoggedReport r;
        const auto data = Items();
        r.report->SetDataSet(data.get());
        TQRCustomBand* detail = r.report->CreateBand(rbDetail);
        detail->Size()->SetValue(TQRBandValue::Length, 40);
        auto* memo = new TQRExprMemo(&r.form);
        memo->SetName(QStringLiteral("Memo"));
        memo->SetParent(detail);
        // The box keeps its fixed height of 35, within the band length of 40, so a dropped line
        // changes where the texts stand and not the size of the memo.
        memo->SetAutoSize(false);
        memo->Size()->SetValue(TQRSizeValue::Left, 10);
        memo->Size()->SetValue(TQRSizeValue::Width, 120);
        memo->Size()->SetValue(TQRSizeValue::Height, 35);
        TStringList lines;
        for (const QString& line : source)
            lines.Add(line);
        memo->SetLines(&lines);
        memo->SetRemoveBlankLines(removeBlankLines);

        r.report->Prepare();
        const QStringList texts = PageTexts(r.report);
        // The empty line of the first record is never drawn; with RemoveBlankLines it takes no
        // room either. The line of blanks is text and stays.
        EXPECT_EQ(Words(texts), (QStringList{"Item: 鉛筆", "   ", "Qty 12 x 80.5 = 966", "{not closed",
                                             "Item: 消しゴム", "soft", "   ", "Qty 3 x 100.25 = 300.75",
                                             "{not closed"}));
        // Five source lines for two records make ten, less the one empty line. The checks below
        // index into the list, so a wrong count has to stop the test here.
        ASSERT_EQ(texts.size(), 9);
        // "soft" and the blanks after it are neighbours in the second record, where nothing is
        // dropped, so their distance is one line height under either setting. It must be above
        // zero, or the comparisons below would also hold for texts lying on top of each other.
        const int line = Y(texts[6]) - Y(texts[5]);
        EXPECT_GT(line, 0);
        // The empty {Remark} line lies between these two texts: they are one line apart when it is
        // removed and two when it is kept.
        EXPECT_EQ(Y(texts[1]) - Y(texts[0]), (removeBlankLines ? 1 : 2) * line);
        EXPECT_EQ(Y(texts[2]) - Y(texts[1]), line);

        // The memo gets its lines back, the caption holds its name, and the merger is gone.
        EXPECT_EQ(memo->Lines()->Text(), source.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        EXPECT_EQ(memo->GetCaption(), QStringLiteral("Memo"));
        EXPECT_EQ(memo->Merger(), nullptr);
    }
}

TEST(DataTextMemo, PreparingTwiceKeepsTheSourceLines)
{
    LoggedReport r;
    auto* memo = new TQRExprMemo(&r.form);
    memo->SetParent(r.report->CreateBand(rbTitle));
    // The expression uses constants only, so the memo can be prepared without a data set or a run.
    memo->Lines()->Add(QStringLiteral("{1 + 2} items"));
    memo->Prepare();
    // The second call comes with no UnPrepare between, and the single UnPrepare below must still
    // bring back the line with its braces, not a merged or emptied one.
    memo->Prepare();
    ASSERT_NE(memo->Merger(), nullptr);
    EXPECT_TRUE(memo->Merger()->Prepared());
    memo->UnPrepare();
    EXPECT_EQ(memo->Lines()->Get(0), QStringLiteral("{1 + 2} items"));
}

// Each property is first read back through its getter, then the same report is run to show that
// the values take effect in print.
TEST(DataTextForm, TheDataTextsAreReadFromADescriptionAndPrint)
{
    const QString text = QStringLiteral(
        "object F: TForm\n"
        "  object Report: TRororAvu\n"
        "    Units = MM\n"
        "    ShowProgress = False\n"
        "    object Detail: TQRBand\n"
        "      BandType = rbDetail\n"
        "      Size.Height = 30\n"
        "      object Name: TQRDBText\n"
        "        Size.Left = 10\n"
        "        Size.Width = 40\n"
        "        AutoSize = False\n"
        "        DataSet = Items\n"
        "        DataField = 'Name'\n"
        "        Mask = '#,##0'\n"
        "        WrapStyle = BreakAnywhere\n"
        "        FullJustify = True\n"
        "        MaxBreakChars = 5\n"
        "        VerticalAlignment = tlCenter\n"
        "        BiDiMode = bdRightToLeft\n"
        "      end\n"
        "      object Total: TQRExpr\n"
        "        Size.Left = 60\n"
        "        Expression = 'Sum(Qty)'\n"
        "        Mask = '0.0'\n"
        "        Master = Report\n"
        "        WrapStyle = BreakOnSpaces\n"
        "      end\n"
        "      object Calc: TQRDBCalc\n"
        "        Size.Left = 90\n"
        "        DataSource = Source\n"
        "        ResetBand = Detail\n"
        "        DataField = 'Qty'\n"
        "        Operation = qrcMax\n"
        "        PrintMask = '0.00'\n"
        "        ResetAfterPrint = True\n"
        "      end\n"
        "      object Page: TQRSysData\n"
        "        Size.Left = 120\n"
        "        Data = qrsPageNumber\n"
        "        Text = 'P'\n"
        "        VerticalAlignment = tlBottom\n"
        "      end\n"
        "      object Memo: TQRExprMemo\n"
        "        Size.Left = 10\n"
        "        Size.Top = 10\n"
        "        Size.Width = 100\n"
        "        Size.Height = 15\n"
        "        AutoSize = False\n"
        "        Lines.Strings = (\n"
        "          '{Name} x {Qty}'\n"
        "          '{Remark}')\n"
        "        RemoveBlankLines = True\n"
        "      end\n"
        "    end\n"
        "  end\n"
        "end\n");
    // Declared before the form, so it is destroyed after it and stays in place for the form's
    // whole life.
    const ScopedFakePrinters none;
    TForm form(nullptr);
    // The description names Items and Source without defining them, so both must be on the form
    // before it is read.
    auto* items = Items(&form).release();
    auto* source = new TDataSource(&form);
    source->SetName(QStringLiteral("Source"));
    source->SetDataSet(items);
    ReadFormText(&form, text, QStringLiteral("r.form"));

    auto* report = dynamic_cast<TRororAvu*>(form.FindComponent(QStringLiteral("Report")));
    auto* detail = dynamic_cast<TQRBand*>(form.FindComponent(QStringLiteral("Detail")));
    auto* name = dynamic_cast<TQRDBText*>(form.FindComponent(QStringLiteral("Name")));
    auto* total = dynamic_cast<TQRExpr*>(form.FindComponent(QStringLiteral("Total")));
    auto* calc = dynamic_cast<TQRDBCalc*>(form.FindComponent(QStringLiteral("Calc")));
    auto* page = dynamic_cast<TQRSysData*>(form.FindComponent(QStringLiteral("Page")));
    auto* memo = dynamic_cast<TQRExprMemo*>(form.FindComponent(QStringLiteral("Memo")));
    // A component that is missing or of another class gives a null pointer, so the test stops here
    // before the pointers are used.
    ASSERT_TRUE(report && detail && name && total && calc && page && memo);
    EXPECT_EQ(name->DataSet(), items);
    EXPECT_EQ(name->DataField(), QStringLiteral("Name"));
    // This is a number mask on a text field; the printed name further down comes out unchanged.
    EXPECT_EQ(name->Mask(), QStringLiteral("#,##0"));
    EXPECT_EQ(name->WrapStyle(), BreakAnywhere);
    EXPECT_TRUE(name->FullJustify());
    EXPECT_EQ(name->MaxBreakChars(), 5);
    EXPECT_EQ(name->VerticalAlignment(), tlCenter);
    EXPECT_EQ(name->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(total->Expression(), QStringLiteral("Sum(Qty)"));
    EXPECT_EQ(total->Mask(), QStringLiteral("0.0"));
    // Report and Detail enclose the objects that refer to them, so these references point to
    // objects whose own descriptions have not ended yet.
    EXPECT_EQ(total->Master(), report);
    EXPECT_EQ(calc->DataSource(), source);
    EXPECT_EQ(calc->ResetBand(), detail);
    EXPECT_EQ(calc->Operation(), qrcMax);
    // The description sets no expression for this control; it is made up from Operation and
    // DataField.
    EXPECT_EQ(calc->Expression(), QStringLiteral("Max(Qty)"));
    EXPECT_EQ(calc->GetPrintMask(), QStringLiteral("0.00"));
    EXPECT_TRUE(calc->ResetAfterPrint());
    EXPECT_EQ(page->Data(), qrsPageNumber);
    // Before a run the caption shows a placeholder after the text; in print the page number takes
    // its place, giving P1.
    EXPECT_EQ(page->GetCaption(), QStringLiteral("P(Page#)"));
    EXPECT_EQ(page->VerticalAlignment(), tlBottom);
    EXPECT_TRUE(memo->RemoveBlankLines());
    EXPECT_EQ(memo->Lines()->Count(), 2);

    // The description gives the report no data set, so it is set here, and the detail band prints
    // once for each record. The sum goes from 12 to 12 + 3 = 15. The maximum is 12 and then 3;
    // without the reset it would stay 12. The first record gives five texts and the second six, as
    // its Remark is not empty.
    report->SetDataSet(items);
    report->Prepare();
    // The total runs on over the records (Master is the report); the maximum starts afresh after
    // each print.
    EXPECT_EQ(Words(PageTexts(report)), (QStringList{"鉛筆", "12.0", "12.00", "P1", "鉛筆 x 12", "消しゴム", "15.0",
                                                     "3.00", "P1", "消しゴム x 3", "soft"}));

    // A reference to a component of the wrong kind names the line.
    TForm other(nullptr);
    try {
        ReadFormText(&other,
                     QStringLiteral("object F: TForm\n  object B: TQRBand\n  end\n  object T: TQRDBText\n"
                                    "    DataSet = B\n  end\nend\n"),
                     QStringLiteral("d.form"));
        // Without this a read that throws nothing would skip the handler and the test would pass.
        ADD_FAILURE() << "no error for a band named as a data set";
    } catch (const EFormError& e) {
        // The reference DataSet = B stands on the fifth line of the text, after the form, the two
        // lines of the band and the opening line of T.
        EXPECT_TRUE(e.Message.startsWith(QStringLiteral("d.form:5:"))) << e.Message.toStdString();
    }
}
