// Report classes that report definition files name besides the report, bands and controls:
// sub-detail bands and label-sheet reports.
#include "QRControllerBands.h"
#include "QRFormClasses.h"
#include "QRLabelReport.h"

#include "QRComponentReference.h"

// Enters base classes before the classes that name them as parent, and expects TQRCustomBand and
// TRororAvu from the report model registration.
void RegisterExtraReportClasses()
{
    // No factory is given: the constructor is protected and needs a controller as well as an
    // owner. The entry exists to carry the properties shared by classes that name it as parent,
    // such as TQRSubDetail.
    ClassInfo& controllerBand = ClassRegistry::Register("TQRControllerBand", "TQRCustomBand", nullptr);
    PublishedProperties<TQRControllerBand>(controllerBand)
        .Bool("PrintIfEmpty", [](TQRControllerBand* b, bool v) { b->SetPrintIfEmpty(v); })
        .Bool("PrintBefore", [](TQRControllerBand* b, bool v) { b->SetPrintBefore(v); });
    // The base SetMaster ignores the band itself, so a band named as its own master keeps the
    // master it had.
    RegisterComponentReference<TQRControllerBand, TComponent>(controllerBand, "Master",
                                                       [](TQRControllerBand* b, TComponent* v) { b->SetMaster(v); });

    ClassInfo& subDetail = ClassRegistry::Register("TQRSubDetail", "TQRControllerBand",
                                                   [](TComponent* owner) -> TComponent* { return new TQRSubDetail(owner); });
    RegisterComponentReference<TQRSubDetail, TDataSet>(subDetail, "DataSet", [](TQRSubDetail* b, TDataSet* v) { b->SetDataSet(v); });
    RegisterComponentReference<TQRSubDetail, TQRCustomBand>(subDetail, "HeaderBand",
                                                     [](TQRSubDetail* b, TQRCustomBand* v) { b->SetHeaderBand(v); });
    RegisterComponentReference<TQRSubDetail, TQRCustomBand>(subDetail, "FooterBand",
                                                     [](TQRSubDetail* b, TQRCustomBand* v) { b->SetFooterBand(v); });

    // The settings are an object held by the report, not a component, so they have neither parent
    // nor factory. The name given here must match the one in the LabelSettings property below.
    RegisterPropertyClass<TLabelSettings>("TLabelSettings")
        .Int("FirstLabel", [](TLabelSettings* s, int v) { s->SetFirstLabel(v); })
        .Int("LabelCount", [](TLabelSettings* s, int v) { s->SetLabelCount(v); });
    RegisterComponentClass<TQRPRororavu>("TQRPRororavu", "TRororAvu")
        .Object("LabelSettings", "TLabelSettings", [](TQRPRororavu* r) { return r->LabelSettings(); })
        .Bool("PrepareAutomatically", [](TQRPRororavu* r, bool v) { r->SetPrepareAutomatically(v); });
}
