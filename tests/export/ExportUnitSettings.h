// The export units' settings, shared by every filter component of their kind, put back when a
// test that changes them ends.
#pragma once

#include "report/export/QRExportSettings.h"
#include "report/export/html/QRHTMLDocumentFilter.h"
#include "report/export/html/QRHTMLFilter.h"
#include "report/export/pdf/QRPDFFilter.h"
#include "report/export/text/QRXLSXFilter.h"
#include "report/export/xdoc/QRXMLSFilter.h"

namespace exporttest {

// Keeps the export units' settings and puts them back when it goes.
struct UnitSettingsRestore {
    TExportTextEncoding simple = QRExportUnit::TextEncoding;
    char16_t separator = QRExportUnit::Separator;
    bool xlColumns = QRExportUnit::UseXLColumns;
    bool enhanced = QRExportUnit::Enhanced;
    TExportTextEncoding xml = QRXMLUnit::TextEncoding;
    TExportTextEncoding pdf = QRPDFFilt::TextEncoding;
    UnicodeString codepage = QRPDFFilt::Codepage;
    bool suppressDateTime = QRPDFFilt::SuppressDateTime;
    UnicodeString sheet = QRXLSXUnit::WorkSheetname;
    int sheetMargin = QRXLSXUnit::SheetLeftMargin;
    bool compat = QRXLSXUnit::QR506Compat;
    TExportTextEncoding html = QRHTMLFilterUnit::TextEncoding;
    ~UnitSettingsRestore()
    {
        QRExportUnit::TextEncoding = simple;
        QRExportUnit::Separator = separator;
        QRExportUnit::UseXLColumns = xlColumns;
        QRExportUnit::Enhanced = enhanced;
        QRXMLUnit::TextEncoding = xml;
        QRPDFFilt::TextEncoding = pdf;
        QRPDFFilt::Codepage = codepage;
        QRPDFFilt::SuppressDateTime = suppressDateTime;
        QRPDFFilt::MetaData().Clear();
        QRXLSXUnit::WorkSheetname = sheet;
        QRXLSXUnit::SheetLeftMargin = sheetMargin;
        QRXLSXUnit::QR506Compat = compat;
        QRHTMLFilterUnit::TextEncoding = html;
        QRHTMLFilterUnit::ResetOptions();
    }
};

} // namespace exporttest
