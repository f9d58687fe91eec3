/*
 * Builds reports at run time: a base builder makes the framework of title and page footer, and a
 * list builder adds a column for each listed field of a data set. Data set, title and fields are
 * set first, and switching the builder on then does the work. The base class tracks whether it
 * made the report it holds, which decides whether switching off deletes it. FetchReport passes a
 * finished report to the caller. QRCreateList wraps the whole sequence in one call.
 */
#include "report/tools/QRBuilder.h"

#include "report/controls/QRDataText.h"
#include "report/controls/QRLabel.h"
#include "report/core/QRBands.h"
#include "report/core/QRFrame.h"
#include "report/core/QRUnits.h"
#include "report/core/RororAvu.h"
#include "report/expr/QRDataSet.h"

#include "platform/graphics/GraphicsObjects.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// The class name of a component as it is declared.
UnicodeString classNameOf(const TComponent* component)
{
    const char* mangled = typeid(*component).name();
    int status = 0;
    // The demangled text is allocated with malloc, hence std::free as the deleter. If demangling
    // fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

// Characters that field names may hold but expressions cannot name.
bool unlistable(const TField* field)
{
    // A field called "Unit Price" or "A-1" gets no column, and neither does a blob field whatever
    // its name.
    static const QString awkward = QStringLiteral(" /\\&%-");
    if (field->IsBlob())
        return true;
    const UnicodeString name = field->FieldName();
    for (const QChar c : awkward)
        if (name.contains(c))
            return true;
    return false;
}

} // namespace

// -- TQRBuilder ---------------------------------------------------------------------------------

TQRBuilder::TQRBuilder(TComponent* owner) : TComponent(owner), FFont(new TFont), NameList(new TStringList(true))
{
    FFont->SetName(QStringLiteral("Arial"));
}

TQRBuilder::~TQRBuilder()
{
    // In a destructor this call reaches the base version, which deletes a report built here. An
    // inactive builder returns at once, so forgetReport is still needed to withdraw the
    // notification from a report it was given.
    SetActive(false);
    forgetReport();
    delete NameList;
    delete FFont;
}

void TQRBuilder::forgetReport()
{
    if (FReport)
        FReport->RemoveFreeNotification(this);
    FReport = nullptr;
    FOwnsReport = false;
}

void TQRBuilder::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    if (Value) {
        BuildFramework();
    } else {
        // The pointer is taken before forgetReport clears it, and the delete comes last, so that
        // the dying report no longer notifies this builder. For a report that was given, built is
        // null and nothing is deleted.
        TCustomRororAvu* built = FOwnsReport ? FReport : nullptr;
        forgetReport();
        delete built;
    }
    FActive = Value;
}

void TQRBuilder::SetReport(TCustomRororAvu* Value)
{
    if (Value == FReport)
        return;
    if (FOwnsReport)
        delete FReport;  // tells us, and we forget it
    forgetReport();
    FReport = Value;
    if (FReport)
        FReport->FreeNotification(this);
}

void TQRBuilder::SetOrientation(TPrinterOrientation Value)
{
    FOrientation = Value;
    if (FActive && FReport)
        FReport->Page()->SetOrientation(Value);
}

void TQRBuilder::SetTitle(const UnicodeString& Value)
{
    FTitle = Value;
    if (FActive && FReport)
        FReport->ReportTitle = Value;
}

void TQRBuilder::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The report may be freed by its owner while the builder holds it. Dropping the pointer and
    // both flags prevents a second delete.
    if (operation == opRemove && component == FReport) {
        FReport = nullptr;
        FOwnsReport = false;
        FActive = false;
    }
}

