// How an XML report document talks to the window that shows it. The base does nothing, so a
// document can be built and viewed without any window; the viewer's interface overrides it.
#pragma once

#include "report/core/QRExportServices.h"

#include "platform/gui/Component.h"

class TImage;
class TQRXDocument;

class TQRXMLPreviewInterface : public TComponent {
public:
    explicit TQRXMLPreviewInterface(TComponent* AOwner) : TComponent(AOwner) {}
    // Shows the viewer.
    virtual void Show() {}
    // Shows the viewer and waits until it closes.
    virtual void ShowModal() {}
    // The image control that shows the page, or nullptr.
    virtual TImage* GetImageControl() { return nullptr; }
    // Attaches the document the viewer shows.
    virtual void SetDocument(TQRXDocument* aDoc) { (void)aDoc; }
    // A running report delivered page `pnum` (counted from 1).
    virtual void newpage(int pnum) { (void)pnum; }
    // The report is complete (`pnum` its page count, or -1 when not counted).
    virtual void ReportCompleted(int pnum) { (void)pnum; }
};

// The class reference for TQRXMLPreviewInterface itself.
TQRXMLPreviewInterfaceClass QRXMLPreviewInterfaceBaseClass();
