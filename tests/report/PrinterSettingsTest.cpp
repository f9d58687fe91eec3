/*
 * Tests how printer settings are read from a driver's device mode, limited to what the driver
 * offers, and written back. Most tests wrap a fake driver in a TPrinter, let SetPrinter do the
 * reading, change values through setters, and look at the printer's device mode after
 * ApplySettings. The later ones put fake printers in place before making a TQRPrinter, to check
 * the same rules one level up. The paper and bin tables that translate between enum values and
 * driver codes are checked last.
 */
#include "FakePrinters.h"

#include "report/device/QRPrinter.h"

#include <gtest/gtest.h>

namespace {

// Two copies and duplex on differ from what the settings report when the driver lacks those fields
// (one copy, no duplex), so a test can tell a value that was read from a fallback.
TFakePrinterBackend::Printer officePrinter()
{
    TFakePrinterBackend::Printer p;
    p.name = QStringLiteral("Office");
    p.dpiX = 600;
    p.dpiY = 600;
    p.offset = QPoint(100, 50);
    p.defaults.dmPaperSize = DMPAPER_A4;
    p.defaults.dmDefaultSource = DMBIN_UPPER;
    p.defaults.dmDuplex = DMDUP_VERTICAL;
    p.defaults.dmCopies = 2;
    // A5 and Env9 must stay out of this list, because ReadsThePrinter expects both to be refused;
    // A3 and B5 must stay in, because other checks select them.
    p.papers = {DMPAPER_A4, DMPAPER_A3, DMPAPER_B5, 9999};
    return p;
}

// The returned printer owns the fake driver, so the pointer handed out through `backend` is good
// only while that printer lives.
std::unique_ptr<TPrinter> printerWith(const TFakePrinterBackend::Printer& p, TFakePrinterBackend** backend = nullptr)
{
    auto fake = std::make_unique<TFakePrinterBackend>(std::vector{p}, 0);
    // Taken before the move below, which leaves `fake` empty.
    if (backend)
        *backend = fake.get();
    return std::make_unique<TPrinter>(std::move(fake));
}

} // namespace

TEST(PrinterSettings, ReadsThePrinter)
{
    auto printer = printerWith(officePrinter());
    TPrinterSettings s;
    s.SetPrinter(printer.get());
    EXPECT_EQ(s.GetPixelsPerX(), 600);
    EXPECT_EQ(s.GetCopies(), 2);
    EXPECT_EQ(s.GetOutputBin(), TQRBin::First) << "bin code 1 reads as the first bin of that code";
    EXPECT_TRUE(s.GetDuplex());
    // The raw driver code is kept beside the yes-or-no flag: DMDUP_VERTICAL is 2.
    EXPECT_EQ(s.FExtendedDuplex, 2);
    // Offsets go from device pixels to tenths of a millimetre. Both fractions here are below a
    // half, so these values do not settle whether the result is rounded or cut off.
    EXPECT_EQ(s.GetLeftOffset(), 42); // 100 / 600 * 254 = 42.33
    EXPECT_EQ(s.GetTopOffset(), 21);  // 21.17
    EXPECT_EQ(s.GetPaperSize(), TQRPaperSize::A4);
    EXPECT_EQ(s.GetPaperWidth(), 2100);
    EXPECT_EQ(s.GetPaperLength(), 2970);
    EXPECT_TRUE(s.GetPaperSizeSupported(TQRPaperSize::A3));
    EXPECT_FALSE(s.GetPaperSizeSupported(TQRPaperSize::A5));
    EXPECT_TRUE(s.GetPaperSizeSupported(TQRPaperSize::Custom));
    EXPECT_EQ(s.Index(), 0);

    // Only offered sizes are taken.
    s.SetPaperSize(TQRPaperSize::A5);
    // A refused size raises no error; the previous size simply stays.
    EXPECT_EQ(s.GetPaperSize(), TQRPaperSize::A4);
    s.SetPaperSize(TQRPaperSize::Env9);
    EXPECT_EQ(s.GetPaperSize(), TQRPaperSize::A4);
    s.SetPaperSize(TQRPaperSize::B5);
    EXPECT_EQ(s.GetPaperSize(), TQRPaperSize::B5);
    // Default is accepted although the driver's list has no such entry.
    s.SetPaperSize(TQRPaperSize::Default);
    EXPECT_EQ(s.GetPaperSize(), TQRPaperSize::Default);
}

