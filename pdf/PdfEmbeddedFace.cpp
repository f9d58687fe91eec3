#include "PdfEmbeddedFace.h"

bool PdfEmbeddedFace::Holds(char32_t c) const
{
    for (const auto& subset : subsets_)
        if (subset->Holds(c))
            return true;
    return false;
}

const PdfEmbeddedFont* PdfEmbeddedFace::FontFor(char32_t c) const
{
    for (const auto& subset : subsets_)
        if (subset->Holds(c))
            return subset.get();
    return First();
}
