// Saves every stored page of a report as a metafile of its own, enhanced or old-style by the
// unit-wide setting: "report.wmf" gives report001.wmf, report002.wmf ...
#pragma once

#include "report/export/QRExportSettings.h"

#include "report/device/QRExportFilter.h"

class TQRWMFExportFilter : public TQRExportFilter {
public:
    explicit TQRWMFExportFilter(const UnicodeString& FileName);

    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    UnicodeString GetFilterName() override;
    // Takes the base of the page files' names.
    void Start(int PaperWidth, int PaperHeight, TFont* Font) override;
    // Saves the pages of the report's device; each file is whole or not written, and
    // a failure or a cancelled run replaces none.
    void Finish() override;
    // The unit-wide text encoding, shared with the other simple filters; metafiles do not use it.
    TExportTextEncoding GetEncoding() const { return QRExportUnit::TextEncoding; }
    void SetEncoding(TExportTextEncoding Value) { QRExportUnit::TextEncoding = Value; }

    UnicodeString aBase;  // the file name without the extension of its last part
};

// The name without the extension of its last part: a dot in a folder name never cuts.
UnicodeString QRWMFBaseName(const UnicodeString& FileName);
// The file of page `PageNumber` (from 1): base, three digits, ".emf" or ".wmf".
UnicodeString QRWMFPageFileName(const UnicodeString& Base, int PageNumber, bool Enhanced);
