// The expression builder driven as a user drives it: pages entered by their buttons, lists
// clicked, arguments typed and one filled by a nested builder; validation messages answered by a
// script.
#include "DialogScript.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/ScrollBox.h"
#include "platform/win/MessageBoxScript.h"
#include "report/expr/QREnvironment.h"
#include "report/expr/QRFunctionLibrary.h"
#include "report/tools/QRExpBld.h"

#include <QAbstractScrollArea>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// A form holding one in-memory data set, as a report's form holds its tables.
struct DataForm {
    // The form is handed to the data set, which is how GetExpression, given only the form, comes
    // to offer Customers; nothing here deletes the data set.
    TForm form{nullptr};
    TQRMemDataSet* customers;
    DataForm()
    {
        customers = new TQRMemDataSet("Customers", &form);
        customers->AddField("Name", fcWideString);
        customers->AddField("Total", fcInteger);
        customers->AppendRecord({QStringLiteral("Sato"), 1200});
        customers->First();
    }
};

// Clicks a row of a list box with the mouse; twice for a double click.
void clickRow(TListBox* list, int row, bool twice = false)
{
    auto* widget = static_cast<QListWidget*>(list->Widget());
    // visualItemRect gives viewport coordinates, so the clicks go to the viewport and not to the
    // list widget itself. The row must exist, because the position is taken from its item.
    const QPoint at = widget->visualItemRect(widget->item(row)).center();
    if (twice)
        QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, at);
}

// The texts of a list box's rows.
QStringList rows(TListBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->Count(); ++i)
        texts << list->Items()->Get(i);
    return texts;
}

// The outermost builder shown, and the one nested in it.
TQRExpressionBuilder* outer = nullptr;
// Gives the builder shown at the moment. The scripts store the first one in outer and later
// compare the two to tell whether a nested builder is open.
TQRExpressionBuilder* innermost() { return VisibleForm<TQRExpressionBuilder>(); }

// The i-th control of a class on the argument page.
template <class T>
T* argumentControl(int index)
{
    // The index counts only controls of class T, since it is lowered only after the cast succeeds.
    // With T = TButton and index 1, labels and edits are passed over, the first button lowers the
    // index to 0 and the second is returned. Null comes back when there are too few.
    for (int i = 0; i < outer->FuncParamSB->ControlCount(); ++i)
        if (auto* control = dynamic_cast<T*>(outer->FuncParamSB->Controls(i)); control && index-- == 0)
            return control;
    return nullptr;
}

bool onPage(TQRExpressionBuilder* b, TPanel* TQRExpressionBuilder::*page)
{
    // A page counts as current while its panel is enabled. The null test lets conditions be polled
    // before a builder has appeared.
    return b && (b->*page)->Enabled();
}

} // namespace

