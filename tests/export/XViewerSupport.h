// The XML report viewer opened on a small document whose pages differ visibly: each page has a
// band of its own colour across its top, its number, a word (the words of pages 2 and 5 hold
// "Invoice"), a band area and a hinted label, so that pixels, searches and clicks tell pages apart.
#pragma once

#include "XDocumentSupport.h"

#include "report/export/xdoc/QRXDocument.h"
#include "report/export/xdoc/QRXStandardViewer.h"

#include "report/core/RororAvu.h"
#include "tests/report/DialogScript.h"
#include "tests/report/FakePrinters.h"
#include "tests/report/ViewerWindowSupport.h"

#include "platform/graphics/Bitmap.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/ToolBar.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace xviewertest {

// The colour of page n's top band, as "#RRGGBB" and as a pixel.
inline QString PageColourText(int n)
{
    static const char* const colours[] = {"#FF0000", "#00C000", "#0000FF", "#C0C000", "#C000C0"};
    return QString::fromLatin1(colours[(n - 1) % 5]);
}
inline QRgb PageColour(int n)
{
    return QColor(PageColourText(n)).rgb();
}

// The word printed on page n.
inline QString PageWord(int n)
{
    static const char* const words[] = {"請求書", "Invoice total", "納品書", "見積書", "invoice due"};
    return QString::fromUtf8(words[(n - 1) % 5]);
}

// Millimetres at zoom 100 on the screen, in pixels.
inline int Px(double mm)
{
    return int(std::nearbyint(mm * 96 / 25.4));
}

// A document of `pages` A4 pages as the writer's format has it. The word of page 5 lies lower on
// its page (Y 160 mm), the others at Y 60 mm; the band (its place in 0.1 mm, its size in pixels,
// as the writer gives them) covers 120 to 150 mm.
inline QString ViewerDocText(int pages, const QString& title = QStringLiteral("月次請求"))
{
    QString body;
    for (int n = 1; n <= pages; ++n) {
        body += QStringLiteral("<Page Number=\"%1\">\n").arg(n);
        body += QStringLiteral("<Item Type=\"Graphic\" LY=\"2\" X=\"0\" Y=\"0\" SP=\"0\" Width=\"210\" Height=\"20\" "
                               "BC=\"%1\" FT=\"Fill\"></Item>\n")
                    .arg(PageColourText(n));
        body += QStringLiteral("<Item Type=\"Text\" LY=\"0\" Font=\"IPAGothic\" X=\"20\" Y=\"30\" Height=\"12\" "
                               "Color=\"#000000\" CID=\"PageNo\" DBR=\"%1\">\nPage %1\n</Item>\n")
                    .arg(n);
        body += QStringLiteral("<Item Type=\"Text\" LY=\"0\" Font=\"IPAGothic\" X=\"20\" Y=\"%1\" Height=\"12\" "
                               "Color=\"#000000\" CID=\"Word\" DBR=\"%2\">\n%3\n</Item>\n")
                    .arg(n == 5 ? 160 : 60)
                    .arg(n * 10)
                    .arg(PageWord(n));
        body += QStringLiteral("<Item Type=\"Band\" X=\"100\" Y=\"1500\" Width=\"718\" Height=\"113\" LY=\"1\" CID=\"Detail\" "
                               "DBR=\"%1\"></Item>\n")
                    .arg(n);
        body += QStringLiteral("</Page>\n");
    }
    const QString header = QStringLiteral("<Header Pagewidth=\"210.00\" Pageheight=\"297.00\" PaperName=\"A4\" Units=\"mm\">"
                                          "<Title>%1</Title><Orientation>Portrait</Orientation></Header>")
                               .arg(title);
    return xdoctest::DocText(body, true, header);
}

// One preview event as the report heard it.
struct HeardEvent {
    int type;
    UnicodeString name;
    UnicodeString text;
    int record;
};

// A document file of `pages` pages with a report of its own on a hidden form, viewed through
// LoadAndViewXML in the viewer window.
struct ViewerFixture {
    ScopedFakePrinters printers;
    TQRXMLPreviewInterfaceClass savedInterface = GlobalXMLPreviewInterface;
    QTemporaryDir dir;
    QString file;
    TForm form{nullptr};
    TRororAvu* report = new TRororAvu(&form);
    TQRXDocument doc{nullptr};
    TQRXStandardViewer* window = nullptr;
    FreeWatch watch;
    std::vector<HeardEvent> events;

    explicit ViewerFixture(int pages = 5, std::vector<TFakePrinterBackend::Printer> installed = {})
        : printers(std::move(installed))
    {
        StartXMLReportDocuments();
        GlobalXMLPreviewInterface = QRXMLStandardPreviewInterfaceClass();
        report->SetParent(&form);
        report->ShowProgress = false;
        report->OnPrevXEvent = [this](TObject*, int type, const UnicodeString& name, const UnicodeString& text, int record) {
            events.push_back({type, name, text, record});
        };
        file = WriteDocument(QStringLiteral("doc.qrx"), ViewerDocText(pages));
        doc.SetRororavu(report);
        doc.FTitle = QStringLiteral("月次請求");  // a loaded file brings no title of its own
        doc.FShowthumbs = true;
        doc.FShowSearch = true;
        doc.FInitZoomState = qrZoom100;
        doc.AddHint(QStringLiteral("PageNo"), QStringLiteral("The page number"));
    }
    ~ViewerFixture()
    {
        if (window && !watch.freed)
            delete window;
        GlobalXMLPreviewInterface = savedInterface;
    }
    // Writes a file into the fixture's folder (UTF-8) and returns its path.
    QString WriteDocument(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(text.toUtf8());
        return path;
    }
    // Opens the document file in the viewer as the program does, and makes the window active.
    TQRXStandardViewer* Open()
    {
        doc.LoadAndViewXML(file, nullptr, false);
        window = VisibleForm<TQRXStandardViewer>();
        if (window) {
            window->FreeNotification(&watch);
            QApplication::setActiveWindow(window->Widget());
            QApplication::processEvents();
        }
        return window;
    }
    UnicodeString Panel(int index) const { return window->StatusBar->Panels()->Items(index)->Text(); }
    // The page image as drawn.
    QImage Shown() const { return window->Image1->Picture()->Bitmap()->Image(); }
    // True when the image shows page n (its top band has page n's colour).
    bool ShowsPage(int n) const
    {
        const QImage page = Shown();
        return !page.isNull() && page.pixel(page.width() / 2, 5) == PageColour(n);
    }
};

// Clicks a tool button with the mouse, where it lies on its tool bar.
inline void ClickTool(TToolButton* button)
{
    QTest::mouseClick(button->Parent()->Widget(), Qt::LeftButton, {},
                      QPoint(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2));
}

} // namespace xviewertest
