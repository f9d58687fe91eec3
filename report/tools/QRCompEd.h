// The report settings dialog: paper, margins, columns, font, units, page frame, standard bands and
// page options of one report, loaded into fields, checked as they are typed, written on OK or
// Apply.
#pragma once

#include "platform/gui/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TRororAvu;
class TShape;
class TSpeedButton;

class TQRCompEd : public TForm {
public:
    // Reads the dialog from its form description.
    explicit TQRCompEd(TComponent* owner);
    ~TQRCompEd() override;

    TComboBox* PaperSize = nullptr;
    TEdit* PageWidth = nullptr;
    TEdit* PageLength = nullptr;
    TComboBox* OrientationCB = nullptr;
    TEdit* Topmargin = nullptr;
    TEdit* BottomMargin = nullptr;
    TEdit* LeftMargin = nullptr;
    TEdit* RightMargin = nullptr;
    TEdit* ColumnMargin = nullptr;
    TEdit* Columns = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TComboBox* FontName = nullptr;
    TComboBox* FontSize = nullptr;
    TComboBox* Units = nullptr;
    TCheckBox* PageFrameTop = nullptr;
    TCheckBox* PageFrameBottom = nullptr;
    TCheckBox* PageFrameLeft = nullptr;
    TCheckBox* PageFrameRight = nullptr;
    TShape* FrameColor = nullptr;
    TButton* ColorButton = nullptr;
    TEdit* PageFramePenWidth = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    TCheckBox* PageHeader = nullptr;
    TCheckBox* Title = nullptr;
    TCheckBox* ColumnHeader = nullptr;
    TCheckBox* Detail = nullptr;
    TCheckBox* PageFooter = nullptr;
    TCheckBox* Summary = nullptr;
    TEdit* PageHeaderLength = nullptr;
    TEdit* TitleLength = nullptr;
    TEdit* ColumnHeaderLength = nullptr;
    TEdit* DetailLength = nullptr;
    TEdit* PageFooterLength = nullptr;
    TEdit* SummaryLength = nullptr;
    TCheckBox* FirstPageHeader = nullptr;
    TCheckBox* LastPageFooter = nullptr;
    TButton* About = nullptr;
    TButton* Preview = nullptr;
    TButton* Apply1 = nullptr;
    TButton* OK1 = nullptr;
    TButton* Cancel1 = nullptr;

    // The report edited (not owned).
    TRororAvu* FRororAvu = nullptr;
    // A list the caller hands over; owned, never read by the dialog.
    TStrings* FAvailableDataSets = nullptr;
    // The text a validated field had when it got the focus.
    UnicodeString Saver;

    // Stores the report and, when there is one, loads its values.
    void SetRororAvu(TRororAvu* report);
    // Takes ownership of the list, freeing the one held.
    void SetAvailableDataSets(TStrings* list);
    // Report to fields.
    void GetValues();
    // Fields to report. Every field is read first: a field that is no number shows a message
    // naming it, writes nothing and answers false.
    bool SetValues();
    // Adds delta to the whole number in a field, unless the result falls below the minimum.
    void ChangeValue(TEdit* field, int delta, int minimum);

    // Handlers of the form description.
    void FormCreate(TObject* Sender);
    void OK1Click(TObject* Sender);
    void Apply1Click(TObject* Sender);
    void Cancel1Click(TObject* Sender);
    void PreviewClick(TObject* Sender);
    void AboutClick(TObject* Sender);
    void ColorButtonClick(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SpeedButton3Click(TObject* Sender);
    void SpeedButton4Click(TObject* Sender);
    void FloatKeyPress(TObject* Sender, char16_t& Key);
    void PageWidthEnter(TObject* Sender);
    void PageWidthExit(TObject* Sender);

private:
    // True for the fields checked when they lose the focus (sizes, margins, band lengths).
    bool validatesOnExit(TObject* field) const;
};
