// A picture holder that owns one graphic of any kind (bitmap, JPEG or metafile).
#pragma once

#include "Bitmap.h"

// Owns at most one graphic; copies what it is given.
class TPicture : public TObject {
public:
    TPicture() = default;
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The graphic, or nullptr when the picture holds none.
    TGraphic* Graphic() const { return graphic_; }
    // Replaces the graphic by a copy of `graphic` (nullptr removes it).
    void SetGraphic(const TGraphic* graphic) { Assign(graphic); }
    // The graphic as a bitmap; a picture holding another kind (or none) gets an empty bitmap.
    TBitmap* Bitmap();
    // Width in pixels; 0 without a graphic.
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    // Height in pixels; 0 without a graphic.
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    // Takes a copy of a graphic (nullptr removes the graphic); throws EInvalidGraphic for a
    // kind of graphic that a picture cannot hold.
    void Assign(const TGraphic* source);
    // Takes a copy of another picture's graphic (nullptr removes the graphic).
    void Assign(const TPicture* source);
    // Reads a picture file of a kind LoadFromBytes recognises, judged by what it begins with
    // whatever its name; each kind reads no more of it than its headers say the picture holds.
    // A 0-byte file removes the graphic.
    void LoadFromFile(const UnicodeString& fileName);
    // Reads a picture file's bytes (a database blob), recognised by their content: a BMP, JPEG
    // or enhanced-metafile image. Empty bytes remove the graphic; anything else throws
    // EInvalidGraphic and leaves the picture unchanged.
    void LoadFromBytes(const QByteArray& bytes);
    // Writes the graphic; throws EInvalidGraphic when there is none.
    void SaveToFile(const UnicodeString& fileName) const;
    // Reads the stored form of a picture: the graphic's class name as a length-prefixed text,
    // then its bytes (a bitmap's bytes preceded by their 32-bit length; a JPEG picture's and a
    // metafile's with or without it).
    void LoadFromData(const QByteArray& data);
    // Raised after the picture or its graphic changed.
    TNotifyEvent OnChange;

private:
    void setOwned(TGraphic* graphic);
    void changed();
    TGraphic* graphic_ = nullptr;
};
