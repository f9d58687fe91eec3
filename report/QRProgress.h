// The progress window of a device printing its stored pages or exporting.
#pragma once

#include <memory>

class TForm;
class TQRPrinter;

// A progress window for the device, not yet shown; nullptr while no progress window is built in.
std::unique_ptr<TForm> QRCreateProgressForm(TQRPrinter* qrprinter);
