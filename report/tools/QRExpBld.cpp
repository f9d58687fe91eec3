/*
 * Puts an expression together on overlapping pages of one form, running a nested message loop for
 * each sub-task. A main-page button calls runPage, the page's OK or Cancel handler merely writes a
 * result field, and the loop ends once it sees that field change. The chosen text then replaces
 * the selection in Expr and the main page returns. A function argument may be an expression
 * itself, so GetParamExprClick calls GetExpression again, which embeds a second builder in the
 * first. The lists must be filled before their pages run: FormActivate does so, and GetExpression
 * does it directly for an embedded builder.
 */
#include "report/tools/QRExpBld.h"

#include "report/expr/QREnvironment.h"
#include "report/expr/QRFormDataSets.h"
#include "report/expr/QRFunctionLibrary.h"
#include "report/tools/QREnvEd.h"

#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/PostedMessages.h"
#include "platform/gui/ScrollBox.h"

#include <memory>

namespace {

// Asks the builder to focus its expression once its window shows.
constexpr UINT WM_FOCUSEXPRESSION = WM_USER + 0x171;

// Captions of the argument rows by argument kind; %1 is the argument's number.
UnicodeString argumentCaption(char16_t kind, int number)
{
    // For example, kind N with number 2 gives "Argument 2 - numeric value". An unknown kind gives
    // an empty caption, yet GetParams still makes a row for it.
    switch (kind) {
    case u'N': return QStringLiteral("Argument %1 - numeric value").arg(number);
    case u'B': return QStringLiteral("Argument %1 - logical value").arg(number);
    case u'S': return QStringLiteral("Argument %1 - text Value").arg(number);
    case u'V': return QStringLiteral("Argument %1 - value").arg(number);
    default: return UnicodeString();
    }
}

// Turns a result into display text by its kind. An error falls through to the last return, since
// its message is held in StringVal like a text value.
UnicodeString resultText(const TQREvResult& r)
{
    switch (r.Kind) {
    case resInt: return QString::number(r.intResult);
    case resDouble: return QRFloatToText(r.dblResult);
    case resString: return r.StringVal;
    case resBool: return r.booResult ? QStringLiteral("True") : QStringLiteral("False");
    case resError: break;
    }
    return r.StringVal;
}

} // namespace

// While the TEdit part is being constructed, virtual calls cannot reach this class's CreateParams.
// The style is therefore worked out by a lambda called on the spot and handed to the base
// constructor.
TWordWrapEdit::TWordWrapEdit(TComponent* owner) : TEdit(owner, [] {
    TCreateParams params;
    params.Style = ES_AUTOHSCROLL;
    params.Style = (params.Style & ~ES_AUTOHSCROLL) | ES_MULTILINE;
    return params;
}())
{
}

void TWordWrapEdit::CreateParams(TCreateParams& Params)
{
    TEdit::CreateParams(Params);
    // Runs after the base class has filled in Params, so its other style bits survive. A
    // multi-line edit wraps at its width only without ES_AUTOHSCROLL.
    Params.Style = (Params.Style & ~ES_AUTOHSCROLL) | ES_MULTILINE;
}

UnicodeString StripLineBreaks(const UnicodeString& text)
{
    UnicodeString s = text;
    // The search resumes at i, not behind it, because the removal moves the following text to i.
    // With "A", two line breaks and "B", both breaks are found at index 1 and "AB" remains.
    for (qsizetype i = s.indexOf(QChar(13)); i >= 0; i = s.indexOf(QChar(13), i))
        s.remove(i, 2);
    return s;
}

UnicodeString ValidationMessage(const UnicodeString& expression, TQRDataSetList* dataSets, TQREvEnvironment* localEnvironment)
{
    TQREvEnvironment* global = QRGlobalEnvironment();
    // Both environments stay prepared for the whole evaluation and are released in reverse order,
    // local before global.
    global->Prepare();
    if (localEnvironment)
        localEnvironment->Prepare();
    TQREvResult result;
    // An Exception from the evaluator becomes an error result here, so the Unprepare calls below
    // still run. The evaluator lives inside this block and is gone before the environments are
    // released.
    try {
        TQREvaluator evaluator;
        evaluator.SetDataSets(dataSets);
        evaluator.SetEnvironment(localEnvironment);
        result = evaluator.Calculate(StripLineBreaks(expression));
    } catch (const Exception& e) {
        result = QRErrorResult(e.Message);
    }
    if (localEnvironment)
        localEnvironment->Unprepare();
    global->Unprepare();
    if (result.Kind == resError)
        return QStringLiteral("ERROR: ") + result.StringVal;
    return QStringLiteral("There are no errors. The result is : ") + resultText(result);
}

