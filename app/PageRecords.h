// Small rules shared by page building and the exchange: the current paper and zoom of a
// document, the item grid's column records and bounds, and alignment codes.
#pragma once

#include "model/Catalogue.h"
#include "model/DocFileLimits.h"
#include "model/Document.h"
#include "platform/gui/Control.h"

#include <QHashFunctions>
#include <cstdint>
#include <unordered_map>

// Row and column counts a grid record may ask for: what the program itself makes. A file
// asking for more gets these.
constexpr int MaxGridRows = MaxDocGridRows;
constexpr int MaxGridCols = MaxDocGridCols;
// Digit boxes a money field may ask for: what a document may carry.
constexpr int MaxDigitBoxes = MaxDocDigitBoxes;
// Font size in points a record may ask for.
constexpr int MaxFontPoints = 1000;

// The paper row of the document's paper; an index outside the table gives A4 portrait.
const typPaperDef& CurrentPaperDef(const typDocument& document);
// The zoom percent of the document's zoom step; an index outside the table gives 60.
int CurrentZoomPercent(const typDocument& document);
// The name of the grid cell record of a row and column: "D_rr_cc".
UnicodeString GridColumnName(int row, int col);
// The default header of a grid column; columns past the catalogue's six get none.
UnicodeString GridColumnHeader(int col);
// The default alignment of a grid column; columns past the catalogue's six are left aligned.
std::uint8_t GridColumnAlignment(int col);
// A record's row count within 2 (header and one row) and MaxGridRows.
int BoundedGridRows(int rows);
// A record's column count within 1 and MaxGridCols.
int BoundedGridCols(int cols);
// A record's digit-box count within 0 and MaxDigitBoxes.
int BoundedDigitBoxes(int figures);
// Record alignment (0 left, 1 right, 2 centre) to a control's alignment; unknown codes are left.
TAlignment DocAlignmentToAlignment(std::uint8_t alignment);

// The records of the document's current paper and kind by name, for a run of many lookups: the
// first record of a name answers, as FindCompo's walk does. Records appended to the document
// meanwhile are taken in at the next lookup; no record may be removed, inserted before others or
// renamed while an index is in use.
class PageRecordIndex {
public:
    // An index over the document's records; it reads them at the first lookup.
    explicit PageRecordIndex(const typDocument& document) : document_(document) {}
    // The record of exactly that name, or nullptr (always for an empty name).
    typDocCompo* Find(const UnicodeString& name);

private:
    const typDocument& document_;
    std::int32_t paper_ = -1;
    std::int32_t kind_ = -1;
    std::int32_t taken_ = 0;
    std::unordered_map<UnicodeString, typDocCompo*> first_;
};
