// The environment editor: lists, adds, edits and removes the user-defined functions (named
// expressions) of a report's environment or of the global one.
#pragma once

#include "platform/gui/Forms.h"

class TButton;
class TEdit;
class TGroupBox;
class TQREvEnvironment;
class TRadioButton;
class TSpeedButton;
class TStringGrid;

// The editor's form: the grid of entries, and a page for a new entry lying behind it.
class TQREnvironmentEditor : public TForm {
public:
    // Reads the form from its description.
    explicit TQREnvironmentEditor(TComponent* owner);

    TGroupBox* AvailableGB = nullptr;
    TStringGrid* UDFGrid = nullptr;
    TRadioButton* LocalCB = nullptr;
    TRadioButton* GlobalCB = nullptr;
    TGroupBox* NewEntryGB = nullptr;
    TEdit* Name = nullptr;
    TEdit* Expression = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TButton* NewOKBtn = nullptr;
    TButton* NewCancelBtn = nullptr;
    TButton* AddBtn = nullptr;
    TButton* EditBtn = nullptr;
    TButton* DeleteBtn = nullptr;
    TButton* VariableOKBtn = nullptr;

    // The local environment edited (not owned), or nullptr.
    TQREvEnvironment* FEnvironment = nullptr;
    // Set when the editor is being closed.
    bool CloseDialog = false;
    // Result of the new-entry page: 0 waiting, 1 OK, 2 cancelled.
    int NewResult = 0;

    // FEnvironment while LocalCB is checked, else the global environment.
    TQREvEnvironment* WorkEnvironment() const;
    // Writes the working environment's entries into the grid (nothing without one).
    void PopulateGrid();
    // Runs the new-entry page; true for OK with its name and expression.
    bool GetNew(UnicodeString& name, UnicodeString& expression);

    // Handlers of the form description.
    void FormCreate(TObject* Sender);
    void LocalCBClick(TObject* Sender);
    void UDFGridSetEditText(TObject* Sender, int ACol, int ARow, const UnicodeString& Value);
    void EditBtnClick(TObject* Sender);
    void AddBtnClick(TObject* Sender);
    void DeleteBtnClick(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void NewOKBtnClick(TObject* Sender);
    void NewCancelBtnClick(TObject* Sender);
    void VariableOKBtnClick(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);

private:
    // Gives the entry of a grid row a new expression (nothing while the environment is prepared).
    void setEntryExpression(int row, const UnicodeString& expression);
};

// Shows the environment editor modally on an environment (nullptr: only the global one, when
// allowed); `control` is not used.
void EditEnvironment(TQREvEnvironment* environment, bool globalAllowed, TWinControl* control);
