// Physical sizes of the device paper codes and their mapping to Qt page sizes.
#pragma once

#include "DeviceMode.h"

#include <QPageSize>

// Portrait width and length in millimetres of a paper code 1..68; false for other codes.
bool PaperCodeSize(int code, double* widthMM, double* lengthMM);
// The first paper code 1..68 whose portrait size matches (within half a millimetre) the given
// size in either orientation; 0 when none does. The first match wins, so A4 is never read as A4
// Small, nor Letter as Note.
int PaperCodeForSize(double widthMM, double lengthMM);
// The Qt page size for a paper code (the custom size for DMPAPER_USER, in tenths of a mm).
QPageSize PageSizeForPaperCode(int code, int userWidth = 0, int userLength = 0);
// The paper code for a Qt page size (0 when no code matches).
int PaperCodeForPageSize(const QPageSize& size);
