// The report model's classes that form descriptions may name, with their published properties,
// and the stored names of the paper sizes, which other classes share.
#pragma once

#include "report/device/QRPrinterSettings.h"

#include <utility>
#include <vector>

// Registers the report, its bands, the printable base and their property classes; the engine's
// registration of every report class calls it (RegisterReportFormClasses,
// report/tools/QRReportClasses.h).
void RegisterReportModelClasses();

// The paper sizes by their stored names, in the order of TQRPaperSize.
std::vector<std::pair<const char*, TQRPaperSize>> QRPaperSizeNames();
