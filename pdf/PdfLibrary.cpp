#include "PdfLibrary.h"

#include "platform/rtl/RuntimeLibrary.h"

const PdfLibrary* LoadPdfLibrary(std::string* error)
{
    // The build names the file it compiled against.
    static const TRuntimeFunctions<PdfLibrary> loaded(LEDGRIN_PDF_LIBRARY_FILE, "PDF", [](TRuntimeLibrary& library, PdfLibrary& functions) {
        LEDGRIN_PDF_FUNCTIONS(LEDGRIN_BIND_FUNCTION)
    });
    return loaded.Get(error);
}
