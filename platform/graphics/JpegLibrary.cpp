/*
 * Keeps one process-wide table of libjpeg functions in a function-local static, and turns a null
 * result into EInvalidGraphic, so callers get a reference needing no null check.
 */
#include "JpegLibrary.h"

#include "Bitmap.h"

#include "platform/rtl/RuntimeLibrary.h"

const JpegLibrary& LoadJpegLibrary()
{
    // The build names the file it compiled against.
    static const TRuntimeFunctions<JpegLibrary> loaded(LEDGRIN_JPEG_LIBRARY_FILE, "JPEG", [](TRuntimeLibrary& library, JpegLibrary& functions) {
        LEDGRIN_JPEG_FUNCTIONS(LEDGRIN_BIND_FUNCTION)
    });
    std::string error;
    const JpegLibrary* functions = loaded.Get(&error);
    if (!functions)
        throw EInvalidGraphic(QString::fromStdString(error));
    return *functions;
}
