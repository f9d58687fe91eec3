/*
 * Records a report as a list of metafile pages and gives them back for preview, saving or loading.
 * The status moves from ready to busy in BeginDoc, to finished in EndDoc or AbortDoc, and back to
 * ready in Cleanup; loading a file leads straight to finished. While busy, drawing goes to the
 * canvas of the current page, which is stored in the page list when the next page starts or the
 * document ends.
 */
#include "QRPrinter.h"

#include "QRPageList.h"
#include "QRUnits.h"

#include "platform/graphics/MetafileCanvas.h"

#include <cmath>

TQRPrinter::TQRPrinter(TObject* parentReport, TPrinter* printer)
    : FPageList(std::make_unique<TQRPageList>()), FParentReport(parentReport)
{
    // A printer passed in stays the caller's and must outlive this object; only one made here is
    // owned.
    if (!printer) {
        ownPrinter_ = std::make_unique<TPrinter>();
        printer = ownPrinter_.get();
    }
    aPrinter = printer;
    ownSettings_ = std::make_unique<TPrinterSettings>();
    aPrinterSettings = ownSettings_.get();
    FPrinterOK = aPrinter->HasPrinters();
    if (FPrinterOK)
        aPrinterSettings->SetPrinter(aPrinter);
}

TQRPrinter::~TQRPrinter()
{
    Cleanup();
}

void TQRPrinter::SetPrinterIndex(int value)
{
    aPrinter->Refresh();
    FPrinterOK = aPrinter->HasPrinters();
    if (!FPrinterOK)
        return;
    // Selecting the printer loads its driver's defaults afresh.
    aPrinter->SetPrinterIndex(value);
    // Settings are bound again after the index changes, so they follow the newly selected printer.
    // With no printers installed, both stay as they were.
    aPrinterSettings->SetPrinter(aPrinter);
}

// Takes tenths of a millimetre, 254 to the inch: at 96 pixels per inch, 2100 gives 793.7, rounded
// to 794.
int TQRPrinter::XSize(Extended value) const { return QRRound(value * QRScreenPixelsPerInch / 254.0L); }

int TQRPrinter::YSize(Extended value) const { return QRRound(value * QRScreenPixelsPerInch / 254.0L); }

void TQRPrinter::BeginDoc()
{
    // A finished document must go through Cleanup before a new one can begin.
    if (FStatus != mpReady)
        throw EQRError("QRPrinter not ready");
    FPageNumber = 0;
    FPageCount = 0;
    aStream = std::make_unique<TQRStream>(aPrinterSettings->FmemoryLimit);
    FPageList->SetStream(aStream.get());
    FStatus = mpBusy;
}

void TQRPrinter::endPage()
{
    if (!FMetafile)
        return;
    FMetafileCanvas.reset();  // completes the picture
    // Moving the page out leaves FMetafile null, so a second call does nothing. The picture is
    // freed on return, so AddPage must not keep the pointer.
    const std::unique_ptr<TMetafile> page = std::move(FMetafile);
    FPageList->AddPage(page.get());
}

void TQRPrinter::NewPage()
{
    if (FStatus != mpBusy)
        throw EQRError("Illegal call to NewPage");
    if (FPageNumber > 0)
        endPage();
    ++FPageCount;
    ++FPageNumber;
    // Paper width and length describe the upright sheet, so landscape swaps them.
    const bool landscape = aPrinterSettings->GetOrientation() == poLandscape;
    const int width = landscape ? aPrinterSettings->GetPaperLength() : aPrinterSettings->GetPaperWidth();
    const int length = landscape ? aPrinterSettings->GetPaperWidth() : aPrinterSettings->GetPaperLength();
    FMetafile = std::make_unique<TMetafile>();
    FMetafile->SetWidth(XSize(width));
    FMetafile->SetHeight(YSize(length));
    FMetafileCanvas = std::make_unique<TMetafileCanvas>(FMetafile.get());
}

