#include "XmlLibrary.h"

#include "platform/rtl/RuntimeLibrary.h"

const XmlLibrary* LoadXmlLibrary(std::string* error)
{
    // The build names the file it compiled against.
    static const TRuntimeFunctions<XmlLibrary> loaded(LEDGRIN_XML_LIBRARY_FILE, "XML", [](TRuntimeLibrary& library, XmlLibrary& functions) {
        LEDGRIN_XML_FUNCTIONS(LEDGRIN_BIND_FUNCTION)
    });
    return loaded.Get(error);
}
