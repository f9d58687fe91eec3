#include "QRFormClasses.h"

void RegisterGraphicControlClasses() {}
