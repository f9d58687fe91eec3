#include "report/controls/QRDataText.h"

#include "report/core/QRControllerBands.h"
#include "report/core/QRRunCleanup.h"
#include "report/core/RororAvu.h"

#include "platform/rtl/DateUtils.h"

#include <memory>

// -- TQRDBText ---------------------------------------------------------------------------------

void TQRDBText::SetDataSet(TDataSet* Value)
{
    if (Value == FDataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveFreeNotification(this);
    FDataSet = Value;
    // A field of the old data set is not watched any more, so it must not be read.
    FField = nullptr;
    FFieldOK = false;
    if (FDataSet)
        FDataSet->FreeNotification(this);
}

void TQRDBText::SetDataField(const UnicodeString& Value)
{
    FDataField = Value;
    SetCaption(Value);
}

void TQRDBText::Notification(TComponent* component, TOperation operation)
{
    TQRCustomLabel::Notification(component, operation);
    if (operation == opRemove && component == FDataSet) {
        FDataSet = nullptr;
        FField = nullptr;
        FFieldOK = false;
    }
}

void TQRDBText::Prepare()
{
    TQRCustomLabel::Prepare();
    FField = nullptr;
    FFieldNo = -1;
    FFieldOK = false;
    FIsMemo = false;
    if (!FDataSet)
        return;
    FField = FDataSet->FindField(FDataField);
    if (!FField)
        return;
    FFieldNo = FDataSet->IndexOfField(FField);
    FFieldOK = true;
    if (FField->IsBlob()) {
        FPrintCaption.clear();
        FIsMemo = true;
    }
}

void TQRDBText::UnPrepare()
{
    FField = nullptr;
    FFieldOK = false;
    TQRCustomLabel::UnPrepare();
    // The design caption comes back; DataField itself stays as stored, so that the next run
    // binds the same field.
    SetCaption(FDataField.isEmpty() ? Name() : FDataField);
}

TField* TQRDBText::boundField() const
{
    if (!FFieldOK || !FDataSet)
        return nullptr;
    // Fields made afresh on opening are other objects than the one Prepare found.
    if (FDataSet->DefaultFields())
        return FDataSet->Fields(FFieldNo);
    return FField;
}

UnicodeString TQRDBText::fieldText()
{
    try {
        FField = boundField();
        TField* field = FField;
        if (!field)
            return UnicodeString();
        if (FIsMemo) {
            FLines->SetText(field->AsString());
            return UnicodeString();
        }
        const TQRFieldClass kind = field->FieldClass();
        // A null value has no number or date to format: it prints as its (empty) display text,
        // not as 0 or 1899/12/30.
        if (FMask.isEmpty() || kind == fcString || kind == fcWideString || field->IsNull())
            return field->DisplayText();
        switch (kind) {
        case fcInteger:
        case fcSmallint:
        case fcWord:
        case fcAutoInc:  // an integer field of the database's numbering
            return FormatFloat(FMask, field->AsInteger());
        case fcBCD:
        case fcFMTBCD:
        case fcFloat:
        case fcCurrency:
            return FormatFloat(FMask, field->AsFloat());
        case fcDate:
        case fcTime:
        case fcDateTime:
        case fcSQLTimeStamp:
            return FormatDateTime(FMask, field->AsDateTime());
        default:
            // Booleans, large integers and the like have no mask: their display text, never the
            // previous record's.
            return field->DisplayText();
        }
    } catch (const std::exception&) {
        // A field that cannot be read or formatted prints nothing.
        return UnicodeString();
    }
}

void TQRDBText::GetFieldString(UnicodeString& DataStr)
{
    DataStr = fieldText();
}

void TQRDBText::Print(int OfsX, int OfsY)
{
    if (!IsEnabled())
        return;
    if (!CountsPagesOnly()) {
        FPrintCaption = fieldText();
        DoneFormat = false;
    }
    TQRCustomLabel::Print(OfsX, OfsY);
}

void TQRDBText::GetExpandedHeight(Extended& NewHeight)
{
    GetFieldString(FPrintCaption);
    NewHeight = FormattedHeight();
}

bool TQRDBText::UseRightToLeftAlignment() const
{
    if (!TQRCustomLabel::UseRightToLeftAlignment())
        return false;
    // Numbers and dates keep their alignment; text-like fields mirror it.
    const TField* field = boundField();
    if (!field)
        return true;
    const TFieldType type = field->DataType();
    return type == ftUnknown || type == ftString || type == ftBoolean || (type > ftDateTime && type != ftAutoInc);
}

// -- TQRExpr -----------------------------------------------------------------------------------

TQRExpr::TQRExpr(TComponent* owner) : TQRCustomLabel(owner), FEvaluator(new TQREvaluator)
{
}

TQRExpr::~TQRExpr()
{
    delete FEvaluator;
    FEvaluator = nullptr;
}

void TQRExpr::SetExpression(const UnicodeString& Value)
{
    FExpression = Value;
    SetCaption(Value.isEmpty() ? QStringLiteral("(none)") : Value);
}

void TQRExpr::SetMask(const UnicodeString& Value)
{
    FMask = Value;
    SetExpression(FExpression);
}

void TQRExpr::ReleaseNotification(TComponent* component)
{
    if (component && !RefersTo(component))
        component->RemoveFreeNotification(this);
}

void TQRExpr::SetMaster(TComponent* Value)
{
    if (Value == FMaster)
        return;
    TComponent* old = FMaster;
    FMaster = Value;
    ReleaseNotification(old);
    if (FMaster)
        FMaster->FreeNotification(this);
}

void TQRExpr::Notification(TComponent* component, TOperation operation)
{
    TQRCustomLabel::Notification(component, operation);
    if (operation == opRemove && component == FMaster)
        FMaster = nullptr;
}

TQREvResult TQRExpr::GetValue()
{
    if (!FEvaluator->Prepared())
        return QRErrorResult();
    try {
        return FEvaluator->Value();
    } catch (const Exception& error) {
        // A value that cannot be read (a field that fails) prints as the error's text.
        return QRErrorResult(error.Message);
    }
}

void TQRExpr::Reset()
{
    FEvaluator->Reset();
}

void TQRExpr::Prepare()
{
    TQRCustomLabel::Prepare();
    if (FParentReport) {
        FEvaluator->SetDataSets(FParentReport->AllDataSets());
        FEvaluator->SetEnvironment(FParentReport->Functions());
    }
    FEvaluator->Prepare(FExpression);
    if (auto* report = dynamic_cast<TRororAvu*>(FMaster))
        report->AddNotifyClient(this);
    else if (auto* subDetail = dynamic_cast<TQRSubDetail*>(FMaster))
        subDetail->AddNotifyClient(this);
    else if (!FMaster && FEvaluator->IsAggreg() && FParentReport)
        FParentReport->AddNotifyClient(this);
    Reset();
}

void TQRExpr::QRNotification(TObject* Sender, TQRNotifyOperation Operation)
{
    TQRCustomLabel::QRNotification(Sender, Operation);
    if (Operation == qrMasterDataAdvance && FEvaluator->Prepared())
        FEvaluator->DoAggregate();
}

void TQRExpr::UnPrepare()
{
    FEvaluator->SetDataSets(nullptr);
    // Unpreparing counts down the process-wide environment, so only a prepared evaluator does.
    if (FEvaluator->Prepared())
        FEvaluator->UnPrepare();
    TQRCustomLabel::UnPrepare();
    SetExpression(FExpression);
}

UnicodeString TQRExpr::ValueText(const TQREvResult& Value) const
{
    switch (Value.Kind) {
    case resInt:
        return FormatFloat(FMask, Value.intResult);
    case resDouble:
        if (FMask.contains(QStringLiteral("%m")))
            return Format(FMask, {Value.dblResult});
        return FormatFloat(FMask, Value.dblResult);
    case resString:
    case resError:
        return Value.StringVal;
    case resBool:
        return Value.booResult ? QStringLiteral("True") : QStringLiteral("False");
    }
    return UnicodeString();
}

void TQRExpr::Print(int OfsX, int OfsY)
{
    if (!IsEnabled())
        return;
    // The value is taken on every pass (a function may count its calls); only its text waits.
    const TQREvResult value = GetValue();
    if (!CountsPagesOnly())
        FPrintCaption = ValueText(value);
    TQRCustomLabel::Print(OfsX, OfsY);
    if (FResetAfterPrint)
        Reset();
}

// -- TQRDBCalc ---------------------------------------------------------------------------------

void TQRDBCalc::SetOperation(TQRCalcOperation Value)
{
    FOperation = Value;
    switch (Value) {
    case qrcSum: SetExpression(QStringLiteral("Sum(") + FDataField + u')'); break;
    case qrcCount: SetExpression(QStringLiteral("Count")); break;
    case qrcMax: SetExpression(QStringLiteral("Max(") + FDataField + u')'); break;
    case qrcMin: SetExpression(QStringLiteral("Min(") + FDataField + u')'); break;
    case qrcAverage: SetExpression(QStringLiteral("Average(") + FDataField + u')'); break;
    }
}

void TQRDBCalc::SetDataField(const UnicodeString& Value)
{
    FDataField = Value;
    SetOperation(FOperation);
}

bool TQRDBCalc::RefersTo(const TComponent* component) const
{
    return TQRExpr::RefersTo(component) || component == FDataSource || component == FResetBand;
}

void TQRDBCalc::SetDataSource(TDataSource* Value)
{
    if (Value == FDataSource)
        return;
    TComponent* old = FDataSource;
    FDataSource = Value;
    ReleaseNotification(old);
    if (FDataSource)
        FDataSource->FreeNotification(this);
}

void TQRDBCalc::SetResetBand(TQRBand* Value)
{
    if (Value == FResetBand)
        return;
    TComponent* old = FResetBand;
    FResetBand = Value;
    ReleaseNotification(old);
    if (FResetBand)
        FResetBand->FreeNotification(this);
}

void TQRDBCalc::Notification(TComponent* component, TOperation operation)
{
    TQRExpr::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == FDataSource)
        FDataSource = nullptr;
    if (component == FResetBand)
        FResetBand = nullptr;
}