// Registers handlers and fields under the names the form description uses. The strings are not
// tied to the members by the compiler, so a renamed member needs its string and the description
// checked. Expr and GetParamExprClick are absent because FormCreate and GetParams set them up at
// run time.
TQRExpressionBuilder::TQRExpressionBuilder(TComponent* owner) : TForm(owner)
{
    RegisterHandler("FormCreate", &TQRExpressionBuilder::FormCreate);
    RegisterHandler("FormActivate", &TQRExpressionBuilder::FormActivate);
    RegisterHandler("FormCloseQuery", &TQRExpressionBuilder::FormCloseQuery);
    RegisterHandler("FormKeyDown", &TQRExpressionBuilder::FormKeyDown);
    RegisterHandler("FormKeyPress", &TQRExpressionBuilder::FormKeyPress);
    RegisterHandler("InsertDataFieldBtnClick", &TQRExpressionBuilder::InsertDataFieldBtnClick);
    RegisterHandler("InsertFunctionBtnClick", &TQRExpressionBuilder::InsertFunctionBtnClick);
    RegisterHandler("InsertVariableBtnClick", &TQRExpressionBuilder::InsertVariableBtnClick);
    RegisterHandler("AddSomeClick", &TQRExpressionBuilder::AddSomeClick);
    RegisterHandler("ValidateBtnClick", &TQRExpressionBuilder::ValidateBtnClick);
    RegisterHandler("ClearClick", &TQRExpressionBuilder::ClearClick);
    RegisterHandler("OKClick", &TQRExpressionBuilder::OKClick);
    RegisterHandler("CancelClick", &TQRExpressionBuilder::CancelClick);
    RegisterHandler("AvailableDatasetsClick", &TQRExpressionBuilder::AvailableDatasetsClick);
    RegisterHandler("DataFieldOKBtnClick", &TQRExpressionBuilder::DataFieldOKBtnClick);
    RegisterHandler("DataFieldCancelBtnClick", &TQRExpressionBuilder::DataFieldCancelBtnClick);
    RegisterHandler("CategoriesClick", &TQRExpressionBuilder::CategoriesClick);
    RegisterHandler("AvailableFuncClick", &TQRExpressionBuilder::AvailableFuncClick);
    RegisterHandler("FunctionOKBtnClick", &TQRExpressionBuilder::FunctionOKBtnClick);
    RegisterHandler("FunctionCancelBtnClick", &TQRExpressionBuilder::FunctionCancelBtnClick);
    RegisterHandler("FuncParamOkBtnClick", &TQRExpressionBuilder::FuncParamOkBtnClick);
    RegisterHandler("FuncArgCancelBtnClick", &TQRExpressionBuilder::FuncArgCancelBtnClick);
    RegisterHandler("AvailableVariablesClick", &TQRExpressionBuilder::AvailableVariablesClick);
    RegisterHandler("VariableOKBtnClick", &TQRExpressionBuilder::VariableOKBtnClick);
    RegisterHandler("VariableCancelBtnClick", &TQRExpressionBuilder::VariableCancelBtnClick);
    RegisterHandler("ModifyVariablesClick", &TQRExpressionBuilder::ModifyVariablesClick);
    RegisterField("MainPage", MainPage);
    RegisterField("Heading", Heading);
    RegisterField("InsertDataFieldBtn", InsertDataFieldBtn);
    RegisterField("InsertFunctionBtn", InsertFunctionBtn);
    RegisterField("InsertVariableBtn", InsertVariableBtn);
    RegisterField("ValidateBtn", ValidateBtn);
    RegisterField("Clear", Clear);
    RegisterField("OK", OK);
    RegisterField("Cancel", Cancel);
    RegisterField("DataFieldPage", DataFieldPage);
    RegisterField("AvailableDatasets", AvailableDatasets);
    RegisterField("AvailableFields", AvailableFields);
    RegisterField("DataFieldOKBtn", DataFieldOKBtn);
    RegisterField("DataFieldCancelBtn", DataFieldCancelBtn);
    RegisterField("FunctionPage", FunctionPage);
    RegisterField("Categories", Categories);
    RegisterField("AvailableFunc", AvailableFunc);
    RegisterField("FuncName", FuncName);
    RegisterField("FuncDescription", FuncDescription);
    RegisterField("FunctionOKBtn", FunctionOKBtn);
    RegisterField("FunctionCancelBtn", FunctionCancelBtn);
    RegisterField("FuncParamsPage", FuncParamsPage);
    RegisterField("CopyFuncName", CopyFuncName);
    RegisterField("CopyFuncDescription", CopyFuncDescription);
    RegisterField("FuncParamSB", FuncParamSB);
    RegisterField("FuncParamOkBtn", FuncParamOkBtn);
    RegisterField("FuncArgCancelBtn", FuncArgCancelBtn);
    RegisterField("VariablePage", VariablePage);
    RegisterField("AvailableVariables", AvailableVariables);
    RegisterField("VariableValue", VariableValue);
    RegisterField("VariableOKBtn", VariableOKBtn);
    RegisterField("VariableCancelBtn", VariableCancelBtn);
    RegisterField("ModifyVariables", ModifyVariables);
    // Comes last, so that each name is already registered when the description is read.
    LoadDescription("QRExpBld");
}

