// The layout side of a document's settings text: the section "SETTING" and one section per
// page-object record, both ways, and the upgrade of older format versions.
#pragma once

#include "Document.h"
#include "PtrList.h"

#include "platform/rtl/System.h"

class TMemIniFile;

// The format version that SaveDocFile writes and the upgrade brings older files to.
constexpr std::int32_t CurrentDocVersion = 2;

// What the layout side of a settings text holds.
struct typDocLayout {
    // Paper, kind and zoom indexes and format version, from "SETTING" or its defaults.
    std::int32_t PaperIndex = 0;
    std::int32_t KindIndex = 0;
    std::int32_t ZoomIndex = 0;
    std::int32_t Version = 0;
    // Records of every page-object section, in section order; owned.
    typPtrList<typDocCompo> Compos;
};

// Reads "SETTING" and every page-object section. Unknown codes fall back to A4 portrait,
// BILL and 60 %; sections that are no page object are passed over.
void ReadDocLayout(const TMemIniFile& ini, typDocLayout& layout);

// Writes "SETTING" from the document's paper, zoom and kind (version 2).
void WriteDocSettings(TMemIniFile& ini, const typDocument& document);

// Writes one section per named record of the document, in list order.
void WriteDocCompos(TMemIniFile& ini, const typDocument& document);

// Brings the item grid of every paper and kind up to format version 2: from version 0 the unit
// column is inserted as column 3 in each group that holds "Grid" and the header cells
// "D_00_02" to "D_00_04" but no "D_00_05"; from version 1 (or after that step) the header cells
// that exist get the column alignments of the grid table. A group lacking the records of a step
// is passed over. Versions above 2 are left alone.
void UpgradeDocLayout(typDocument& document);
