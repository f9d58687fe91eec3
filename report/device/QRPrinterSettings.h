// Printer settings: those of one output device (read from and written to the printer's device
// settings) and those stored with a report; the paper and bin tables.
#pragma once

#include "platform/print/Printers.h"

#include <array>
#include <functional>

class TQRPrinter;

// Paper sizes of a report page, in device-code order; Custom is a size given in millimetres.
enum class TQRPaperSize {
    Default, Letter, LetterSmall, Tabloid, Ledger, Legal, Statement, Executive, A3, A4, A4Small, A5, B4, B5,
    Folio, Quarto, qr10X14, qr11X17, Note, Env9, Env10, Env11, Env12, Env14, CSheet, DSheet, ESheet, EnvDL,
    EnvC5, EnvC3, EnvC4, EnvC6, EnvC65, EnvB4, EnvB5, EnvB6, EnvItaly, EnvMonarch, EnvPersonal, FanfoldUSStd,
    FanfoldGerStd, FanfoldGerLegal, B4ISO, PostcardJap, qr9X11, qr10X11, qr15X11, EnvInvite, Reserved1,
    Reserved2, LetterExtra, LegalExtra, TabloidExtra, A4Extra, LetterTrans, A4Trans, LetterExtraTrans,
    SuperASuperAA4, SuperBSuperBA3, LetterPlus, A4Plus, A5Trans, B5Trans, A3Extra, A5Extra, B5Extra, A2,
    A3Trans, A3ExtraTrans, Custom
};
constexpr int QRPaperSizeCount = 70;

// Output bins.
enum class TQRBin { First, Upper, Lower, Middle, Manual, Envelope, EnvManual, Auto, Tractor, SmallFormat,
                    LargeFormat, LargeCapacity, Cassette, Last };
constexpr int QRBinCount = 14;

// Device paper code of each paper size.
extern const int cQRPaperTranslate[QRPaperSizeCount];
// Device bin code of each bin.
extern const int cQRBinTranslate[QRBinCount];
// Portrait width and length in millimetres of a paper size (0 x 0 for Default and Custom).
void cQRPaperSizeMetrics(TQRPaperSize size, double* widthMM, double* lengthMM);
// Display name of a paper size.
UnicodeString QRPaperName(TQRPaperSize size);
// The paper size of the shared printer's current settings; Default when there is no printer.
TQRPaperSize DefaultPrinterPaperSize();

// Hook that may take over reading or writing the device settings; setting Cancel stops the
// default handling.
using TQRPrinterSettingsEvent = std::function<void(TObject* Sender, bool& Cancel, TDeviceMode* DevMode)>;

// The settings of one output device: read from its printer, written back before a job.
class TPrinterSettings : public TObject {
public:
    TPrinterSettings();

    // Binds a printer object; reads its settings when it has printers.
    void SetPrinter(TPrinter* printer);
    // Binds the printer object `source` makes, but only once a value of the printer is needed:
    // until then paper and orientation come from the paper table and the values set are kept as
    // requests, applied as they would have been once the printer is read.
    void SetPrinterSource(std::function<TPrinter*()> source);
    // Makes and reads the printer of SetPrinterSource now (nothing when it is bound already).
    void BindPrinter() const;
    TPrinter* GetPrinter() const;
    // Reads capabilities and current settings from the bound printer.
    void GetPrinterSettings();
    // Writes the chosen values into the printer's settings for its next job.
    void ApplySettings();
    // True when a printer is bound, its settings are known and they carry every one of the bits.
    bool Supported(DWORD fields) const;
    // Marks fields as carrying a value.
    void SetField(DWORD fields);

    int GetCopies() const { return bound(FCopies); }
    void SetCopies(int value);
    bool GetDuplex() const { return bound(FDuplex); }
    void SetDuplex(bool value);
    TPrinterOrientation GetOrientation() const { return boundUnless(TRequests::Orientation, FOrientation); }
    void SetOrientation(TPrinterOrientation value);
    TQRBin GetOutputBin() const { return bound(FOutputBin); }
    void SetOutputBin(TQRBin value);
    TQRPaperSize GetPaperSize() const { return boundUnless(TRequests::PaperSize, FPaperSize); }
    void SetPaperSize(TQRPaperSize value);
    // True when the printer offers the size (Letter .. Custom).
    bool GetPaperSizeSupported(TQRPaperSize size) const;
    // Paper width and length in tenths of a millimetre.
    int GetPaperWidth() const;
    int GetPaperLength() const;
    void SetPaperWidth(int value) { request(TRequests::PaperWidth, FRequests.paperWidth, FPaperWidth, value); }
    void SetPaperLength(int value) { request(TRequests::PaperLength, FRequests.paperLength, FPaperLength, value); }
    // Print quality, collation, colour and duplex code as the device settings carry them.
    int GetPrintQuality() const { return boundUnless(TRequests::PrintQuality, FPrintQuality); }
    void SetPrintQuality(int value) { request(TRequests::PrintQuality, FRequests.printQuality, FPrintQuality, value); }
    int GetCollate() const { return boundUnless(TRequests::Collate, FCollate); }
    void SetCollate(int value) { request(TRequests::Collate, FRequests.collate, FCollate, value); }
    int GetColorOption() const { return boundUnless(TRequests::ColorOption, FColorOption); }
    void SetColorOption(int value) { request(TRequests::ColorOption, FRequests.colorOption, FColorOption, value); }
    int GetExtendedDuplex() const { return boundUnless(TRequests::ExtendedDuplex, FExtendedDuplex); }
    void SetExtendedDuplex(int value) { request(TRequests::ExtendedDuplex, FRequests.extendedDuplex, FExtendedDuplex, value); }
    int GetPixelsPerX() const { return bound(FPixelsPerX); }
    int GetPixelsPerY() const { return bound(FPixelsPerY); }
    // Unprintable margins in tenths of a millimetre.
    int GetTopOffset() const { return bound(FTopOffset); }
    int GetLeftOffset() const { return bound(FLeftOffset); }
    UnicodeString GetTitle() const { return FTitle; }
    void SetTitle(const UnicodeString& value) { FTitle = value; }
    UnicodeString GetDevice() const { return bound(FDevice); }
    int GetMaxExtentX() const { return bound(FMaxExtentX); }
    int GetMaxExtentY() const { return bound(FMaxExtentY); }
    int GetMinExtentX() const { return bound(FMinExtentX); }
    int GetMinExtentY() const { return bound(FMinExtentY); }
    // The printer index read last (-1 before any).
    int Index() const { return bound(FIndex); }
    // The device settings held (nullptr when unknown).
    const TDeviceMode* DevMode() const;

