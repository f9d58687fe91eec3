#include "PagePixels.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <string>

int RoundPagePixel(Extended value)
{
    if (!std::isfinite(value))
        return 0;
    if (value < 0)
        return -RoundPagePixel(-value);
    if (value >= Extended(PagePixelLimit))
        return PagePixelLimit;
    // The six-decimal text decides, so a value a hair below .5 that prints as .500000 rounds up.
    // Only a fraction near one half can print otherwise than it lies: the others need no text,
    // which a page build would otherwise format for every box it places.
    const Extended below = std::floor(value);
    const Extended fraction = value - below;
    if (fraction < 0.49999L || fraction > 0.50001L)
        return std::min(int(below) + (fraction > 0.5L ? 1 : 0), PagePixelLimit);
    const std::string text = CFormat("%Lf", value);
    const size_t point = text.find('.');
    int whole = std::stoi(text.substr(0, point));
    if (point != std::string::npos && point + 1 < text.size() && text[point + 1] >= '5')
        ++whole;
    return std::min(whole, PagePixelLimit);
}

int MillimetresToPixels(Extended mm, int pagePixels, Extended paperMillimetres)
{
    if (pagePixels == 0 || !(paperMillimetres > 0) || !std::isfinite(paperMillimetres))
        return 0;
    return RoundPagePixel(mm * Extended(pagePixels) / paperMillimetres);
}

Extended PixelsToMillimetres(int px, int pagePixels, Extended paperMillimetres)
{
    if (pagePixels == 0 || !std::isfinite(paperMillimetres))
        return 0;
    return paperMillimetres * Extended(px) / Extended(pagePixels);
}
