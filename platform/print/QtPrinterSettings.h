// Device settings on a Qt printer, both ways: shared by the Qt print system and the print
// dialogs over Qt's. Internal to the platform layer.
#pragma once

#include "DeviceMode.h"

#include <memory>

class QPainter;
class QPrinter;

// Sets the printer from the members of `mode` named by its dmFields; `jobOptions` (every setting
// made so far) become the CUPS job options for what Qt has no property for.
void ApplyDeviceModeToQPrinter(QPrinter& printer, const TDeviceMode& mode, const TDeviceMode& jobOptions);
// The settings the printer holds, over `base` for what Qt does not keep (the bin).
TDeviceMode DeviceModeOfQPrinter(const QPrinter& printer, TDeviceMode base);
// Names the job and opens a painter on the printer for it; false, with no painter, when the
// device refuses.
bool BeginQPrinterJob(QPrinter& printer, const UnicodeString& title, std::unique_ptr<QPainter>& painter);
