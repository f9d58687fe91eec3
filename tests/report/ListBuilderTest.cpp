// Reports built at run time: the framework of title and page number, and one column per field.
#include "FakePrinters.h"

#include "platform/gui/Forms.h"
#include "report/controls/QRDataText.h"
#include "report/controls/QRLabel.h"
#include "report/core/QRBands.h"
#include "report/core/QRFrame.h"
#include "report/core/QRUnits.h"
#include "report/core/RororAvu.h"
#include "report/expr/QRDataSet.h"
#include "report/tools/QRBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The members are built in this order, and the order matters: the units are set and the fake
// printers are in place before the form and the data set exist. They are torn down in reverse, so
// the form goes while the fake printers are still there.
struct ListFixture : ::testing::Test {
    struct Metric {
        Metric() { SetQRDefaultUnits(TQRUnit::MM); }
    } metric;
    ScopedFakePrinters none;
    TForm form{nullptr};
    // The form is passed as the owner, so no test has to free the data set; the one test that
    // deletes it clears this pointer too.
    TQRMemDataSet* data = new TQRMemDataSet(QStringLiteral("Invoices"), &form);

    // Captions of the column header's labels and expressions of the detail's, left to right.
    static std::vector<UnicodeString> captions(TCustomRororAvu* report)
    {
        std::vector<UnicodeString> out;
        TQRCustomBand* header = report->Bands()->ColumnHeaderBand();
        // A report without this band gives an empty list instead of a crash, because the loop
        // tests the pointer first. Controls that are not labels are skipped.
        for (int i = 0; header && i < header->ControlCount(); ++i)
            if (auto* label = dynamic_cast<TQRLabel*>(header->Controls(i)))
                out.push_back(label->GetCaption());
        return out;
    }
    static std::vector<UnicodeString> expressions(TCustomRororAvu* report)
    {
        std::vector<UnicodeString> out;
        TQRCustomBand* detail = report->Bands()->DetailBand();
        for (int i = 0; detail && i < detail->ControlCount(); ++i)
            if (auto* expr = dynamic_cast<TQRExpr*>(detail->Controls(i)))
                out.push_back(expr->Expression());
        return out;
    }
};

} // namespace

// Seven fields go in and three columns come out: Unit price and Ship-to drop out for their names,
// Memo for its class and Hidden for its visible flag.
TEST_F(ListFixture, AllVisibleListableFieldsBecomeColumnsOfANewReport)
{
    data->AddField(QStringLiteral("No"), fcInteger);
    data->AddField(QStringLiteral("Customer"), fcWideString);
    data->AddField(QStringLiteral("Unit price"), fcCurrency);  // a space: no expression can name it
    data->AddField(QStringLiteral("Ship-to"), fcString);
    data->AddField(QStringLiteral("Memo"), fcMemo);
    data->AddField(QStringLiteral("Hidden"), fcString);
    data->AddField(QStringLiteral("Paid"), fcBoolean);
    // Gives the second field a caption that differs from its name, so the checks below can tell
    // the two apart: the header shows 得意先 while the detail's expression stays [Customer].
    data->Fields(1)->SetDisplayLabel(QStringLiteral("得意先"));
    data->Fields(5)->SetVisible(false);

    TCustomRororAvu* report = nullptr;
    // The null list of names asks for the data set's own fields, and the null report pointer,
    // passed by reference, asks for a new report, which comes back through it.
    QRCreateList(report, &form, data, QStringLiteral("請求一覧"), nullptr);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->Owner(), &form);
    EXPECT_EQ(dynamic_cast<TRororAvu*>(report)->DataSet(), data);
    EXPECT_EQ(captions(report), (std::vector<UnicodeString>{"No", "得意先", "Paid"}));
    EXPECT_EQ(expressions(report), (std::vector<UnicodeString>{"[No]", "[Customer]", "[Paid]"}));

    TQRCustomBand* title = report->Bands()->TitleBand();
    ASSERT_NE(title, nullptr);
    auto* titleLabel = dynamic_cast<TQRLabel*>(title->Controls(0));
    ASSERT_NE(titleLabel, nullptr);
    EXPECT_EQ(titleLabel->GetCaption(), QStringLiteral("請求一覧"));
    TQRCustomBand* footer = report->Bands()->PageFooterBand();
    ASSERT_NE(footer, nullptr);
    auto* pageNumber = dynamic_cast<TQRExpr*>(footer->Controls(0));
    ASSERT_NE(pageNumber, nullptr);
    EXPECT_EQ(pageNumber->Expression(), QStringLiteral("'ページ ' + PageNumber"));
    EXPECT_EQ(footer->Height(), QRRound(1.5 * pageNumber->Height()));

    // Columns: the number right-aligned, captions underlined, each value under its caption.
    TQRCustomBand* header = report->Bands()->ColumnHeaderBand();
    TQRCustomBand* detail = report->Bands()->DetailBand();
    auto* numberCaption = dynamic_cast<TQRLabel*>(header->Controls(0));
    auto* numberValue = dynamic_cast<TQRExpr*>(detail->Controls(0));
    EXPECT_TRUE(numberCaption->Frame()->DrawBottom());
    EXPECT_FALSE(numberCaption->AutoSize());
    EXPECT_EQ(numberValue->GetControlsAlignment(), taRightJustify);
    EXPECT_EQ(numberValue->Left(), numberCaption->Left());
    EXPECT_EQ(numberValue->Width(), numberCaption->Width());
    // Every component got a name after its class.
    for (int i = 0; i < form.ComponentCount(); ++i)
        EXPECT_FALSE(form.Components(i)->Name().isEmpty()) << i;
    EXPECT_NE(form.FindComponent(QStringLiteral("QRExpr1")), nullptr);
}

