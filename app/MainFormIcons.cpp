/*
 * Paints the main form's button and menu pictures with canvas calls and hands them to the
 * controls. A picture's TMainFormIcon number ties everything together: it picks the case in draw,
 * the slot in a PictureSet and the position in an image list. ApplyMainFormPictures draws the
 * buttons' pictures and gives the popup items their image indexes. FillMainFormPopupPictures later
 * draws the whole set into the image lists those indexes point to, so it has to run before a popup
 * shows its pictures.
 */
#include "MainFormIcons.h"

#include "MainForm.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GlyphDrawing.h"
#include "platform/graphics/TextModes.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"

#include <memory>
#include <vector>

namespace {

// TColor holds blue, green and red from the high byte down, so 0x40C0F0 is red F0, green C0, blue
// 40: a yellow.
constexpr TColor ink = 0x202020;
constexpr TColor paper = clWhite;
constexpr TColor folder = 0x40C0F0;   // yellow folder
constexpr TColor disk = 0x905020;     // blue disk
constexpr TColor warn = 0x2020D0;     // red
constexpr TColor accent = 0xB05010;   // blue lines and arrows
constexpr TColor shade = 0xA0A0A0;

using glyph::brush;
using glyph::line;
using glyph::pen;

// A sheet with a folded top-right corner.
void sheet(TCanvas* c, int left, int top, int right, int bottom, bool lines = false)
{
    pen(c, ink);
    brush(c, paper);
    // The right and bottom edges are exclusive: sheet(c, 3, 1, 14, 15) reaches x 13 and y 14, and
    // its corner is cut from (10, 1) to (13, 4).
    c->Polygon({{left, top}, {right - 4, top}, {right - 1, top + 3}, {right - 1, bottom - 1}, {left, bottom - 1}});
    line(c, right - 4, top, right - 4, top + 3);
    line(c, right - 4, top + 3, right - 1, top + 3);
    if (!lines)
        return;
    pen(c, shade);
    // Starts below the fold and stops short of the bottom edge; a sheet from 1 to 15 gets lines at
    // y 6, 8, 10 and 12. The pen stays on shade, so a caller that draws on must set its own.
    for (int y = top + 5; y < bottom - 2; y += 2)
        line(c, left + 2, y, right - 3, y);
}

// Four text lines aligned left (0), centred (1) or right (2).
void textLines(TCanvas* c, int alignment)
{
    pen(c, ink);
    static const int widths[] = {12, 8, 12, 6};
    for (int k = 0; k < 4; ++k) {
        const int w = widths[k];
        // The text area runs from x 2 to 14 with its middle at 8. A width of 8 starts at 2, 4 or 6
        // for left, centre and right, while a width of 12 starts at 2 in all three, so only the
        // short lines show the alignment.
        const int left = alignment == 0 ? 2 : alignment == 1 ? 8 - w / 2 : 14 - w;
        const int y = 3 + k * 3;
        line(c, left, y, left + w, y);
        line(c, left, y + 1, left + w, y + 1);
    }
}

// Painted from back to front: the silver body covers the foot of the upper sheet, and the lower
// sheet then covers part of the body.
void printer(TCanvas* c)
{
    pen(c, ink);
    brush(c, paper);
    c->Rectangle(4, 1, 12, 7);
    brush(c, clSilver);
    c->Rectangle(1, 6, 15, 12);
    brush(c, paper);
    c->Rectangle(4, 10, 12, 15);
    brush(c, clLime);
    c->Rectangle(12, 8, 14, 9);
}

// A framed picture: sky, sun and a hill.
void picture(TCanvas* c)
{
    pen(c, ink);
    brush(c, 0xF0D8B0);
    c->Rectangle(1, 2, 15, 14);
    // Pen and brush share one colour here and for the sun, so neither shape gets the ink outline
    // of the frame.
    pen(c, 0x30A030);
    brush(c, 0x30A030);
    c->Polygon({{2, 12}, {6, 7}, {9, 10}, {11, 8}, {14, 12}});
    pen(c, 0x00C0F0);
    brush(c, 0x00C0F0);
    c->Ellipse(10, 3, 14, 7);
}

// Draws over whatever is already there, so it comes last in a picture; size is the distance
// between the ends, so cross(c, 4, 4, 8) runs from 4 to 12.
void cross(TCanvas* c, int left, int top, int size)
{
    pen(c, warn, 2);
    line(c, left, top, left + size, top + size);
    line(c, left + size, top, left, top + size);
}

// Two overlapping squares; the one drawn last lies in front.
void stacked(TCanvas* c, bool frontFilled)
{
    pen(c, ink);
    // The accent square is the one that moves in front or behind; the squares share the area from
    // 6 to 10, where the second one hides the first.
    brush(c, frontFilled ? paper : accent);
    c->Rectangle(1, 1, 10, 10);
    brush(c, frontFilled ? accent : paper);
    c->Rectangle(6, 6, 15, 15);
}

// Paints one picture on a blank canvas. The coordinates are fixed numbers from 0 to 16 and do not
// follow MainFormIconSize, so another size would need them redrawn. Pen and brush carry over from
// one call to the next, so each step sets what it needs, and later shapes cover earlier ones.
void draw(TCanvas* c, TMainFormIcon icon)
{
    switch (icon) {
    case miNew:
        sheet(c, 3, 1, 14, 15);
        break;
    case miOpen:
        pen(c, ink);
        brush(c, folder);
        c->Polygon({{1, 3}, {6, 3}, {7, 5}, {13, 5}, {13, 14}, {1, 14}});
        // The lighter front flap goes over the folder's back, which must already be painted.
        brush(c, 0x80E0FF);
        c->Polygon({{1, 14}, {4, 8}, {15, 8}, {13, 14}});
        break;
    case miSave:
        pen(c, ink);
        brush(c, disk);
        c->Rectangle(1, 1, 15, 15);
        brush(c, paper);
        c->Rectangle(4, 1, 12, 7);
        brush(c, clSilver);
        c->Rectangle(5, 10, 11, 15);
        break;
    case miPdf:
        sheet(c, 2, 1, 14, 15, true);
        pen(c, warn);
        brush(c, warn);
        // The red label covers the lower left of the sheet, including some of its text lines, and
        // the two paper-coloured strokes go on top of it.
        c->Rectangle(0, 8, 11, 14);
        pen(c, paper);
        line(c, 2, 10, 9, 10);
        line(c, 2, 12, 7, 12);
        break;
    case miPrint:
        printer(c);
        break;
    case miCalendar:
        pen(c, ink);
        brush(c, paper);
        c->Rectangle(1, 2, 15, 15);
        brush(c, warn);
        c->Rectangle(1, 2, 15, 6);
        pen(c, shade);
        // Gives x 3, 6, 9 and 12 and y 8 and 11: two rows of four day marks below the red header.
        for (int x = 3; x < 14; x += 3)
            for (int y = 8; y < 14; y += 3)
                line(c, x, y, x + 2, y);
        break;
    case miResize:
        pen(c, ink);
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(2, 2, 14, 14);
        brush(c, ink);
        // The nine positions less the middle one leave eight handles around the frame.
        for (const int x : {1, 7, 12})
            for (const int y : {1, 7, 12})
                if (x != 7 || y != 7)
                    c->Rectangle(x, y, x + 3, y + 3);
        break;
    case miEnd:
        pen(c, ink);
        brush(c, 0x306090);
        c->Rectangle(2, 1, 11, 15);
        pen(c, accent, 2);
        line(c, 7, 8, 14, 8);
        pen(c, accent);
        brush(c, accent);
        c->Polygon({{15, 8}, {12, 5}, {12, 11}});
        break;
    case miLeftJustify:
        textLines(c, 0);
        break;
    case miCenter:
        textLines(c, 1);
        break;
    case miRightJustify:
        textLines(c, 2);
        break;
    case miBorder:
        pen(c, ink, 2);
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(2, 2, 15, 15);
        pen(c, shade);
        line(c, 5, 6, 12, 6);
        line(c, 5, 9, 12, 9);
        line(c, 5, 12, 10, 12);
        break;
    case miColSeparate:
        pen(c, ink);
        brush(c, paper);
        c->Rectangle(0, 4, 16, 13);
        pen(c, warn);
        for (const int x : {4, 8, 12})
            line(c, x, 5, x, 12);
        // The dividers at 4, 8 and 12 make boxes four wide; the ink strokes at 2, 6, 10 and 14
        // stand in the middle of them.
        pen(c, ink);
        for (const int x : {1, 5, 9, 13})
            line(c, x + 1, 6, x + 1, 11);
        break;
    case miFont:
        pen(c, ink, 2);
        line(c, 2, 14, 7, 2);
        line(c, 7, 2, 12, 14);
        line(c, 4, 10, 10, 10);
        pen(c, warn, 2);
        line(c, 1, 15, 15, 15);
        break;
    case miGrid:
        pen(c, ink);
        brush(c, paper);
        c->Rectangle(1, 2, 15, 14);
        // The header band is filled before the column lines are drawn, as it would otherwise cover
        // their upper ends.
        brush(c, 0xF0D8B0);
        c->Rectangle(1, 2, 15, 5);
        for (const int x : {5, 10})
            line(c, x, 2, x, 14);
        for (const int y : {8, 11})
            line(c, 1, y, 15, y);
        break;
    case miModifyValue:
        sheet(c, 1, 1, 11, 15, true);
        pen(c, ink);
        brush(c, folder);
        c->Polygon({{7, 13}, {14, 6}, {15, 7}, {8, 14}});
        break;
    case miHide:
        pen(c, ink);
        // The helper calls pass only colour and width, so the dotted pen and the clear brush are
        // set on the canvas directly, after the colour.
        c->Pen()->SetStyle(psDot);
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(1, 3, 15, 13);
        cross(c, 4, 4, 8);
        break;
    case miZip:
        // Two bars and a stem form the Japanese postal mark.
        pen(c, warn, 2);
        line(c, 2, 3, 14, 3);
        line(c, 2, 7, 14, 7);
        line(c, 8, 7, 8, 15);
        break;
    case miPicture:
        picture(c);
        break;
    case miNoPicture:
        picture(c);
        cross(c, 7, 7, 7);
        break;
    case miUndo:
        pen(c, accent, 2);
        c->Polyline({{13, 14}, {13, 8}, {11, 5}, {8, 4}, {5, 5}, {3, 8}});
        pen(c, accent);
        brush(c, accent);
        // The arrowhead is centred on x 3, where the curve ends, and points down.
        c->Polygon({{0, 7}, {6, 7}, {3, 11}});
        break;
    case miCut:
        pen(c, ink);
        line(c, 5, 1, 10, 9);
        line(c, 10, 1, 5, 9);
        pen(c, warn, 2);
        c->Brush()->SetStyle(bsClear);
        c->Ellipse(1, 9, 7, 15);
        c->Ellipse(9, 9, 15, 15);
        break;
    case miCopy:
        sheet(c, 1, 1, 10, 11, true);
        // Drawn second so that it overlaps the lower right of the first sheet.
        sheet(c, 6, 5, 15, 15, true);
        break;
    case miPaste:
        pen(c, ink);
        brush(c, 0x306090);
        c->Rectangle(1, 2, 12, 15);
        brush(c, clSilver);
        c->Rectangle(4, 1, 9, 4);
        sheet(c, 7, 6, 15, 16, true);
        break;
    case miDelete:
        cross(c, 3, 3, 10);
        break;
    case miSelectAll:
        pen(c, ink);
        c->Pen()->SetStyle(psDot);
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(0, 0, 16, 16);
        pen(c, accent);
        for (const int y : {4, 7, 10})
            line(c, 3, y, 13, y);
        break;
    case miToFront:
        stacked(c, true);
        break;
    case miToBack:
        stacked(c, false);
        break;
    case miFigures:
        pen(c, ink);
        brush(c, paper);
        c->Rectangle(0, 3, 16, 13);
        pen(c, accent, 2);
        line(c, 4, 5, 4, 11);
        line(c, 8, 5, 12, 5);
        line(c, 12, 5, 8, 11);
        line(c, 8, 11, 12, 11);
        break;
    // This is the number of pictures, not a picture, so nothing is drawn.
    case miIconCount:
        break;
    }
}

// The mask colour given here has to be the one fill passes to AddMasked, which makes pixels of
// that colour transparent. A drawing colour equal to it would leave holes in the picture.
std::unique_ptr<TBitmap> blank(int width, int height)
{
    return glyph::blank(width, height, MainFormIconMask);
}

// Every picture of the set, each drawn once: the buttons and both popup lists share them.
using PictureSet = std::vector<std::unique_ptr<TBitmap>>;

// Slot i holds the picture numbered i, which relies on the TMainFormIcon values running from 0 to
// miIconCount without gaps.
PictureSet drawPictureSet()
{
    PictureSet set;
    set.reserve(miIconCount);
    for (int i = 0; i < miIconCount; ++i)
        set.push_back(MainFormPicture(TMainFormIcon(i)));
    return set;
}

// The set keeps ownership of the bitmap and the button gets a plain pointer. The icon's slot must
// have been drawn beforehand, since an undrawn one holds null; a null button is skipped.
void setGlyph(TSpeedButton* button, const PictureSet& set, TMainFormIcon icon)
{
    if (button)
        button->SetGlyph(set[size_t(icon)].get());
}

void fill(TImageList* list, const PictureSet& set)
{
    if (!list)
        return;
    // Emptied first so that the pictures take positions from 0 in set order; anything left in the
    // list would shift every menu item's index.
    list->Clear();
    for (const std::unique_ptr<TBitmap>& picture : set)
        list->AddMasked(picture.get(), MainFormIconMask);
}

// Pairs a menu item's component name with its picture. The name is looked up at run time, so
// renaming the item on the form means changing it here too, or the item silently goes without a
// picture.
struct ItemPicture {
    const char* item;
    TMainFormIcon icon;
};

// The popup items that carry a picture; the others show only their caption.
constexpr ItemPicture popupPictures[] = {
    {"GridSettingMenu", miGrid},          {"ModifyValueMenu", miModifyValue}, {"NonDispObjectMenu", miHide},
    {"PrintObjectMenu", miPrint},         {"ZipToAddressMenu", miZip},        {"SetStampImage", miPicture},
    {"CancelStampImage", miNoPicture},    {"EditUndoMenu", miUndo},           {"EditCutMenu", miCut},
    {"EditCopyMenu", miCopy},             {"EditPasteMenu", miPaste},         {"EditDeleteMenu", miDelete},
    {"EditSelectAllMenu", miSelectAll},   {"LeftJustifyMenu", miLeftJustify}, {"CenterMenu", miCenter},
    {"RightJustifyMenu", miRightJustify}, {"BringToFrontMenu", miToFront},    {"SendToBackMenu", miToBack},
    {"BorderMenu", miBorder},             {"ColSeparateLineMenu", miColSeparate}, {"FigureMenu", miFigures},
    {"ModifyFontMenu", miFont},
};

} // namespace

