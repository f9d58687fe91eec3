#include "report/export/QRExportRunState.h"

#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

bool QRExportRunCancelled(const TQRExportFilter& Filter)
{
    const auto* report = dynamic_cast<const TCustomRororAvu*>(Filter.FOwner);
    if (!report)
        return false;
    if (report->Cancelled())
        return true;
    // The progress window cancels the run's device alone. Only the device of this filter's own
    // run counts: a preview's device may carry the cancel of an earlier print.
    const TQRPrinter* device = report->Exporting() && report->ExportFilter() == &Filter ? report->QRPrinter() : nullptr;
    return device && device->Cancelled();
}