TEST_F(ListFixture, FieldsThatDoNotFitTurnThePageLandscapeAndThenAreLeftOut)
{
    for (int i = 0; i < 12; ++i) {
        // AddField returns the new field's index, which is needed here to reach the field. With a
        // size of 20 each, the twelve fields ask for 240 characters of width, more than a
        // landscape page holds.
        const int index = data->AddField(QStringLiteral("Field%1").arg(i), fcString);
        data->Fields(index)->SetSize(20);
    }
    TCustomRororAvu* report = nullptr;
    QRCreateList(report, &form, data, UnicodeString(), nullptr);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->Page()->Orientation(), poLandscape);
    const auto listed = expressions(report);
    EXPECT_GT(listed.size(), 0u);
    EXPECT_LT(listed.size(), 12u) << "the rest does not fit a landscape page";
    EXPECT_EQ(captions(report).size(), listed.size());
    TQRCustomBand* detail = report->Bands()->DetailBand();
    for (int i = 0; i < detail->ControlCount(); ++i)
        EXPECT_LE(detail->Controls(i)->Left() + detail->Controls(i)->Width(), detail->Width());
    EXPECT_EQ(report->Bands()->TitleBand(), nullptr) << "no title asked for";
}

TEST_F(ListFixture, NamedFieldsAreListedInTheirOrderAndAnUnknownNameLeavesAGivenReportAlone)
{
    data->AddField(QStringLiteral("A"), fcString);
    data->AddField(QStringLiteral("B"), fcString);
    TStringList names;
    // The names stand in the opposite order to the fields, so a list that followed the data set
    // would give [A], [B] and fail.
    names.SetCommaText(QStringLiteral("B,A"));
    TCustomRororAvu* report = nullptr;
    QRCreateList(report, &form, data, QStringLiteral("T"), &names);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(expressions(report), (std::vector<UnicodeString>{"[B]", "[A]"}));

    // A report of the caller's receives the columns only; a failure leaves it to the caller.
    names.SetCommaText(QStringLiteral("A,Missing"));
    TCustomRororAvu* given = report;
    try {
        QRCreateList(report, &form, data, QStringLiteral("T"), &names);
        FAIL() << "an unknown field is an error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("'Missing'"))) << e.Message.toStdString();
    }
    EXPECT_EQ(report, given);
    EXPECT_EQ(form.FindComponent(given->Name()), given) << "still alive and owned by the form";

    // A new report that fails goes whole.
    const int components = form.ComponentCount();
    TCustomRororAvu* fresh = nullptr;
    EXPECT_THROW(QRCreateList(fresh, &form, data, QStringLiteral("T"), &names), EDatabaseError);
    EXPECT_EQ(fresh, nullptr);
    // The form's component count is back to what it was, so the failed report and whatever it had
    // put on the form are gone, not just the caller's pointer.
    EXPECT_EQ(form.ComponentCount(), components);
    // Without a data set nothing is built.
    QRCreateList(fresh, &form, nullptr, QStringLiteral("T"), nullptr);
    EXPECT_EQ(fresh, nullptr);
}

