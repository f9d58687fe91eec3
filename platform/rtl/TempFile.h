// Private temporary files: created atomically with a unique name, readable and writable by the
// owner only, and removed when freed.
#pragma once

#include "Streams.h"

// The folder for temporary files: $TMPDIR when it names a folder, else /tmp; with a trailing "/".
UnicodeString GetTempPath();

// A temporary file open for reading and writing. The name starts with the given prefix; the file
// is created with mode 0600 in one step (no window in which another process could take the
// name) and deleted when the object is freed.
class TTempFile : public THandleStream {
public:
    // Creates the file in `folder` (the temporary folder when empty); raises EFCreateError with
    // the system's error number.
    explicit TTempFile(const UnicodeString& prefix, const UnicodeString& folder = UnicodeString());
    ~TTempFile() override;
    // Full path of the file.
    UnicodeString FileName() const { return fileName_; }

private:
    UnicodeString fileName_;
};
