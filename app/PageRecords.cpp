/*
 * Turns the numbers stored in a document into values page building can use: a paper or zoom index
 * outside its table falls back to a fixed row, and counts are clamped. The record index reads the
 * document's records on demand and remembers how far it got, so a run of lookups walks them once.
 * A change of paper or kind makes it start over.
 */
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
    // Two digits are a minimum width: row 3, column 1 gives D_03_01.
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

int BoundedDigitBoxes(int figures)
{
    return std::clamp(figures, 0, MaxDigitBoxes);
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

typDocCompo* PageRecordIndex::Find(const UnicodeString& name)
{
    if (name.isEmpty())
        return nullptr;
    // Another paper or kind, or fewer records than were read, is another set of records.
    if (paper_ != document_.PaperIndex || kind_ != document_.KindIndex || taken_ > document_.Compos.GetCount()) {
        // With taken_ back at 0 the loop below reads from the first record again.
        first_.clear();
        taken_ = 0;
        paper_ = document_.PaperIndex;
        kind_ = document_.KindIndex;
    }
    for (; taken_ < document_.Compos.GetCount(); ++taken_) {
        typDocCompo* compo = document_.Compos[taken_];
        // emplace leaves an existing entry alone, so the first record of a repeated name stays the
        // answer.
        if (compo && compo->PaperIndex == paper_ && compo->KindIndex == kind_ && !compo->Name.isEmpty())
            first_.emplace(compo->Name, compo);
    }
    const auto found = first_.find(name);
    return found == first_.end() ? nullptr : found->second;
}
