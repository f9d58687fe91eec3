// Millimetres become page pixels by the six-decimal text of the exact value.
#include "app/PagePixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
