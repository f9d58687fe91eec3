// Report classes that report definition files name besides the report, bands and controls:
// sub-detail bands and label-sheet reports.
#include "QRControllerBands.h"
#include "QRFormClasses.h"
#include "QRLabelReport.h"

#include "platform/gui/ClassRegistry.h"

namespace {

// A property naming a component the description made before this one.
template <class C, class T>
void componentReference(ClassInfo& info, const char* name, std::function<void(C*, T*)> set)
{
    PropertyInfo p;
    p.set = [set](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::Ident)
            ctx.Fail(QStringLiteral("a component name was expected"));
        T* target = dynamic_cast<T*>(ctx.form ? ctx.form->FindComponent(v.text) : nullptr);
        if (!target)
            ctx.Fail(QStringLiteral("%1 is not a component made before this one").arg(v.text));
        set(dynamic_cast<C*>(o), target);
    };
    info.properties[QString::fromLatin1(name).toLower()] = std::move(p);
}

} // namespace

void RegisterExtraReportClasses()
{
    ClassInfo& controllerBand = ClassRegistry::Register("TQRControllerBand", "TQRCustomBand", nullptr);
    PublishedProperties<TQRControllerBand>(controllerBand)
        .Bool("PrintIfEmpty", [](TQRControllerBand* b, bool v) { b->SetPrintIfEmpty(v); })
        .Bool("PrintBefore", [](TQRControllerBand* b, bool v) { b->SetPrintBefore(v); });
    componentReference<TQRControllerBand, TComponent>(controllerBand, "Master",
                                                       [](TQRControllerBand* b, TComponent* v) { b->SetMaster(v); });

    ClassInfo& subDetail = ClassRegistry::Register("TQRSubDetail", "TQRControllerBand",
                                                   [](TComponent* owner) -> TComponent* { return new TQRSubDetail(owner); });
    componentReference<TQRSubDetail, TDataSet>(subDetail, "DataSet", [](TQRSubDetail* b, TDataSet* v) { b->SetDataSet(v); });
    componentReference<TQRSubDetail, TQRCustomBand>(subDetail, "HeaderBand",
                                                     [](TQRSubDetail* b, TQRCustomBand* v) { b->SetHeaderBand(v); });
    componentReference<TQRSubDetail, TQRCustomBand>(subDetail, "FooterBand",
                                                     [](TQRSubDetail* b, TQRCustomBand* v) { b->SetFooterBand(v); });

    RegisterPropertyClass<TLabelSettings>("TLabelSettings")
        .Int("FirstLabel", [](TLabelSettings* s, int v) { s->SetFirstLabel(v); })
        .Int("LabelCount", [](TLabelSettings* s, int v) { s->SetLabelCount(v); });
    RegisterComponentClass<TQRPRororavu>("TQRPRororavu", "TRororAvu")
        .Object("LabelSettings", "TLabelSettings", [](TQRPRororavu* r) { return r->LabelSettings(); })
        .Bool("PrepareAutomatically", [](TQRPRororavu* r, bool v) { r->SetPrepareAutomatically(v); });
}
