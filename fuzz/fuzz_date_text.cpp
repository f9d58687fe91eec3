// Feeds arbitrary text to the date and time reader and arbitrary patterns to the formatter, as
// REFORMATDATE does: neither may crash, and what the short formats write reads back to itself.
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool clockSet = [] {
        SetClockSource([] { return EncodeDate(2026, 6, 15); });
        return true;
    }();
    (void)clockSet;
    // The text up to the first line feed is the date; the rest is the pattern.
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf(u'\n');
    const QString text = split < 0 ? input : input.left(split);
    const QString pattern = split < 0 ? QStringLiteral("c") : input.mid(split + 1);

    TDateTime value = 0;
    if (!TryStrToDateTime(text, &value))
        value = EncodeDate(2024, 5, 1) + EncodeTime(15, 4, 5, 6);
    (void)FormatDateTime(pattern, value);

    const UnicodeString shortText = FormatDateTime(QStringLiteral("c"), value);
    TDateTime again = 0;
    if (!TryStrToDateTime(shortText, &again))
        std::abort();
    // "c" leaves the time out only when the value has none, so a time under a second is written
    // as 0:00:00 and reads back as midnight, which "c" writes as the date alone.
    const UnicodeString readBack = FormatDateTime(QStringLiteral("c"), again);
    if (readBack != shortText && shortText != readBack + QStringLiteral(" 0:00:00"))
        std::abort();
    return 0;
}