void TQRExpressionBuilder::FormCreate(TObject*)
{
    // Category 0 lists the whole library. This writes to AvailableFunc, FuncName and
    // FuncDescription, so those fields must be set by now.
    GetFunctionsCat(0);
    // The form owns the edit. GetExpression uses Expr right after constructing the builder, so it
    // has to exist by then.
    Expr = new TWordWrapEdit(this);
    Expr->SetName("Expr");
    Expr->SetParent(MainPage);
    Expr->SetBounds(20, 36, 341, 91);
    Expr->SetTabOrder(0);
    showMainPage();
}

void TQRExpressionBuilder::FormActivate(TObject*)
{
    // Each activation rebuilds both lists, which puts their selection back on the first entry.
    PickDataSets();
    PickVariables();
    // The window is not on the screen yet while it is being shown.
    PostMessage(this, WM_FOCUSEXPRESSION, 0, 0);
}

void TQRExpressionBuilder::WndProc(TMessage& Message)
{
    if (Message.Msg != WM_FOCUSEXPRESSION) {
        TForm::WndProc(Message);
        return;
    }
    // The message arrives some time after it was posted, so the form may be hidden again or Expr
    // unable to take the focus.
    if (Visible() && Expr->CanFocus())
        Expr->SetFocus();
}

void TQRExpressionBuilder::FormCloseQuery(TObject*, bool& CanClose)
{
    // Gives every page a result, so that a runPage still waiting further up the call stack can end
    // and return to its caller.
    FDatafieldResult = ResultCancelled;
    FFuncResult = ResultCancelled;
    FFuncParamsResult = ResultCancelled;
    FVariableResult = ResultCancelled;
    // An OK already recorded by OKClick survives the closing; a builder still waiting counts as
    // cancelled.
    if (FExprResult != ResultOK)
        FExprResult = ResultCancelled;
    CanClose = true;
}

void TQRExpressionBuilder::FormKeyDown(TObject*, WORD& Key, TShiftState)
{
    if (Key == 27 || Key == 32)
        Cancelled = true;
}

void TQRExpressionBuilder::FormKeyPress(TObject*, char16_t& Key)
{
    if (Key == 27 || Key == 32)
        Cancelled = true;
}

void TQRExpressionBuilder::EmbedIn(TWinControl* parent)
{
    SetBorderStyle(bsNone);
    SetPosition(poDesigned);
    // From here on ParentForm leads to the surrounding form, whose closing the wait loops watch
    // for.
    SetParent(parent);
    SetBounds(0, 0, Width(), Height());
    // A button's modal result goes to the outermost form: here it would close the form around.
    OK->SetModalResult(mrNone);
    Cancel->SetModalResult(mrNone);
}

void TQRExpressionBuilder::showMainPage()
{
    // The pages cover each other, but a covered control could still receive the focus from the
    // keyboard. Disabling the other pages prevents that.
    for (TPanel* page : {DataFieldPage, FunctionPage, FuncParamsPage, VariablePage})
        page->SetEnabled(false);
    MainPage->SetEnabled(true);
    MainPage->BringToFront();
}

