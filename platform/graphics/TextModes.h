// How a canvas places and backs text: text alignment flags (what the x of a text call means) and
// background modes, with the class library's numbers, which metafiles store as they are.
#pragma once

#include <cstdint>

// x is the text's left edge (the default), its right edge or its centre; y is always its top.
constexpr std::uint32_t TA_LEFT = 0;
constexpr std::uint32_t TA_TOP = 0;
constexpr std::uint32_t TA_UPDATECP = 1;
constexpr std::uint32_t TA_RIGHT = 2;
constexpr std::uint32_t TA_CENTER = 6;
constexpr std::uint32_t TA_BOTTOM = 8;
constexpr std::uint32_t TA_BASELINE = 24;
// Right-to-left reading; kept with the alignment, no effect on the page.
constexpr std::uint32_t TA_RTLREADING = 256;

// Text never fills its cell / fills it in the brush colour when the brush is solid.
constexpr std::uint32_t TRANSPARENT = 1;
constexpr std::uint32_t OPAQUE = 2;
