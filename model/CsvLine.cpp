/*
 * Cuts a line into fields in one pass from left to right. A shared template does the splitting for
 * both character types. The UTF-16 form then converts each part to UnicodeString.
 */
#include "CsvLine.h"

#include "platform/rtl/SysUtils.h"

namespace {

// One splitter for bytes and UTF-16 code units: the rules look only at ASCII characters.
template <typename Char, typename Field>
std::vector<Field> splitLine(const Char* text, size_t length)
{
    std::vector<Field> fields;
    size_t n = 0;
    while (n < length && text[n] != Char(0))
        ++n;
    // Without this return, the push after the loop would turn an empty line into one empty field.
    if (n == 0)
        return fields;
    Field field;
    bool quoted = false;
    size_t i = 0;
    while (i < n) {
        const Char c = text[i];
        if (c == Char('"')) {
            if (!quoted) {
                quoted = true;
                ++i;
                continue;
            }
            // Past the end a NUL stands in, so a final quote is dropped. In "a,b",c the first
            // comma is kept, and the second quote ends the field and skips its comma.
            const Char next = i + 1 < n ? text[i + 1] : Char(0);
            if (next == Char(',')) {
                fields.push_back(std::move(field));
                field = Field();
                quoted = false;
                i += 2;
            } else if (next == Char('"')) {
                field.push_back(c);
                i += 2;
            } else {
                ++i;  // a stray quote inside quotes is dropped; the quoting goes on
            }
            continue;
        }
        if (c == Char(',') && !quoted) {
            fields.push_back(std::move(field));
            field = Field();
        } else {
            field.push_back(c);
        }
        ++i;
    }
    // No comma follows the last field, so it is added here; "a," without the quotes gives a and an
    // empty field.
    fields.push_back(std::move(field));
    return fields;
}

} // namespace

std::vector<std::string> SplitCsvLineA(std::string_view line)
{
    return splitLine<char, std::string>(line.data(), line.size());
}

std::vector<UnicodeString> SplitCsvLine(const UnicodeString& line)
{
    const std::vector<std::u16string> parts = splitLine<char16_t, std::u16string>(
        reinterpret_cast<const char16_t*>(line.utf16()), static_cast<size_t>(line.size()));
    std::vector<UnicodeString> fields;
    fields.reserve(parts.size());
    for (const auto& part : parts)
        fields.push_back(FromU16(part));
    return fields;
}
