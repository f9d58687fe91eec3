// The drawing codes of an XML report document: a graphic item's shape ("SP") and the commands of
// a vector item, as the writer writes them and the page drawing and the conversions read them.
#pragma once

// A graphic item's shape: the engine's shape order with the horizontal and vertical line swapped.
enum TQRXShapeCode {
    xsRectangle = 0,
    xsCircle = 1,
    xsHorLine = 2,
    xsVertLine = 3,
    xsTopAndBottom = 4,
    xsRightAndLeft = 5,
    xsRoundRect = 6,
    xsLeftDiagonal = 7,
    xsRightDiagonal = 8,
};

// A vector item's command, the first field of each: its other fields are coordinates, a colour,
// a style, a width, a text or a face, in that command's order.
enum TQRXVectorCode {
    xvMoveTo = 1,       // x, y
    xvLineTo = 2,       // x, y
    xvEllipse = 3,      // left, top, right, bottom
    xvRectangle = 4,    // left, top, right, bottom
    xvPenColour = 5,    // colour
    xvBrushColour = 6,  // colour
    xvPenStyle = 7,     // TPenStyle
    xvBrushStyle = 8,   // TBrushStyle
    xvPenWidth = 9,     // width
    xvText = 10,        // x, y, text
    xvFontFace = 11,    // face
    xvFontSize = 12,    // size
};
