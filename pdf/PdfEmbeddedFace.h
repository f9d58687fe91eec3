// A face embedded in one document for a set of characters: one subset, or, for more characters
// than one subset's codes reach, several, each holding a run of them in code order.
#pragma once

#include "PdfEmbeddedFont.h"
#include "PdfFaceFiles.h"

#include "platform/graphics/FontData.h"
#include "platform/rtl/System.h"

#include <hpdf.h>

#include <memory>
#include <optional>
#include <vector>

// What a face's subsets are cut from.
struct PdfFaceSource {
    // The face a family falls back to, whose subsets are made of its outlines, whatever they are.
    std::optional<TFontFileRef> fallback;
    // Otherwise the family's own face, cut down by HarfBuzz while the characters all lie in the
    // Basic Multilingual Plane, else made of its outlines too.
    PdfFaceFile file;
    // The family's missing glyph: its face cut down by HarfBuzz whatever the characters.
    bool missingGlyphs = false;
};

// Numbers that keep the names of the subsets on one libharu handle apart.
struct PdfSubsetNumbers {
    int inDocument = 0;  // names each subset's encoder
    int onHandle = 0;    // in the handle's life: names each subset's font
};

class PdfEmbeddedFace;

// A face embedded in a document, or why it could not be.
struct PdfFaceEmbedding {
    // The face; null when it could not be embedded.
    std::unique_ptr<PdfEmbeddedFace> face;
    // Why not, as a Japanese clause (see PdfShortfall::Reason).
    UnicodeString refusal;
    // The characters whose glyphs the outlines could not give, left blank in the font.
    std::vector<char32_t> leftOut;
    // The font definitions the handle now keeps, to be dropped with the document; some remain
    // when the face is refused after a subset was loaded.
    std::vector<HPDF_FontDef> definitions;
};

class PdfEmbeddedFace {
public:
    // Embeds the face (`name` is its key among the document's faces) with the characters, at
    // least one, in code order and without repeats: in one subset, or, for more characters than
    // one holds, in as few as hold them, each a run of them in code order. A subset libharu could
    // not save gets one more glyph, a digit it lacks, which moves its end (see
    // PdfEmbeddedFont::SavesWhole).
    static PdfFaceEmbedding Embed(HPDF_Doc document, const UnicodeString& name, const PdfFaceSource& source,
                                  const std::vector<char32_t>& characters, PdfSubsetNumbers& numbers);

    // Adds the subset that holds the next run of characters.
    void Add(std::unique_ptr<PdfEmbeddedFont> subset) { subsets_.push_back(std::move(subset)); }
    // True when a subset holds the character.
    bool Holds(char32_t c) const;
    // The subset that holds the character, else the first, whose missing glyph it then shows.
    const PdfEmbeddedFont* FontFor(char32_t c) const;
    // The first subset: the face's measures, and the font a text starts in.
    const PdfEmbeddedFont* First() const { return subsets_.front().get(); }

private:
    std::vector<std::unique_ptr<PdfEmbeddedFont>> subsets_;
};
