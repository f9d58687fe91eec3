/*
 * Holds the one program-wide set of makers; each registration replaces the whole set.
 */
#include "report/device/QREngineServices.h"

namespace {

TQREngineServices& services()
{
    static TQREngineServices lent;
    return lent;
}

} // namespace

void RegisterEngineServices(const TQREngineServices& lent)
{
    services() = lent;
}

const TQREngineServices& QREngineServices()
{
    return services();
}