// Callers pass one of the F...Result fields by reference, the same field that the page's button
// handlers write. After the call it holds either ResultOK or ResultCancelled.
void TQRExpressionBuilder::runPage(TPanel* page, int& result, bool cancelable)
{
    // Clears the answer of the previous run; otherwise the wait would end at once with the old
    // result.
    result = ResultWaiting;
    page->SetEnabled(true);
    page->BringToFront();
    TForm* root = ParentForm();
    // Closing this form or the one it is embedded in ends the wait.
    WaitForMessagesWhile([&] {
        return result == ResultWaiting && !(cancelable && Cancelled) && root->Visible() && root->ModalResult() == mrNone;
    });
    // The wait ended without a button of this page, through Cancelled or a closing form, and that
    // counts as a cancel.
    if (result == ResultWaiting)
        result = ResultCancelled;
    // The page stays in front though disabled; the caller brings up the next one.
    page->SetEnabled(false);
}

void TQRExpressionBuilder::InsertText(const UnicodeString& text)
{
    Expr->SetSelText(text);
    if (Expr->CanFocus())
        Expr->SetFocus();
}

void TQRExpressionBuilder::AddSomeClick(TObject* Sender)
{
    // One handler serves several buttons by inserting the sender's caption. A button "+" inserts "
    // + ", and the spaces keep it apart from its neighbours.
    if (auto* button = dynamic_cast<TButton*>(Sender))
        InsertText(QStringLiteral(" ") + button->Caption() + QStringLiteral(" "));
}

void TQRExpressionBuilder::ClearClick(TObject*)
{
    Expr->SetText(UnicodeString());
}

void TQRExpressionBuilder::OKClick(TObject*)
{
    // Records the answer only. For an embedded builder, the loop in GetExpression notices it and
    // ends.
    FExprResult = ResultOK;
}

void TQRExpressionBuilder::CancelClick(TObject*)
{
    FExprResult = ResultCancelled;
}

void TQRExpressionBuilder::ValidateBtnClick(TObject*)
{
    // Validation uses the data sets listed on the field page. They are borrowed pointers, and the
    // list itself is needed only until ValidationMessage returns.
    TQRDataSetList dataSets;
    for (int i = 0; i < AvailableDatasets->Items()->Count(); ++i)
        if (auto* dataSet = dynamic_cast<TDataSet*>(AvailableDatasets->Items()->GetObject(i)))
            dataSets.push_back(dataSet);
    ShowMessage(ValidationMessage(Expr->Text(), &dataSets, FLocalEnvironment));
}

// Data-set fields.

void TQRExpressionBuilder::PickDataSets()
{
    // Both lists are emptied first, so no fields of an earlier data set remain when the form has
    // none to offer.
    AvailableDatasets->Items()->Clear();
    AvailableFields->Clear();
    // The returned list belongs to this method and is freed at its end; names and object pointers
    // are copied into the combo box before that.
    std::unique_ptr<TStringList> dataSets(AllDataSets(FDatasetForm, false));
    for (int i = 0; i < dataSets->Count(); ++i)
        AvailableDatasets->Items()->AddObject(dataSets->Get(i), dataSets->GetObject(i));
    if (AvailableDatasets->Items()->Count() > 0) {
        AvailableDatasets->SetItemIndex(0);
        // Called directly, so the fields are listed without depending on an event from the index
        // change.
        AvailableDatasetsClick(AvailableDatasets);
    }
}

void TQRExpressionBuilder::AvailableDatasetsClick(TObject*)
{
    AvailableFields->Clear();
    const int index = AvailableDatasets->ItemIndex();
    if (index < 0)
        return;
    if (auto* dataSet = dynamic_cast<TDataSet*>(AvailableDatasets->Items()->GetObject(index)))
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            AvailableFields->Items()->Add(dataSet->Fields(i)->FieldName());
}

UnicodeString TQRExpressionBuilder::getDataField(bool& ok)
{
    runPage(DataFieldPage, FDatafieldResult, true);
    ok = FDatafieldResult == ResultOK;
    // Without a selected entry in both lists there is no name to put together.
    if (!ok || AvailableDatasets->ItemIndex() < 0 || AvailableFields->ItemIndex() < 0)
        return UnicodeString();
    // A data set "Orders" with the field "Total" gives "Orders.Total".
    return AvailableDatasets->Items()->Get(AvailableDatasets->ItemIndex()) + QStringLiteral(".") +
           AvailableFields->Items()->Get(AvailableFields->ItemIndex());
}

