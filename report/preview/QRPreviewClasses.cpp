/*
 * Makes the preview control known by class name to form descriptions, tying property and event
 * names to its setters and getters.
 */
#include "report/preview/QRPreviewClasses.h"

#include "report/preview/QRPreview.h"

#include "platform/gui/ClassRegistry.h"

void RegisterPreviewControlClasses()
{
    // Values pass through the control's own setters, so their limits hold: a Zoom of 1 is dropped
    // and the old zoom stays, and a PageNumber is dropped while no device is set. A Zoom taken
    // here counts as fixed, not fitted.
    RegisterComponentClass<TQRPreview>("TQRPreview", "TScrollBox")
        .Int("PageNumber", [](TQRPreview* p, int v) { p->SetPageNumber(v); }, [](TQRPreview* p) { return p->PageNumber(); })
        .Int("Zoom", [](TQRPreview* p, int v) { p->SetZoom(v); }, [](TQRPreview* p) { return p->Zoom(); })
        .Ignored("Outline")
        .Handler<TQRPageAvailableEvent>("OnPageAvailable",
                                        [](TQRPreview* p, const TQRPageAvailableEvent& e) { p->OnPageAvailable = e; },
                                        [](TQRPreview* p) { return p->OnPageAvailable; })
        .Handler<TQRProgressUpdateEvent>("OnProgressUpdate",
                                         [](TQRPreview* p, const TQRProgressUpdateEvent& e) { p->OnProgressUpdate = e; },
                                         [](TQRPreview* p) { return p->OnProgressUpdate; })
        .Handler<TQRPreviewHyperlinkEvent>("OnHyperlink",
                                           [](TQRPreview* p, const TQRPreviewHyperlinkEvent& e) { p->SetOnHyperlink(e); },
                                           [](TQRPreview* p) { return p->GetOnHyperlink(); });
}
