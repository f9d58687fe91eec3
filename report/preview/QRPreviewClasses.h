// The preview control's class that form descriptions may name; the engine's registration of every
// report class calls it (RegisterReportFormClasses, report/tools/QRReportClasses.h).
#pragma once

void RegisterPreviewControlClasses();