void TQRBuilder::BuildFramework()
{
    // A report that was given is left as it is, so it gets neither title nor footer from here.
    if (FReport)
        return;
    auto* report = new TRororAvu(Owner());
    FReport = report;
    FOwnsReport = true;
    report->FreeNotification(this);
    report->SetVisible(false);
    if (auto* parent = dynamic_cast<TWinControl*>(Owner()))
        report->SetParent(parent);
    report->Page()->SetOrientation(FOrientation);
    report->Font()->Assign(FFont);
    report->SetBandValues();

    if (!FTitle.isEmpty()) {
        report->Bands()->SetHasTitle(true);
        auto* label = static_cast<TQRLabel*>(report->Bands()->TitleBand()->AddPrintable(
            [](TComponent* owner) -> TQRPrintable* { return new TQRLabel(owner); }));
        label->SetAutoSize(true);
        label->SetAlignment(taCenter);
        label->SetAlignToBand(true);
        label->Font()->SetName(QStringLiteral("Arial"));
        label->Font()->SetSize(14);
        label->Font()->SetStyle(TFontStyles{fsBold});
        label->SetCaption(FTitle);
    }

    // Noted before the band is switched on, as only a footer created here takes its height from
    // the page number: a text 20 high gives a band of 30.
    const bool newFooter = !report->Bands()->HasPageFooter();
    report->Bands()->SetHasPageFooter(true);
    TQRCustomBand* footer = report->Bands()->PageFooterBand();
    auto* pageNumber = static_cast<TQRExpr*>(
        footer->AddPrintable([](TComponent* owner) -> TQRPrintable* { return new TQRExpr(owner); }));
    pageNumber->SetAlignment(taRightJustify);
    pageNumber->SetAlignToBand(true);
    pageNumber->SetExpression(QStringLiteral("'ページ ' + PageNumber"));
    if (newFooter)
        footer->SetHeight(QRRound(1.5 * pageNumber->Height()));
}

TCustomRororAvu* TQRBuilder::FetchReport()
{
    if (!FActive)
        return nullptr;
    TCustomRororAvu* report = FReport;
    // Forgetting the report before going inactive hands it over undeleted. From here on the caller
    // answers for it.
    forgetReport();
    FActive = false;
    return report;
}

UnicodeString TQRBuilder::NewName(const UnicodeString& Base)
{
    // "TQRLabel" gives "QRLabel1" and then "QRLabel2". Only earlier calls are counted; the names
    // components already have are not looked at.
    const UnicodeString base = Base.mid(1);
    int index = NameList->IndexOf(base);
    if (index < 0)
        index = NameList->AddObject(base, new TNameCount);
    auto* count = static_cast<TNameCount*>(NameList->GetObject(index));
    ++count->Count;
    return base + QString::number(count->Count);
}

void TQRBuilder::RenameObjects()
{
    if (!FReport)
        return;
    // A report without an owner is searched itself. Components that have a name keep it.
    TComponent* owner = FReport->Owner() ? FReport->Owner() : FReport;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* component = owner->Components(i);
        if (component->Name().isEmpty())
            component->SetName(UniqueName(owner, classNameOf(component).mid(1)));
    }
}

// -- TQRListBuilder -----------------------------------------------------------------------------

TQRListBuilder::TQRListBuilder(TComponent* owner) : TQRBuilder(owner), FFields(new TStringList) {}

TQRListBuilder::~TQRListBuilder()
{
    SetActive(false);
    // Done while this class's Notification still exists, so the data set holds no reference to a
    // half-destroyed builder.
    SetDataSet(nullptr);
    delete FFields;
}

void TQRListBuilder::SetActive(bool Value)
{
    // Switching on without a data set takes the other branch, which also switches off an active
    // builder.
    if (Value && FDataSet) {
        // A second switch-on would add every column again.
        if (Active())
            return;
        // The builder is active before BuildList runs, because SetOrientation reaches the report
        // only then. If BuildList throws, the destructor can also still free the report built.
        TQRBuilder::SetActive(true);
        BuildList();
    } else {
        TQRBuilder::SetActive(false);
    }
}

void TQRListBuilder::SetDataSet(TDataSet* Value)
{
    SetReference(FDataSet, Value);
}

void TQRListBuilder::SetFields(const TStrings* Value)
{
    if (Value)
        FFields->Assign(*Value);
    else
        FFields->Clear();
}

void TQRListBuilder::Notification(TComponent* component, TOperation operation)
{
    TQRBuilder::Notification(component, operation);
    if (operation == opRemove && component == FDataSet)
        FDataSet = nullptr;
}

