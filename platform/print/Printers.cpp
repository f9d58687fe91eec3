/*
 * Keeps a printer list, a current index and a job state in front of a print system, and raises
 * EPrinter for job calls that come in the wrong state. Construction takes a backend and runs
 * Refresh(), which selects a printer through SetPrinterIndex(). While the index is -1 the
 * capability calls answer 0 without asking the backend. BeginDoc() opens a job, and NewPage(),
 * Canvas() and Painter() then serve it until EndDoc() or Abort() closes it.
 */
#include "Printers.h"

#include "platform/graphics/Canvas.h"

#include "platform/rtl/SystemTexts.h"

namespace {

std::unique_ptr<TPrinter>& sharedPrinter()
{
    static std::unique_ptr<TPrinter> printer;
    return printer;
}

std::function<std::unique_ptr<TPrinterBackend>()>& backendFactory()
{
    static std::function<std::unique_ptr<TPrinterBackend>()> factory;
    return factory;
}

std::unique_ptr<TPrinterBackend> newBackend()
{
    if (backendFactory())
        return backendFactory()();
    return std::make_unique<TQtPrinterBackend>();
}

} // namespace

void SetPrinterBackendFactory(std::function<std::unique_ptr<TPrinterBackend>()> factory)
{
    backendFactory() = std::move(factory);
}

TPrinter::TPrinter() : TPrinter(newBackend()) {}

TPrinter::TPrinter(std::unique_ptr<TPrinterBackend> backend) : backend_(std::move(backend))
{
    Refresh();
}

TPrinter::~TPrinter()
{
    // Abort() raises when no job is open, so an idle object must not call it here.
    if (printing_)
        Abort();
}

void TPrinter::Refresh()
{
    backend_->Refresh();
    printers_.Clear();
    for (const QString& name : backend_->PrinterNames())
        printers_.Add(name);
    // The old index may point at another name in the new list. It stays -1 when the list is empty
    // or the backend refuses the selection.
    index_ = -1;
    if (HasPrinters())
        SetPrinterIndex(-1);
}

void TPrinter::SetPrinterIndex(int index)
{
    if (printing_)
        throw EPrinter(SystemText(TSystemText::PrinterChangeWhilePrinting));
    if (!HasPrinters()) {
        index_ = -1;
        return;
    }
    // Any negative index asks for the default; when the system has none, the first printer is
    // taken, so -1 ends as 0.
    if (index < 0) {
        index = backend_->DefaultIndex();
        if (index < 0)
            index = 0;
    }
    if (index >= printers_.Count())
        throw EPrinter(SystemText(TSystemText::PrinterNotValid));
    // A refused selection raises nothing and keeps the previous index, so PrinterIndex() is where
    // a caller sees it.
    if (backend_->Select(index))
        index_ = index;
}

int TPrinter::LogPixelsX() const
{
    return index_ < 0 ? 0 : backend_->DpiX();
}

int TPrinter::LogPixelsY() const
{
    return index_ < 0 ? 0 : backend_->DpiY();
}

int TPrinter::PhysicalOffsetX() const
{
    return index_ < 0 ? 0 : backend_->PhysicalOffset().x();
}

int TPrinter::PhysicalOffsetY() const
{
    return index_ < 0 ? 0 : backend_->PhysicalOffset().y();
}

int TPrinter::PhysicalWidth() const
{
    return index_ < 0 ? 0 : backend_->PhysicalSize().width();
}

int TPrinter::PhysicalHeight() const
{
    return index_ < 0 ? 0 : backend_->PhysicalSize().height();
}

int TPrinter::PageWidth() const
{
    return index_ < 0 ? 0 : backend_->PrintableSize().width();
}

int TPrinter::PageHeight() const
{
    return index_ < 0 ? 0 : backend_->PrintableSize().height();
}

bool TPrinter::PaperCodes(std::vector<int>* codes) const
{
    return index_ >= 0 && backend_->PaperCodes(codes);
}

TDeviceMode TPrinter::GetDeviceMode() const
{
    if (index_ < 0) {
        TDeviceMode none;
        none.dmFields = 0;
        return none;
    }
    return backend_->DeviceMode();
}

void TPrinter::SetDeviceMode(const TDeviceMode& mode)
{
    if (index_ >= 0)
        backend_->SetDeviceMode(mode);
}

int TPrinter::Copies() const
{
    const TDeviceMode m = GetDeviceMode();
    return (m.dmFields & DM_COPIES) ? m.dmCopies : 1;
}

void TPrinter::SetCopies(int copies)
{
    TDeviceMode m = GetDeviceMode();
    // Narrowing dmFields to this one flag makes the backend leave all other settings alone. A
    // request of 0 or -3 is stored as 1.
    m.dmFields = DM_COPIES;
    m.dmCopies = static_cast<short>(std::max(1, copies));
    SetDeviceMode(m);
}

TPrinterOrientation TPrinter::Orientation() const
{
    return GetDeviceMode().dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation value)
{
    TDeviceMode m = GetDeviceMode();
    m.dmFields = DM_ORIENTATION;
    m.dmOrientation = value == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    SetDeviceMode(m);
}

void TPrinter::checkPrinting(const char* what) const
{
    if (!printing_)
        throw EPrinter(SystemText(TSystemText::PrinterNotPrinting, QLatin1String(what)));
}

UnicodeString NoPrinterMessage()
{
    return SystemText(TSystemText::NoPrinterInstalled);
}

void TPrinter::BeginDoc()
{
    if (printing_)
        throw EPrinter(SystemText(TSystemText::PrintingInProgress));
    if (index_ < 0)
        throw EPrinter(NoPrinterMessage());
    UnicodeString error;
    if (!backend_->BeginDoc(Title, &error))
        throw EPrinter(error);
    // The state changes only once the backend has accepted the job, so a failed start leaves
    // Printing() false and the page number as it was.
    printing_ = true;
    aborted_ = false;
    pageNumber_ = 1;
}

void TPrinter::NewPage()
{
    checkPrinting("NewPage");
    // A canvas pointer kept from the previous page is invalid from here on; callers ask Canvas()
    // again on each page.
    canvas_.reset();
    if (!backend_->NewPage())
        throw EPrinter(SystemText(TSystemText::PrinterCannotStartPage));
    ++pageNumber_;
}

void TPrinter::EndDoc()
{
    checkPrinting("EndDoc");
    // The canvas is attached to the backend's painter, so it is freed before the backend ends the
    // job and drops that painter.
    canvas_.reset();
    backend_->EndDoc();
    printing_ = false;
}

void TPrinter::Abort()
{
    checkPrinting("Abort");
    canvas_.reset();
    backend_->Abort();
    printing_ = false;
    aborted_ = true;
}

QPainter* TPrinter::Painter() const
{
    return printing_ ? backend_->Painter() : nullptr;
}

TCanvas* TPrinter::Canvas()
{
    if (!canvas_ && printing_ && backend_->Painter()) {
        canvas_ = std::make_unique<TCanvas>();
        // Fonts set on the page keep their point size and count the printer's dots.
        canvas_->SetPixelsPerInch(backend_->DpiY());
        canvas_->Attach(backend_->Painter());
    }
    return canvas_.get();
}

TPrinter* Printer()
{
    auto& p = sharedPrinter();
    if (!p)
        p = std::make_unique<TPrinter>();
    return p.get();
}

TPrinter* SetPrinter(TPrinter* printer)
{
    // The shared pointer takes ownership, so the caller must not delete the printer. After
    // nullptr, the next Printer() call makes a new object.
    sharedPrinter().reset(printer);
    return printer;
}
