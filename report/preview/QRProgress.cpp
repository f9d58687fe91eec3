/*
 * Shows a device's progress in a small window and lets the user cancel the run. Update messages
 * only prompt the form to read the device, and the button passes the cancel on to the report and
 * the device.
 */
#include "report/preview/QRProgress.h"

#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include "platform/gui/ComCtrls.h"
#include "platform/gui/PostedMessages.h"
#include "platform/gui/StdCtrls.h"

namespace {

// Follows the percentage in the window's text.
const UnicodeString SqrCompleted = QStringLiteral(" Completed");

} // namespace

TQRProgressForm::TQRProgressForm(TComponent* owner) : TForm(owner)
{
    // The names are registered first so that they are known when the description is loaded.
    RegisterHandler("CancelButtonClick", &TQRProgressForm::CancelButtonClick);
    RegisterField("Info", Info);
    RegisterField("Gauge", Gauge);
    RegisterField("CancelButton", CancelButton);
    LoadDescription("QRProgressForm");
}

void TQRProgressForm::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_QRPROGRESSUPDATE)
        CMQRPROGRESSUPDATE(Message);
    else
        TForm::WndProc(Message);
}

void TQRProgressForm::CMQRPROGRESSUPDATE(TMessage&)
{
    // The device's own value, not the message's: posted messages may arrive late.
    if (!FQRPrinter)
        return;
    const int progress = FQRPrinter->Progress();
    // Only multiples of 5 are shown: 45 updates the window, 46 leaves it alone.
    if (progress % 5 != 0)
        return;
    Gauge->SetPosition(progress);
    Info->SetCaption(IntToStr(progress) + QStringLiteral("% ") + SqrCompleted);
    // Lets a click on Cancel be handled while the report is still running.
    ProcessPendingMessages();
}

void TQRProgressForm::CancelButtonClick(TObject*)
{
    if (!FQRPrinter)
        return;
    // A parent of another type, or none, is skipped; the device is cancelled either way.
    if (auto* report = dynamic_cast<TCustomRororAvu*>(FQRPrinter->ParentReport()))
        report->UserCancel = true;
    FQRPrinter->Cancel();
}

std::unique_ptr<TForm> QRCreateProgressForm(TQRPrinter* qrprinter)
{
    auto form = std::make_unique<TQRProgressForm>(nullptr);
    form->FQRPrinter = qrprinter;
    return form;
}
