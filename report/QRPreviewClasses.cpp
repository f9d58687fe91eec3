/*
 * Registers the preview control with the class registry, so that a form description can set its
 * page, zoom and event handlers.
 */
#include "QRFormClasses.h"

#include "QRPreview.h"

#include "platform/gui/ClassRegistry.h"

void RegisterPreviewControlClasses()
{
    // Outline is accepted by name but has no setter, so its value reaches nothing. OnHyperlink
    // goes through a setter, while the other two handlers are assigned directly.
    RegisterComponentClass<TQRPreview>("TQRPreview", "TScrollBox")
        .Int("PageNumber", [](TQRPreview* p, int v) { p->SetPageNumber(v); })
        .Int("Zoom", [](TQRPreview* p, int v) { p->SetZoom(v); })
        .Ignored("Outline")
        .Handler<TQRPageAvailableEvent>("OnPageAvailable",
                                        [](TQRPreview* p, const TQRPageAvailableEvent& e) { p->OnPageAvailable = e; })
        .Handler<TQRProgressUpdateEvent>("OnProgressUpdate",
                                         [](TQRPreview* p, const TQRProgressUpdateEvent& e) { p->OnProgressUpdate = e; })
        .Handler<TQRPreviewHyperlinkEvent>("OnHyperlink",
                                           [](TQRPreview* p, const TQRPreviewHyperlinkEvent& e) { p->SetOnHyperlink(e); });
}
