// Old-style metafiles: a placeable Windows metafile converted from the enhanced-metafile records
// that TMetafileCanvas records. Fonts, pens and brushes go into the old format's object slots;
// text goes in the code page of the font's character set.
#pragma once

#include <QByteArray>

// The placeable old-style image of an enhanced-metafile image `width` × `height` reference
// pixels (96 per inch) in size. Every field is read within its record; records the old format
// cannot say are left out. An image that is not a sound enhanced metafile gives an empty array.
QByteArray EnhancedToPlaceableWmf(const QByteArray& emf, int width, int height);

namespace wmf {
// The placeable header's key, its first four bytes read little-endian.
constexpr unsigned PlaceableKey = 0x9AC6CDD7u;
// The character set written for the default one: Japanese, with code page 932.
constexpr int DefaultCharsetWritten = 128;
} // namespace wmf