void TQRExpressionBuilder::DataFieldOKBtnClick(TObject*)
{
    FDatafieldResult = ResultOK;
}

void TQRExpressionBuilder::DataFieldCancelBtnClick(TObject*)
{
    FDatafieldResult = ResultCancelled;
}

void TQRExpressionBuilder::InsertDataFieldBtnClick(TObject*)
{
    // The nested loop keeps handling clicks, so the main page is locked to stop a second sub-task
    // from starting inside this one.
    MainPage->SetEnabled(false);
    bool ok = false;
    const UnicodeString text = getDataField(ok);
    // Must come before InsertText: a control on a disabled page cannot take the focus.
    MainPage->SetEnabled(true);
    if (ok)
        InsertText(text);
    showMainPage();
}

// Functions and their arguments.

void TQRExpressionBuilder::GetFunctionsCat(int category)
{
    AvailableFunc->Clear();
    const TStringList& entries = QRFunctionLibrary()->EntryList();
    const UnicodeString digit = QString::number(category);
    for (int i = 0; i < entries.Count(); ++i) {
        auto* entry = static_cast<TQRLibraryEntry*>(entries.GetObject(i));
        // The first character of Data is the category digit and the rest are the argument kinds,
        // so "2NS" is listed under category 2 and takes a number and a text. As just one character
        // is compared, a category above 9 would match nothing.
        if (category == 0 || entry->Data.left(1) == digit)
            AvailableFunc->Items()->AddObject(entries.Get(i), entry);
    }
    if (AvailableFunc->Count() > 0)
        AvailableFunc->SetItemIndex(0);
    // With an empty list index 0 is out of range, and SelectFunc then blanks both captions.
    SelectFunc(0);
}

void TQRExpressionBuilder::SelectFunc(int index)
{
    if (index < 0 || index >= AvailableFunc->Count()) {
        FuncName->SetCaption(UnicodeString());
        FuncDescription->SetCaption(UnicodeString());
        return;
    }
    const auto* entry = static_cast<TQRLibraryEntry*>(AvailableFunc->Items()->GetObject(index));
    // The first bar parts syntax from explanation: "F(X)|Some text" shows "F(X)" and "Some text".
    // Later bars stay in the explanation, and without a bar the whole text is taken as syntax.
    const qsizetype bar = entry->Description.indexOf(u'|');
    FuncName->SetCaption(bar < 0 ? entry->Description : entry->Description.left(bar));
    FuncDescription->SetCaption(bar < 0 ? UnicodeString() : entry->Description.mid(bar + 1));
}

void TQRExpressionBuilder::CategoriesClick(TObject*)
{
    // The row number serves as the category digit, so the order of the rows must match the digits
    // in the library, with "all" at row 0. No selection (-1) counts as all.
    GetFunctionsCat(std::max(0, Categories->ItemIndex()));
}

void TQRExpressionBuilder::AvailableFuncClick(TObject*)
{
    SelectFunc(AvailableFunc->ItemIndex());
}

void TQRExpressionBuilder::FunctionOKBtnClick(TObject*)
{
    FFuncResult = ResultOK;
}

void TQRExpressionBuilder::FunctionCancelBtnClick(TObject*)
{
    FFuncResult = ResultCancelled;
}

UnicodeString TQRExpressionBuilder::getFunction(bool& ok)
{
    // Stays false on each early return, so cancelling either page inserts nothing.
    ok = false;
    runPage(FunctionPage, FFuncResult, false);
    const int index = AvailableFunc->ItemIndex();
    if (FFuncResult != ResultOK || index < 0)
        return UnicodeString();
    const auto* entry = static_cast<TQRLibraryEntry*>(AvailableFunc->Items()->GetObject(index));
    const UnicodeString name = AvailableFunc->Items()->Get(index);
    const UnicodeString kinds = entry->Data.mid(1);
    // A function without arguments is inserted by name alone, without parentheses.
    if (kinds.isEmpty()) {
        ok = true;
        return name;
    }
    UnicodeString arguments;
    if (!GetParams(kinds, arguments))
        return UnicodeString();
    ok = true;
    // Arguments "A" and "B" for a function F give "F(A,B)".
    return name + QStringLiteral("(") + arguments + QStringLiteral(")");
}

