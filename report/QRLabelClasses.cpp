#include "QRFormClasses.h"

void RegisterTextControlClasses() {}
