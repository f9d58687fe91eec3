// The report controls' classes that form descriptions may name, registered group by group where
// their classes are built; the engine's registration of every report class calls them
// (RegisterReportFormClasses, report/tools/QRReportClasses.h).
#pragma once

void RegisterTextControlClasses();     // labels and memos
void RegisterGraphicControlClasses();  // shapes and images
void RegisterDataTextClasses();        // data, expression and system-data texts
void RegisterRichTextClasses();        // rich text
void RegisterExtendedControlClasses(); // extended controls that follow their band
void RegisterGridReportClasses();      // grid reports
void RegisterWebControlClasses();      // web-only controls and the style controller
