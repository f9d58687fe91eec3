// libjpeg's functions, opened by the first picture read or written as JPEG rather than at every
// start (platform/rtl/RuntimeLibrary.h).
#pragma once

#include <cstdio>
#include <jpeglib.h>

// The functions the picture code calls.
#define LEDGRIN_JPEG_FUNCTIONS(X)                                                                  \
    X(jpeg_std_error)                                                                              \
    X(jpeg_CreateDecompress)                                                                       \
    X(jpeg_has_multiple_scans)                                                                     \
    X(jpeg_read_header)                                                                            \
    X(jpeg_start_decompress)                                                                       \
    X(jpeg_read_scanlines)                                                                         \
    X(jpeg_finish_decompress)                                                                      \
    X(jpeg_resync_to_restart)                                                                      \
    X(jpeg_destroy_decompress)                                                                     \
    X(jpeg_CreateCompress)                                                                         \
    X(jpeg_mem_dest)                                                                               \
    X(jpeg_set_defaults)                                                                           \
    X(jpeg_set_quality)                                                                            \
    X(jpeg_start_compress)                                                                         \
    X(jpeg_write_scanlines)                                                                        \
    X(jpeg_finish_compress)                                                                        \
    X(jpeg_destroy_compress)

// The loaded functions, under the names they have in the library.
struct JpegLibrary {
#define LEDGRIN_JPEG_MEMBER(name) decltype(&::name) name = nullptr;
    LEDGRIN_JPEG_FUNCTIONS(LEDGRIN_JPEG_MEMBER)
#undef LEDGRIN_JPEG_MEMBER
};

// The functions, loaded by the first call of the process; safe from any thread. Throws
// EInvalidGraphic naming the library when it or one of its functions is missing.
const JpegLibrary& LoadJpegLibrary();
