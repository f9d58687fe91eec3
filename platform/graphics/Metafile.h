// Enhanced metafiles: pictures held as the drawing records of the published enhanced-metafile
// format, recorded through a TMetafileCanvas and replayed on any canvas.
#pragma once

#include "Bitmap.h"

#include "platform/rtl/Streams.h"

#include <cstdint>
#include <functional>

// A picture made of enhanced-metafile records (header to end-of-file record). Width and height
// are pixels of the reference device, a screen of 96 pixels per inch; the header's frame holds
// the same size in hundredths of a millimetre.
//
// Reading checks the whole image before taking it: the header's signature and total size, and
// every record's size against the bytes there are. A bad image raises EInvalidGraphic and leaves
// the metafile unchanged. Playback skips records it does not know; reading a file or a stream
// keeps only the records that playback draws (see ReadDrawnMetafile), passing the others over
// unread, so a picture holds what it shows however much else its file carries.
class TMetafile : public TGraphic {
public:
    TMetafile() = default;

    bool Empty() const override { return bytes_.isEmpty(); }
    // Size in reference pixels: set before recording, read from the frame after loading.
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int width);
    void SetHeight(int height);
    // Size of the frame in hundredths of a millimetre.
    int MMWidth() const;
    int MMHeight() const;

    // Reads a metafile file: its header first, then its records (ReadDrawnMetafile); a header
    // stating more than the file holds or than MaxMetafileBytes (PictureLimits.h) is refused
    // unread.
    void LoadFromFile(const UnicodeString& fileName) override;
    void SaveToFile(const UnicodeString& fileName) const override;
    void Assign(const TGraphic* source) override;
    // Reads one metafile image from the stream's position, keeping what draws (ReadDrawnMetafile);
    // the stream then stands on what follows the header's total size. Raises EInvalidGraphic.
    void LoadFromStream(TStream* stream);
    // Writes the complete image at the stream's position (nothing for an empty metafile).
    void SaveToStream(TStream* stream) const;
    // Takes an image from bytes (the whole array must be one image); raises EInvalidGraphic.
    void LoadFromBytes(const QByteArray& bytes) override;
    // The complete image; empty when the metafile holds nothing.
    const QByteArray& Bytes() const { return bytes_; }
    // Drops the picture (the size stays).
    void Clear();
    // What saving writes to a file: the image, or its old-style form when Enhanced is false.
    QByteArray FileBytes() const;
    // Saving writes an enhanced metafile when true, a placeable old-style one when false.
    bool Enhanced = true;

    // The picture rendered at its own size on white; a null image when that size is beyond what
    // a picture may have (PictureLimits.h).
    QImage ImageForDrawing() const override;
    bool PlaysThroughCanvas() const override { return true; }
    // Replays the records on the canvas, mapping the picture's pixels onto the rectangle.
    void PlayOn(TCanvas& canvas, const TRect& r) const override;

    // Called by TMetafileCanvas when recording ends: the finished image.
    void SetRecordedBytes(const QByteArray& bytes);

private:
    void takeValidated(const QByteArray& bytes);

    QByteArray bytes_;
    int width_ = 0;
    int height_ = 0;
};

// Checks a complete metafile image; returns an empty text when it is sound, else the reason.
UnicodeString ValidateMetafileBytes(const QByteArray& bytes);

// Copies up to `count` bytes of a metafile image, from `offset` in it, into `into`; answers how
// many it copied (fewer only where the image's source ends).
using TMetafileSource = std::function<std::int64_t(std::int64_t offset, char* into, std::int64_t count)>;

// True for the records that playback draws or that set how it draws (pens, fonts, clipping,
// the device state): what a picture keeps of a metafile besides its header and end record.
bool MetafileRecordDraws(std::uint32_t type);

// Reads a metafile image of `total` bytes (what its header states) from `source`: its header
// record, the records that draw (MetafileRecordDraws) and its end record, judged record by
// record from each one's type and size before the record itself is read; any other record (a
// comment, which may be of any length) is passed over unread. The header's total size and record
// count become those of what is kept. Raises EInvalidGraphic where ValidateMetafileBytes would
// refuse the image, and when what draws is more than MaxMetafileBytes (PictureLimits.h).
QByteArray ReadDrawnMetafile(std::int64_t total, const TMetafileSource& source);

// ReadDrawnMetafile of a whole image held in memory, whose header states its length.
QByteArray DrawnMetafileBytes(const QByteArray& image);
