// Text controls whose text comes from the run: a field of a data set, the value of an expression,
// an aggregate of a field, the date, page or record counters, and memo lines with expressions in
// braces. Each works out its text at print time and prints it as a label does, so line breaking,
// alignment, band growth and export are the label's.
#pragma once

#include "report/controls/QRLabel.h"
#include "report/controls/QRMerger.h"
#include "report/expr/QRDataSet.h"
#include "report/expr/QREvaluator.h"
#include "report/expr/QRFunctionSources.h"

class TQRBand;
class TRororAvu;

// The text of one field of a data set at its current record, through a mask for numbers and dates.
class TQRDBText : public TQRCustomLabel {
public:
    explicit TQRDBText(TComponent* owner) : TQRCustomLabel(owner) {}

    // The data set (not owned); one that is freed clears it.
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    // The name of the field; the design caption shows it.
    UnicodeString DataField() const { return FDataField; }
    void SetDataField(const UnicodeString& Value);
    // FormatFloat's mask for number fields, FormatDateTime's for date and time fields; empty
    // prints the field's display text.
    UnicodeString Mask() const { return FMask; }
    void SetMask(const UnicodeString& Value) { FMask = Value; }

    // The field bound by Prepare, or nullptr (renewed by its index at each print when the data
    // set makes its fields afresh).
    TField* Field() const { return FField; }
    // The bound field's index in its data set.
    int FieldNo() const { return FFieldNo; }
    // True when Prepare found the field.
    bool FieldOK() const { return FFieldOK; }
    // True when the field is a memo or blob field, whose text fills Lines.
    bool IsMemo() const { return FIsMemo; }

    // A memo or blob field's text is formatted as lines.
    bool GetCaptionBased() const override { return !FIsMemo; }
    // Mirrored alignment only for fields of text-like types (never under the Japanese locale).
    bool UseRightToLeftAlignment() const override;

    // Binds the field named DataField of the data set.
    void Prepare() override;
    // Forgets the field; the design caption shows the field's name again (or the control's).
    void UnPrepare() override;
    // The current record's text into DataStr, or into Lines for a memo field.
    void GetFieldString(UnicodeString& DataStr) override;
    // Prints the current record's text.
    void Print(int OfsX, int OfsY) override;
    // The height of the current record's text (screen pixels at the zoom).
    void GetExpandedHeight(Extended& NewHeight) override;
    bool ExpandsBand() const override { return true; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // The bound field, looked up by its index when the data set makes fields afresh; nullptr
    // when none is bound.
    TField* boundField() const;
    // The current record's text through the mask; a memo field's goes into Lines instead.
    UnicodeString fieldText();

    TDataSet* FDataSet = nullptr;
    UnicodeString FDataField;
    UnicodeString FMask;
    TField* FField = nullptr;
    int FFieldNo = -1;
    bool FFieldOK = false;
    bool FIsMemo = false;
};

// The value of an expression of the report's expression language, aggregated over the records of
// its master when the expression holds aggregate functions.
class TQRExpr : public TQRCustomLabel, public IQRFunctionCaption {
public:
    explicit TQRExpr(TComponent* owner);
    ~TQRExpr() override;
    // The caption as the expression functions read it.
    UnicodeString FunctionCaption() const override { return GetCaption(); }

    // The expression; the design caption shows it, or "(none)".
    UnicodeString Expression() const { return FExpression; }
    void SetExpression(const UnicodeString& Value);
    // FormatFloat's mask for numbers; a float goes through Format when the mask holds "%m".
    UnicodeString Mask() const { return FMask; }
    void SetMask(const UnicodeString& Value);
    // The report or sub-detail band whose records drive aggregation; one that is freed clears it.
    TComponent* Master() const { return FMaster; }
    void SetMaster(TComponent* Value);
    // Aggregates start afresh after each print (a group footer's total).
    bool ResetAfterPrint() const { return FResetAfterPrint; }
    void SetResetAfterPrint(bool Value) { FResetAfterPrint = Value; }
    // The evaluator (owned).
    TQREvaluator* Evaluator() const { return FEvaluator; }

    // The expression's value, or an error when it is not compiled.
    TQREvResult GetValue();
    // Clears the aggregates.
    void Reset();

