// Turns page objects into report controls on the printing form's band: frames and lines, text
// with its vertical placement, pictures, money fields as rows of digit boxes and the item table
// cell by cell. Every length is in millimetres; the report turns them into its pixels.
#pragma once

#include "model/Document.h"
#include "platform/gui/Control.h"

#include <utility>
#include <vector>

class TPicture;
class TQRBand;
class TQRImage;
class TQRLabel;
class TQRPrintable;
class TQRShape;
class XnsGrid;

// Name of the probe shape whose pixel position gives frames their far edges.
inline constexpr const char* ProbeShapeName = "pQRTestShape";

// Inset of framed text, and of every item-table cell, on each side.
inline constexpr Extended TextInsetMM = 1.0;
// Inset of the character in each digit box, on each side.
inline constexpr Extended DigitInsetMM = 0.2;
// Height of a horizontal line object.
inline constexpr Extended LineHeightMM = 0.5;
// Room a label sized to its text keeps beyond it: a printer rounds a line's height to its own
// pixels, and a line taller than its label is not printed at all (about two pixels at 150 dpi).
inline constexpr Extended LineRoomMM = 0.3;
// Room a text kept on one line gets beyond its width at the printer's measure, for the PDF's own
// measure of the same text.
inline constexpr Extended OneLineSlackMM = 0.2;
// Width of the dotted lines between digit boxes.
inline constexpr Extended SeparatorWidthMM = 0.5;

// How a text taller than its box is placed.
enum class TTallText {
    KeepBox,     // a label: the box stays, the text is cut
    GrowUpward,  // a field: the text's height, its bottom on the box's bottom
};

// Adds report controls to a band, in order (the band prints its children in creation order, so a
// frame added before a text lies beneath it).
class TReportControlBuilder {
public:
    // Builds on `band`, taking its probe shape when it has one.
    explicit TReportControlBuilder(TQRBand* band);

    // A rectangle at (left, top); its right and bottom edges land on the pixels a left or top
    // edge at left + width and top + height would, so adjacent frames share their edges.
    TQRShape* AddFrame(Extended left, Extended top, Extended width, Extended height, bool clearBrush = false);
    // A shape object: a line 0.5 mm high for a horizontal-line record, else a rectangle frame.
    TQRShape* AddShape(const typDocCompo& record);
    // A text in the box, inset 1 mm on the left and right when `framed`, placed vertically by
    // its height: centred when shorter, as `tall` says when taller (a label keeps its box, but
    // one lower than a line gets a line's height, overflowing downward); a label sized to its
    // text keeps LineRoomMM more where it can. A label's text wider than
    // the box is broken into lines that fill the whole box, unless `shownWhole` says that the
    // page shows it whole on its one line: its box then grows to hold that line at the printer's
    // measure.
    TQRLabel* AddText(Extended left, Extended top, Extended width, Extended height, const typFontInfo& font,
                      int alignment, const UnicodeString& text, bool framed, TTallText tall, bool shownWhole = false);
    // A picture box; it stays empty unless `picture` has a size.
    TQRImage* AddImage(Extended left, Extended top, Extended width, Extended height, const TPicture* picture);
    // A row of `figures` digit boxes (at most MaxDigitBoxes) over the rectangle: the text
    // right-aligned one character a box (only its last characters when longer), dotted lines
    // between the boxes, and the outer frame (alone when `figures` is below 1).
    void AddDigitBoxes(Extended left, Extended top, Extended width, Extended height, const typFontInfo& font,
                       int figures, const UnicodeString& text);
    // A figure's one line in a box: inset 1 mm on the left and right, centred on the box's
    // height, kept on one line as AddText keeps a text the page shows whole.
    TQRLabel* AddFigureLine(Extended left, Extended top, Extended width, Extended height, const typFontInfo& font,
                            int alignment, const UnicodeString& text);
    // The item table: one frame and one text (or a row of digit boxes, when the column has
    // separator lines and at least one box) per cell, in the table record's font (a cell too low
    // for a line inside its insets gets the line centred on it); an item row's figure as the
    // fitting rule decides it for its cell (FitCell). `columns[c]` is column c's record, or
    // nullptr (the table's width is then shared evenly). Returns the cells (row, column) whose
    // figure is marked as not fitting.
    std::vector<std::pair<int, int>> AddItemTable(XnsGrid* grid, const typDocCompo& table,
                                                  const std::vector<const typDocCompo*>& columns);

    // The band built on.
    TQRBand* Band() const { return band_; }

private:
    // Sets a control's box in millimetres.
    static void place(TQRPrintable* control, Extended left, Extended top, Extended width, Extended height);
    // A label with the font and text, sized to its text; returns its height in millimetres.
    TQRLabel* measuredLabel(const typFontInfo& font, TAlignment alignment, const UnicodeString& text, Extended* height);
    // Widens the box (left, width), inset by `inset` on each side, about the alignment until the
    // measured label's one line fits it at the printer's measure with room for the PDF's; a
    // widened label turns clear, so that it covers nothing beside it.
    static void keepOneLine(TQRLabel* label, TAlignment alignment, Extended inset, Extended& left, Extended& width);

    TQRBand* band_;
    TQRShape* probe_ = nullptr;
};

// Puts the probe shape on the band (5 x 5 pixels at its corner); the band owns it.
TQRShape* AddProbeShape(TQRBand* band);

// The text alignment of a record's alignment number (0 left, 1 right, 2 centre; others left).
TAlignment RecordAlignment(int alignment);
