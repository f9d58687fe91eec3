// The base of the filter components: a component that makes its filter class known to the
// engine's filter registry while it exists. Its text encoding is a view of the settings the
// filters share.
#pragma once

#include "report/export/ExportTextEncoding.h"

#include "report/device/QRExportFilter.h"

#include "platform/gui/Component.h"

// Registers its filter class from construction to destruction. Several components of one class
// register it once; the first of them destroyed removes it.
class TQRExportFilterComponent : public TComponent {
public:
    TQRExportFilterComponent(TComponent* AOwner, TQRExportFilterClass FilterClass);
    ~TQRExportFilterComponent() override;
    // The unit-wide text encoding of the filters.
    TExportTextEncoding TextEncoding() const;
    void SetTextEncoding(TExportTextEncoding Value);

private:
    TQRExportFilterClass FFilterClass;
};
