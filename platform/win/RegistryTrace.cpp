/*
 * Defines the one trace object that the store's trace calls share.
 */
#include "RegistryTrace.h"

namespace regstore {

TTrace RegistryTrace{TraceVariable, "ledgrin registry"};

} // namespace regstore
