// The fixed tables that name everything a document can hold: page objects, grid columns,
// document kinds, paper formats, object types and zoom steps. A row's index always equals its
// position, so a stored index addresses its row directly.
#pragma once

#include "platform/rtl/System.h"

#include <cstdint>

// Text alignment of page-object records and catalogue rows, one byte as stored in files.
enum typDocAlignment : std::uint8_t {
    DocAlignLeft = 0,
    DocAlignRight = 1,
    DocAlignCenter = 2,
};

// Object types: indexes into CompoTypeDefs and the values records hold in ObjectType.
enum typObjectType : std::int32_t {
    otUnknown = 0,
    otLabel = 1,      // label
    otEdit = 2,       // text field
    otNumEdit = 3,    // number field
    otMoneyEdit = 4,  // money field with digit boxes
    otImage = 5,      // stamp or logo picture
    otVLine = 6,      // vertical line
    otCLine = 7,      // horizontal line
    otGrid = 8,       // the item grid
    otCell = 9,       // a column record of the item grid (no control of its own)
};

// Document kinds: indexes into KindDefs and into the document's data records.
enum typKindIndex : std::int32_t {
    kindBill = 0,       // 請求書
    kindDelivered = 1,  // 納品書
    kindEstimated = 2,  // 見積書
};

// Rows that code names directly.
constexpr std::int32_t PaperIndexA4P = 2;  // A4 portrait: the fallback and start paper
constexpr std::int32_t ZoomIndex100 = 1;   // 100 %: the start zoom
constexpr std::int32_t ZoomIndex60 = 5;    // 60 %: the fallback zoom

// One page object of the catalogue.
struct typCompoDef {
    // Row position, 0-47.
    std::int32_t Id;
    // Name of the control, of its records, of its file sections and of its data key.
    UnicodeString Name;
    // Object type (typObjectType).
    std::int32_t ObjectType;
    // Default alignment (typDocAlignment).
    std::uint8_t Alignment;
    // Default border: 1 framed, 0 not.
    std::uint8_t Border;
    // Caption a new label record starts with. Row 0's caption follows the current kind's title.
    UnicodeString Caption;
    // Text shown while the label's or field's own text is empty.
    UnicodeString Placeholder;
    // The object's name as the user sees it.
    UnicodeString DisplayName;
    // Visible flag of a record made from the layout template.
    bool Shown;
};

// One column of the item grid.
struct typGridColDef {
    // Header text.
    UnicodeString Header;
    // Default alignment (typDocAlignment).
    std::uint8_t Alignment;
};

// One document kind.
struct typKindDef {
    // Row position.
    std::int32_t Index;
    // Code in document files ("BILL" ...).
    UnicodeString Code;
};

// One paper format.
struct typPaperDef {
    // Row position; even rows are portrait, odd rows landscape.
    std::int32_t Index;
    // Code in document files and menu item names ("A4P" ...).
    UnicodeString Code;
    // Text of the status bar ("A4縦" ...).
    UnicodeString DisplayText;
    // The report engine's paper size: A3 8, A4 9, A5 11, B4 12, B5 13, custom 69.
    std::uint8_t PaperSize;
    // Page orientation: 0 portrait, 1 landscape.
    std::uint8_t Orientation;
    // Page width in millimetres for the custom size (0 for named sizes), in the row's orientation.
    double Width;
    // Page length in millimetres for the custom size (0 for named sizes), in the row's orientation.
    double Length;
};

// One object type.
struct typCompoTypeDef {
    // Row position: the number records hold.
    std::int32_t Index;
    // Code in document files ("LABEL" ...).
    UnicodeString Code;
};

// One zoom step.
struct typZoomDef {
    // Row position; the steps run from the largest to the smallest.
    std::int32_t Index;
    // Code in document files and menu item names ("Z100" ...).
    UnicodeString Code;
    // Zoom in percent.
    std::int32_t Percent;
};

// Row counts of the tables.
constexpr int CompoDefCount = 48;
constexpr int GridColDefCount = 6;
constexpr int KindDefCount = 3;
constexpr int PaperDefCount = 12;
constexpr int CompoTypeDefCount = 10;
constexpr int ZoomDefCount = 11;
// Number of label rows (ids 0-22), which are also the label texts of a kind's data.
constexpr int LabelDefCount = 23;

// The page-object catalogue. Writable only because FindCompoDef keeps row 0's caption at the
// current kind's title; nothing else changes it.
extern typCompoDef CompoDefs[CompoDefCount];
// The item grid's columns, by column number.
extern const typGridColDef GridColDefs[GridColDefCount];
// The document kinds, by kind index.
extern const typKindDef KindDefs[KindDefCount];
// The paper formats, by paper index.
extern const typPaperDef PaperDefs[PaperDefCount];
// The object types, by object type number.
extern const typCompoTypeDef CompoTypeDefs[CompoTypeDefCount];
// The zoom steps, by zoom index.
extern const typZoomDef ZoomDefs[ZoomDefCount];
// The title of each kind ("請 求 書" ...), by kind index.
extern const UnicodeString KindTitles[KindDefCount];
