// The printer's device settings record and its codes: which fields are set, paper, bin, duplex,
// orientation, colour and collation.
#pragma once

#include "platform/rtl/WinTypes.h"
#include "platform/rtl/System.h"

// Bits of dmFields: which members of the record carry a value.
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_DUPLEX = 0x00001000;
constexpr DWORD DM_COLLATE = 0x00008000;

// Orientation.
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;

// Paper codes (sizes in PaperCodes.h).
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_LETTERSMALL = 2;
constexpr short DMPAPER_TABLOID = 3;
constexpr short DMPAPER_LEDGER = 4;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_STATEMENT = 6;
constexpr short DMPAPER_EXECUTIVE = 7;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A4SMALL = 10;
constexpr short DMPAPER_A5 = 11;
constexpr short DMPAPER_B4 = 12;
constexpr short DMPAPER_B5 = 13;
constexpr short DMPAPER_FOLIO = 14;
constexpr short DMPAPER_QUARTO = 15;
constexpr short DMPAPER_10X14 = 16;
constexpr short DMPAPER_11X17 = 17;
constexpr short DMPAPER_NOTE = 18;
constexpr short DMPAPER_ENV_9 = 19;
constexpr short DMPAPER_ENV_10 = 20;
constexpr short DMPAPER_ENV_11 = 21;
constexpr short DMPAPER_ENV_12 = 22;
constexpr short DMPAPER_ENV_14 = 23;
constexpr short DMPAPER_CSHEET = 24;
constexpr short DMPAPER_DSHEET = 25;
constexpr short DMPAPER_ESHEET = 26;
constexpr short DMPAPER_ENV_DL = 27;
constexpr short DMPAPER_ENV_C5 = 28;
constexpr short DMPAPER_ENV_C3 = 29;
constexpr short DMPAPER_ENV_C4 = 30;
constexpr short DMPAPER_ENV_C6 = 31;
constexpr short DMPAPER_ENV_C65 = 32;
constexpr short DMPAPER_ENV_B4 = 33;
constexpr short DMPAPER_ENV_B5 = 34;
constexpr short DMPAPER_ENV_B6 = 35;
constexpr short DMPAPER_ENV_ITALY = 36;
constexpr short DMPAPER_ENV_MONARCH = 37;
constexpr short DMPAPER_ENV_PERSONAL = 38;
constexpr short DMPAPER_FANFOLD_US = 39;
constexpr short DMPAPER_FANFOLD_STD_GERMAN = 40;
constexpr short DMPAPER_FANFOLD_LGL_GERMAN = 41;
constexpr short DMPAPER_ISO_B4 = 42;
constexpr short DMPAPER_JAPANESE_POSTCARD = 43;
constexpr short DMPAPER_9X11 = 44;
constexpr short DMPAPER_10X11 = 45;
constexpr short DMPAPER_15X11 = 46;
constexpr short DMPAPER_ENV_INVITE = 47;
constexpr short DMPAPER_RESERVED_48 = 48;
constexpr short DMPAPER_RESERVED_49 = 49;
constexpr short DMPAPER_LETTER_EXTRA = 50;
constexpr short DMPAPER_LEGAL_EXTRA = 51;
constexpr short DMPAPER_TABLOID_EXTRA = 52;
constexpr short DMPAPER_A4_EXTRA = 53;
constexpr short DMPAPER_LETTER_TRANSVERSE = 54;
constexpr short DMPAPER_A4_TRANSVERSE = 55;
constexpr short DMPAPER_LETTER_EXTRA_TRANSVERSE = 56;
constexpr short DMPAPER_A_PLUS = 57;
constexpr short DMPAPER_B_PLUS = 58;
constexpr short DMPAPER_LETTER_PLUS = 59;
constexpr short DMPAPER_A4_PLUS = 60;
constexpr short DMPAPER_A5_TRANSVERSE = 61;
constexpr short DMPAPER_B5_TRANSVERSE = 62;
constexpr short DMPAPER_A3_EXTRA = 63;
constexpr short DMPAPER_A5_EXTRA = 64;
constexpr short DMPAPER_B5_EXTRA = 65;
constexpr short DMPAPER_A2 = 66;
constexpr short DMPAPER_A3_TRANSVERSE = 67;
constexpr short DMPAPER_A3_EXTRA_TRANSVERSE = 68;
// A size given by dmPaperWidth and dmPaperLength.
constexpr short DMPAPER_USER = 256;

