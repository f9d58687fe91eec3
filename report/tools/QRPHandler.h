// Opens a stored page file and previews or prints it, without the report that made it.
#pragma once

#include "platform/rtl/System.h"

class TCustomRororAvu;
class TQRPrinter;

class TQRPHandler : public TObject {
public:
    TQRPHandler();
    // Frees the report and, with it, the device.
    ~TQRPHandler() override;
    TQRPHandler(const TQRPHandler&) = delete;
    TQRPHandler& operator=(const TQRPHandler&) = delete;

    // The page file shown and printed. Setting another name loads it into a new device; a file
    // that cannot be loaded shows why, and the handler then keeps no device and no name. An
    // empty name drops the device quietly.
    UnicodeString Filename() const { return FFilename; }
    void SetFilename(const UnicodeString& Value);
    // Shows the pages and waits until the preview closes; nothing without a loaded file.
    void Preview();
    // Prints the pages; nothing without a loaded file. Printer errors go to the caller.
    void Print();
    // The print dialog; once accepted, a loaded file prints on the printer chosen there.
    void HandlePrintSetup();

    // The device holding the loaded pages (nullptr until a file loaded); the report owns it.
    TQRPrinter* FQRPrinter = nullptr;
    // The report that hosts the device and gives the pages their paper (owned).
    TCustomRororAvu* FRororavu = nullptr;

private:
    void dropDevice();
    // The report's page takes the paper and orientation the device read from the file.
    void takePaperFromDevice();

    UnicodeString FFilename;
};
