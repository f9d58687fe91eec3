// Times the conversions of an XML report document of 100 pages (40 texts, 10 shapes and one
// 120 x 60 picture a page, written by the filter): into an HTML page with its JPEG pictures
// (target under 1 s) and into a PDF file (target under 1 s).
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/FontSetup.h"
#include "platform/graphics/GraphicsObjects.h"
#include "report/QREngine.h"
#include "report/QRImage.h"
#include "report/QRShape.h"
#include "report/export/QRXDocument.h"
#include "report/export/QRXDocumentFilter.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kPages = 100;

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of this process in milliseconds, for figures taken on a busy machine.
double cpuMs()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

// Writes the 100-page document to the file.
void writeConversionDocument(const QString& file)
{
    TFont font;
    font.SetName(QStringLiteral("IPAGothic"));
    font.SetSize(10);
    std::vector<std::unique_ptr<TQRShape>> shapes;
    for (int s = 0; s < 10; ++s) {
        shapes.push_back(std::make_unique<TQRShape>(nullptr));
        shapes.back()->SetShape(TQRShapeType(s % 9));
        shapes.back()->SetBounds(0, 0, 300, 40);
    }
    TBitmap picture;
    picture.SetSize(120, 60);
    picture.MutableImage().fill(QColor(30, 90, 200));
    TQRImage image(nullptr);
    image.SetName(QStringLiteral("Logo"));
    image.Picture()->Assign(&picture);
    image.SetBounds(0, 0, 120, 60);

    TQRXDocumentFilter filter(file);
    filter.Start(2100, 2970, &font);
    for (int page = 0; page < kPages; ++page) {
        filter.EndPage();
        filter.NewPage();
        for (int line = 0; line < 40; ++line) {
            TExportInfoRec rec;
            rec.Xpos = 200 + (line % 2) * 800;
            rec.Ypos = 300 + (line / 2) * 120;
            rec.Font = &font;
            rec.Alignment = taLeftJustify;
            rec.Text = QStringLiteral("品目 %1 御請求明細 %2 <&>").arg(page).arg(line);
            filter.TextOutRec(rec);
        }
        for (int s = 0; s < 10; ++s)
            filter.AcceptGraphic(40, 100 + s * 90, shapes[size_t(s)].get());
        filter.AcceptGraphic(500, 40, &image);
    }
    filter.EndPage();
    filter.Finish();
}

void report(const char* what, double ms, double cpu, const QString& file)
{
    std::printf("%s: %d pages in %.1f ms (%.1f ms processor), %lld bytes [target 1000 ms %s]\n", what, kPages, ms, cpu,
                static_cast<long long>(QFileInfo(file).size()), ms < 1000 ? "met" : "missed");
}

// Converts the loaded document to HTML and to PDF in the folder and prints the figures.
void timeConversions(TQRXDocument& doc, const QTemporaryDir& dir)
{
    const QString html = dir.filePath(QStringLiteral("bench.htm"));
    double cpu = cpuMs();
    auto start = std::chrono::steady_clock::now();
    doc.SaveAsHTMLFile(html);
    report("HTML page and pictures", msSince(start), cpuMs() - cpu, html);

    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    cpu = cpuMs();
    start = std::chrono::steady_clock::now();
    doc.SaveAsPDFFile(pdf);
    report("PDF", msSince(start), cpuMs() - cpu, pdf);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    InitPlatformFonts();
    QApplication app(argc, argv);
    QRStartEngine();
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bench.qrx"));
        writeConversionDocument(file);
        TQRXDocument doc(nullptr);
        if (!doc.LoadFromFile(file)) {
            std::printf("the document did not load\n");
            QRStopEngine();
            return 1;
        }
        timeConversions(doc, dir);  // warm: fonts and the JPEG coder loaded
        timeConversions(doc, dir);
    }
    QRStopEngine();
    return 0;
}
