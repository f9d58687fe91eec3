#include "report/device/QRTextSearch.h"

#include "platform/graphics/MetafileEnum.h"
#include "platform/graphics/MetafileRecords.h"
#include "platform/rtl/CodePage.h"

namespace {

constexpr std::uint32_t EMR_EXTTEXTOUTA = 83;
constexpr std::uint32_t EMR_EXTTEXTOUTW = 84;
// Where the text record's EMRTEXT keeps the character count and the text's offset.
constexpr std::uint32_t CharCountField = 44;
constexpr std::uint32_t TextOffsetField = 48;
constexpr std::uint32_t MinTextRecordSize = 76;

// Upper case per code point: the text keeps its length, so what matches is what was drawn.
UnicodeString upperPerCharacter(const UnicodeString& text)
{
    UnicodeString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, text[i + 1]));
            out += QChar::highSurrogate(upper);
            out += QChar::lowSurrogate(upper);
            ++i;
        } else {
            out += c.toUpper();
        }
    }
    return out;
}

// The text a text record draws; empty for a record too short for what it claims.
UnicodeString recordText(const TEnhMetaRecord& record)
{
    if (record.Size < MinTextRecordSize)
        return UnicodeString();
    const std::uint64_t chars = emf::U32(record.Data + CharCountField);
    const std::uint64_t offset = emf::U32(record.Data + TextOffsetField);
    const std::uint64_t unit = record.Type == EMR_EXTTEXTOUTW ? 2 : 1;
    if (offset > record.Size || chars * unit > record.Size - offset)
        return UnicodeString();
    const char* text = record.Data + offset;
    if (unit == 1)
        return AnsiToUnicode(text, int(chars));
    UnicodeString s(qsizetype(chars), Qt::Uninitialized);
    for (std::uint64_t i = 0; i < chars; ++i)
        s[qsizetype(i)] = QChar(emf::U16(text + 2 * i));
    return s;
}

} // namespace

bool StrInMetafile(const UnicodeString& Text, const TMetafile& Metafile, bool CaseSensitive)
{
    // An empty text occurs nowhere, as a position search answers for it.
    if (Text.isEmpty())
        return false;
    const UnicodeString wanted = CaseSensitive ? Text : upperPerCharacter(Text);
    bool found = false;
    EnumEnhMetaFile(Metafile, [&](const TEnhMetaRecord& record) {
        if (record.Type != EMR_EXTTEXTOUTW && record.Type != EMR_EXTTEXTOUTA)
            return true;
        const UnicodeString drawn = recordText(record);
        found = (CaseSensitive ? drawn : upperPerCharacter(drawn)).contains(wanted);
        return !found;
    });
    return found;
}
