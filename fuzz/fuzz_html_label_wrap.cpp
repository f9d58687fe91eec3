// Feeds any text and width to the HTML label's line breaking, measured with a fixed advance per
// unit: it must end, and with word wrap on and no auto-size every line fits the width and no
// line holds text the caption did not have.
//
// Input: byte 0 flags (1 word wrap, 2 auto-size), bytes 1-2 the width in pixels (little-endian),
// byte 3 the advance; then the text as UTF-16LE.
#include "report/controls/QRGrImgCtrl.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const bool wordWrap = (data[0] & 1) != 0;
    const bool autoSize = (data[0] & 2) != 0;
    const int width = data[1] | (data[2] << 8);
    const int advance = data[3];
    UnicodeString text;
    for (size_t i = 4; i + 1 < size; i += 2)
        text += QChar(char16_t(data[i] | (data[i + 1] << 8)));
    const auto measure = [advance](const UnicodeString& s) { return advance * int(s.size()); };
    const QStringList lines = WrapHTMLLabelText(text, width, wordWrap, autoSize, measure);
    qsizetype total = 0;
    for (const UnicodeString& line : lines) {
        total += line.size();
        if (wordWrap && !autoSize && measure(line) > width)
            std::abort();  // a wrapped line wider than the label
    }
    if (total > text.size())
        std::abort();  // more text out than came in
    return 0;
}
