#include "QRFormClasses.h"

void RegisterDataTextClasses() {}
