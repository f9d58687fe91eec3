// The largest picture any reader decodes. A picture file states its size in a few header bytes
// and the pixels are allocated from that statement, so a forged size of a few bytes could
// otherwise make us allocate gigabytes and decode for minutes. The bound lies far beyond any
// stamp, logo or scanned page.
#pragma once

#include <cstdint>

// Most pixels a decoded picture may have: 8192 × 8192, 256 MB in 32-bit pixels.
inline constexpr std::int64_t MaxPicturePixels = std::int64_t(1) << 26;
// Most pixels a JPEG picture is decoded into: a document's largest picture (4096 × 4096, a stamp
// or logo scanned at 600 dpi over 17 cm). A larger one is decoded at a half, a quarter or an
// eighth of its size, still finer than any page shows it.
inline constexpr std::int64_t MaxDecodedPicturePixels = std::int64_t(1) << 24;
// Longest side a decoded picture may have.
inline constexpr std::int64_t MaxPictureSide = 65535;
// Most scans a JPEG picture may have. A progressive picture is read whole before its first row
// comes out, every scan a pass over all its blocks, however few bytes the scan takes; encoders
// write ten or so, and 64 passes over a picture of the largest size take a few seconds.
inline constexpr int MaxJpegScans = 64;
// Most memory the JPEG decoder may take for one picture, as much as a picture of the largest
// size takes in 32-bit pixels (256 MB). A picture of several scans keeps every coefficient of
// every block, two bytes a sample, until its last scan, at whatever scale it is then decoded:
// one of the largest size fits with its colour at half resolution each way (192 MB), not at
// full resolution (384 MB).
inline constexpr std::int64_t MaxJpegDecoderBytes = MaxPicturePixels * 4;

// Most bytes a JPEG file may have before its frame header states the picture's size: the
// application segments a camera or an editor puts there (Exif with a thumbnail, a colour profile
// in pieces) take a few hundred kilobytes.
inline constexpr std::int64_t MaxJpegHeadBytes = std::int64_t(1) << 24;
// Most bytes of a JPEG file past its frame header: the tables, markers and segments of its scans,
// and the coded data of every sample of every component at MaxJpegSampleBytes each.
inline constexpr std::int64_t MaxJpegTableBytes = std::int64_t(1) << 20;
// Coded bytes a sample of a JPEG picture may take: several times what an encoder makes of noise
// at its finest quality (about one).
inline constexpr std::int64_t MaxJpegSampleBytes = 8;

// Most bytes of a metafile picture read from a file: two pictures of the largest size in 32-bit
// pixels, with room for their drawing records.
inline constexpr std::int64_t MaxMetafileBytes = MaxPicturePixels * 8;

// True when a picture of this stated size may be decoded: both sides positive and within
// MaxPictureSide, and no more than MaxPicturePixels pixels in all.
constexpr bool PictureSizeAllowed(std::int64_t width, std::int64_t height)
{
    // The sides are checked first, so that the product cannot overflow.
    return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
           width * height <= MaxPicturePixels;
}
