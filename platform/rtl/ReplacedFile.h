// A file replaced whole (see FileReplacement.h), with the program's names and exceptions: an
// export that opens its file first fails before it writes anything else beside it.
#pragma once

#include "FileReplacement.h"
#include "Streams.h"

class TReplacedFile {
public:
    // Opens the replacement of `fileName`; raises EFCreateError with the system's reason.
    explicit TReplacedFile(const UnicodeString& fileName);

    // Appends bytes; raises EWriteError with the system's reason.
    void Write(const QByteArray& bytes);
    // Puts the whole file in place; raises EWriteError with the old file left as it was.
    void Commit();

private:
    [[noreturn]] void raiseWriteError();

    UnicodeString fileName_;
    TFileReplacement file_;
};
