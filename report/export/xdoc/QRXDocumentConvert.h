// Reading the items of an XML report document, shared by the page drawing and the conversions to
// HTML and PDF: the item's text, its layer and the picture bytes an image item holds.
#pragma once

#include "platform/graphics/Colors.h"
#include "platform/xml/XmlDom.h"

#include <QByteArray>

namespace QRXConvert {
// The item's text without the line break the writer puts before and after it.
UnicodeString ItemText(TXMLNode item);
// The item's layer: 0 without the attribute, -1 when it is no number (converted on no layer).
int ItemLayer(TXMLNode item);
// The colour of an attribute written "#RRGGBB" (the "#" optional); false when it is none,
// true leaving the colour as given when the item has no such attribute.
bool ItemColour(TXMLNode item, const char* name, TColor* color);
// The picture file bytes of an image item, by its Cmp ("none", "lzw" or "rle", case ignored):
// empty for any other Cmp; what a damaged code gave before the damage otherwise.
QByteArray ItemPictureBytes(TXMLNode item);
} // namespace QRXConvert