    // The editor a designer would open.
    UnicodeString GetEditorClass() const override { return QStringLiteral("TQRExprEditor"); }
    // Compiles the expression against the run's data sets and environment and joins the master's
    // record advances.
    void Prepare() override;
    // Frees the compiled expression; the design caption shows the expression again.
    void UnPrepare() override;
    // Prints the value, then resets the aggregates with ResetAfterPrint.
    void Print(int OfsX, int OfsY) override;
    // One aggregation step per record of the master.
    void QRNotification(TObject* Sender, TQRNotifyOperation Operation) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // True when a field of the control refers to the component (its free notification stays).
    virtual bool RefersTo(const TComponent* component) const { return component == FMaster; }
    // Withdraws the free notification of a component no field refers to any more.
    void ReleaseNotification(TComponent* component);
    // The text of a value: numbers through the mask, others as they are.
    UnicodeString ValueText(const TQREvResult& Value) const;

private:
    TQREvaluator* FEvaluator;
    UnicodeString FExpression;
    UnicodeString FMask;
    TComponent* FMaster = nullptr;
    bool FResetAfterPrint = false;
};

// The aggregate a TQRDBCalc computes.
enum TQRCalcOperation { qrcSum, qrcCount, qrcMax, qrcMin, qrcAverage };

// A TQRExpr whose expression is an aggregate of one field: "Sum(F)", "Count", "Max(F)" ...
class TQRDBCalc : public TQRExpr {
public:
    explicit TQRDBCalc(TComponent* owner) : TQRExpr(owner) {}

    // The field aggregated; setting it builds the expression.
    UnicodeString DataField() const { return FDataField; }
    void SetDataField(const UnicodeString& Value);
    // The aggregate; setting it builds the expression.
    TQRCalcOperation Operation() const { return FOperation; }
    void SetOperation(TQRCalcOperation Value);
    // Kept as stored; nothing reads them. One that is freed clears itself.
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    TQRBand* ResetBand() const { return FResetBand; }
    void SetResetBand(TQRBand* Value);
    // The expression control's mask under its stored name.
    UnicodeString GetPrintMask() const { return Mask(); }
    void SetPrintMask(const UnicodeString& Value) { SetMask(Value); }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    bool RefersTo(const TComponent* component) const override;

private:
    UnicodeString FDataField;
    TDataSource* FDataSource = nullptr;
    TQRCalcOperation FOperation = qrcSum;
    TQRBand* FResetBand = nullptr;
};

// What a TQRSysData shows.
enum TQRSysDataType { qrsTime, qrsDate, qrsDateTime, qrsPageNumber, qrsReportTitle, qrsDetailCount, qrsDetailNo };

// The time, date, page number, report title or record counters, after a prefix.
class TQRSysData : public TQRCustomLabel {
public:
    explicit TQRSysData(TComponent* owner);

    // What is shown.
    TQRSysDataType Data() const { return FData; }
    void SetData(TQRSysDataType Value);
    // Printed before the value.
    UnicodeString Text() const { return FText; }
    void SetText(const UnicodeString& Value);

    // Takes the value now (the caption keeps it after the run) and prints it.
    void Print(int OfsX, int OfsY) override;

private:
    // The design caption: the prefix and the kind in parentheses.
    void CreateCaption();
    // The record count of the report's data set, which stays on the record it shows.
    static int detailCount(TRororAvu* Report);

    TQRSysDataType FData = qrsTime;
    UnicodeString FText;
};

// Memo lines in which "{expression}" parts are replaced by their values at every print.
class TQRExprMemo : public TQRCustomLabel {
public:
    explicit TQRExprMemo(TComponent* owner) : TQRCustomLabel(owner) {}
    ~TQRExprMemo() override;

    // Lines that merge to empty text are left out.
    bool RemoveBlankLines() const { return FRemoveBlankLines; }
    void SetRemoveBlankLines(bool Value) { FRemoveBlankLines = Value; }
    // The merger of the run (owned), nullptr outside one.
    TQRMerger* Merger() const { return FMerger; }

    // The text comes from the lines.
    bool GetCaptionBased() const override { return false; }
    // Compiles the expressions of Lines against the run's data sets.
    void Prepare() override;
    // Gives Lines their expressions back and frees the merger.
    void UnPrepare() override;
    // Merges the current values into the lines and prints them (the caption holds the name
    // afterwards).
    void Print(int OfsX, int OfsY) override;
    // The height of the lines as last merged (screen pixels at the zoom).
    void GetExpandedHeight(Extended& NewHeight) override { NewHeight = FormattedHeight(); }

protected:
    void Paint() override;

private:
    TQRMerger* FMerger = nullptr;
    bool FRemoveBlankLines = false;
};