// Paper sources (bins).
constexpr short DMBIN_FIRST = 1;
constexpr short DMBIN_UPPER = 1;
constexpr short DMBIN_ONLYONE = 1;
constexpr short DMBIN_LOWER = 2;
constexpr short DMBIN_MIDDLE = 3;
constexpr short DMBIN_MANUAL = 4;
constexpr short DMBIN_ENVELOPE = 5;
constexpr short DMBIN_ENVMANUAL = 6;
constexpr short DMBIN_AUTO = 7;
constexpr short DMBIN_TRACTOR = 8;
constexpr short DMBIN_SMALLFMT = 9;
constexpr short DMBIN_LARGEFMT = 10;
constexpr short DMBIN_LARGECAPACITY = 11;
constexpr short DMBIN_CASSETTE = 14;
constexpr short DMBIN_FORMSOURCE = 15;
constexpr short DMBIN_LAST = 15;

// Duplex.
constexpr short DMDUP_SIMPLEX = 1;
constexpr short DMDUP_VERTICAL = 2;
constexpr short DMDUP_HORIZONTAL = 3;

// Colour.
constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;

// Collation.
constexpr short DMCOLLATE_FALSE = 0;
constexpr short DMCOLLATE_TRUE = 1;

// Print quality: negative values are levels, positive ones dots per inch.
constexpr short DMRES_DRAFT = -1;
constexpr short DMRES_LOW = -2;
constexpr short DMRES_MEDIUM = -3;
constexpr short DMRES_HIGH = -4;

// The settings of one printer: the members named by dmFields carry values.
struct TDeviceMode {
    // Printer name.
    UnicodeString dmDeviceName;
    // Which members are valid (DM_... bits).
    DWORD dmFields = 0;
    // DMORIENT_...
    short dmOrientation = DMORIENT_PORTRAIT;
    // DMPAPER_... code.
    short dmPaperSize = DMPAPER_A4;
    // Paper length in tenths of a millimetre (with DMPAPER_USER).
    short dmPaperLength = 0;
    // Paper width in tenths of a millimetre (with DMPAPER_USER).
    short dmPaperWidth = 0;
    // Number of copies.
    short dmCopies = 1;
    // DMBIN_... code.
    short dmDefaultSource = DMBIN_AUTO;
    // DMRES_... level or dots per inch.
    short dmPrintQuality = 0;
    // DMCOLOR_...
    short dmColor = DMCOLOR_COLOR;
    // DMDUP_...
    short dmDuplex = DMDUP_SIMPLEX;
    // DMCOLLATE_...
    short dmCollate = DMCOLLATE_FALSE;
};

// Takes the members of `from` named by `fields` into `into` and marks them set there; members
// not named keep their value, so settings made one at a time add up.
inline void MergeDeviceMode(TDeviceMode& into, const TDeviceMode& from, DWORD fields)
{
    if (fields & DM_ORIENTATION)
        into.dmOrientation = from.dmOrientation;
    if (fields & DM_PAPERSIZE)
        into.dmPaperSize = from.dmPaperSize;
    if (fields & DM_PAPERWIDTH)
        into.dmPaperWidth = from.dmPaperWidth;
    if (fields & DM_PAPERLENGTH)
        into.dmPaperLength = from.dmPaperLength;
    if (fields & DM_COPIES)
        into.dmCopies = from.dmCopies;
    if (fields & DM_DEFAULTSOURCE)
        into.dmDefaultSource = from.dmDefaultSource;
    if (fields & DM_PRINTQUALITY)
        into.dmPrintQuality = from.dmPrintQuality;
    if (fields & DM_COLOR)
        into.dmColor = from.dmColor;
    if (fields & DM_DUPLEX)
        into.dmDuplex = from.dmDuplex;
    if (fields & DM_COLLATE)
        into.dmCollate = from.dmCollate;
    into.dmFields |= fields;
}