void TQRPrinter::EndDoc()
{
    if (FStatus != mpBusy)
        return;
    endPage();
    FStatus = mpFinished;
    FPageList->Finish();
}

void TQRPrinter::AbortDoc()
{
    // An abort keeps the pages made so far, including the one being drawn, and they can still be
    // viewed or saved.
    if (FStatus != mpBusy)
        return;
    endPage();
    FStatus = mpFinished;
    // The header would otherwise keep the count of 1 written with the first page.
    if (FPageList->PageCount() > 0)
        FPageList->Finish();
}

void TQRPrinter::Cleanup()
{
    // The canvas draws into the metafile and goes first; likewise the page list lets go of the
    // stream before it is freed.
    FMetafileCanvas.reset();
    FMetafile.reset();
    FPageList->SetStream(nullptr);
    aStream.reset();
    FPageCount = 0;
    FPageNumber = 0;
    FStatus = mpReady;
}

TCanvas* TQRPrinter::GetCanvas() const { return FMetafileCanvas.get(); }

std::unique_ptr<TMetafile> TQRPrinter::GetPage(int n)
{
    // Pages count from 1.
    if (FStatus == mpReady || n < 1 || n > FPageCount)
        return nullptr;
    return FPageList->GetPage(n);
}

bool TQRPrinter::GetCompression() const { return FPageList->Compression(); }

void TQRPrinter::SetCompression(bool value) { FPageList->SetCompression(value); }

void TQRPrinter::Save(const UnicodeString& fileName)
{
    if (FStatus == mpFinished)
        FPageList->SaveToFile(fileName);
}

void TQRPrinter::Load(const UnicodeString& fileName)
{
    if (FStatus != mpReady)
        Cleanup();
    // If loading throws, loaded is not reached and the status stays ready.
    FPageList->LoadFromFile(fileName);
    loaded();
}

void TQRPrinter::LoadFromStream(TStream* stream)
{
    if (FStatus != mpReady)
        Cleanup();
    FPageList->LoadFromStream(stream);
    loaded();
}

void TQRPrinter::loaded()
{
    FPageCount = FPageList->PageCount();
    if (FPageCount > 0) {
        if (const std::unique_ptr<TMetafile> first = FPageList->GetPage(1))
            recognisePaper(*first);
    }
    FStatus = mpFinished;
}

void TQRPrinter::recognisePaper(const TMetafile& firstPage)
{
    // Page and table compared in units of 4 mm. The page is first taken to the nearest whole
    // millimetre: its pixels lose up to half a pixel, which would drop a paper whose side is a
    // multiple of 4 mm (A3, A5) into the unit below. The first size that fits wins, so an A4
    // page stays A4 rather than becoming a later look-alike such as A4Small.
    const Extended factor = Extended(ScreenPixelsPerInch) / 254;
    // An A4 page of 794 by 1123 pixels at 96 per inch comes to 210 by 297 mm, giving 52 and 74,
    // the same as the table's figures.
    const int w = static_cast<int>(std::round(firstPage.Width() / factor / 10) / 4);
    const int h = static_cast<int>(std::round(firstPage.Height() / factor / 10) / 4);
    for (int i = static_cast<int>(TQRPaperSize::Letter); i <= static_cast<int>(TQRPaperSize::ESheet); ++i) {
        double widthMM = 0, lengthMM = 0;
        cQRPaperSizeMetrics(static_cast<TQRPaperSize>(i), &widthMM, &lengthMM);
        const int tw = static_cast<int>(widthMM / 4);
        const int tl = static_cast<int>(lengthMM / 4);
        if (w == tw && h == tl) {
            SetPaperSize(static_cast<TQRPaperSize>(i));
            SetOrientation(poPortrait);
            return;
        }
        if (h == tw && w == tl) {
            SetPaperSize(static_cast<TQRPaperSize>(i));
            SetOrientation(poLandscape);
            return;
        }
    }
    // No paper matched: the paper size is left alone and only the orientation is set, with equal
    // sides counting as portrait.
    SetOrientation(h < w ? poLandscape : poPortrait);
}