TEST(PrinterSettings, PaperCodesFromTheDriver)
{
    // B4 and A4Small are not among the office printer's offered papers, yet they are read: the
    // offered list limits the setter, not the reading. Code 88 has no size of its own and becomes
    // Default.
    struct Case {
        short code;
        TQRPaperSize size;
    } cases[] = {{DMPAPER_USER, TQRPaperSize::Custom}, {88, TQRPaperSize::Default}, {DMPAPER_B4, TQRPaperSize::B4},
                 {DMPAPER_A4SMALL, TQRPaperSize::A4Small}};
    for (const Case& c : cases) {
        auto p = officePrinter();
        p.defaults.dmPaperSize = c.code;
        auto printer = printerWith(p);
        TPrinterSettings s;
        s.SetPrinter(printer.get());
        EXPECT_EQ(s.GetPaperSize(), c.size) << c.code;
    }

    // A driver without a paper list leaves the flags as they were; Custom is always offered.
    auto p = officePrinter();
    p.paperListKnown = false;
    auto printer = printerWith(p);
    TPrinterSettings s;
    s.SetPrinter(printer.get());
    // A4 is the printer's current paper, but that alone does not mark it as supported.
    EXPECT_FALSE(s.GetPaperSizeSupported(TQRPaperSize::A4));
    EXPECT_TRUE(s.GetPaperSizeSupported(TQRPaperSize::Custom));
}