TEST_F(ListFixture, SwitchingOffAndOnBuildsAnewAndFreedPartnersAreForgotten)
{
    data->AddField(QStringLiteral("A"), fcString);
    // The unique_ptr destroys the builder at the end of the test body, before the fixture destroys
    // the form that was given as its owner.
    auto builder = std::make_unique<TQRListBuilder>(&form);
    builder->SetDataSet(data);
    builder->SetActive(true);
    TCustomRororAvu* first = builder->Report();
    ASSERT_NE(first, nullptr);
    builder->SetActive(true);
    EXPECT_EQ(expressions(first).size(), 1u) << "a second switch-on adds nothing";
    builder->SetActive(false);
    EXPECT_EQ(builder->Report(), nullptr);
    builder->SetActive(true);
    ASSERT_NE(builder->Report(), nullptr);
    EXPECT_EQ(expressions(builder->Report()).size(), 1u);

    // The report freed elsewhere: the builder is off and holds nothing.
    delete builder->Report();
    EXPECT_EQ(builder->Report(), nullptr);
    EXPECT_FALSE(builder->Active());
    // The data set freed: the builder cannot be switched on.
    delete data;
    data = nullptr;
    EXPECT_EQ(builder->DataSet(), nullptr);
    // Switching on without a data set is quietly refused: no exception, and Active stays false.
    builder->SetActive(true);
    EXPECT_FALSE(builder->Active());

    EXPECT_EQ(builder->NewName(QStringLiteral("TQRLabel")), QStringLiteral("QRLabel1"));
    // No component was made under the first name, yet the second call moves on to 2: the builder
    // counts the names it gives out, separately for each class, so TQRShape starts at 1.
    EXPECT_EQ(builder->NewName(QStringLiteral("TQRLabel")), QStringLiteral("QRLabel2"));
    EXPECT_EQ(builder->NewName(QStringLiteral("TQRShape")), QStringLiteral("QRShape1"));
}

TEST(FieldDisplay, WidthsNamesAndLookups)
{
    TQRMemDataSet data(QStringLiteral("Items"));
    data.AddField(QStringLiteral("Name"), fcString);
    data.AddField(QStringLiteral("Code"), fcWideString);
    data.AddField(QStringLiteral("Done"), fcBoolean);
    data.AddField(QStringLiteral("Qty"), fcInteger);
    data.Fields(1)->SetSize(8);
    // Without a width of its own a field falls back on its class or size: 20 for a string without
    // a size, 8 for a size of 8, 5 for a Boolean and 10 for an integer.
    EXPECT_EQ(data.Fields(0)->DisplayWidth(), 20);
    EXPECT_EQ(data.Fields(1)->DisplayWidth(), 8);
    EXPECT_EQ(data.Fields(2)->DisplayWidth(), 5);
    EXPECT_EQ(data.Fields(3)->DisplayWidth(), 10);
    data.Fields(3)->SetDisplayWidth(3);
    data.Fields(3)->SetDisplayLabel(QStringLiteral("数量"));
    EXPECT_EQ(data.Fields(0)->DisplayName(), QStringLiteral("Name"));
    data.RecreateFields();
    EXPECT_EQ(data.Fields(3)->DisplayWidth(), 3) << "kept when the fields are made afresh";
    // The field is fetched again by index, since RecreateFields may have replaced the object
    // behind an earlier pointer. The label set above must live somewhere that outlasts the field
    // objects.
    EXPECT_EQ(data.Fields(3)->DisplayName(), QStringLiteral("数量"));
    // The lookup ignores case: qty finds the field added as Qty.
    EXPECT_EQ(data.FieldByName(QStringLiteral("qty")), data.Fields(3));
    try {
        data.FieldByName(QStringLiteral("Price"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Items: Field 'Price' not found"));
    }
}