// -- TQRSysData --------------------------------------------------------------------------------

TQRSysData::TQRSysData(TComponent* owner) : TQRCustomLabel(owner)
{
    CreateCaption();
}

void TQRSysData::SetData(TQRSysDataType Value)
{
    FData = Value;
    CreateCaption();
}

void TQRSysData::SetText(const UnicodeString& Value)
{
    FText = Value;
    CreateCaption();
}

void TQRSysData::CreateCaption()
{
    static const char* const kinds[] = {"Time",         "Date",         "Date/Time", "Page#",
                                        "Report title", "Detail count", "Detail no"};
    SetCaption(FText + u'(' + QString::fromLatin1(kinds[FData]) + u')');
}

int TQRSysData::detailCount(TRororAvu* Report)
{
    // Counting may move the data set to its last record and back to its first; in the middle of
    // a run that would start the record loop over, so the data set comes back to where it was.
    TDataSet* data = Report->DataSet();
    const QVariant mark = data ? data->GetBookmark() : QVariant();
    if (!data || mark.isValid() || Report->Available()) {
        const int count = Report->GetRecordCount();
        if (mark.isValid())
            data->GotoBookmark(mark);
        return count;
    }
    // A data set that cannot come back is counted where it stands.
    const bool passive = Report->usePassiveRecordCount;
    Report->usePassiveRecordCount = true;
    const RunCleanup restore([Report, passive] { Report->usePassiveRecordCount = passive; });
    return Report->GetRecordCount();
}

