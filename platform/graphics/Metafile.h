// Enhanced metafiles: pictures held as the drawing records of the published enhanced-metafile
// format, recorded through a TMetafileCanvas and replayed on any canvas.
#pragma once

#include "Bitmap.h"

#include "platform/rtl/Streams.h"

// A picture made of enhanced-metafile records (header to end-of-file record). Width and height
// are pixels of the reference device, a screen of 96 pixels per inch; the header's frame holds
// the same size in hundredths of a millimetre.
//
// Reading checks the whole image before taking it: the header's signature and total size, and
// every record's size against the bytes there are. A bad image raises EInvalidGraphic and leaves
// the metafile unchanged. Playback skips records it does not know.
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

    // Reads a metafile file: its header first, then its records a block at a time, each
    // record's size looked at as its block comes; a header stating more than the file holds or
    // than MaxMetafileBytes (PictureLimits.h) is refused unread.
    void LoadFromFile(const UnicodeString& fileName) override;
    void SaveToFile(const UnicodeString& fileName) const override;
    void Assign(const TGraphic* source) override;
    // Reads one metafile image from the stream's position: exactly the header's total size, so
    // the stream then stands on what follows. Raises EInvalidGraphic (EReadError when the stream
    // runs short of the size it announces).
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