bool TQRExpressionBuilder::GetParams(const UnicodeString& kinds, UnicodeString& arguments)
{
    CopyFuncName->SetCaption(FuncName->Caption());
    CopyFuncDescription->SetCaption(FuncDescription->Caption());
    // Collects the controls of all rows so they can be deleted at the end. Their owner is the
    // form, which would otherwise keep them until it is destroyed itself.
    std::vector<TControl*> made;
    paramEdits_.clear();
    const int boxWidth = FuncParamSB->ClientWidth();
    for (int i = 0; i < int(kinds.size()); ++i) {
        auto* label = new TLabel(this);
        label->SetParent(FuncParamSB);
        // Each row is 40 high. Row index 2 has its label at 80 and its edit and button at 95; in a
        // box 300 wide the edit spans 10 to 250 and the button 260 to 280.
        label->SetBounds(10, 40 * i, boxWidth - 60, 15);
        label->SetCaption(argumentCaption(kinds[i].unicode(), i + 1));
        auto* edit = new TEdit(this);
        edit->SetParent(FuncParamSB);
        edit->SetAutoSize(false);
        edit->SetBounds(10, 40 * i + 15, boxWidth - 60, 20);
        edit->SetTag(i);
        auto* button = new TButton(this);
        button->SetParent(FuncParamSB);
        button->SetBounds(boxWidth - 40, 40 * i + 15, 20, 20);
        button->SetCaption(QStringLiteral("..."));
        // The tag is the row's index in paramEdits_, by which GetParamExprClick finds the edit to
        // fill.
        button->SetTag(i);
        button->OnClick = [this](TObject* sender) { GetParamExprClick(sender); };
        made.insert(made.end(), {label, edit, button});
        paramEdits_.push_back(edit);
    }
    // The scroll range covers all rows, 120 for three arguments, and one step moves by a whole
    // row.
    FuncParamSB->VertScrollBar()->SetRange(40 * int(kinds.size()));
    FuncParamSB->VertScrollBar()->SetIncrement(40);
    if (!paramEdits_.empty() && paramEdits_.front()->CanFocus())
        paramEdits_.front()->SetFocus();
    runPage(FuncParamsPage, FFuncParamsResult, false);
    const bool ok = FFuncParamsResult == ResultOK;
    if (ok) {
        // Every argument keeps its place, empty ones too.
        QStringList texts;
        for (TEdit* edit : paramEdits_)
            texts << edit->Text();
        // Three arguments with the middle one empty give "a,,c".
        arguments = texts.join(u',');
    }
    // Emptied before the edits are deleted, so no dangling pointers are left behind; the range
    // check in GetParamExprClick then rejects any index.
    paramEdits_.clear();
    for (TControl* control : made)
        delete control;
    return ok;
}

void TQRExpressionBuilder::FuncParamOkBtnClick(TObject*)
{
    FFuncParamsResult = ResultOK;
}

void TQRExpressionBuilder::FuncArgCancelBtnClick(TObject*)
{
    FFuncParamsResult = ResultCancelled;
}

void TQRExpressionBuilder::GetParamExprClick(TObject* Sender)
{
    const int index = static_cast<TControl*>(Sender)->Tag();
    if (index < 0 || index >= int(paramEdits_.size()))
        return;
    // The edit outlives the nested builder below, because GetParams is still waiting further up
    // the call stack and deletes the rows only after that wait.
    TEdit* edit = paramEdits_[index];
    UnicodeString text = edit->Text();
    const UnicodeString heading = QStringLiteral("Enter %1. parameter for %2").arg(index + 1).arg(FuncName->Caption());
    // Opens a second builder inside this one, with the same data sets and local environment. A
    // cancel empties text, so the edit is written only on success and otherwise keeps its
    // argument.
    if (GetExpression(heading, text, FDatasetForm, FLocalEnvironment, this))
        edit->SetText(text);
    FuncParamsPage->BringToFront();
    if (edit->CanFocus()) {
        edit->SetFocus();
        edit->SelectAll();
    }
}

void TQRExpressionBuilder::InsertFunctionBtnClick(TObject*)
{
    MainPage->SetEnabled(false);
    bool ok = false;
    const UnicodeString text = getFunction(ok);
    MainPage->SetEnabled(true);
    if (ok)
        InsertText(text);
    showMainPage();
}

// Variables.

