// How the output device shows its stored pages: a replaceable preview interface that builds a
// preview window for a device, and the link sources a preview can hand link texts to.
#pragma once

#include "platform/gui/Component.h"

#include <functional>
#include <memory>
#include <vector>

class TQRPrinter;
class TWinControl;

// How a preview fits the page into its area.
enum TQRZoomState { qrZoomToFit, qrZoomToWidth, qrZoomOther, qrZoom100 };

// Builds a preview window for a device. The base shows nothing.
class TQRPreviewInterface : public TComponent {
public:
    explicit TQRPreviewInterface(TComponent* owner) : TComponent(owner) {}
    // Shows a preview of the device's pages without waiting; returns its window.
    virtual TWinControl* Show(TQRPrinter* qrprinter);
    // Shows a preview and returns once it is closed.
    virtual TWinControl* ShowModal(TQRPrinter* qrprinter);
};

// A preview interface class: its name and how to make one.
struct TQRPreviewInterfaceClass {
    UnicodeString ClassName;
    std::function<std::unique_ptr<TQRPreviewInterface>(TComponent* Owner)> Create;
    // True when it names a class.
    explicit operator bool() const { return static_cast<bool>(Create); }
};

// The class reference of preview interface class T, whose constructor takes an owner.
template <class T>
TQRPreviewInterfaceClass QRPreviewInterfaceClassOf(const UnicodeString& className)
{
    return {className, [](TComponent* owner) { return std::make_unique<T>(owner); }};
}

// Where the standard preview window's unit leaves its interface class; the engine's start
// makes it the one in use.
void SetStandardPreviewInterfaceClass(const TQRPreviewInterfaceClass& previewClass);
// The standard preview interface class (empty until the preview window's unit set it).
const TQRPreviewInterfaceClass& StandardPreviewInterfaceClass();

// Takes the text after a link's signature; Sender is the device whose preview holds the link.
using TQRHyperlinkSourceMethod = std::function<void(TObject* Sender, const UnicodeString& Parameters)>;

// A registered link source: links starting with Signature go to SourceMethod.
struct TQRHyperlinkSourceRecord {
    UnicodeString Signature;
    TQRHyperlinkSourceMethod SourceMethod;
};

// Appends a link source.
void RegisterHyperlinkSource(const UnicodeString& Signature, TQRHyperlinkSourceMethod SourceMethod);
// Removes the first source with this signature (case counts).
void UnregisterHyperlinkSource(const UnicodeString& Signature);
// The registered link sources in registration order.
std::vector<TQRHyperlinkSourceRecord>& QRHyperlinkSources();
// Drops every link source (the engine's stop).
void FreeHyperlinkSources();

// True only while the preview window paints a thumbnail.
extern bool ThumbDrawing;
