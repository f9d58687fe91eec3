// Where the preview's Save writes: the name its dialog proposes, the extension a chosen name
// stands for, and the export filter registered for that extension.
#pragma once

#include "report/core/RororAvu.h"
#include "report/device/QRExportFilter.h"

// The file extensions of the save types, with their dots, in TPrevSaveType order.
extern const UnicodeString QRSaveExtensions[9];
// The page file's extension.
extern const UnicodeString QRPageFileExtension;

// What a chosen name is saved as.
struct TQRSaveChoice {
    // The name to write, ending in "." + Ext.
    UnicodeString FileName;
    // Upper case, without the dot, at most four characters.
    UnicodeString Ext;
};

// The save dialog's proposed name, "*" and the default type's extension; "*.VOR" when no filter
// is registered for that type, so that the proposal always saves something.
UnicodeString QRProposedSaveName(TPrevSaveType defaultType, const TQRExportFilterLibrary* library);
// The extension a name chosen with the dialog's filter entry (1-based) saves as. A name without
// an extension takes the entry's one ("VOR" for the first, a registered filter's for the others,
// else the default type's) and receives it.
TQRSaveChoice QRSaveChoice(const UnicodeString& chosenName, int filterIndex, TPrevSaveType defaultType,
                           const TQRExportFilterLibrary* library);
// The registered filter that writes files of this extension ("HTML" is written by the filter
// registered for "HTM", "XML" by the one registered for "QRX"), or nullptr.
TQRExportFilterLibraryEntry* QRSaveFilterFor(const UnicodeString& ext, const TQRExportFilterLibrary* library);
// The name handed to the filter: the spreadsheet filter reads a leading "+++" as its mark.
UnicodeString QRFilterFileName(const UnicodeString& fileName, const UnicodeString& ext);
