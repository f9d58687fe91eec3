// What the output device reads of the report it runs for. The report component and the composite
// report sit in report/core, above the device, so the device knows them by these interfaces,
// which they implement: a device's parent report is one of the two, or nothing.
#pragma once

#include "platform/rtl/System.h"

class TQRPrinterSettings;

// A report or composite report: a new device takes its printer choice and memory limit.
class IQRDeviceOwner {
public:
    virtual ~IQRDeviceOwner() = default;
    // The report's printer settings.
    virtual TQRPrinterSettings* DeviceSettings() = 0;
};

// The report component, as its device reads it while it draws, prints and exports the pages.
class IQRDeviceReport : public IQRDeviceOwner {
public:
    // True when stored pages are drawn at the screen's vertical resolution ratio.
    virtual bool DeviceAdjustsScreenRes() const = 0;
    // True while the report exports: an aborted run keeps no open page.
    virtual bool DeviceExporting() const = 0;
    // True when printing the stored pages shows a progress window.
    virtual bool DeviceShowsProgress() const = 0;
    // The page's length and width in 0.1 mm, at which stored pages print from the sheet's corner.
    virtual void DevicePageSize(Extended& length, Extended& width) const = 0;
    // The stored pages were printed: the report's AfterPrint handler runs.
    virtual void DevicePagesPrinted() = 0;
};
