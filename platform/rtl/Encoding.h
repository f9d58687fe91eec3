// Text encodings as the class library names them: what a writer needs to size its buffers and
// the byte-order mark it writes first.
#pragma once

#include "System.h"

// An encoding between UTF-16 text and bytes.
class TEncoding : public TObject {
public:
    // Most bytes `charCount` characters can take.
    virtual int GetMaxByteCount(int charCount) const = 0;
    // Most characters `byteCount` bytes can hold.
    virtual int GetMaxCharCount(int byteCount) const = 0;
    // The byte-order mark written before the text (empty for none).
    virtual QByteArray GetPreamble() const = 0;
    // The text as bytes; encodings that convert nothing give no bytes.
    virtual QByteArray GetBytes(const UnicodeString&) const { return QByteArray(); }
    // Bytes as text; encodings that convert nothing give no text.
    virtual UnicodeString GetString(const QByteArray&) const { return UnicodeString(); }
};