TEST(ExpressionBuilder, StripLineBreaksRemovesEachBreakAndALoneFinalReturn)
{
    // The pair \r\n is removed wherever it stands; a lone \r goes when it is the last character,
    // and a lone \n stays.
    const std::pair<const char*, const char*> cases[] = {
        {"a\r\nb", "ab"}, {"a\r\n\r\nb", "ab"}, {"a\r", "a"}, {"\r\n", ""}, {"a\nb", "a\nb"}, {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StripLineBreaks(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(ExpressionBuilder, ValidationMessagesForValuesOfEveryKindAndForErrors)
{
    DataForm data;
    TQRDataSetList dataSets{data.customers};
    const QString ok = QStringLiteral("There are no errors. The result is : ");
    const std::pair<QString, QString> cases[] = {
        {"1+2", ok + "3"},
        {"1.5*3", ok + "4.5"},
        {"'abc'", ok + "abc"},
        {"''", ok},
        {"1=1", ok + "True"},
        {"Customers.Total + 1", ok + "1201"},
        {"1\r\n+2", ok + "3"},
    };
    for (const auto& [expression, message] : cases)
        EXPECT_EQ(ValidationMessage(expression, &dataSets, nullptr), message) << expression.toStdString();
    // The evaluator's own error text is used as the expected value, so this checks that the
    // message is passed on behind the prefix whatever its wording.
    TQREvaluator evaluator;
    const TQREvResult error = evaluator.Calculate("NOSUCH(1)");
    ASSERT_EQ(error.Kind, resError);
    EXPECT_EQ(ValidationMessage("NOSUCH(1)", &dataSets, nullptr), "ERROR: " + error.StringVal);
    TQREvEnvironment local;
    // RATE is added but not prepared; ValidationMessage prepares the environment itself, and RATE
    // * 2 becomes 10 * 2.
    local.AddFunction("RATE", "10");
    EXPECT_EQ(ValidationMessage("RATE * 2", &dataSets, &local), ok + "20");
    EXPECT_FALSE(local.Prepared()) << "validation unprepares what it prepared";
}

TEST(ExpressionBuilder, FieldOperatorAndFunctionWithANestedArgumentBuilder)
{
    DataForm data;
    DialogScript script;
    QStringList datasets, fields, logical, argumentCaptions;
    QString nestedHeading;
    // Each step waits for its condition and then acts, one after another. The script must be
    // started before GetExpression, which returns only once the builder has closed; the lists
    // filled by reference are checked after that.
    script
        .When([] { return (outer = innermost()) && onPage(outer, &TQRExpressionBuilder::MainPage); },
              [] { ClickControl(outer->InsertDataFieldBtn); })
        .When([] { return onPage(outer, &TQRExpressionBuilder::DataFieldPage); },
              [&] {
                  for (int i = 0; i < outer->AvailableDatasets->Items()->Count(); ++i)
                      datasets << outer->AvailableDatasets->Items()->Get(i);
                  fields = rows(outer->AvailableFields);
                  clickRow(outer->AvailableFields, 1, true);  // a double click is OK
              })
        .When([] { return onPage(outer, &TQRExpressionBuilder::MainPage) && !outer->Expr->Text().isEmpty(); },
              [] {
                  ClickControl(static_cast<TButton*>(outer->FindComponent("PlusBtn")));
                  ClickControl(outer->InsertFunctionBtn);
              })
        .When([] { return onPage(outer, &TQRExpressionBuilder::FunctionPage); },
              [&] {
                  // Choosing a category refills the function list, so IF is looked up by its text
                  // afterwards instead of by a fixed row.
                  clickRow(outer->Categories, 5);  // Logical
                  logical = rows(outer->AvailableFunc);
                  clickRow(outer->AvailableFunc, int(logical.indexOf("IF")));
                  ClickControl(outer->FunctionOKBtn);
              })
        .When([] { return onPage(outer, &TQRExpressionBuilder::FuncParamsPage); },
              [&] {
                  for (int i = 0; i < outer->FuncParamSB->ControlCount(); ++i)
                      if (auto* label = dynamic_cast<TLabel*>(outer->FuncParamSB->Controls(i)))
                          argumentCaptions << label->Caption();
                  auto* first = argumentControl<TEdit>(0);
                  first->SetFocus();
                  QTest::keyClicks(first->Widget(), "Customers.Name = 'x'");
                  ClickControl(argumentControl<TButton>(1));  // "..." of the second
              })
        .When([] { return innermost() != outer && onPage(innermost(), &TQRExpressionBuilder::MainPage); },
              [&] {
                  TQRExpressionBuilder* nested = innermost();
                  nestedHeading = nested->Heading->Caption();
                  QTest::keyClicks(nested->Expr->Widget(), "1+1");
                  ClickControl(nested->OK);
              })
        .When([] { return innermost() == outer && argumentControl<TEdit>(1)->Text() == "1+1"; },
              [] {
                  // This step waits until accepting the nested builder has put 1+1 into the second
                  // edit. The x typed here is neither a quoted text nor a field of Customers, yet
                  // it arrives in the result as typed.
                  auto* third = argumentControl<TEdit>(2);
                  third->SetFocus();
                  QTest::keyClicks(third->Widget(), "x");
                  ClickControl(outer->FuncParamOkBtn);
              })
        .When([] { return onPage(outer, &TQRExpressionBuilder::MainPage) && outer->Expr->Text().contains("IF("); },
              [] { ClickControl(outer->OK); })
        .Start();
    UnicodeString expression;
    EXPECT_TRUE(GetExpression("", expression, &data.form, nullptr, nullptr));
    EXPECT_TRUE(script.Done());
    // The field comes from the double click, the plus sign with its blanks from PlusBtn, and the
    // arguments are joined by commas without blanks.
    EXPECT_EQ(expression, "Customers.Total + IF(Customers.Name = 'x',1+1,x)");
    EXPECT_EQ(datasets, QStringList{"Customers"});
    EXPECT_EQ(fields, (QStringList{"Name", "Total"}));
    EXPECT_EQ(logical, (QStringList{"IF", "TRUE", "FALSE"}));
    EXPECT_EQ(argumentCaptions, (QStringList{"Argument 1 - logical value", "Argument 2 - value", "Argument 3 - value"}));
    EXPECT_EQ(nestedHeading, "Enter 2. parameter for IF(<Exp>, <X>, <Y>)");
}

TEST(ExpressionBuilder, EmptyArgumentsKeepTheirPlacesAndABareFunctionHasNoBrackets)
{
    DialogScript script;
    // Queues the steps that insert one function. The name is captured by value because the step
    // runs after this call has returned.
    const auto insertFunction = [&](const QString& name, std::function<void()> onArguments) {
        script
            .When([] { return (outer = innermost()) && onPage(outer, &TQRExpressionBuilder::MainPage); },
                  [] { ClickControl(outer->InsertFunctionBtn); })
            .When([] { return onPage(outer, &TQRExpressionBuilder::FunctionPage); },
                  [name] {
                      // Category 0 lists every function, so a name can be found there without
                      // knowing its category.
                      clickRow(outer->Categories, 0);
                      clickRow(outer->AvailableFunc, int(rows(outer->AvailableFunc).indexOf(name)), true);
                  });
        // TIME takes no arguments and does not show the argument page; a step waiting for that
        // page would hold up the rest of the script.
        if (onArguments)
            script.When([] { return onPage(outer, &TQRExpressionBuilder::FuncParamsPage); }, onArguments);
    };
    const auto typeArgument = [](int index, const char* text) {
        auto* edit = argumentControl<TEdit>(index);
        edit->SetFocus();
        QTest::keyClicks(edit->Widget(), text);
    };
    insertFunction("COPY", [&] {
        typeArgument(1, "x");  // first and third left empty
        EXPECT_EQ(outer->FuncParamSB->VertScrollBar()->Range(), 120);
        EXPECT_EQ(outer->FuncParamSB->VertScrollBar()->Increment(), 40);
        ClickControl(outer->FuncParamOkBtn);
    });
    insertFunction("DIV", [&] {
        typeArgument(0, "a");
        ClickControl(outer->FuncParamOkBtn);
    });
    insertFunction("TIME", nullptr);
    // Cancelling here returns to the main page with nothing inserted, so the text still ends in
    // TIME when the last step looks.
    insertFunction("UPPER", [] { ClickControl(outer->FuncArgCancelBtn); });
    script.When([] { return onPage(outer, &TQRExpressionBuilder::MainPage) && outer->Expr->Text().endsWith("TIME"); },
                [] { ClickControl(outer->OK); });
    script.Start();
    UnicodeString expression;
    EXPECT_TRUE(GetExpression("", expression, nullptr, nullptr, nullptr));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(expression, "COPY(,x,)DIV(a,)TIME") << "a cancelled argument page inserts nothing";
}

TEST(ExpressionBuilder, CategoriesListOnlyTheirEntries)
{
    TQRExpressionBuilder builder(nullptr);
    // The number is matched against the first character of an entry's Data. The expected list is
    // drawn from the library itself, so it holds also when other tests have registered functions.
    builder.GetFunctionsCat(2);
    QStringList expected;
    const TStringList& entries = QRFunctionLibrary()->EntryList();
    for (int i = 0; i < entries.Count(); ++i)
        if (static_cast<TQRLibraryEntry*>(entries.GetObject(i))->Data.startsWith(u'2'))
            expected << entries.Get(i);
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(rows(builder.AvailableFunc), expected);
    // Filling the list selects its first entry, INT, and the two captions are the two halves of
    // its description.
    EXPECT_EQ(builder.FuncName->Caption(), "INT(<X>)");
    EXPECT_EQ(builder.FuncDescription->Caption(), "Returns the integer part of <X>");
    builder.GetFunctionsCat(0);
    EXPECT_EQ(builder.AvailableFunc->Count(), entries.Count());
    // An index one past the end is accepted and clears the name.
    builder.SelectFunc(builder.AvailableFunc->Count());
    EXPECT_EQ(builder.FuncName->Caption(), "");
}

TEST(ExpressionBuilder, ValidateClearVariablesAndATwoLineExpression)
{
    TQREvEnvironment local;
    local.AddFunction("RATE", "10");
    // Lives for the whole test, so the two validation messages are collected in order without a
    // real box waiting for an answer.
    TMessageBoxScript boxes;
    DialogScript script;
    QStringList variables;
    QString rateValue;
    script
        .When([] { return (outer = innermost()) && onPage(outer, &TQRExpressionBuilder::MainPage); },
              [] {
                  EXPECT_EQ(outer->Expr->SelLength(), outer->Expr->Text().size()) << "the text given comes selected";
                  ClickControl(outer->Clear);
                  QTest::keyClicks(outer->Expr->Widget(), "1+");
                  QTest::keyClick(outer->Expr->Widget(), Qt::Key_Return);  // a line break, not the OK button
                  QTest::keyClicks(outer->Expr->Widget(), "2");
                  ClickControl(outer->ValidateBtn);
                  outer->Expr->SetText("");
                  ClickControl(outer->ValidateBtn);
                  // The caret is put at the end so that RATE goes in after the final blank.
                  // Without the line break the result is 1+2 RATE.
                  outer->Expr->SetText("1+\r\n2 ");
                  outer->Expr->SetSelStart(outer->Expr->Text().size());
                  ClickControl(outer->InsertVariableBtn);
              })
        .When([] { return onPage(outer, &TQRExpressionBuilder::VariablePage); },
              [&] {
                  variables = rows(outer->AvailableVariables);
                  // No row was clicked: the first variable comes selected, its value shown, and OK
                  // takes it.
                  rateValue = outer->VariableValue->Caption();
                  ClickControl(outer->VariableOKBtn);
              })
        .When([] { return onPage(outer, &TQRExpressionBuilder::MainPage) && outer->Expr->Text().endsWith("RATE"); },
              [] { ClickControl(outer->InsertVariableBtn); })
        .When([] { return onPage(outer, &TQRExpressionBuilder::VariablePage); },
              [] {
                  outer->AvailableVariables->Clear();  // no variable to take
                  // OK with nothing to take returns to the main page and leaves the text
                  // unchanged, so the final result holds RATE once.
                  ClickControl(outer->VariableOKBtn);
              })
        .When([] { return onPage(outer, &TQRExpressionBuilder::MainPage); }, [] { ClickControl(outer->OK); })
        .Start();
    UnicodeString expression = "old text";
    EXPECT_TRUE(GetExpression("Heading", expression, nullptr, &local, nullptr));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(expression, "1+2 RATE");
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].Text, "There are no errors. The result is : 3");
    EXPECT_EQ(boxes.Boxes()[1].Text, "There are no errors. The result is :  ") << "an empty expression prints one blank";
    ASSERT_FALSE(variables.isEmpty());
    EXPECT_EQ(variables.front(), "RATE") << "the local names come first";
    EXPECT_TRUE(variables.contains("APPNAME"));
    EXPECT_EQ(rateValue, "10");
}

TEST(ExpressionBuilder, ClosingTheWindowCancelsTheWaitingPageAndTheBuilder)
{
    // One close request ends both the function page that is waiting and the builder under it, so
    // GetExpression returns false without a further step.
    DialogScript script;
    script
        .When([] { return (outer = innermost()) && onPage(outer, &TQRExpressionBuilder::MainPage); },
              [] { ClickControl(outer->InsertFunctionBtn); })
        .When([] { return onPage(outer, &TQRExpressionBuilder::FunctionPage); }, [] { outer->Widget()->close(); })
        .Start();
    // Begins with text, so the last check shows that cancelling empties the expression instead of
    // leaving it as it was.
    UnicodeString expression = "1+2";
    EXPECT_FALSE(GetExpression("", expression, nullptr, nullptr, nullptr));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(expression, "");
}

TEST(ExpressionBuilder, EscapeCancels)
{
    DialogScript script;
    script
        .When([] { return (outer = innermost()) && onPage(outer, &TQRExpressionBuilder::MainPage); },
              [] {
                  QTest::keyClicks(outer->Expr->Widget(), " more");
                  QTest::keyClick(outer->Expr->Widget(), Qt::Key_Escape);
              })
        .Start();
    // Neither the text given nor the text typed comes back after Escape.
    UnicodeString expression = "1";
    EXPECT_FALSE(GetExpression("", expression, nullptr, nullptr, nullptr));
    EXPECT_EQ(expression, "");
}
