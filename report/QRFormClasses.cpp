#include "QRFormClasses.h"

#include <atomic>

void RegisterReportFormClasses()
{
    static std::atomic<bool> registered{false};
    if (registered.exchange(true))
        return;
    RegisterReportModelClasses();
    RegisterTextControlClasses();
    RegisterGraphicControlClasses();
    RegisterDataTextClasses();
}

void RegisterReportModelClasses() {}
