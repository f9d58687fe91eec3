// The components of the simple filters (comma-separated text, old-style spreadsheet, plain text,
// rich text, metafile pages), which make their filter class known to the engine's filter
// registry while they exist. Their properties are views of the settings the filters share.
#pragma once

#include "report/export/QRExportFilterComponent.h"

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
