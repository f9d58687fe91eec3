#include "PdfEmbeddedFace.h"
#include "PdfFontSubset.h"
#include "PdfLibrary.h"

#include "platform/graphics/OutlineFont.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

// Six capital letters that name a subset after its face and characters, as PDF subsets are named.
QByteArray subsetTag(const UnicodeString& family, const std::vector<char32_t>& characters, int serial)
{
    std::uint64_t hash = 1469598103934665603ull ^ std::uint64_t(serial);
    const auto mix = [&](std::uint64_t v) {
        hash ^= v;
        hash *= 1099511628211ull;
    };
    for (const QChar c : family)
        mix(c.unicode());
    for (const char32_t c : characters)
        mix(c);
    QByteArray tag(6, 'A');
    for (char& letter : tag) {
        letter = char('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

} // namespace

PdfFaceEmbedding PdfEmbeddedFace::Embed(HPDF_Doc document, const UnicodeString& name, const PdfFaceSource& source,
                                        const std::vector<char32_t>& characters, PdfSubsetNumbers& numbers)
{
    PdfFaceEmbedding result;
    UnicodeString failure;
    // The family's own face is made of its outlines only for a character past the Basic
    // Multilingual Plane (a JIS X 0213 kanji the IPA faces have), reached through private-use
    // codes, so the plane splits nothing.
    const auto ofOutlines = [&](const std::vector<char32_t>& part) {
        return source.fallback || (!source.missingGlyphs && !part.empty() && part.back() > 0xFFFF);
    };
    // Such a subset is reached through codes of its own map, which holds them all however many.
    const auto lookups = [&](const std::vector<char32_t>& part) {
        return ofOutlines(part) ? PdfOutlineLookupCodes(part) : PdfLookupCodes(part);
    };
    const auto build = [&](const std::vector<char32_t>& part) {
        if (source.fallback)
            return BuildOutlineFont(*source.fallback, part, lookups(part), &result.leftOut);
        if (ofOutlines(part))
            return BuildOutlineFont(TFontFileRef{source.file.path, source.file.index}, part, lookups(part),
                                    &result.leftOut);
        return SubsetPdfFace(source.file, part, &failure);
    };
    const auto refuse = [&](const UnicodeString& why) {
        result.face.reset();
        result.refusal = why;
        return std::move(result);
    };
    // Each run of characters keeps room for the fillers below.
    constexpr std::u32string_view Fillers = U"0123456789";
    const std::size_t room = PdfEmbeddedFont::MostCharacters - Fillers.size();
    const std::size_t runs = (characters.size() + room - 1) / room;
    const std::size_t perRun = (characters.size() + runs - 1) / runs;
    result.face = std::make_unique<PdfEmbeddedFace>();
    for (std::size_t from = 0; from < characters.size(); from += perRun) {
        const std::size_t to = std::min(characters.size(), from + perRun);
        std::vector<char32_t> part(characters.begin() + std::ptrdiff_t(from), characters.begin() + std::ptrdiff_t(to));
        QByteArray subset = build(part);
        // A subset libharu cannot write gets one more glyph, which moves its end.
        for (const char32_t filler : Fillers) {
            if (subset.isEmpty() || PdfEmbeddedFont::SavesWhole(document, subset, lookups(part)))
                break;
            const auto at = std::lower_bound(part.begin(), part.end(), filler);
            if (at != part.end() && *at == filler)
                continue;
            part.insert(at, filler);
            subset = build(part);
        }
        if (subset.isEmpty())
            return refuse(failure.isEmpty() ? QStringLiteral("フォントの輪郭を読み込めない") : failure);
        const int serial = numbers.onHandle++;
        const QByteArray key = name.toUtf8() + '#' + QByteArray::number(serial);
        const QByteArray encoder = "LedgrinSubset" + QByteArray::number(numbers.inDocument++);
        std::unique_ptr<PdfEmbeddedFont> font = PdfEmbeddedFont::Load(document, subset, part, key, encoder,
                                                                      subsetTag(name, part, serial), lookups(part));
        // A font libharu refused leaves an error that would fail the save.
        if (document)
            Hpdf().HPDF_ResetError(document);
        if (font)
            result.definitions.push_back(font->Definition());
        if (!font || !font->Font())
            return refuse(QStringLiteral("PDF作成ライブラリがフォントを読み込めない"));
        result.face->Add(std::move(font));
    }
    return result;
}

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
