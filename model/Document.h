// The document in memory: page-object records of every paper and kind, and the data of the
// three document kinds with their item rows, label texts and pictures.
#pragma once

#include "DocRow.h"
#include "NullTypes.h"
#include "PtrList.h"

#include "platform/rtl/FileStamp.h"
#include "platform/rtl/System.h"

#include <array>
#include <cstdint>

class TBitmap;

// The face a page object gets when nothing else is said.
inline UnicodeString DefaultFontFace()
{
    return QStringLiteral("ＭＳ Ｐゴシック");
}

// Font of a page object; stored in files as "face,size,colour,bold,italic,underline".
struct typFontInfo {
    // Font face.
    UnicodeString Name = DefaultFontFace();
    // Size in points at 100 % zoom; the screen scales it by the zoom.
    std::int32_t Size = 9;
    // Colour in the class library's RGB form (red in the low byte; 0 is black).
    std::int32_t Color = 0;
    // Bold face.
    bool Bold = false;
    // Italic face.
    bool Italic = false;
    // Underlined.
    bool Underline = false;
};

// One page object on one paper in one document kind. Copies are whole (the layout upgrade of
// old files makes new records as copies of others). Every field starts at 0, false or empty,
// apart from the font.
class typDocCompo {
public:
    // An empty record: no name, no caption, the default font, every number 0 and flag false.
    typDocCompo() = default;
    typDocCompo(const typDocCompo&) = default;
    typDocCompo& operator=(const typDocCompo&) = default;
    virtual ~typDocCompo() = default;

    // Paper of the record: index into the paper table.
    std::int32_t PaperIndex = 0;
    // Document kind of the record: index into the kind table.
    std::int32_t KindIndex = 0;
    // Object type: index into the object-type table.
    std::int32_t ObjectType = 0;
    // Page-object name: the catalogue name, or "D_rr_cc" for a grid column; also the control's name.
    UnicodeString Name;
    // Text alignment: 0 left, 1 right, 2 centre.
    std::uint8_t Alignment = 0;
    // Border drawn.
    bool Border = false;
    // Shown on the page.
    bool Visible = false;
    // Printed.
    bool Print = false;
    // Left edge in millimetres.
    Extended Left = 0;
    // Top edge in millimetres.
    Extended Top = 0;
    // Width in millimetres.
    Extended Width = 0;
    // Height in millimetres.
    Extended Height = 0;
    // Font.
    typFontInfo Font;
    // Text of a label; header text of a grid column.
    UnicodeString Caption;
    // Row count of the item grid.
    std::int32_t RowNum = 0;
    // Column count of the item grid.
    std::int32_t ColNum = 0;
    // Number of digit boxes of a money field.
    std::int32_t Figures = 0;
    // Separator lines between the digit boxes.
    bool FigureLine = false;
    // Stacking-order number, 1 for the rearmost; stored in files as "ZORDER".
    std::int32_t ZOrder = 0;
};

// A reference to a page-object record ordered by its stacking number, for lists that restore
// the stacking order of the page; such a list owns the references, never the records.
struct typDocCompoRef {
    // The record referred to.
    typDocCompo* Compo = nullptr;
    // Ascending stacking number.
    static bool Precedes(const typDocCompoRef& a, const typDocCompoRef& b) { return a.Compo->ZOrder < b.Compo->ZOrder; }
    // Equal stacking numbers.
    static bool Equals(const typDocCompoRef& a, const typDocCompoRef& b) { return a.Compo->ZOrder == b.Compo->ZOrder; }
};

// The data of one document kind. It owns its rows and its three bitmaps, which always exist
// (possibly empty).
class typDocData {
public:
    // Number of label texts: one per label of the catalogue, BillLabel (0) to TransferLabel2 (22).
    static constexpr int LabelCount = 23;

    // Empty data: unset dates and amounts, empty texts, no rows, three empty bitmaps.
    typDocData();
    typDocData(const typDocData&) = delete;
    typDocData& operator=(const typDocData&) = delete;
    ~typDocData();

