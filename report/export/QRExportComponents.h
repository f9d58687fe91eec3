// Components that make a filter class known to the engine's filter registry while they exist.
// Their properties are views of the settings the filters of the unit share.
#pragma once

#include "report/export/ExportTextEncoding.h"

#include "report/device/QRExportFilter.h"

#include "platform/gui/Component.h"

// Registers its filter class from construction to destruction. Several components of one class
// register it once; the first of them destroyed removes it.
class TQRExportFilterComponent : public TComponent {
public:
    TQRExportFilterComponent(TComponent* AOwner, TQRExportFilterClass FilterClass);
    ~TQRExportFilterComponent() override;
    // The unit-wide text encoding of the filters.
    TExportTextEncoding TextEncoding() const;
    void SetTextEncoding(TExportTextEncoding Value);

private:
    TQRExportFilterClass FFilterClass;
};

// The CSV filter; making one sets the separator to ",".
class TQRCSVFilter : public TQRExportFilterComponent {
public:
    explicit TQRCSVFilter(TComponent* AOwner);
    // The unit-wide field separator.
    char16_t Separator() const;
    void SetSeparator(char16_t Value);
};

// The spreadsheet filter.
class TQRExcelFilter : public TQRExportFilterComponent {
public:
    explicit TQRExcelFilter(TComponent* AOwner);
    // The unit-wide column mode.
    bool UseXLColumns() const;
    void SetUseXLColumns(bool Value);
};

// The plain-text filter.
class TQRTextFilter : public TQRExportFilterComponent {
public:
    explicit TQRTextFilter(TComponent* AOwner);
};

// The rich-text document filter.
class TQRRTFFilter : public TQRExportFilterComponent {
public:
    explicit TQRRTFFilter(TComponent* AOwner);
};

// The filter saving each stored page as a metafile; making one sets the pages old-style.
class TQRWMFFilter : public TQRExportFilterComponent {
public:
    explicit TQRWMFFilter(TComponent* AOwner);
    // The unit-wide choice of enhanced pages over old-style ones.
    bool Enhanced() const;
    void SetEnhanced(bool Value);
};