void TQRSysData::Print(int OfsX, int OfsY)
{
    TCustomRororAvu* report = FParentReport;
    auto* rororAvu = dynamic_cast<TRororAvu*>(report);
    bool taken = true;
    UnicodeString value;
    switch (FData) {
    case qrsTime: value = FormatDateTime(QStringLiteral("t"), Now()); break;
    case qrsDate: value = FormatDateTime(QStringLiteral("c"), Date()); break;
    case qrsDateTime: value = FormatDateTime(QStringLiteral("c"), Now()); break;
    case qrsPageNumber:
        taken = report != nullptr;
        if (taken)
            value = IntToStr(report->PageCount());
        break;
    case qrsReportTitle:
        taken = report != nullptr;
        if (taken)
            value = report->ReportTitle;
        break;
    case qrsDetailCount:
        taken = rororAvu != nullptr;
        if (taken)
            value = IntToStr(detailCount(rororAvu));
        break;
    case qrsDetailNo:
        taken = rororAvu != nullptr;
        if (taken)
            value = IntToStr(rororAvu->GetRecordNumber());
        break;
    }
    // Through the caption, so that the last value stays after the run.
    if (taken)
        SetCaption(FText + value);
    TQRCustomLabel::Print(OfsX, OfsY);
}

// -- TQRExprMemo -------------------------------------------------------------------------------

TQRExprMemo::~TQRExprMemo()
{
    delete FMerger;
    FMerger = nullptr;
}

void TQRExprMemo::Prepare()
{
    // A second Prepare must not take the merged lines of the first as the source lines.
    if (FMerger)
        UnPrepare();
    FMerger = new TQRMerger;
    auto lines = std::make_unique<TStringList>();
    lines->Assign(*FLines);
    FMerger->SetOrgLines(lines.release());
    if (FParentReport)
        FMerger->SetDataSets(FParentReport->AllDataSets());
    FMerger->Prepare();
    TQRCustomLabel::Prepare();
}

void TQRExprMemo::UnPrepare()
{
    if (FMerger) {
        SetLines(FMerger->OrgLines());
        // The report's list stays the report's.
        FMerger->SetDataSets(nullptr);
        FMerger->UnPrepare();
        delete FMerger;
        FMerger = nullptr;
    }
    TQRCustomLabel::UnPrepare();
}

void TQRExprMemo::Print(int OfsX, int OfsY)
{
    if (!FMerger)
        Prepare();
    SetCaption(UnicodeString());
    const RunCleanup nameBack([this] { SetCaption(Name()); });
    FMerger->Merge();
    if (FMerger->Prepared() && FMerger->GetMergedLines()) {
        TStringList lines;
        lines.Assign(*FMerger->GetMergedLines());
        if (FRemoveBlankLines) {
            // Only a line that merged to nothing goes; a line of blanks is text.
            for (int i = lines.Count() - 1; i >= 0; --i) {
                if (lines.Get(i).isEmpty())
                    lines.Delete(i);
            }
        }
        SetLines(&lines);
        if (FLines->Count() > 0 && !GetCaption().isEmpty())
            SetCaption(UnicodeString());
    }
    TQRCustomLabel::Print(OfsX, OfsY);
}

void TQRExprMemo::Paint()
{
    if (FLines->Count() > 0 && !GetCaption().isEmpty())
        SetCaption(UnicodeString());
    TQRCustomLabel::Paint();
}
