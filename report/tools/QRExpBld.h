// The expression builder: puts an expression of the report language together from data-set
// fields, library functions with their arguments, environment variables and operators, and checks
// it by evaluating it.
#pragma once

#include "report/expr/QRDataSet.h"

#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

class TComboBox;
class TGroupBox;
class TListBox;
class TPanel;
class TQREvEnvironment;
class TScrollBox;

// An edit that wraps its text at its width; line breaks in its text are CR LF.
class TWordWrapEdit : public TEdit {
public:
    explicit TWordWrapEdit(TComponent* owner);

protected:
    // Multi-line, without horizontal scrolling.
    void CreateParams(TCreateParams& Params) override;
};

// The builder's form. Its pages lie on top of each other; a sub-task brings its page to the front
// and waits on the message loop until that page's result is set.
class TQRExpressionBuilder : public TForm {
public:
    // Reads the form from its description.
    explicit TQRExpressionBuilder(TComponent* owner);

    // Page results: still waiting, confirmed, cancelled.
    static constexpr int ResultWaiting = 0;
    static constexpr int ResultOK = 1;
    static constexpr int ResultCancelled = 2;

    // Main page.
    TPanel* MainPage = nullptr;
    TLabel* Heading = nullptr;
    // The expression being edited (made at run time).
    TWordWrapEdit* Expr = nullptr;
    TButton* InsertDataFieldBtn = nullptr;
    TButton* InsertFunctionBtn = nullptr;
    TButton* InsertVariableBtn = nullptr;
    TButton* ValidateBtn = nullptr;
    TButton* Clear = nullptr;
    TButton* OK = nullptr;
    TButton* Cancel = nullptr;
    // Field page.
    TPanel* DataFieldPage = nullptr;
    TComboBox* AvailableDatasets = nullptr;
    TListBox* AvailableFields = nullptr;
    TButton* DataFieldOKBtn = nullptr;
    TButton* DataFieldCancelBtn = nullptr;
    // Function page.
    TPanel* FunctionPage = nullptr;
    TListBox* Categories = nullptr;
    TListBox* AvailableFunc = nullptr;
    TLabel* FuncName = nullptr;
    TLabel* FuncDescription = nullptr;
    TButton* FunctionOKBtn = nullptr;
    TButton* FunctionCancelBtn = nullptr;
    // Argument page.
    TPanel* FuncParamsPage = nullptr;
    TLabel* CopyFuncName = nullptr;
    TLabel* CopyFuncDescription = nullptr;
    TScrollBox* FuncParamSB = nullptr;
    TButton* FuncParamOkBtn = nullptr;
    TButton* FuncArgCancelBtn = nullptr;
    // Variable page.
    TPanel* VariablePage = nullptr;
    TListBox* AvailableVariables = nullptr;
    TLabel* VariableValue = nullptr;
    TButton* VariableOKBtn = nullptr;
    TButton* VariableCancelBtn = nullptr;
    TButton* ModifyVariables = nullptr;

    // Result of the whole builder and of each page.
    int FExprResult = ResultWaiting;
    int FDatafieldResult = ResultWaiting;
    int FFuncResult = ResultWaiting;
    int FFuncParamsResult = ResultWaiting;
    int FVariableResult = ResultWaiting;
    // The form whose data sets are offered (not owned).
    TForm* FDatasetForm = nullptr;
    // The environment searched before the global one (not owned).
    TQREvEnvironment* FLocalEnvironment = nullptr;
    // Set by Esc or space on the form: ends the waits of an embedded builder and of the field
    // and variable pages.
    bool Cancelled = false;

    // Makes the builder a borderless child of `parent` at (0, 0); its OK and Cancel then answer
    // the builder alone, not the form around it.
    void EmbedIn(TWinControl* parent);
    // Replaces the selection of Expr with the text, caret behind it.
    void InsertText(const UnicodeString& text);
    // Fills the data-set list from FDatasetForm and lists the first one's fields.
    void PickDataSets();
    // Lists the local, then the global environment's names.
    void PickVariables();
    // Lists the library functions of a category (0: all).
    void GetFunctionsCat(int category);
    // Shows the syntax and description of the listed function at an index.
    void SelectFunc(int index);
    // Runs the argument page for the argument kinds given ("BVV"); true for OK, with the joined
    // arguments in `arguments`.
    bool GetParams(const UnicodeString& kinds, UnicodeString& arguments);

    // Focuses Expr once the window shows (asked for by a posted message).
    void WndProc(TMessage& Message) override;

    // Handlers of the form description.
    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormKeyPress(TObject* Sender, char16_t& Key);
    void InsertDataFieldBtnClick(TObject* Sender);
    void InsertFunctionBtnClick(TObject* Sender);
    void InsertVariableBtnClick(TObject* Sender);
    void AddSomeClick(TObject* Sender);
    void ValidateBtnClick(TObject* Sender);
    void ClearClick(TObject* Sender);
    void OKClick(TObject* Sender);
    void CancelClick(TObject* Sender);
    void AvailableDatasetsClick(TObject* Sender);
    void DataFieldOKBtnClick(TObject* Sender);
    void DataFieldCancelBtnClick(TObject* Sender);
    void CategoriesClick(TObject* Sender);
    void AvailableFuncClick(TObject* Sender);
    void FunctionOKBtnClick(TObject* Sender);
    void FunctionCancelBtnClick(TObject* Sender);
    void FuncParamOkBtnClick(TObject* Sender);
    void FuncArgCancelBtnClick(TObject* Sender);
    void GetParamExprClick(TObject* Sender);
    void AvailableVariablesClick(TObject* Sender);
    void VariableOKBtnClick(TObject* Sender);
    void VariableCancelBtnClick(TObject* Sender);
    void ModifyVariablesClick(TObject* Sender);

private:
    // Brings a page to the front, enabled, and waits until `result` is set (or, when
    // `cancelable`, until Cancelled); disables the page again.
    void runPage(TPanel* page, int& result, bool cancelable);
    // Shows the main page again.
    void showMainPage();
    UnicodeString getDataField(bool& ok);
    UnicodeString getFunction(bool& ok);
    UnicodeString getVariable(bool& ok);
    std::vector<TEdit*> paramEdits_;
};

// Lets the user edit an expression. True when confirmed: `expression` then holds the edited text
// without line breaks; otherwise it is emptied. With a parent the builder shows inside it.
bool GetExpression(const UnicodeString& heading, UnicodeString& expression, TForm* dataSetForm,
                   TQREvEnvironment* localEnvironment, TWinControl* parent);

// Removes every carriage return together with the character after it (the line feed of a line
// break); a carriage return at the very end goes alone.
UnicodeString StripLineBreaks(const UnicodeString& text);

// The text Validate shows for an expression: the evaluator's error message after "ERROR: ", or
// the value after "There are no errors. The result is : ".
UnicodeString ValidationMessage(const UnicodeString& expression, TQRDataSetList* dataSets, TQREvEnvironment* localEnvironment);
