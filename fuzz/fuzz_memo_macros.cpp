// Feeds lines of any characters to the memo macro pass with the real expression language: the
// pass must end, read nothing out of range, leave no line that is "%DEL" alone, and leave every
// line without "%%" or "%DEL" as it was. The first byte picks how the rest is read: even as
// UTF-8, odd as raw UTF-16 code units (lone surrogates included).
#include "report/controls/QRPCtrls.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = static_cast<qsizetype>(size - 1);
    const UnicodeString text = data[0] % 2 == 0
                                   ? QString::fromUtf8(bytes, n)
                                   : QString(reinterpret_cast<const QChar*>(bytes), n / 2);
    TStringList lines;
    lines.SetText(text);
    TStringList before;
    before.Assign(lines);
    ExpandMemoMacros(&lines, [](const UnicodeString& e) { return EvalMacroText(e, nullptr); });
    if (lines.Count() > before.Count())
        std::abort();
    for (int i = 0; i < lines.Count(); ++i) {
        const UnicodeString line = lines.Get(i);
        if (line.contains(QStringLiteral("%DEL")))
            std::abort();
    }
    // Plain lines pass through unchanged and in order.
    int at = 0;
    for (int i = 0; i < before.Count(); ++i) {
        const UnicodeString line = before.Get(i);
        if (line.contains(QStringLiteral("%%")) || line.contains(QStringLiteral("%DEL")))
            continue;
        while (at < lines.Count() && lines.Get(at) != line)
            ++at;
        if (at == lines.Count())
            std::abort();
        ++at;
    }
    return 0;
}