// Returns a new bitmap that the caller owns; miIconCount gives a blank one.
std::unique_ptr<TBitmap> MainFormPicture(TMainFormIcon icon)
{
    std::unique_ptr<TBitmap> bitmap = blank(MainFormIconSize, MainFormIconSize);
    draw(bitmap->Canvas(), icon);
    return bitmap;
}

std::unique_ptr<TBitmap> MainFormDropDownArrow()
{
    std::unique_ptr<TBitmap> bitmap = blank(5, 3);
    TCanvas* c = bitmap->Canvas();
    pen(c, ink);
    // Each row starts one pixel further in and ends one earlier, spanning 0 to 5, 1 to 4 and 2 to
    // 3, which makes a small triangle pointing down.
    line(c, 0, 0, 5, 0);
    line(c, 1, 1, 4, 1);
    line(c, 2, 2, 3, 2);
    return bitmap;
}

void ApplyMainFormPictures(TMainForm* form)
{
    // The buttons' own pictures; those of the popup items wait for the first popup.
    PictureSet set(miIconCount);
    // The set has a slot for every icon, but only those listed here are drawn and the rest stay
    // null. A new button needs its icon in this list as well as a setGlyph call below.
    for (TMainFormIcon icon : {miNew, miOpen, miSave, miPdf, miPrint, miCalendar, miResize, miEnd, miLeftJustify,
                               miCenter, miRightJustify, miBorder, miColSeparate, miFont})
        set[size_t(icon)] = MainFormPicture(icon);
    setGlyph(form->NewBtn, set, miNew);
    setGlyph(form->OpenFileSettingSpBtn, set, miOpen);
    // The arrow has no number in the set, so it bypasses setGlyph and needs its own null check;
    // the temporary bitmap is freed at the end of the statement.
    if (form->OpenFilesSpBtn)
        form->OpenFilesSpBtn->SetGlyph(MainFormDropDownArrow().get());
    setGlyph(form->SaveBtn, set, miSave);
    setGlyph(form->PDFBtn, set, miPdf);
    setGlyph(form->PrintBtn, set, miPrint);
    setGlyph(form->CalendarBtn, set, miCalendar);
    setGlyph(form->ResizeEnableBtn, set, miResize);
    setGlyph(form->EndBtn, set, miEnd);
    setGlyph(form->LeftJustifyBtn, set, miLeftJustify);
    setGlyph(form->CenterBtn, set, miCenter);
    setGlyph(form->RightJustifyBtn, set, miRightJustify);
    setGlyph(form->BorderBtn, set, miBorder);
    setGlyph(form->ColSeparateBtn, set, miColSeparate);
    setGlyph(form->FontBtn, set, miFont);
    // The indexes can be set while the image lists are still empty, because they are the icon
    // numbers the lists will follow once filled. A name that finds no component, or one that is
    // not a menu item, is passed over.
    for (const ItemPicture& entry : popupPictures) {
        if (auto* item = dynamic_cast<TMenuItem*>(form->FindComponent(QString::fromLatin1(entry.item))))
            item->SetImageIndex(entry.icon);
    }
}

void FillMainFormPopupPictures(TMainForm* form)
{
    // Pictures already in PopupImageList mean the work is done, so repeated calls cost nothing.
    // That list decides for both: when it is missing or filled, EditMenuImageList is not touched
    // either.
    if (!form->PopupImageList || form->PopupImageList->Count() > 0)
        return;
    // Both popup lists hold the whole set, so an item's index is its picture's number.
    const PictureSet set = drawPictureSet();
    fill(form->PopupImageList, set);
    fill(form->EditMenuImageList, set);
}
