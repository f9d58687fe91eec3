// The desktop clipboard's Unicode text.
#pragma once

#include "System.h"

class TClipboard {
public:
    // The clipboard's text ("" when it holds none).
    UnicodeString AsText() const;
    // Puts text on the clipboard.
    void SetAsText(const UnicodeString& text);
};

// The clipboard.
TClipboard* Clipboard();
