// The component that offers the XML report document filter in the save dialog while it exists.
#pragma once

#include "report/export/ExportTextEncoding.h"

#include "platform/gui/Component.h"

class TQRXMLSFilter : public TComponent {
public:
    explicit TQRXMLSFilter(TComponent* AOwner);
    ~TQRXMLSFilter() override;
    // The text encoding of every XML report document written.
    TExportTextEncoding TextEncoding() const;
    void SetTextEncoding(TExportTextEncoding Value);
};
