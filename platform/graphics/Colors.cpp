/*
 * Turns colour numbers into concrete RGB values, Qt colours and text, and text back into colour
 * numbers. ToQColor passes through ColorToRGB, which looks system colours up in systemPalette;
 * ColorToString and IdentToColor search the one namedColors table from opposite sides. The tables
 * are constant, so the functions keep no state and can be called in any order.
 */
#include "Colors.h"

#include "platform/rtl/SysUtils.h"

#include <array>

namespace {

// A classic light desktop scheme, fixed so that rendering does not follow the user's theme.
constexpr std::array<TColor, 25> systemPalette = {
    RGB(200, 200, 200),  // scroll bar
    RGB(0, 0, 0),        // background
    RGB(153, 180, 209),  // active caption
    RGB(191, 205, 219),  // inactive caption
    RGB(240, 240, 240),  // menu
    RGB(255, 255, 255),  // window
    RGB(100, 100, 100),  // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(0, 0, 0),        // caption text
    RGB(180, 180, 180),  // active border
    RGB(244, 247, 252),  // inactive border
    RGB(171, 171, 171),  // application work space
    RGB(0, 120, 215),    // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(240, 240, 240),  // button face
    RGB(160, 160, 160),  // button shadow
    RGB(109, 109, 109),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(0, 0, 0),        // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(105, 105, 105),  // 3D dark shadow
    RGB(227, 227, 227),  // 3D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
};

// Pairs an identifier with its value; ColorToString compares the value, IdentToColor the name.
struct NamedColor {
    const char* name;
    TColor color;
};

// The values differ from one another, so a name read by IdentToColor comes back from ColorToString
// as the same name. If two entries shared a value, the earlier one would be the name written.
constexpr NamedColor namedColors[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen}, {"clSkyBlue", clSkyBlue}, {"clCream", clCream},
    {"clMedGray", clMedGray}, {"clNone", clNone}, {"clDefault", clDefault},
    {"clScrollBar", clScrollBar}, {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption}, {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu}, {"clWindow", clWindow}, {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText}, {"clWindowText", clWindowText}, {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder}, {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace}, {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace}, {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight}, {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
};

} // namespace

TColor ColorToRGB(TColor color)
{
    // TColor is signed, so the top byte is compared as unsigned bits.
    if ((std::uint32_t(color) & 0xFF000000u) == std::uint32_t(clSystemColor)) {
        const unsigned index = unsigned(color) & 0xFF;
        // The low byte selects the palette entry: 0xFF00000F gives entry 15, RGB(240, 240, 240).
        // An index of 25 or more has no entry and gives black.
        return index < systemPalette.size() ? systemPalette[index] : clBlack;
    }
    // clDefault has the top byte 0x20, so the test above does not catch it; it takes the button
    // face entry.
    if (color == clDefault)
        return systemPalette[15];
    // Dropping the top byte turns clNone into 0xFFFFFF, which is white, so a caller that needs
    // transparency has to test for clNone first, as ToQColor does.
    return color & 0x00FFFFFF;
}

QColor ToQColor(TColor color)
{
    if (color == clNone)
        return QColor(0, 0, 0, 0);
    const TColor rgb = ColorToRGB(color);
    // Red sits in the low byte: clMaroon, 0x000080, becomes QColor(128, 0, 0).
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

UnicodeString ColorToString(TColor color)
{
    for (const NamedColor& c : namedColors) {
        if (c.color == color)
            return QString::fromLatin1(c.name);
    }
    return IntToStr(color);
}

bool IdentToColor(const UnicodeString& ident, TColor* color)
{
    // Names are tried before numbers, in any letter case.
    for (const NamedColor& c : namedColors) {
        if (ident.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            *color = c.color;
            return true;
        }
    }
    bool ok = false;
    long long v = ident.startsWith(u'$') ? ident.mid(1).toLongLong(&ok, 16) : ident.toLongLong(&ok, 10);
    // The range takes both the signed and the unsigned spelling of the same 32 bits: "-16777201"
    // and "$FF00000F" both give clBtnFace. On failure the caller's colour stays untouched.
    if (!ok || v < INT32_MIN || v > UINT32_MAX)
        return false;
    *color = TColor(std::uint32_t(v));
    return true;
}
