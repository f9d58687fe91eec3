/*
 * Registers the report classes, group by group, the first time it is called.
 */
#include "report/tools/QRReportClasses.h"

#include "report/controls/QRControlClasses.h"
#include "report/core/QRFormClasses.h"
#include "report/preview/QRPreviewClasses.h"

#include <atomic>

void RegisterReportFormClasses()
{
    static std::atomic<bool> registered{false};
    // The exchange sets the flag and returns its old value in one step, so just one caller goes on
    // to register.
    if (registered.exchange(true))
        return;
    RegisterReportModelClasses();
    RegisterTextControlClasses();
    RegisterGraphicControlClasses();
    RegisterDataTextClasses();
    RegisterPreviewControlClasses();
    RegisterExtraReportClasses();
    RegisterRichTextClasses();
    RegisterExtendedControlClasses();
    RegisterGridReportClasses();
    RegisterWebControlClasses();
}
