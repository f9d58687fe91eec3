#include "TextConvert.h"

#include "platform/rtl/CodePage.h"

#include <limits>

// Both conversions ask for the exact size first and convert into a result of that size, with
// explicit lengths so that an embedded NUL travels like any other character.

std::string WideToAnsi(const std::u16string& text)
{
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return std::string();
    const int length = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(n), '\0');
    if (n != 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, result.data(), n, nullptr, nullptr);
    return result;
}

std::u16string AnsiToWide(const std::string& text)
{
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return std::u16string();
    const int length = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::u16string result(static_cast<size_t>(n), u'\0');
    if (n != 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), length, result.data(), n);
    return result;
}
