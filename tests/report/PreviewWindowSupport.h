// A preview window over stored pages that differ visibly: each page has a band of its own colour
// across its top, its number and a word, so that pixels and searches tell the pages apart.
#pragma once

#include "FakePrinters.h"
#include "ViewerWindowSupport.h"

#include "platform/graphics/Canvas.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Splitter.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/Forms.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/preview/QRPreview.h"
#include "report/preview/QRStandardPreview.h"

#include <QApplication>
#include <QImage>
#include <QWheelEvent>
#include <QWidget>

#include <vector>

// The band colour of page n.
inline TColor PageBandColor(int n)
{
    static const TColor colours[] = {clRed, clLime, clBlue, clYellow, clFuchsia, clAqua};
    return colours[(n - 1) % 6];
}

// The word printed on page n.
inline UnicodeString PageWord(int n)
{
    static const char* const words[] = {"請求書", "Delivery", "納品書", "invoice", "見積書", "INVOICE"};
    return QString::fromUtf8(words[(n - 1) % 6]);
}

// The framed box on every page, in page pixels, drawn with a one-pixel pen as a form's frames are.
inline TRect PreviewPageBox()
{
    return Rect(100, 650, 700, 950);
}

// Draws page n: its band, its number and its word, and the framed box.
inline void DrawPreviewPage(TCanvas* canvas, int n)
{
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(PreviewPageBox());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(PageBandColor(n));
    canvas->FillRect(Rect(0, 0, 794, 160));
    canvas->Brush()->SetColor(clWhite);
    canvas->Font()->SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    canvas->Font()->SetSize(20);
    canvas->Font()->SetColor(clBlack);
    canvas->TextOut(80, 300, QStringLiteral("Page %1").arg(n));
    canvas->TextOut(80, 500, PageWord(n));
}

// A report on a hidden form with a finished device of `pages` pages, and its preview window.
struct PreviewWindowFixture {
    ScopedFakePrinters printers;
    TForm form{nullptr};
    TRororAvu* report;
    TQRPrinter* device;
    TQRStandardPreview* window = nullptr;
    FreeWatch watch;

    explicit PreviewWindowFixture(int pages = 5, std::vector<TFakePrinterBackend::Printer> installed = {})
        : printers(std::move(installed)), report(new TRororAvu(&form))
    {
        report->SetParent(&form);
        report->ShowProgress = false;
        report->ReportTitle = QStringLiteral("月次請求");
        report->PrevInitialZoom = qrZoom100;
        report->SetZoom(100);
        report->PreviewController();
        device = new TQRPrinter(report);
        device->SetMaster(report);
        report->SetQRPrinter(device);
        device->BeginDoc();
        for (int n = 1; n <= pages; ++n) {
            device->NewPage();
            DrawPreviewPage(device->GetCanvas(), n);
        }
        device->EndDoc();
        device->SetReportLoaded(true);
    }
    ~PreviewWindowFixture()
    {
        if (window && !watch.freed)
            delete window;
    }
    // Opens the window on the device and shows it.
    TQRStandardPreview* Open()
    {
        window = new TQRStandardPreview(nullptr, device);
        window->FreeNotification(&watch);
        window->Show();
        QApplication::setActiveWindow(window->Widget());
        QApplication::processEvents();
        return window;
    }
    // The status bar panel's text.
    UnicodeString Panel(int index) const { return window->StatusBar->Panels()->Items(index)->Text(); }
    // The page the window shows.
    int Shown() const { return window->QRPreview->PageNumber(); }
};

// Turns the wheel over a widget by `delta` (120 per notch; positive turns away from the user).
inline void TurnWheel(QWidget* widget, int delta)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// True when the colour is close to the TColor (red in the low byte).
inline bool NearColor(QRgb pixel, TColor color, int tolerance = 40)
{
    const int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
           std::abs(qBlue(pixel) - b) <= tolerance;
}

// A report on a hidden form that runs `pages` pages of one detail band each, no printer.
struct LoggedReportForPreview {
    ScopedFakePrinters none;
    TForm form{nullptr};
    TRororAvu* report;
    int records;

    explicit LoggedReportForPreview(int pages) : report(new TRororAvu(&form)), records(pages)
    {
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
        report->ShowProgress = false;
        report->PrevInitialZoom = qrZoom100;
        TQRBand* detail = report->CreateBand(rbDetail);
        detail->Size()->SetValue(TQRBandValue::Length, 200);
        report->OnNeedData = [this](TObject*, bool& more) { more = records-- > 0; };
    }
};