void TQRExpressionBuilder::PickVariables()
{
    // Local names come before global ones. A name present in both can appear twice, and
    // AvailableVariablesClick shows the local entry for either row.
    AvailableVariables->Clear();
    try {
        if (FLocalEnvironment)
            for (int i = 0; i < FLocalEnvironment->Count(); ++i)
                AvailableVariables->Items()->Add(FLocalEnvironment->Get(i));
        TQREvEnvironment* global = QRGlobalEnvironment();
        for (int i = 0; i < global->Count(); ++i)
            AvailableVariables->Items()->Add(global->Get(i));
        if (AvailableVariables->Count() > 0) {
            AvailableVariables->SetItemIndex(0);
            AvailableVariablesClick(AvailableVariables);
        }
    } catch (const Exception&) {
        // A list that cannot be read completely stays as far as it got.
    }
}

void TQRExpressionBuilder::AvailableVariablesClick(TObject*)
{
    const int index = AvailableVariables->ItemIndex();
    if (index < 0) {
        VariableValue->SetCaption(UnicodeString());
        return;
    }
    const UnicodeString name = AvailableVariables->Items()->Get(index);
    TQREvEmbeddedFunction* entry = FLocalEnvironment ? FLocalEnvironment->Entry(name) : nullptr;
    // The global environment is asked only when the local one is absent or lacks the name.
    if (!entry)
        entry = QRGlobalEnvironment()->Entry(name);
    // Shows the variable's defining expression, not an evaluated value.
    VariableValue->SetCaption(entry ? entry->Expression() : UnicodeString());
}

UnicodeString TQRExpressionBuilder::getVariable(bool& ok)
{
    runPage(VariablePage, FVariableResult, true);
    const int index = AvailableVariables->ItemIndex();
    // OK with no variable listed inserts nothing.
    ok = FVariableResult == ResultOK && index >= 0;
    return ok ? AvailableVariables->Items()->Get(index) : UnicodeString();
}

void TQRExpressionBuilder::VariableOKBtnClick(TObject*)
{
    FVariableResult = ResultOK;
}

void TQRExpressionBuilder::VariableCancelBtnClick(TObject*)
{
    FVariableResult = ResultCancelled;
}

void TQRExpressionBuilder::ModifyVariablesClick(TObject*)
{
    EditEnvironment(FLocalEnvironment, true, this);
}

void TQRExpressionBuilder::InsertVariableBtnClick(TObject*)
{
    MainPage->SetEnabled(false);
    bool ok = false;
    const UnicodeString text = getVariable(ok);
    MainPage->SetEnabled(true);
    if (ok)
        InsertText(text);
    showMainPage();
}

bool GetExpression(const UnicodeString& heading, UnicodeString& expression, TForm* dataSetForm,
                   TQREvEnvironment* localEnvironment, TWinControl* parent)
{
    auto builder = std::make_unique<TQRExpressionBuilder>(Application);
    // Both pointers must be set before the lists are filled, since PickDataSets and PickVariables
    // read them.
    builder->FDatasetForm = dataSetForm;
    builder->FLocalEnvironment = localEnvironment;
    if (parent) {
        builder->EmbedIn(parent);
        builder->PickDataSets();
        builder->PickVariables();
    }
    if (!heading.isEmpty())
        builder->Heading->SetCaption(heading);
    builder->Expr->SetText(expression);
    // With everything selected, the first typing or insertion replaces the old expression unless
    // the user moves the caret first.
    builder->Expr->SelectAll();
    builder->FExprResult = TQRExpressionBuilder::ResultWaiting;
    builder->Cancelled = false;
    TQRExpressionBuilder* b = builder.get();
    if (parent) {
        // Show returns at once, so the loop below does the waiting that ShowModal does for a
        // separate window. It also ends on Cancelled or when the surrounding form closes.
        b->Show();
        TForm* root = b->ParentForm();
        WaitForMessagesWhile([b, root] {
            return b->FExprResult == TQRExpressionBuilder::ResultWaiting && !b->Cancelled && root->Visible() && root->ModalResult() == mrNone;
        });
    } else {
        b->ShowModal();
    }
    // The answer is read from FExprResult in both modes, and the return value of ShowModal is not
    // used. A wait that ended without OK counts as a cancel.
    const bool ok = b->FExprResult == TQRExpressionBuilder::ResultOK;
    expression = ok ? StripLineBreaks(b->Expr->Text()) : UnicodeString();
    return ok;
}
