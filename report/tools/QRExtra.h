// Services around the report component: the font sizes its dialogs offer, and report definition
// files read at run time.
#pragma once

#include "platform/rtl/Classes.h"

class TComboBox;
class TForm;
class TRororAvu;

// Fills a combo box with the font sizes a report offers, 8 to 72 points (its items replaced).
void PopulateFontSizeCombo(TComboBox* Combo);

// Most bytes of a report definition file: as many as an XML report document may hold.
inline constexpr qint64 MaxReportFileBytes = qint64(64) << 20;

// Reads a report definition file (text or binary form, plain or in a resource file) into a new
// hidden form and answers the report that is its first component. A file that cannot be read,
// that does not begin as a description does or is longer than MaxReportFileBytes (both judged
// before the rest is read), or that fails part-way, shows "Error loading report" and answers
// nullptr, leaving nothing built behind. A file whose first component is not a report answers nullptr quietly (its form
// is freed).
TRororAvu* QRLoadReport(const UnicodeString& FileName);
// Frees a report QRLoadReport gave, together with the form that holds it.
void QRFreeReport(TRororAvu* Report);
