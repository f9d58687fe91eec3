// Millimetres become page pixels by the six-decimal text of the exact value.
#include "app/PagePixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

TEST(PagePixelsTest, RoundsByTheFirstOfSixDecimals)
{
    struct Case {
        Extended value;
        int pixel;
    };
    const Case cases[] = {
        {0.0L, 0},          {0.4999L, 0},         {0.5L, 1},           {12.4999996L, 13},  // prints 12.500000
        {12.4999994L, 12},  {37.809524L, 38},     {37.998571L, 38},    {18.904762L, 19},
        {99.0L, 99},        {-0.4L, 0},           {-0.5L, -1},         {-12.4999996L, -13},
        {-37.809524L, -38}, {1e30L, PagePixelLimit}, {-1e30L, -PagePixelLimit},
        {std::numeric_limits<Extended>::infinity(), 0}, {std::nanl(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundPagePixel(c.value), c.pixel) << double(c.value);
}

TEST(PagePixelsTest, ConvertsAlongAPageOf794PixelsFor210Millimetres)
{
    EXPECT_EQ(MillimetresToPixels(10.0L, 794, 210.0L), 38);
    EXPECT_EQ(MillimetresToPixels(10.05L, 794, 210.0L), 38);
    EXPECT_EQ(MillimetresToPixels(5.0L, 794, 210.0L), 19);
    EXPECT_EQ(MillimetresToPixels(-5.0L, 794, 210.0L), -19);
    // A page without size, or a paper of no length, places everything at 0 instead of dividing by zero.
    EXPECT_EQ(MillimetresToPixels(10.0L, 794, 0.0L), 0);
    EXPECT_EQ(MillimetresToPixels(10.0L, 0, 210.0L), 0);
    EXPECT_NEAR(double(PixelsToMillimetres(38, 794, 210.0L)), 10.0503778, 1e-6);
    EXPECT_EQ(PixelsToMillimetres(38, 0, 210.0L), 0.0L);
}

// Values all over a page, and a hair either side of every half and every whole, round as their
// six-decimal text says.
TEST(PagePixelsTest, EveryValueRoundsAsItsTextSays)
{
    const auto byText = [](Extended value) {
        char text[64];
        std::snprintf(text, sizeof text, "%Lf", value);
        const char* point = std::strchr(text, '.');
        return std::atoi(text) + (point && point[1] >= '5' ? 1 : 0);
    };
    std::vector<Extended> values;
    for (int i = 0; i < 20000; ++i)
        values.push_back(Extended(i) * 794 / 2970);
    for (int k = 0; k < 40; ++k)
        for (const Extended d : {-6e-7L, -5e-7L, -4.9e-7L, -1e-5L, -1.1e-5L, 0.0L, 1e-5L, 1.1e-5L, 4.9e-7L})
            for (const Extended at : {0.5L, 1.0L})
                values.push_back(k + at + d);
    for (const Extended v : values)
        ASSERT_EQ(RoundPagePixel(v), byText(v)) << double(v);
}
