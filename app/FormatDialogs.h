// The small dialogs of format editing: digit count, grid settings, label text, display
// settings, and the maintenance pair of the page-object list and its position dialog. Each is
// made on first use and kept until the program ends.
#pragma once

#include "platform/gui/Application.h"
#include "platform/gui/Forms.h"

#include "model/Document.h"

class TApplicationEvents;
class TButton;
class TComboBoxEx;
class TEdit;
class TGroupBox;
class TImageList;
class TLabel;
class TListView;

// A dialog that takes the main window's key hook off while it shows, so typing reaches it even
// while page objects are selected, and puts it back however it closes.
class TKeyHookFreeForm : public TForm {
public:
    explicit TKeyHookFreeForm(TComponent* AOwner);

    // Keeps the main window's hook and unbinds it.
    void FormShow(TObject* Sender);
    // Puts the kept hook back.
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    TApplicationEvents* hookOwner_ = nullptr;
    TMessageEvent keptHook_;
};

// "桁数設定": a digit count between 4 and 12. The caller fills FigureEdit and reads it back.
class TFigureSettingForm : public TKeyHookFreeForm {
public:
    explicit TFigureSettingForm(TComponent* AOwner);
    ~TFigureSettingForm() override;
    // The program's dialog, made with `owner` on first use.
    static TFigureSettingForm* Instance(TComponent* owner);

    // The key hook off, the edit focused.
    void FigureFormShow(TObject* Sender);
    // Accepts 4 to 12; anything else is reported and the dialog stays open.
    void OkBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);

    TEdit* FigureEdit = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
};

// "表の設定": the grid's row count and each column's title, alignment, digit boxes and count.
class TGridPropertyForm : public TKeyHookFreeForm {
public:
    explicit TGridPropertyForm(TComponent* AOwner);
    ~TGridPropertyForm() override;
    static TGridPropertyForm* Instance(TComponent* owner);

    // Fills the edits from the grid's record and its header cell records.
    void GridFormShow(TObject* Sender);
    // Writes them back when the row count lies in 2 to 50; else reports and stays open.
    void FormatBtnClick(TObject* Sender);
    void CloseBtnClick(TObject* Sender);

    TEdit* RowNumEdit = nullptr;
    TButton* FormatBtn = nullptr;
    TButton* CloseBtn = nullptr;
    TImageList* AlignmentImageList = nullptr;
};

// "ラベルの変更": a label's text. The caller fills LabelValEdit and reads it back.
class TLabelModifyForm : public TKeyHookFreeForm {
public:
    explicit TLabelModifyForm(TComponent* AOwner);
    ~TLabelModifyForm() override;
    static TLabelModifyForm* Instance(TComponent* owner);

    void LabelFormShow(TObject* Sender);
    void ModifyBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);

    TEdit* LabelValEdit = nullptr;
    TButton* ModifyBtn = nullptr;
    TButton* CancelBtn = nullptr;
};

// "書類部品表示設定": which objects of the current paper and kind are shown (grid and cells left out).
class TDispSettingForm : public TForm {
public:
    explicit TDispSettingForm(TComponent* AOwner);
    ~TDispSettingForm() override;
    static TDispSettingForm* Instance(TComponent* owner);

    void FormShow(TObject* Sender);
    // The ticks into the records' visible flags.
    void OkBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);

    TListView* ObjectListView = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
};

// "部品一覧表": every object record of the current paper, of all kinds (maintenance).
class TComponentsForm : public TForm {
public:
    explicit TComponentsForm(TComponent* AOwner);
    ~TComponentsForm() override;
    static TComponentsForm* Instance(TComponent* owner);

    void FormShow(TObject* Sender);
    // The selected row's record to the position dialog; nothing without a selected row.
    void FormatBtnClick(TObject* Sender);
    void CloseBtnClick(TObject* Sender);

    TListView* ListView = nullptr;
    TButton* FormatBtn = nullptr;
    TButton* CloseBtn = nullptr;
};

// "部品情報設定": one record's position and size in millimetres.
class TPropertyForm : public TForm {
public:
    explicit TPropertyForm(TComponent* AOwner);
    ~TPropertyForm() override;
    static TPropertyForm* Instance(TComponent* owner);

    void FormShow(TObject* Sender);
    // Reads the four numbers, applies the record to its control, marks the document, closes.
    void FormatBtnClick(TObject* Sender);

    TLabel* NameLabel = nullptr;
    TEdit* XEdit = nullptr;
    TEdit* YEdit = nullptr;
    TEdit* WidthEdit = nullptr;
    TEdit* HeightEdit = nullptr;
    TButton* FormatBtn = nullptr;
    TButton* CloseBtn = nullptr;
    // The record edited, set by the caller before the dialog shows.
    typDocCompo* Compo = nullptr;
};

// The leading decimal number of a text read with the C locale (blanks skipped, the rest
// ignored), 0 when there is none.
Extended LeadingNumber(const UnicodeString& text);
