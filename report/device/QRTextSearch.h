// Finding a text on a stored page: the preview's find command asks page by page.
#pragma once

#include "platform/rtl/System.h"

class TMetafile;

// True when `Text` occurs within the text of one text record of the page. 16-bit text records
// are read as UTF-16 and 8-bit ones in code page 932, so Japanese is found; without
// `CaseSensitive` both sides are upper-cased one character at a time. A word the page drew in
// two pieces is not found across them, and an empty text is never found. Keeps no state between calls, so searches never wait
// for one another and may run on any thread.
bool StrInMetafile(const UnicodeString& Text, const TMetafile& Metafile, bool CaseSensitive);
