// Points, sizes and rectangles in pixels, and small sets of enumeration values.
#pragma once

#include <cstdint>
#include <initializer_list>

// A point in pixels.
struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A width and height in pixels.
struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle whose right and bottom edges lie just outside it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    // Width (Right - Left).
    int Width() const { return Right - Left; }
    // Height (Bottom - Top).
    int Height() const { return Bottom - Top; }
    // True when the point lies inside (right and bottom edges excluded).
    bool Contains(const TPoint& p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// A rectangle from its edges.
inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }
// A rectangle from its origin and size.
inline TRect Bounds(int left, int top, int width, int height) { return TRect{left, top, left + width, top + height}; }
// A point.
inline TPoint Point(int x, int y) { return TPoint{x, y}; }

// A set of values of a small enumeration (at most 32 members), as the class library's sets.
template <typename E>
class SmallSet {
public:
    constexpr SmallSet() = default;
    constexpr SmallSet(std::initializer_list<E> values)
    {
        for (E v : values)
            bits_ |= bit(v);
    }
    // True when the value is in the set.
    constexpr bool Contains(E v) const { return (bits_ & bit(v)) != 0; }
    // Adds a value.
    constexpr SmallSet& operator<<(E v)
    {
        bits_ |= bit(v);
        return *this;
    }
    // Removes a value.
    constexpr SmallSet& operator>>(E v)
    {
        bits_ &= ~bit(v);
        return *this;
    }
    // True when no value is in the set.
    constexpr bool Empty() const { return bits_ == 0; }
    // The members as bits (bit n for the value n).
    constexpr std::uint32_t Bits() const { return bits_; }
    friend constexpr bool operator==(const SmallSet&, const SmallSet&) = default;

private:
    static constexpr std::uint32_t bit(E v) { return std::uint32_t(1) << static_cast<unsigned>(v); }
    std::uint32_t bits_ = 0;
};