TEST(PrinterSettings, AppliesToThePrinter)
{
    TFakePrinterBackend* fake = nullptr;
    auto printer = printerWith(officePrinter(), &fake);
    TPrinterSettings s;
    s.SetPrinter(printer.get());
    s.SetDuplex(true);
    // With duplex on and no extended code, horizontal duplex is written.
    s.FExtendedDuplex = 0;
    s.SetOutputBin(TQRBin::Cassette);
    s.SetOrientation(poLandscape);
    s.SetPaperSize(TQRPaperSize::A3);
    s.SetCopies(4);
    s.ApplySettings();
    TDeviceMode m = printer->GetDeviceMode();
    EXPECT_EQ(m.dmDuplex, DMDUP_HORIZONTAL);
    EXPECT_EQ(m.dmDefaultSource, 14);
    EXPECT_EQ(m.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(m.dmPaperSize, DMPAPER_A3);
    // Landscape does not swap the sides: A3 is still written as 297 by 420 mm, in tenths.
    EXPECT_EQ(m.dmPaperWidth, 2970);
    EXPECT_EQ(m.dmPaperLength, 4200);
    EXPECT_EQ(m.dmCopies, 4);

    // A nonzero extended code wins over the duplex flag, so 2 is written even with duplex switched
    // off.
    s.FExtendedDuplex = 2;
    s.SetDuplex(false);
    // Custom codes replace the translated ones: 70 instead of the A3 code, 261 instead of the
    // cassette's 14.
    s.FUseCustomPaperCode = true;
    s.FCustomPaperCode = 70;
    s.FUseCustomBinCode = true;
    s.FCustomBinCode = 261;
    s.ApplySettings();
    m = printer->GetDeviceMode();
    EXPECT_EQ(m.dmDuplex, 2);
    EXPECT_EQ(m.dmPaperSize, 70);
    EXPECT_EQ(m.dmDefaultSource, 261);

    // A hook can take the writing over.
    s.FOnApplyPrinterSettings = [](TObject*, bool& cancel, TDeviceMode* mode) {
        mode->dmCopies = 9;
        cancel = true;
    };
    s.ApplySettings();
    // The hook's 9 stays out of the printer because it cancelled; the 4 is from the first
    // ApplySettings.
    EXPECT_EQ(printer->GetDeviceMode().dmCopies, 4);

    // And the reading.
    TPrinterSettings hooked;
    // The hook has to be set before SetPrinter, since that call does the reading. Once cancelled,
    // the resolution stays 0.
    hooked.FOnGetPrinterSettings = [](TObject*, bool& cancel, TDeviceMode*) { cancel = true; };
    hooked.SetPrinter(printer.get());
    EXPECT_EQ(hooked.GetPixelsPerX(), 0);
}

TEST(PrinterSettings, FieldsTheDriverLacks)
{
    auto p = officePrinter();
    // The defaults still hold two copies and duplex, so the answers below show that the field bits
    // decide, not the values.
    p.fields = DM_PAPERSIZE | DM_ORIENTATION;
    auto printer = printerWith(p);
    TPrinterSettings s;
    s.SetPrinter(printer.get());
    EXPECT_EQ(s.GetCopies(), 1);
    EXPECT_FALSE(s.GetDuplex());
    s.SetCopies(3);
    s.SetDuplex(true);
    s.SetOutputBin(TQRBin::Lower);
    EXPECT_EQ(s.GetCopies(), 1);
    EXPECT_FALSE(s.GetDuplex());
    EXPECT_EQ(s.GetOutputBin(), TQRBin::First);
    EXPECT_TRUE(s.Supported(DM_PAPERSIZE | DM_ORIENTATION));
    // Every bit asked for must be present; paper size alone is not enough.
    EXPECT_FALSE(s.Supported(DM_PAPERSIZE | DM_COPIES));
}

TEST(PrinterSettings, NoPrinterAcceptsEveryPaperAndOrientation)
{
    ScopedFakePrinters none;
    TQRPrinter device(nullptr);
    EXPECT_FALSE(device.PrinterOK());
    EXPECT_FALSE(device.aPrinterSettings->Supported(DM_ORIENTATION));
    // Goes through the sizes by number, leaving out the first and the last. With no driver list to
    // check against, each one is taken, unlike in ReadsThePrinter.
    for (int i = 1; i < QRPaperSizeCount - 1; ++i) {
        device.SetPaperSize(static_cast<TQRPaperSize>(i));
        EXPECT_EQ(device.GetPaperSize(), static_cast<TQRPaperSize>(i));
    }
    device.SetPaperSize(TQRPaperSize::Env9);
    // Tenths of a millimetre: 3 7/8 inches are 98.4 mm and 8 7/8 inches are 225.4 mm.
    EXPECT_EQ(device.GetPaperWidth(), 984);
    EXPECT_EQ(device.GetPaperLength(), 2254);
    device.SetOrientation(poLandscape);
    EXPECT_EQ(device.GetOrientation(), poLandscape);
}

TEST(PrinterSettings, ReportSettingsGoToTheDevice)
{
    ScopedFakePrinters office({officePrinter()});
    TQRPrinter device(nullptr);
    TRororAvuPrinterSettings report;
    EXPECT_EQ(report.FPaperSize, TQRPaperSize::Letter);
    EXPECT_EQ(report.FMemoryLimit, 1000000);
    // A3 is on the office printer's list, so the device can take it.
    report.FPaperSize = TQRPaperSize::A3;
    report.FOrientation = poLandscape;
    report.FCopies = 3;
    report.FOutputBin = TQRBin::Lower;
    report.FTitle = QStringLiteral("納品書");
    report.ApplySettings(&device);
    EXPECT_EQ(device.GetPaperSize(), TQRPaperSize::A3);
    EXPECT_EQ(device.GetOrientation(), poLandscape);
    EXPECT_EQ(device.GetCopies(), 3);
    EXPECT_EQ(device.GetBin(), TQRBin::Lower);
    EXPECT_EQ(device.Title(), QStringLiteral("納品書"));
    EXPECT_EQ(device.GetPrinterIndex(), 0);
}

TEST(PrinterSettings, PaperTable)
{
    EXPECT_EQ(QRPaperName(TQRPaperSize::A4Trans), QStringLiteral("A4 Transverse 297 z 210 mm"));
    EXPECT_EQ(QRPaperName(TQRPaperSize::Custom), QStringLiteral("Custom Size"));
    EXPECT_EQ(QRPaperName(TQRPaperSize::Default), QStringLiteral("Default size"));
    EXPECT_EQ(cQRPaperTranslate[static_cast<int>(TQRPaperSize::Custom)], 256);
    EXPECT_EQ(cQRBinTranslate[static_cast<int>(TQRBin::Cassette)], 14);
    double w = -1, l = -1;
    // The table holds whole millimetres, while the settings report tenths: 176 here would be 1760
    // there.
    cQRPaperSizeMetrics(TQRPaperSize::EnvB6, &w, &l);
    EXPECT_EQ(w, 176);
    EXPECT_EQ(l, 125);
    cQRPaperSizeMetrics(TQRPaperSize::Custom, &w, &l);
    EXPECT_EQ(w, 0);
    // No fake printers are set up here, so the answer depends on the machine and only its range is
    // checked.
    TQRPaperSize def = DefaultPrinterPaperSize();
    EXPECT_TRUE(def == TQRPaperSize::Default || static_cast<int>(def) > 0);
}
