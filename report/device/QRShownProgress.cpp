/*
 * Ties an optional progress form to a device as its client, from construction to destruction.
 */
#include "report/device/QRShownProgress.h"

#include "report/device/QREngineServices.h"
#include "report/device/QRPrinter.h"

#include "platform/gui/Forms.h"

TShownProgress::TShownProgress(TQRPrinter* device, bool show, const UnicodeString& caption) : device_(device)
{
    const auto& create = QREngineServices().CreateProgressForm;
    if (!show || !create)
        return;
    form_ = create(device);
    if (!caption.isEmpty())
        form_->SetCaption(caption);
    form_->Show();
    // Set last, since a throw after it would skip the destructor and leave the device a dangling
    // client.
    device->SetClient(form_.get());
}

TShownProgress::~TShownProgress()
{
    // A different client set meanwhile stays.
    if (form_ && device_->Client() == form_.get())
        device_->SetClient(nullptr);
}
