// What a filter asks of the report run that feeds it.
#pragma once

class TQRExportFilter;

// True when the run exporting through the filter was cancelled (by the report or at its progress
// window): the filter then leaves the file that was there as it was.
bool QRExportRunCancelled(const TQRExportFilter& Filter);
