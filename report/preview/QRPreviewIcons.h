// The pictures of the preview window's tool bar, drawn in code so that the program carries no
// image files.
#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"

#include <memory>
#include <vector>

// Index of each picture in the list QRPreviewToolBarPictures returns (the form's ImageIndex).
enum TQRPreviewIcon {
    piZoomFit, piZoomToWidth, piZoom100, piZoomPick, piFirstPage, piPreviousPage, piNextPage, piLastPage,
    piGotoPage, piFind, piCopy, piPrintSetup, piPrint, piLoad, piSave, piCancel, piIconCount
};

// Side of every tool-bar picture in pixels.
constexpr int QRPreviewIconSize = 32;
// The colour around each picture, to be taken as transparent by the image list.
constexpr TColor QRPreviewIconMask = clFuchsia;

// One 32 x 32 picture per TQRPreviewIcon, in that order, on the mask colour; at a scale above 1
// drawn with that many pixels to each of its own, for a high-density screen.
std::vector<std::unique_ptr<TBitmap>> QRPreviewToolBarPictures(double scale = 1);
