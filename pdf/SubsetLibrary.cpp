#include "SubsetLibrary.h"

#include "platform/rtl/RuntimeLibrary.h"

const SubsetLibrary* LoadSubsetLibrary(std::string* error)
{
    // The build names the file it compiled against.
    static const TRuntimeFunctions<SubsetLibrary> loaded(LEDGRIN_SUBSET_LIBRARY_FILE, "font subsetting", [](TRuntimeLibrary& library, SubsetLibrary& functions) {
        LEDGRIN_SUBSET_FUNCTIONS(LEDGRIN_BIND_FUNCTION)
    });
    return loaded.Get(error);
}