void TQRListBuilder::AddAllFields()
{
    FFields->Clear();
    if (!FDataSet)
        return;
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
        FFields->Add(FDataSet->Fields(i)->FieldName());
}

void TQRListBuilder::BuildList()
{
    if (!FReport || !FDataSet)
        return;
    TRororAvuBands* bands = FReport->Bands();
    // Both facts are read before the bands are switched on, as bands that were already there keep
    // their height.
    const bool newHeader = !bands->HasColumnHeader();
    const bool newDetail = !bands->HasDetail();
    bands->SetHasColumnHeader(true);
    bands->SetHasDetail(true);
    TQRCustomBand* header = bands->ColumnHeaderBand();
    TQRCustomBand* detail = bands->DetailBand();
    // The reverse of the factor used at the end: if no column is made, a new band 30 high gives 20
    // here and gets 30 again.
    int h = QRRound(detail->Height() / 1.5);

    if (auto* listed = dynamic_cast<TRororAvu*>(FReport))
        listed->SetDataSet(FDataSet);

    std::vector<TField*> fields;
    if (FFields->Count() == 0) {
        for (int i = 0; i < FDataSet->FieldCount(); ++i)
            if (TField* field = FDataSet->Fields(i); field && field->Visible())
                fields.push_back(field);
    } else {
        // Fields named by the caller are taken even when they are not visible.
        for (int i = 0; i < FFields->Count(); ++i)
            fields.push_back(FDataSet->FieldByName(FFields->Get(i)));
    }

    for (TField* field : fields) {
        if (unlistable(field))
            continue;
        auto* label = static_cast<TQRLabel*>(
            header->AddPrintable([](TComponent* owner) -> TQRPrintable* { return new TQRLabel(owner); }));
        h = label->Height();
        // The label is first sized to as many X characters as the field displays, 10 for a width
        // of 10. Turning AutoSize off then freezes that width, so the real caption does not change
        // the column.
        if (label->AutoSize())
            label->SetCaption(UnicodeString(field->DisplayWidth(), u'X'));
        label->SetAutoSize(false);
        label->SetCaption(field->DisplayName());
        label->Frame()->SetDrawBottom(true);

        auto* value = static_cast<TQRExpr*>(
            detail->AddPrintable([](TComponent* owner) -> TQRPrintable* { return new TQRExpr(owner); }));
        value->SetAutoSize(false);
        value->SetExpression(QStringLiteral("[%1]").arg(field->FieldName()));
        value->SetLeft(label->Left());
        value->SetWidth(label->Width());
        value->SetAlignment(field->Alignment());
        // The first column that runs over the edge turns a portrait page to landscape. The test
        // below then measures again: a column ending at 800 on a band 750 wide stays if the band
        // has grown to 1050, and otherwise both its parts are deleted.
        if (value->Left() + value->Width() > detail->Width() && Orientation() == poPortrait)
            SetOrientation(poLandscape);
        if (value->Left() + value->Width() > detail->Width()) {
            delete label;
            delete value;
        }
    }

    if (newDetail)
        detail->SetHeight(QRRound(1.5 * h));
    if (newHeader)
        header->SetHeight(QRRound(1.5 * h));
    RenameObjects();
}

// -- QRCreateList -------------------------------------------------------------------------------

void QRCreateList(TCustomRororAvu*& AReport, TComponent* AOwner, TDataSet* ADataSet, const UnicodeString& ATitle,
                  const TStrings* AFieldList)
{
    if (!ADataSet)
        return;
    const std::unique_ptr<TQRListBuilder> builder = std::make_unique<TQRListBuilder>(AOwner);
    builder->SetDataSet(ADataSet);
    builder->SetTitle(ATitle);
    // Has to come before SetActive: BuildFramework makes a new report only while none is set.
    builder->SetReport(AReport);
    if (AFieldList)
        builder->SetFields(AFieldList);
    builder->SetActive(true);
    // AReport changes only after the list is complete. Fetching also stops the builder from
    // deleting the report when it goes out of scope.
    if (builder->Active())
        AReport = builder->FetchReport();
}
