// How the text of a field or an item-table cell fits the room it has on paper, decided once in
// millimetres at the faces' own (unhinted) widths: the page at every zoom, the preview, the print
// and the PDF all draw this one decision, so none of them shows another part of a text or
// another number than the others.
//
// A figure (the number and money fields, the table's quantity, price and amount) is drawn whole:
// in its field's type, else in the largest smaller type that holds it, down to a floor; a figure
// that even the floor cannot hold is marked "#" across its room, as spreadsheets mark a column too
// narrow for its number. Any other text keeps the characters the room holds, from the end its
// alignment holds on to (the left end, the right end, or the middle for a centred one).
#pragma once

#include "model/Document.h"
#include "platform/rtl/System.h"

// The smallest type a figure is set in: half its field's size, and never less than 6 points
// (the size of the small print on a receipt, which still reads at arm's length). A field set in
// less than 6 points keeps its own size.
constexpr double FigureFloorShare = 0.5;
constexpr int FigureFloorPoints = 6;
// What a text's width counts beyond the faces' own widths when it is fitted: the screen draws in
// whole pixels with hinted advances, up to about 6 % wider at the usual sizes at 100 %, and the
// part of a text the screen shows must be the whole of what it decided.
constexpr double FitMargin = 0.06;
// The mark of a figure that does not fit.
constexpr char16_t NoFitMark = u'#';

// The decision for one text.
struct TFieldFit {
    // The characters drawn: the text, the part of it the room holds, or the mark.
    UnicodeString Text;
    // The type size in points at 100 % zoom.
    int Points = 0;
    // A figure that did not fit even in the smallest type: Text is the mark.
    bool Marked = false;
    // The size of the field's own type, in points at 100 % zoom.
    int OwnPoints = 0;
    // Points as a share of the field's own size.
    double Scale() const { return OwnPoints > 0 ? double(Points) / OwnPoints : 1.0; }
};

// A figure in `roomMM`: whole in the font's size or the largest smaller one down to the floor,
// else marked. An empty figure stays empty.
TFieldFit FitFigure(const UnicodeString& figure, const typFontInfo& font, Extended roomMM);
// A text in `roomMM`, on one line (up to its first line break): whole when it fits, else the
// characters the room holds from the end `alignment` keeps (0 left, 1 right, 2 the middle).
TFieldFit FitText(const UnicodeString& text, const typFontInfo& font, Extended roomMM, int alignment);
// True when a row of `boxes` digit boxes, one character a box from the right, holds the figure:
// what it leaves out on the left is no more than a yen sign or blanks.
bool FigureFitsDigitBoxes(const UnicodeString& figure, int boxes);
// A figure in a row of `boxes` digit boxes: as it stands when they hold it, else a mark in every box.
TFieldFit FitDigitBoxes(const UnicodeString& figure, const typFontInfo& font, int boxes);

// True for the page objects whose text is a figure: the number and money fields.
bool IsFigureField(const UnicodeString& name);
// Decides a field's display text by its record: digit boxes for a money field that shows them,
// a figure for a number or money field, a text for any other.
TFieldFit FitField(const typDocCompo& record, const UnicodeString& dispText, bool digitBoxes);
// The width of an item-table column: its record's, or an even share of the table's `cols` columns
// when it has none.
Extended CellWidthMM(const typDocCompo& table, const typDocCompo* column, int cols);
// True for the item-table cells whose text is a figure: an item row's quantity, unit price or
// amount.
bool IsFigureCell(int row, int col);
// Decides a figure cell's display text in the table's font: in the column's digit boxes when its
// record (nullptr when it has none) shows them, else in the cell's `widthMM` less its insets.
TFieldFit FitCell(const typFontInfo& tableFont, const typDocCompo* column, Extended widthMM, const UnicodeString& dispText);
