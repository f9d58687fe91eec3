// A face embedded in one document for a set of characters: one subset, or, for more characters
// than one subset's codes reach, several, each holding a run of them in code order.
#pragma once

#include "PdfEmbeddedFont.h"

#include <memory>
#include <vector>

class PdfEmbeddedFace {
public:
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
