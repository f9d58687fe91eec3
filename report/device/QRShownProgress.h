// The progress window a run shows while it prints or exports, made through the engine's services.
#pragma once

#include "platform/rtl/System.h"

#include <memory>

class TForm;
class TQRPrinter;

// A progress window shown as the device's client for one run (none when `show` is false, or
// before the engine's start lent the window); it leaves the device before it goes, whichever of
// the two outlives the other.
class TShownProgress {
public:
    TShownProgress(TQRPrinter* device, bool show, const UnicodeString& caption = UnicodeString());
    ~TShownProgress();
    TShownProgress(const TShownProgress&) = delete;
    TShownProgress& operator=(const TShownProgress&) = delete;
    // The window, or nullptr.
    TForm* Form() const { return form_.get(); }

private:
    TQRPrinter* device_;
    std::unique_ptr<TForm> form_;
};
