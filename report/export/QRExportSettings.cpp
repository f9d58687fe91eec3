/*
 * Start values of the program-wide export settings, which the components change.
 */
#include "report/export/QRExportSettings.h"

namespace QRExportUnit {
TExportTextEncoding TextEncoding = DefaultEncoding;
char16_t Separator = u',';
bool UseXLColumns = false;
bool Enhanced = false;
} // namespace QRExportUnit
