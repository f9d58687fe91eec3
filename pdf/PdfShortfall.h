// What a PDF file lacks of a document's texts as the screen shows them, and why: the PDF writer
// tells it, the PDF command names it to the user.
#pragma once

#include "platform/rtl/System.h"

#include <cstdint>
#include <vector>

// Why characters of a document's texts are not in its PDF as the screen shows them.
enum class PdfLack : std::uint8_t {
    // No installed face has them: drawn as the face's missing glyph, the box the screen and paper
    // show.
    NoFace,
    // Only a face of pictures has them (colour emoji), which the screen draws with and no PDF
    // font can be made of: drawn as the face's missing glyph.
    PictureFace,
    // Their glyph in the face fallen back to holds more than a PDF font can, or the face cannot
    // give it: left blank.
    GlyphNotHeld,
    // The face fallen back to for them could not be embedded: left out, blanks in their place.
    FaceNotEmbedded,
    // The document's own face could not be embedded: its texts are set in a font the PDF names
    // but does not carry, which readers replace with one of their own; these characters, which
    // that font's code page lacks, are written as "?".
    FontNotEmbedded,
};

// Characters the PDF does not carry as the screen shows them, for one reason and face.
struct PdfShortfall {
    PdfLack Lack = PdfLack::NoFace;
    // The face concerned as the desktop names it: the face of pictures, the face fallen back to,
    // or the family that was not embedded; empty for NoFace.
    UnicodeString Face;
    // Why the face was not embedded (FaceNotEmbedded, FontNotEmbedded), naming a library that
    // could not be loaded: a Japanese clause that "ため" may follow ("インストールされていない").
    UnicodeString Reason;
    // In code order; FontNotEmbedded may have none.
    std::vector<char32_t> Characters;
};
