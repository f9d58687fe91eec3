// Times rich text: reading 1 MB of rich text as a platform rich edit writes it (Japanese in code
// page 932 pairs, format changes, paragraphs) into a document (target under 200 ms), and a report
// whose stretching rich text fills 20 pages in 5 mm steps (target under 100 ms).
#include "BenchSupport.h"

#include "platform/graphics/FontSetup.h"
#include "platform/graphics/RtfReader.h"
#include "platform/gui/Forms.h"
#include "platform/print/FakePrinterBackend.h"
#include "report/controls/QRRichText.h"
#include "report/core/QRBands.h"
#include "report/core/QREngine.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include <QApplication>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// About `bytes` of rich text: numbered paragraphs mixing Japanese, Latin text and formats.
QByteArray richText(int bytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 "
                     "\\'96\\'be\\'92\\'a9;}{\\f1\\fnil\\fcharset0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                     "\\viewkind4\\uc1\\pard\\f0\\fs20\\lang1041 ";
    for (int n = 1; rtf.size() < bytes; ++n) {
        rtf += "\\'90\\'bf\\'8b\\'81\\'8f\\'91 " + QByteArray::number(n) + " {\\b\\'8d\\'87\\'8c\\'76} \\f1 amount "
               "{\\cf1 12,000} \\f0\\'89\\'7e \\u12354?\\'82\\'a0\\par\r\n";
    }
    return rtf + "}";
}

// The paragraphs of `pages` pages of rich text in 10 point lines.
QByteArray pagesOfText(int pages)
{
    QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 IPAGothic;}}\\f0\\fs20 ";
    for (int i = 1; i <= pages * 71; ++i)
        rtf += "Paragraph " + QByteArray::number(i) + " of the long document\\par ";
    return rtf + "}";
}

double readOnce(const QByteArray& rtf)
{
    QTextDocument doc;
    const auto start = std::chrono::steady_clock::now();
    ReadRtf(rtf, &doc);
    return msSince(start);
}

double stretchOnce(const QByteArray& rtf, int* pages)
{
    TForm form(nullptr);
    auto* report = new TRororAvu(&form);
    report->SetParent(&form);
    report->SetUnits(TQRUnit::MM);
    report->ShowProgress = false;
    TQRBand* title = report->CreateBand(rbTitle);
    title->Size()->SetValue(TQRBandValue::Length, 20);
    auto* rich = new TQRRichText(&form);
    rich->SetParent(title);
    rich->Size()->SetValue(TQRSizeValue::Left, 10);
    rich->Size()->SetValue(TQRSizeValue::Width, 150);
    rich->Size()->SetValue(TQRSizeValue::Height, 15);
    rich->SetAutoStretch(true);
    rich->SetYIncrement(50);
    rich->Lines()->LoadFromBytes(rtf);
    const auto start = std::chrono::steady_clock::now();
    report->Prepare();
    const double ms = msSince(start);
    *pages = report->QRPrinter()->PageCount();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv, [] {
        SetPrinterBackendFactory([] { return std::make_unique<TFakePrinterBackend>(); });
    });

    const QByteArray rtf = richText(1 << 20);
    readOnce(rtf);  // warm caches
    double read = 1e9;
    for (int i = 0; i < 3; ++i)
        read = std::min(read, readOnce(rtf));
    std::printf("reading %.2f MB of rich text: %.1f ms (target under 200 ms: %s)\n", rtf.size() / 1048576.0, read,
                read < 200 ? "met" : "missed");

    const QByteArray document = pagesOfText(20);
    int pages = 0;
    stretchOnce(document, &pages);
    double stretch = 1e9;
    for (int i = 0; i < 3; ++i)
        stretch = std::min(stretch, stretchOnce(document, &pages));
    std::printf("stretching rich text over %d pages in 5 mm steps: %.1f ms (target under 100 ms: %s)\n", pages, stretch,
                stretch < 100 ? "met" : "missed");
    return 0;
}
