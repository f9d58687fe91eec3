// One text of a page as a grid-type export filter received it.
#pragma once

#include "report/device/QRExportFilter.h"

#include "platform/graphics/GraphicsObjects.h"

#include <memory>

class TTextEntry : public TObject {
public:
    UnicodeString FText;  // the printed line
    Extended XPos = 0;  // 0.1 mm on arrival, the column number once the page is converted
    Extended YPos = 0;  // 0.1 mm on arrival, the line number once the page is converted
    TAlignment FAlignment = taLeftJustify;  // which edge or the centre the position anchors
    std::unique_ptr<TFont> TextFont;  // a copy of the font it came with
    int Column = 0;                   // the control's spreadsheet column (records only), else 0
    TExportType ExportAs = exptText;  // as the control's record says, else text
};
