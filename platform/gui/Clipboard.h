// The desktop clipboard: Unicode text and pictures.
#pragma once

#include "platform/rtl/System.h"

class TGraphic;
class TPicture;

class TClipboard {
public:
    // The clipboard's text ("" when it holds none).
    UnicodeString AsText() const;
    // Puts text on the clipboard.
    void SetAsText(const UnicodeString& text);
    // Puts a picture on the clipboard as an image (a metafile rendered at its own size, its
    // records offered as well); an empty picture clears the clipboard.
    void Assign(const TGraphic* graphic);
    void Assign(const TPicture* picture);
    // True when the clipboard holds an image.
    bool HasPicture() const;
};

// The clipboard.
TClipboard* Clipboard();
