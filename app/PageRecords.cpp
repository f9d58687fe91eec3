#include "PageRecords.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

const typPaperDef& CurrentPaperDef(const typDocument& document)
{
    const int index = document.PaperIndex;
    return PaperDefs[index >= 0 && index < PaperDefCount ? index : 2];
}

int CurrentZoomPercent(const typDocument& document)
{
    const int index = document.ZoomIndex;
    return ZoomDefs[index >= 0 && index < ZoomDefCount ? index : 5].Percent;
}

UnicodeString GridColumnName(int row, int col)
{
    return SPrintf("D_%02d_%02d", row, col);
}

UnicodeString GridColumnHeader(int col)
{
    return col >= 0 && col < GridColDefCount ? GridColDefs[col].Header : UnicodeString();
}

std::uint8_t GridColumnAlignment(int col)
{
    return col >= 0 && col < GridColDefCount ? GridColDefs[col].Alignment : std::uint8_t(DocAlignLeft);
}

int BoundedGridRows(int rows)
{
    return std::clamp(rows, 2, MaxGridRows);
}

int BoundedGridCols(int cols)
{
    return std::clamp(cols, 1, MaxGridCols);
}

TAlignment DocAlignmentToAlignment(std::uint8_t alignment)
{
    switch (alignment) {
    case DocAlignRight:
        return taRightJustify;
    case DocAlignCenter:
        return taCenter;
    default:
        return taLeftJustify;
    }
}