    // Date: year (unset when not given).
    typNullInt Year = NullIntValue;
    // Date: month.
    typNullInt Month = NullIntValue;
    // Date: day.
    typNullInt Day = NullIntValue;
    // Document number.
    UnicodeString Number;
    // Customer name.
    UnicodeString CustomerName;
    // Subject.
    UnicodeString Subject;
    // The amount shown under the amount caption.
    typNullAmount Money = NullAmountValue;
    // Subtotal.
    typNullAmount Subtotal = NullAmountValue;
    // Consumption tax.
    typNullAmount Tax = NullAmountValue;
    // Total.
    typNullAmount Total = NullAmountValue;
    // Customer postal code.
    UnicodeString CustomerZipCode;
    // Customer address, first line.
    UnicodeString CustomerAddress1;
    // Customer address, second line.
    UnicodeString CustomerAddress2;
    // Customer telephone.
    UnicodeString CustomerTEL;
    // Customer fax.
    UnicodeString CustomerFAX;
    // Item rows in row order; the list owns them.
    typPtrList<typDocRow> Rows;
    // Label texts; entry i belongs to the label whose catalogue id is i.
    std::array<UnicodeString, LabelCount> Labels;
    // Picture of the first stamp (owned, never null).
    TBitmap* Stamp1 = nullptr;
    // Picture of the second stamp (owned, never null).
    TBitmap* Stamp2 = nullptr;
    // Picture of the logo (owned, never null).
    TBitmap* Logo = nullptr;
    // Consumption tax ratio in percent, as text.
    UnicodeString TaxRatio;

    // Empties everything but the tax ratio; the three bitmaps are replaced by new empty ones.
    void Reset();
    // Carries another kind's dates, number, customer, subject, amounts and rows (as new rows)
    // into this one; labels, pictures and tax ratio stay, since every kind keeps its own.
    void CopyFrom(const typDocData& source);
    // Exchanges everything with another record, pictures and rows included; nothing is allocated.
    void Swap(typDocData& other) noexcept;

private:
    // Replaces the three bitmaps by new empty ones, in the order stamp 1, stamp 2, logo.
    void RenewBitmaps();
};

// The document: current paper, zoom and kind, the page-object records of every paper and kind,
// and the data of each kind.
class typDocument {
public:
    // Number of document kinds.
    static constexpr int KindCount = 3;

    // An untitled, unmodified document without records; indexes and version 0.
    typDocument() = default;
    typDocument(const typDocument&) = delete;
    typDocument& operator=(const typDocument&) = delete;
    // Destroys the data records (kind 2 first), then the page-object records.
    ~typDocument() = default;

    // Path of the open document file; empty for a new document.
    UnicodeString FileName;
    // Current paper: index into the paper table.
    std::int32_t PaperIndex = 0;
    // Current zoom step: index into the zoom table.
    std::int32_t ZoomIndex = 0;
    // Current document kind: index into the kind table and into Data.
    std::int32_t KindIndex = 0;
    // Page-object records of all papers and kinds, in the order they were added; owned.
    typPtrList<typDocCompo> Compos;
    // The data of each kind, by kind index.
    std::array<typDocData, KindCount> Data;
    // Changes not yet saved. Entry-field edits and layout commands set it; reading a document's
    // data, saving and a new document clear it; switching the kind leaves it alone.
    bool Modified = false;
    // Format version of the document file that was read.
    std::int32_t Version = 0;
    // The file as it was when the document was read from it or last saved to it: a save over it
    // can then tell that another program wrote it since, and whether what it wrote differs.
    TFileStamp FileStamp;
    // The backup of the file holds what another program saved there, which a save of this
    // document then wrote over: this document's own saves keep it while it keeps its file.
    bool BackupHoldsOtherSave = false;

    // Destroys every page-object record; the list keeps its storage.
    void ClearCompos();
    // Resets the data of every kind, in kind order.
    void ResetAllData();
    // The data record of the current kind.
    typDocData& CurrentData() { return Data[static_cast<std::size_t>(KindIndex)]; }
    // Exchanges everything with another document, so that one read aside replaces this one at
    // once; nothing is allocated.
    void Swap(typDocument& other) noexcept;
};
