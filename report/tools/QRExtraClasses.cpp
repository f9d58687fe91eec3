// Report classes that report definition files name besides the report, bands and controls:
// controller bands (sub-detail, loop and strings bands), label-sheet reports, frame lines and
// composite reports.
#include "report/core/QRCompositeReport.h"
#include "report/core/QRControllerBands.h"
#include "report/core/QRFormClasses.h"
#include "report/core/QRFrameline.h"
#include "report/controls/QRLabelReport.h"
#include "report/tools/QRReportClasses.h"

#include "platform/gui/ClassRegistry.h"

namespace {

// Ties the property names found in form data to setters and getters of the controller bands. The
// sub-detail, loop and strings bands name TQRControllerBand as their parent, so PrintIfEmpty,
// PrintBefore and Master are declared once, on the parent.
void registerControllerBands()
{
    // Master is typed as a plain TComponent, so its type does not limit it to a band or a report.
    PublishedProperties<TQRControllerBand>(ClassRegistry::Register("TQRControllerBand", "TQRCustomBand", nullptr))
        .Bool("PrintIfEmpty", [](TQRControllerBand* b, bool v) { b->SetPrintIfEmpty(v); },
              [](TQRControllerBand* b) { return b->PrintIfEmpty(); })
        .Bool("PrintBefore", [](TQRControllerBand* b, bool v) { b->SetPrintBefore(v); },
              [](TQRControllerBand* b) { return b->PrintBefore(); })
        .Reference<TComponent>("Master", [](TQRControllerBand* b, TComponent* v) { b->SetMaster(v); },
                               [](TQRControllerBand* b) { return b->Master(); });

    // The header and footer switches follow the bands named; they are not stored.
    RegisterPropertyClass<TQRSubDetailGroupBands>("TQRSubDetailGroupBands")
        .Bool("HasHeader", [](TQRSubDetailGroupBands* b, bool v) { b->SetHasHeader(v); },
              [](TQRSubDetailGroupBands* b) { return b->HasHeader(); })
        .Bool("HasFooter", [](TQRSubDetailGroupBands* b, bool v) { b->SetHasFooter(v); },
              [](TQRSubDetailGroupBands* b) { return b->HasFooter(); });
    // Bands has a getter and no setter: form data cannot replace that object, only set HasHeader
    // and HasFooter on the one the band already has. HeaderBand and FooterBand are references to
    // bands, so they can name components that stand elsewhere in the description.
    RegisterComponentClass<TQRSubDetail>("TQRSubDetail", "TQRControllerBand")
        .Object("Bands", "TQRSubDetailGroupBands", [](TQRSubDetail* b) { return b->Bands(); })
        .Reference<TDataSet>("DataSet", [](TQRSubDetail* b, TDataSet* v) { b->SetDataSet(v); },
                             [](TQRSubDetail* b) { return b->DataSet(); }, "a data set")
        .Reference<TQRCustomBand>("HeaderBand", [](TQRSubDetail* b, TQRCustomBand* v) { b->SetHeaderBand(v); },
                                  [](TQRSubDetail* b) { return b->HeaderBand(); }, "a band")
        .Reference<TQRCustomBand>("FooterBand", [](TQRSubDetail* b, TQRCustomBand* v) { b->SetFooterBand(v); },
                                  [](TQRSubDetail* b) { return b->FooterBand(); }, "a band")
        .Handler<TQROnNeedDataEvent>("OnNeedData", [](TQRSubDetail* b, const TQROnNeedDataEvent& e) { b->SetOnNeedData(e); },
                                     [](TQRSubDetail* b) { return b->OnNeedData(); });

    // PrintCount goes through SetPrintCount and not straight to a member, so whatever the band
    // does on a change also happens while a form is read.
    RegisterComponentClass<TQRLoopBand>("TQRLoopBand", "TQRControllerBand")
        .Int("PrintCount", [](TQRLoopBand* b, int v) { b->SetPrintCount(v); }, [](TQRLoopBand* b) { return b->PrintCount(); });
    // Items has a setter as well as a getter, unlike Bands above, so a whole list can also be
    // assigned.
    RegisterComponentClass<TQRStringsBand>("TQRStringsBand", "TQRControllerBand")
        .Object("Items", "TStrings", [](TQRStringsBand* b) { return b->Items(); },
                [](TQRStringsBand* b, TObject* v) {
                    // The setter receives a bare TObject. An object that is no TStrings, or a null
                    // pointer, gives null from the cast, and the band's strings then stay as they
                    // are.
                    if (auto* items = dynamic_cast<TStrings*>(v))
                        b->SetItems(items);
                });
}

// Registers two kinds of label report, each with its own helper object: LabelSetup for the sheet's
// measures and LabelSettings for the first label and the label count. Both helpers are reached
// through getters alone, so reading a form fills in the object the report already has.
void registerLabelReports()
{
    // The sheet's measures live in the page and the detail band; the setup reads and writes them there.
    auto setup = RegisterPropertyClass<TQRLabelSetup>("TQRLabelSetup");
    // The place of a name in this list is the index handed to SetValue and GetValue: TopMargin is
    // 0, VerticalPitch is 2 and HorizontalPitch is 5. Changing the order here alone would make a
    // name read and write another measure.
    const char* const lengths[] = {"TopMargin", "SideMargin", "VerticalPitch", "LabelWidth", "LabelHeight", "HorizontalPitch"};
    // The bound must match the number of names above. Each lambda captures i by value and so keeps
    // its own index: the pair made for LabelWidth goes on using 3 after the loop has moved on. A
    // captured reference would dangle once the loop ends.
    for (int i = 0; i < 6; ++i)
        setup.Float(lengths[i], [i](TQRLabelSetup* s, double v) { s->SetValue(i, v); },
                    [i](TQRLabelSetup* s) { return double(s->GetValue(i)); });
    // The two counts are whole numbers with accessors of their own, so they stay outside the
    // indexed measures.
    setup.Int("NumberDown", [](TQRLabelSetup* s, int v) { s->SetNumberDown(v); }, [](TQRLabelSetup* s) { return s->NumberDown(); })
        .Int("NumberAcross", [](TQRLabelSetup* s, int v) { s->SetNumberAcross(v); },
             [](TQRLabelSetup* s) { return s->NumberAcross(); });
    // The parent named here is TCustomRororAvu, while TQRPRororavu below names TRororAvu, so the
    // two label reports need not inherit the same published properties.
    RegisterComponentClass<TQuickLabelReport>("TQuickLabelReport", "TCustomRororAvu")
        .Object("LabelSetup", "TQRLabelSetup", [](TQuickLabelReport* r) { return r->LabelSetup(); });

    RegisterPropertyClass<TLabelSettings>("TLabelSettings")
        .Int("FirstLabel", [](TLabelSettings* s, int v) { s->SetFirstLabel(v); }, [](TLabelSettings* s) { return s->FirstLabel(); })
        .Int("LabelCount", [](TLabelSettings* s, int v) { s->SetLabelCount(v); }, [](TLabelSettings* s) { return s->LabelCount(); });
    RegisterComponentClass<TQRPRororavu>("TQRPRororavu", "TRororAvu")
        .Object("LabelSettings", "TLabelSettings", [](TQRPRororavu* r) { return r->LabelSettings(); })
        .Bool("PrepareAutomatically", [](TQRPRororavu* r, bool v) { r->SetPrepareAutomatically(v); },
              [](TQRPRororavu* r) { return r->PrepareAutomatically(); });
}

// Registers the composite's printer settings and then the composite itself, whose PrinterSettings
// property names that settings class. PrintMetaFile and Orientation are bound straight to members,
// while PaperSize goes through SetPaperSize. The published spelling PrintMetaFile differs from the
// member's FPrintMetafile, and form data has to use the published one.
void registerCompositeReport()
{
    // A composite's settings keep the metafile switch of the shared settings, and the paper too.
    PublishedProperties<TQRCompositePrinterSettings>(
        ClassRegistry::Register("TQRCompositePrinterSettings", "TQRPrinterSettings", nullptr))
        .BoolField("PrintMetaFile", &TQRCompositePrinterSettings::FPrintMetafile)
        .EnumField<TPrinterOrientation>("Orientation", {{"poPortrait", poPortrait}, {"poLandscape", poLandscape}},
                                        &TQRCompositePrinterSettings::FOrientation)
        .Enum<TQRPaperSize>("PaperSize", QRPaperSizeNames(),
                            [](TQRCompositePrinterSettings* s, TQRPaperSize v) { s->SetPaperSize(v); }, false,
                            [](TQRCompositePrinterSettings* s) { return s->PaperSize(); });
    // The parent is TComponent and no report class, so a composite inherits no report properties.
    // The Options setter assigns the whole set: a set holding just Compression leaves both
    // FirstPageHeader and LastPageFooter off, whatever was on before.
    RegisterComponentClass<TQRCompositeReport>("TQRCompositeReport", "TComponent")
        .HandlerField<TNotifyEvent>("OnAddReports", &TQRCompositeReport::OnAddReports)
        .HandlerField<TCompositeEvent>("OnCompositePreview", &TQRCompositeReport::OnCompositePreview)
        .HandlerField<TCompositeEvent>("OnStartReport", &TQRCompositeReport::OnStartReport)
        .HandlerField<TNotifyEvent>("OnFinished", &TQRCompositeReport::OnFinished)
        .Set<TQRReportOption>("Options",
                              {{"FirstPageHeader", FirstPageHeader}, {"LastPageFooter", LastPageFooter},
                               {"Compression", Compression}},
                              [](TQRCompositeReport* r, TQRReportOptions v) { r->Options = v; },
                              [](TQRCompositeReport* r) { return r->Options; })
        .Object("PrinterSettings", "TQRCompositePrinterSettings", [](TQRCompositeReport* r) { return r->PrinterSettings(); })
        .StrField("ReportTitle", &TQRCompositeReport::ReportTitle)
        .Int("PageCount", [](TQRCompositeReport* r, int v) { r->SetPageCount(v); },
             [](TQRCompositeReport* r) { return r->PageCount(); });
}

} // namespace

// Has no guard against a second run of its own. RegisterReportFormClasses calls it behind its
// once-only flag, so code that needs these classes should go through that function.
void RegisterExtraReportClasses()
{
    registerControllerBands();
    registerLabelReports();
    // Frame lines publish nothing beyond the printable's properties.
    RegisterComponentClass<TQRFrameline>("TQRFrameline", "TQRPrintable");
    registerCompositeReport();
}
