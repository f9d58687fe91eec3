// The program's own picture: an invoice sheet with its seal, drawn in code as the tool-bar
// glyphs are, so that the program carries no image files.
#pragma once

#include "platform/graphics/Bitmap.h"

#include <memory>

// A picture `width` × `height` on a pale ground with the program's icon, as large as three
// quarters of the shorter side, centred across and in the upper third.
std::unique_ptr<TBitmap> ProgramIconPicture(int width, int height);
