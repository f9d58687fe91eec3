/*
 * Loads a stored page file into a device hosted by a bare report, then previews or prints those
 * pages. SetFilename replaces the device, and the other calls use one only while it exists, so a
 * file must load first. Paper and orientation pass from the device to the report's page.
 */
#include "report/tools/QRPHandler.h"

#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/preview/QRPrintDialogs.h"

#include "platform/gui/Application.h"
#include "platform/gui/PostedMessages.h"
#include "platform/print/Printers.h"

TQRPHandler::TQRPHandler() : FRororavu(new TRororAvu(nullptr)) {}

TQRPHandler::~TQRPHandler()
{
    // The report frees its device.
    delete FRororavu;
}

void TQRPHandler::dropDevice()
{
    // The report lets go first, or it would free the deleted device again later.
    FRororavu->SetQRPrinter(nullptr);
    delete FQRPrinter;
    FQRPrinter = nullptr;
}

void TQRPHandler::SetFilename(const UnicodeString& Value)
{
    // The same name again does not reload the file. A failed load clears the name, so it can be
    // retried.
    if (Value == FFilename)
        return;
    FFilename = Value;
    dropDevice();
    if (Value.isEmpty())
        return;
    FQRPrinter = new TQRPrinter(FRororavu);
    FRororavu->SetQRPrinter(FQRPrinter);
    try {
        FQRPrinter->Load(Value);
    } catch (const Exception& e) {
        // A device without pages would preview and print nothing as if all were well.
        dropDevice();
        FFilename.clear();
        ShowExceptionMessage(e.Message);
        return;
    }
    takePaperFromDevice();
}

void TQRPHandler::takePaperFromDevice()
{
    TQRPage* page = FRororavu->Page();
    page->SetPaperSize(FQRPrinter->GetPaperSize());
    page->SetOrientation(FQRPrinter->GetOrientation());
}

void TQRPHandler::Preview()
{
    if (!FQRPrinter)
        return;
    FRororavu->Page()->SetOrientation(FQRPrinter->GetOrientation());
    TQRPrinter* device = FQRPrinter;
    device->Preview();
    // Messages handled here may replace the device, so the pointers are compared before the device
    // is used.
    WaitForMessagesWhile([this, device] {
        return FQRPrinter == device && device->ShowingPreview() && !(Application && Application->Terminated());
    });
}

void TQRPHandler::Print()
{
    if (!FQRPrinter)
        return;
    FRororavu->Page()->SetOrientation(FQRPrinter->GetOrientation());
    FQRPrinter->Print();
}

void TQRPHandler::HandlePrintSetup()
{
    TQRPrintDialog dialog(Application);
    if (dialog.Execute() && FQRPrinter)
        FQRPrinter->SetPrinterIndex(Printer()->PrinterIndex());
}
