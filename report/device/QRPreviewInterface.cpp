/*
 * Keeps the standard preview class and the link sources in function-local statics, reached from
 * outside only through the free functions below.
 */
#include "report/device/QRPreviewInterface.h"

bool ThumbDrawing = false;

namespace {

// Built on the first call, so another unit's static initialiser can set the class whatever the
// initialisation order.
TQRPreviewInterfaceClass& standardClass()
{
    static TQRPreviewInterfaceClass previewClass;
    return previewClass;
}

std::unique_ptr<std::vector<TQRHyperlinkSourceRecord>>& sources()
{
    static std::unique_ptr<std::vector<TQRHyperlinkSourceRecord>> list;
    return list;
}

} // namespace

TWinControl* TQRPreviewInterface::Show(TQRPrinter*)
{
    return nullptr;
}

TWinControl* TQRPreviewInterface::ShowModal(TQRPrinter*)
{
    return nullptr;
}

void SetStandardPreviewInterfaceClass(const TQRPreviewInterfaceClass& previewClass)
{
    standardClass() = previewClass;
}

const TQRPreviewInterfaceClass& StandardPreviewInterfaceClass()
{
    return standardClass();
}

std::vector<TQRHyperlinkSourceRecord>& QRHyperlinkSources()
{
    // Also starts a new list when one is asked for after FreeHyperlinkSources.
    if (!sources())
        sources() = std::make_unique<std::vector<TQRHyperlinkSourceRecord>>();
    return *sources();
}

void RegisterHyperlinkSource(const UnicodeString& Signature, TQRHyperlinkSourceMethod SourceMethod)
{
    QRHyperlinkSources().push_back({Signature, std::move(SourceMethod)});
}

void UnregisterHyperlinkSource(const UnicodeString& Signature)
{
    auto& list = QRHyperlinkSources();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->Signature == Signature) {
            // Erasing invalidates the iterator, so the loop must end here; a duplicate signature
            // takes another call.
            list.erase(it);
            return;
        }
    }
}

void FreeHyperlinkSources()
{
    // References obtained earlier from QRHyperlinkSources dangle after this.
    sources().reset();
}
