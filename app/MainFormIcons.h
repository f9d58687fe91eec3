// The pictures of the main window: tool-bar glyphs and the menus' image lists, drawn in code so
// that the program carries no image files.
#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"

#include <memory>

class TMainForm;

// The main window's pictures; also the index of each in the menus' image lists.
enum TMainFormIcon {
    miNew, miOpen, miSave, miPdf, miPrint, miCalendar, miResize, miEnd, miLeftJustify, miCenter,
    miRightJustify, miBorder, miColSeparate, miFont, miGrid, miModifyValue, miHide, miZip, miPicture,
    miNoPicture, miUndo, miCut, miCopy, miPaste, miDelete, miSelectAll, miToFront, miToBack, miFigures,
    miIconCount
};

// Side of every picture in pixels.
constexpr int MainFormIconSize = 16;
// The colour around each picture: transparent on a button and in the image lists.
constexpr TColor MainFormIconMask = clFuchsia;

// One picture on the mask colour.
std::unique_ptr<TBitmap> MainFormPicture(TMainFormIcon icon);
// The narrow drop-down arrow of the recent-files button.
std::unique_ptr<TBitmap> MainFormDropDownArrow();
// Gives the window's speed buttons their glyphs and points each popup item at its picture.
void ApplyMainFormPictures(TMainForm* form);
// Fills the image lists of the window's popup menus, once: by the first popup, as the start shows
// no popup and drawing and masking the whole set cost it a sixth of its own code's time.
void FillMainFormPopupPictures(TMainForm* form);
