// The report classes that form descriptions may name, with their published properties: a report
// layout stored in form data is read through these tables.
#pragma once

#include "report/device/QRPrinterSettings.h"

#include <utility>
#include <vector>

// Registers every report class once (the engine's start calls it).
void RegisterReportFormClasses();

// The groups of classes, each registered where its classes are built.
void RegisterReportModelClasses();    // the report, bands and printable base
void RegisterTextControlClasses();    // labels and memos
void RegisterGraphicControlClasses(); // shapes and images
void RegisterDataTextClasses();       // data, expression and system-data texts
void RegisterPreviewControlClasses(); // the preview control
void RegisterExtraReportClasses();    // sub-detail bands and label-sheet reports
void RegisterRichTextClasses();       // rich text
void RegisterExtendedControlClasses(); // extended controls that follow their band
void RegisterGridReportClasses();      // grid reports
void RegisterWebControlClasses();      // web-only controls and the style controller

// The paper sizes by their stored names, in the order of TQRPaperSize.
std::vector<std::pair<const char*, TQRPaperSize>> QRPaperSizeNames();
