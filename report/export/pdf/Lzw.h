// The LZW code of the PDF LZWDecode filter (codes of 9 to 12 bits, early change, clear and
// end-of-data codes) over whole memory streams. The PDF writer packs pictures with it, and the
// XML report documents store and read their image bytes with it.
#pragma once

#include "platform/rtl/Streams.h"

#include <cstdint>

// How the last call went.
struct TLZWStats {
    double Elapsed = 0;  // run time as a date-time difference, in days
    double Speed = 0;    // input bytes per second (0 when the run took no measurable time)
    double Ratio = 0;    // output size divided by input size
};

// Statistics of the last LZWEncode and LZWDecode call.
extern TLZWStats LZWEncodeStat;
extern TLZWStats LZWDecodeStat;

// A code stream could not be decoded.
class ELZWError : public Exception {
public:
    using Exception::Exception;
};

// Encodes all of Source (from its start, whatever its position) and appends the code stream at
// Dest's position. Dest is not rewound.
void LZWEncode(TMemoryStream* Source, TMemoryStream* Dest);
// Decodes Source from its start up to its end-of-data code and appends the bytes at Dest's
// position. Raises ELZWError "LZWDecode: End of stream" for a stream cut short,
// "LZWDecode: code>=idxCodeTable" for a code not yet defined, and "LZWDecode: output limit"
// once more than OutputLimit bytes would be written, so that no input makes it grow without
// bound. What was written before an error stays in Dest.
void LZWDecode(TMemoryStream* Source, TMemoryStream* Dest, std::int64_t OutputLimit);