    bool FPrintMetafile = false;
    bool FUseStandardPrinter = false;
    TQRPrinterSettingsEvent FOnGetPrinterSettings;
    TQRPrinterSettingsEvent FOnApplyPrinterSettings;
    bool FUseExtendedDuplex = false;
    int FExtendedDuplex = 0;
    bool FUseCustomBinCode = false;
    int FCustomBinCode = 0;
    int FPrintQuality = 0;
    int FCollate = 0;
    int FColorOption = 0;
    int FmemoryLimit = 250000;
    bool FUseCustomPaperCode = false;
    int FCustomPaperCode = 0;

private:
    // The values set while the printer was not read yet, each with its bit in `fields`.
    struct TRequests {
        enum : unsigned { Copies = 1, Duplex = 2, Orientation = 4, OutputBin = 8, PaperSize = 16, PaperWidth = 32,
                          PaperLength = 64, PrintQuality = 128, Collate = 256, ColorOption = 512, ExtendedDuplex = 1024 };
        unsigned fields = 0;
        int copies = 1;
        bool duplex = false;
        TPrinterOrientation orientation = poPortrait;
        TQRBin outputBin = TQRBin::First;
        TQRPaperSize paperSize = TQRPaperSize::A4;
        int paperWidth = 0;
        int paperLength = 0;
        int printQuality = 0;
        int collate = 0;
        int colorOption = 0;
        int extendedDuplex = 0;
    };

    bool fetchMode();
    void bindNow();
    // True while a printer is still to be read and `field` was not requested: the value is the printer's.
    bool needsPrinter(unsigned field) const { return FSource && !(FRequests.fields & field); }
    // A value the printer gives: read once the printer is.
    template <typename T>
    const T& bound(const T& value) const
    {
        BindPrinter();
        return value;
    }
    // A value the printer gives unless it was requested.
    template <typename T>
    const T& boundUnless(unsigned field, const T& value) const
    {
        if (needsPrinter(field))
            BindPrinter();
        return value;
    }
    // A value taken as it is, kept as a request while the printer is not read.
    void request(unsigned field, int& requested, int& value, int newValue)
    {
        if (FSource) {
            FRequests.fields |= field;
            requested = newValue;
        }
        value = newValue;
    }

    std::function<TPrinter*()> FSource;
    TRequests FRequests;
    int FIndex = -1;
    UnicodeString FDevice;
    TDeviceMode FDevMode;
    bool FHaveMode = false;
    int FCopies = 1;
    bool FDuplex = false;
    int FMaxExtentX = 0, FMaxExtentY = 0, FMinExtentX = 0, FMinExtentY = 0;
    TPrinterOrientation FOrientation = poPortrait;
    TQRBin FOutputBin = TQRBin::First;
    TQRPaperSize FPaperSize = TQRPaperSize::A4;
    std::array<bool, QRPaperSizeCount> FPaperSizes{}; // index 0 (Default) unused
    int FPaperWidth = 0;
    int FPaperLength = 0;
    int FPixelsPerX = 0;
    int FPixelsPerY = 0;
    int FTopOffset = 0;
    int FLeftOffset = 0;
    TPrinter* FPrinter = nullptr;
    UnicodeString FTitle;
};

// The printer settings stored with a report.
class TQRPrinterSettings : public TObject {
public:
    // Selects the printer on the device and hands it paper size, copies, duplex, orientation,
    // bin and title.
    void ApplySettings(TQRPrinter* aPrinter);

    int FCopies = 1;
    bool FDuplex = false;
    TPrinterOrientation FOrientation = poPortrait;
    TQRBin FOutputBin = TQRBin::Auto;
    TQRPaperSize FPaperSize = TQRPaperSize::Letter;
    int FPrinterIndex = -1;
    UnicodeString FTitle;
    int FFirstPage = 0;
    int FLastPage = 0;
    bool FPrintMetafile = false;
    bool FUseStandardPrinter = false;
    bool FUseExtendedDuplex = false;
    int FExtendedDuplex = 0;
    int FMemoryLimit = 1000000;
    int FPrintQuality = 0;
    int FCollate = 0;
    int FColorOption = 0;
    bool FUseCustomBinCode = false;
    int FCustomBinCode = 0;
    bool FUseCustomPaperCode = false;
    int FCustomPaperCode = 0;

    TPrinterOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation value) { FOrientation = value; }
    TQRPaperSize PaperSize() const { return FPaperSize; }
    void SetPaperSize(TQRPaperSize value) { FPaperSize = value; }
};

// The printer settings as a report publishes them.
class TRororAvuPrinterSettings : public TQRPrinterSettings {
public:
    bool FPrintMetaFile = false;
};
