/*
 * Keeps printer settings in the program's own terms and translates them to and from the driver's
 * device mode. TPrinterSettings can get its printer late: SetPrinterSource stores a function, the
 * setters here queue their values in FRequests meanwhile, and the first member that needs the
 * printer runs bindNow, which reads the driver through GetPrinterSettings and then replays the
 * queue. Values reach the printer only when ApplySettings writes them into FDevMode and hands that
 * over. TQRPrinterSettings holds a separate set of choices and puts them on a device. Lengths are
 * in 0.1 mm.
 */
#include "report/device/QRPrinterSettings.h"

#include "report/device/QRPrinter.h"

#include "platform/print/PaperCodes.h"

#include <cmath>

// Device paper code by paper size. Positions 0 to 68 equal their code; the last, 69, is the custom
// size with code 256. paperForCode searches the same table backwards.
const int cQRPaperTranslate[QRPaperSizeCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 256,
};

// Device bin code by TQRBin position. Codes 1 and 14 stand twice, and reading back takes the first
// match: position 1 is written as code 1 but read again as position 0.
const int cQRBinTranslate[QRBinCount] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 14};

namespace {

// Indexed by paper size like cQRPaperTranslate, so both must keep the same order: entry 9 is the
// A4 name and position 9 there holds its code.
const char* const kPaperNames[QRPaperSizeCount] = {
    "Default size",
    "Letter 8 1/2 x 11 in",
    "Letter Small 8 1/2 x 11 in",
    "Tabloid 11 x 17 in",
    "Ledger 17 x 11 in",
    "Legal 8 1/2 x 14 in",
    "Statement 5 1/2 x 8 1/2 in",
    "Executive 7 1/2 x 10 in",
    "A3 297 x 420 mm",
    "A4 210 x 297 mm",
    "A4 Small 210 x 297 mm",
    "A5 148 x 210 mm",
    "B4 257 x 364 mm",
    "B5 182 x 257 mm",
    "Folio 8 1/2 x 13 in",
    "Quarto 215 x 275 mm",
    "10 x 14 in",
    "11 x 17 in",
    "Note 8 1/2 x 11 in",
    "Envelope #9 3 7/8 x 8 7/8",
    "Envelope #10 4 1/8 x 9 1/2",
    "Envelope #11 4 1/2 x 10 3/8",
    "Envelope #12 4 3/4 x 11",
    "Envelope #14 5 x 11 1/2",
    "C sheet 17 x 22 in",
    "D sheet 22 x 34 in",
    "E sheet 34 x 44 in",
    "Envelope DL 110 x 220 mm",
    "Envelope C5 162 x 229 mm",
    "Envelope C3 324 x 458 mm",
    "Envelope C4 229 x 324 mm",
    "Envelope C6 114 x 162 mm",
    "Envelope C65 114 x 229 mm",
    "Envelope B4 (JIS) 250 x 353 mm",
    "Envelope B5 (JIS) 176 x 250 mm",
    "Envelope B6 176 x 125 mm",
    "Envelope 110 x 230 mm",
    "Envelope Monarch 3.875 x 7.5 in",
    "6 3/4 Envelope 3 5/8 x 6 1/2 in",
    "US Std Fanfold 14 7/8 x 11 in",
    "German Std Fanfold 8 1/2 x 12 in",
    "German Legal Fanfold 8 1/2 x 13 in",
    "B4 (ISO) 250 x 353 mm",
    "Japanese Postcard 100 x 148 mm",
    "9 x 11 in",
    "10 x 11 in",
    "15 x 11 in",
    "Envelope Invite 220 x 220 mm",
    "RESERVED--DO NOT USE",
    "RESERVED--DO NOT USE",
    "Letter Extra 9 1/2 x 12 in",
    "Legal Extra 9 1/2 x 15 in",
    "Tabloid Extra 11.69 x 18 in",
    "A4 Extra 236 x 322 mm",
    "Letter Transverse 11 x 8 1/2 in",
    "A4 Transverse 297 z 210 mm",
    "Letter Extra Transverse 12 x 9 1/2 in",
    "SuperASuperAA4 227 x 356 mm",
    "SuperBSuperBA3 305 x 487 mm",
    "Letter Plus 8.5 x 12.69 in",
    "A4 Plus 210 x 330 mm",
    "A5 Transverse 210 x 148 mm",
    "B5 (JIS) Transverse 257 x 182 mm",
    "A3 Extra 322 x 445 mm",
    "A5 Extra 174 x 235 mm",
    "B5 (ISO) Extra 201 x 276 mm",
    "A2 420 x 594 mm",
    "A3 Transverse 420 z 297 mm",
    "A3 Extra Transverse 445 z 322 mm",
    "Custom Size",
};

// The first paper size 0..69 whose device code is `code`; Default for codes not in the table.
TQRPaperSize paperForCode(int code)
{
    for (int i = 0; i < QRPaperSizeCount; ++i) {
        if (cQRPaperTranslate[i] == code)
            return static_cast<TQRPaperSize>(i);
    }
    return TQRPaperSize::Default;
}

// nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

// Gives 0 x 0 for the custom size and for a code PaperCodeSize does not know. The size indexes the
// table unchecked, so it must be one of the enumeration's papers.
void cQRPaperSizeMetrics(TQRPaperSize size, double* widthMM, double* lengthMM)
{
    if (!PaperCodeSize(cQRPaperTranslate[static_cast<int>(size)], widthMM, lengthMM) ||
        size == TQRPaperSize::Custom) {
        *widthMM = 0;
        *lengthMM = 0;
    }
}

// A value outside the table gives an empty name instead of reading past its end.
UnicodeString QRPaperName(TQRPaperSize size)
{
    const int i = static_cast<int>(size);
    return i >= 0 && i < QRPaperSizeCount ? QString::fromLatin1(kPaperNames[i]) : UnicodeString();
}

// Asks the application's shared printer. No printer, a mode without a paper field, a code outside
// the table and a failing driver call all end in Default, so callers need no error handling.
TQRPaperSize DefaultPrinterPaperSize()
{
    try {
        TPrinter* printer = Printer();
        if (!printer->HasPrinters())
            return TQRPaperSize::Default;
        const TDeviceMode mode = printer->GetDeviceMode();
        if (mode.dmFields & DM_PAPERSIZE)
            return paperForCode(mode.dmPaperSize);
    } catch (const std::exception&) {
    }
    return TQRPaperSize::Default;
}

// -- TPrinterSettings ------------------------------------------------------------------------

TPrinterSettings::TPrinterSettings() = default;

void TPrinterSettings::SetPrinter(TPrinter* printer)
{
    // A source or queued values left from before would otherwise be bound over this printer by the
    // BindPrinter call inside GetPrinterSettings.
    FSource = nullptr;
    FRequests.fields = 0;
    FPrinter = printer;
    // The mode read from the previous printer must not answer Supported for the new one.
    FHaveMode = false;
    if (printer && printer->HasPrinters())
        GetPrinterSettings();
}

// Nothing is asked of the print system here; the function is called once, by the first member that
// needs the printer.
void TPrinterSettings::SetPrinterSource(std::function<TPrinter*()> source)
{
    FSource = std::move(source);
}

void TPrinterSettings::BindPrinter() const
{
    // Reading the printer is filling a cache of the settings: the object itself is never const.
    if (FSource)
        const_cast<TPrinterSettings*>(this)->bindNow();
}

void TPrinterSettings::bindNow()
{
    // The source is taken out before it is called, so that BindPrinter calls made during binding
    // do nothing and the setters below act at once instead of queueing again.
    const std::function<TPrinter*()> source = std::move(FSource);
    FSource = nullptr;
    // Copied because SetPrinter empties the queue, while the values are still to be replayed after
    // the read.
    const TRequests requests = FRequests;
    FRequests.fields = 0;
    TPrinter* printer = source();
    // The printer is read as it was when the device was made, before its handler was set.
    TQRPrinterSettingsEvent onGet = std::move(FOnGetPrinterSettings);
    FOnGetPrinterSettings = nullptr;
    // Without a printer the settings stay unbound, taking every paper and orientation.
    if (printer && printer->HasPrinters())
        SetPrinter(printer);
    FOnGetPrinterSettings = std::move(onGet);
    // The values set meanwhile take now as they would have taken on the printer read first.
    const unsigned fields = requests.fields;
    // The read has replaced the paper shown so far with the printer's own. A queued A3 comes back
    // only if the printer lists A3, or if there is no printer.
    if (fields & TRequests::PaperSize)
        SetPaperSize(requests.paperSize);
    if (fields & TRequests::Orientation)
        SetOrientation(requests.orientation);
    // Set after the read, which has just stored the printer's physical width here; the given width
    // wins, without a support check.
    if (fields & TRequests::PaperWidth)
        FPaperWidth = requests.paperWidth;
    if (fields & TRequests::PaperLength)
        FPaperLength = requests.paperLength;
    if (fields & TRequests::Copies)
        SetCopies(requests.copies);
    if (fields & TRequests::Duplex)
        SetDuplex(requests.duplex);
    if (fields & TRequests::OutputBin)
        SetOutputBin(requests.outputBin);
    // Stored unchecked, as are collation and colour; ApplySettings checks support for these three
    // when it writes them.
    if (fields & TRequests::PrintQuality)
        FPrintQuality = requests.printQuality;
    if (fields & TRequests::Collate)
        FCollate = requests.collate;
    if (fields & TRequests::ColorOption)
        FColorOption = requests.colorOption;
    if (fields & TRequests::ExtendedDuplex)
        FExtendedDuplex = requests.extendedDuplex;
}

// May be nullptr even after binding: there was no printer, or reading it failed.
TPrinter* TPrinterSettings::GetPrinter() const
{
    BindPrinter();
    return FPrinter;
}

// Replaces FDevMode as a whole, including fields a former ApplySettings set in it. A negative
// index means no printer is selected.
bool TPrinterSettings::fetchMode()
{
    if (!FPrinter || FPrinter->PrinterIndex() < 0)
        return false;
    FDevMode = FPrinter->GetDeviceMode();
    FDevice = FDevMode.dmDeviceName;
    FHaveMode = true;
    return true;
}

// Every bit asked for must be present. Without a printer or a mode the answer is false, which is
// why copies, duplex and bin are then not taken.
bool TPrinterSettings::Supported(DWORD fields) const
{
    BindPrinter();
    return FPrinter && FHaveMode && (FDevMode.dmFields & fields) == fields;
}

// Marking a field also makes Supported report it from then on, until the mode is fetched again.
void TPrinterSettings::SetField(DWORD fields)
{
    BindPrinter();
    FDevMode.dmFields |= fields;
}

void TPrinterSettings::GetPrinterSettings()
{
    // A read asked for reads afresh, with its handler, as on a printer bound from the start.
    BindPrinter();
    if (!FPrinter)
        return;
    // Cleared first, so a fetch that fails leaves the settings without a mode instead of with an
    // outdated one.
    FHaveMode = false;
    try {
        if (!fetchMode())
            return;
        bool cancel = false;
        // The handler runs between fetching and reading, so its changes to the mode show up in the
        // values below. When it cancels, those values stay as they were, but the fetched mode is
        // kept.
        if (FOnGetPrinterSettings) {
            FOnGetPrinterSettings(this, cancel, &FDevMode);
            if (cancel)
                return;
        }
        FPixelsPerX = FPrinter->LogPixelsX();
        FPixelsPerY = FPrinter->LogPixelsY();
        FCopies = Supported(DM_COPIES) ? FDevMode.dmCopies : 1;
        FOutputBin = TQRBin::First;
        if (Supported(DM_DEFAULTSOURCE)) {
            for (int i = 0; i < QRBinCount; ++i) {
                if (cQRBinTranslate[i] == FDevMode.dmDefaultSource) {
                    FOutputBin = static_cast<TQRBin>(i);
                    break;
                }
            }
        }
        if (Supported(DM_DUPLEX)) {
            FDuplex = FDevMode.dmDuplex != DMDUP_SIMPLEX;
            FExtendedDuplex = FDevMode.dmDuplex;
        }
        // A driver that reports no resolution gives no offsets rather than a division by zero.
        FLeftOffset = FPixelsPerX > 0 ? roundHalfEven(double(FPrinter->PhysicalOffsetX()) / FPixelsPerX * 254) : 0;
        FTopOffset = FPixelsPerY > 0 ? roundHalfEven(double(FPrinter->PhysicalOffsetY()) / FPixelsPerY * 254) : 0;
        FPaperSize = TQRPaperSize::Default;
        if (Supported(DM_PAPERSIZE))
            FPaperSize = paperForCode(FDevMode.dmPaperSize);
        if (Supported(DM_ORIENTATION))
            FOrientation = FDevMode.dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
        // The same conversion: 4961 pixels at 600 per inch give 2100, the 210 mm of A4.
        FPaperWidth = FPixelsPerX > 0 ? roundHalfEven(double(FPrinter->PhysicalWidth()) / FPixelsPerX * 254) : 0;
        FPaperLength = FPixelsPerY > 0 ? roundHalfEven(double(FPrinter->PhysicalHeight()) / FPixelsPerY * 254) : 0;
        std::vector<int> codes;
        // The marks are rebuilt only when the driver lists its papers; otherwise the earlier ones
        // stay. Codes outside the table come back as Default and are skipped.
        if (FPrinter->PaperCodes(&codes)) {
            FPaperSizes.fill(false);
            for (int code : codes) {
                if (const TQRPaperSize size = paperForCode(code); size != TQRPaperSize::Default)
                    FPaperSizes[static_cast<size_t>(size)] = true;
            }
        }
        // The custom size is accepted on every printer read, whatever the driver lists.
        FPaperSizes[static_cast<size_t>(TQRPaperSize::Custom)] = true;
        FPrintQuality = FDevMode.dmPrintQuality;
        FCollate = FDevMode.dmCollate;
        FColorOption = FDevMode.dmColor;
        FIndex = FPrinter->PrinterIndex();
    } catch (const std::exception&) {
        // A printer that fails while being read is dropped altogether. Paper and orientation are
        // then taken freely, as without a printer.
        FPrinter = nullptr;
        FHaveMode = false;
    }
}

// Writes the held values into the device mode and passes it to the printer. Does nothing when no
// mode can be had.
void TPrinterSettings::ApplySettings()
{
    BindPrinter();
    if (!FHaveMode && !fetchMode())
        return;
    // Width and length go in even for a paper of the table, in the 0.1 mm the device mode uses: A4
    // gives 2970 and 2100.
    SetField(DM_PAPERLENGTH);
    FDevMode.dmPaperLength = static_cast<short>(GetPaperLength());
    SetField(DM_PAPERWIDTH);
    FDevMode.dmPaperWidth = static_cast<short>(GetPaperWidth());
    // With Default the mode keeps the paper code it has, and the custom paper code is not used
    // either.
    if (Supported(DM_PAPERSIZE) && FPaperSize != TQRPaperSize::Default) {
        SetField(DM_PAPERSIZE);
        FDevMode.dmPaperSize = static_cast<short>(FUseCustomPaperCode ? FCustomPaperCode
                                                                      : cQRPaperTranslate[static_cast<int>(FPaperSize)]);
    }
    SetField(DM_COPIES);
    FDevMode.dmCopies = static_cast<short>(FCopies);
    if (Supported(DM_DUPLEX)) {
        SetField(DM_DUPLEX);
        FDevMode.dmDuplex = static_cast<short>(FExtendedDuplex != 0 ? FExtendedDuplex
                                               : FDuplex            ? DMDUP_HORIZONTAL
                                                                    : DMDUP_SIMPLEX);
    }
    SetField(DM_DEFAULTSOURCE);
    FDevMode.dmDefaultSource =
        static_cast<short>(FUseCustomBinCode ? FCustomBinCode : cQRBinTranslate[static_cast<int>(FOutputBin)]);
    SetField(DM_ORIENTATION);
    FDevMode.dmOrientation = FOrientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // Collation, quality and colour are written only where the driver reports the field; elsewhere
    // the held value has no effect.
    if (Supported(DM_COLLATE))
        FDevMode.dmCollate = static_cast<short>(FCollate);
    if (Supported(DM_PRINTQUALITY))
        FDevMode.dmPrintQuality = static_cast<short>(FPrintQuality);
    if (Supported(DM_COLOR))
        FDevMode.dmColor = static_cast<short>(FColorOption);
    // The handler comes last and sees the finished mode, which it may still change. Cancelling
    // leaves the printer's own mode untouched, though FDevMode keeps the new values.
    bool cancel = false;
    if (FOnApplyPrinterSettings)
        FOnApplyPrinterSettings(this, cancel, &FDevMode);
    if (!cancel && FPrinter)
        FPrinter->SetDeviceMode(FDevMode);
}

// While a source is pending the value is only queued; support is checked at binding, and a printer
// without the field drops it silently.
void TPrinterSettings::SetCopies(int value)
{
    if (FSource) {
        FRequests.fields |= TRequests::Copies;
        FRequests.copies = value;
    } else if (Supported(DM_COPIES)) {
        FCopies = value;
    }
}

void TPrinterSettings::SetDuplex(bool value)
{
    if (FSource) {
        FRequests.fields |= TRequests::Duplex;
        FRequests.duplex = value;
    } else if (Supported(DM_DUPLEX)) {
        FDuplex = value;
    }
}

void TPrinterSettings::SetOrientation(TPrinterOrientation value)
{
    if (FSource) {
        FRequests.fields |= TRequests::Orientation;
        FRequests.orientation = value;
        // Also stored at once, so a page can be laid out in this orientation before any printer is
        // read.
        FOrientation = value;
        return;
    }
    // Without a printer every orientation is taken, for preview and stored pages.
    if (Supported(DM_ORIENTATION) || !FHaveMode)
        FOrientation = value;
}

void TPrinterSettings::SetOutputBin(TQRBin value)
{
    if (FSource) {
        FRequests.fields |= TRequests::OutputBin;
        FRequests.outputBin = value;
    } else if (Supported(DM_DEFAULTSOURCE)) {
        FOutputBin = value;
    }
}

// Asking binds the printer. Default is never reported as supported, nor is a value outside the
// table.
bool TPrinterSettings::GetPaperSizeSupported(TQRPaperSize size) const
{
    BindPrinter();
    const int i = static_cast<int>(size);
    return i >= 1 && i < QRPaperSizeCount && FPaperSizes[static_cast<size_t>(i)];
}

void TPrinterSettings::SetPaperSize(TQRPaperSize value)
{
    // A paper of the table needs no printer until printing: the page is measured on the table.
    if (FSource) {
        FRequests.fields |= TRequests::PaperSize;
        FRequests.paperSize = value;
        FPaperSize = value;
        return;
    }
    // Without a printer every paper of the table is taken, for preview and stored pages.
    if (value == TQRPaperSize::Default || GetPaperSizeSupported(value) || !FHaveMode)
        FPaperSize = value;
}

int TPrinterSettings::GetPaperWidth() const
{
    const TQRPaperSize paper = GetPaperSize();
    if (paper == TQRPaperSize::Default || paper == TQRPaperSize::Custom) {
        // The printer's own paper, unless a width was given.
        if (needsPrinter(TRequests::PaperWidth))
            BindPrinter();
        return FPaperWidth;
    }
    double w = 0, l = 0;
    cQRPaperSizeMetrics(paper, &w, &l);
    // Table papers are measured without the printer's figures and without applying the
    // orientation: 210 mm gives 2100.
    return roundHalfEven(w * 10);
}

int TPrinterSettings::GetPaperLength() const
{
    const TQRPaperSize paper = GetPaperSize();
    if (paper == TQRPaperSize::Default || paper == TQRPaperSize::Custom) {
        if (needsPrinter(TRequests::PaperLength))
            BindPrinter();
        return FPaperLength;
    }
    double w = 0, l = 0;
    cQRPaperSizeMetrics(paper, &w, &l);
    return roundHalfEven(l * 10);
}

// Points into this object, so a later read or ApplySettings changes what the caller sees.
const TDeviceMode* TPrinterSettings::DevMode() const
{
    BindPrinter();
    return FHaveMode ? &FDevMode : nullptr;
}

// -- TQRPrinterSettings ----------------------------------------------------------------------

void TQRPrinterSettings::ApplySettings(TQRPrinter* aPrinter)
{
    // -1 stands for the printer the device already uses.
    if (FPrinterIndex >= 0 && FPrinterIndex != aPrinter->GetPrinterIndex())
        aPrinter->SetPrinterIndex(FPrinterIndex);
    // The values follow the change of printer because selecting one loads its driver's defaults
    // over them, and because support must be checked against the new printer.
    aPrinter->SetPaperSize(FPaperSize);
    aPrinter->SetCopies(FCopies);
    aPrinter->SetDuplex(FDuplex);
    aPrinter->SetOrientation(FOrientation);
    aPrinter->SetBin(FOutputBin);
    aPrinter->SetTitle(FTitle);
}
