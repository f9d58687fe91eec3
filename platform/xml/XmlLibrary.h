// libxml2's functions, opened by the first XML document the program makes rather than at every
// start (platform/rtl/RuntimeLibrary.h).
#pragma once

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

// The functions the document code calls, and xmlFree, the library's own deallocator (a variable
// holding a function, bound by its address).
#define LEDGRIN_XML_FUNCTIONS(X)                                                                   \
    X(xmlInitParser)                                                                               \
    X(xmlSetExternalEntityLoader)                                                                  \
    X(xmlStopParser)                                                                               \
    X(xmlSAX2StartDocument)                                                                        \
    X(xmlSAX2StartElementNs)                                                                       \
    X(xmlDetectCharEncoding)                                                                       \
    X(xmlFree)                                                                                     \
    X(xmlStrEqual)                                                                                 \
    X(xmlGetProp)                                                                                  \
    X(xmlNodeGetContent)                                                                           \
    X(xmlBufferCreate)                                                                             \
    X(xmlNodeDump)                                                                                 \
    X(xmlBufferContent)                                                                            \
    X(xmlBufferLength)                                                                             \
    X(xmlBufferFree)                                                                               \
    X(xmlIsBlankNode)                                                                              \
    X(xmlFreeDoc)                                                                                  \
    X(xmlNewParserCtxt)                                                                            \
    X(xmlCtxtReadMemory)                                                                           \
    X(xmlCtxtGetLastError)                                                                         \
    X(xmlFreeParserCtxt)                                                                           \
    X(xmlDocDumpMemoryEnc)                                                                         \
    X(xmlDocGetRootElement)                                                                        \
    X(xmlDocCopyNode)                                                                              \
    X(xmlAddChild)

// The loaded functions, under the names they have in the library.
struct XmlLibrary {
#define LEDGRIN_XML_MEMBER(name) decltype(&::name) name = nullptr;
    LEDGRIN_XML_FUNCTIONS(LEDGRIN_XML_MEMBER)
#undef LEDGRIN_XML_MEMBER
};

// The functions, loaded by the first call of the process and never unloaded; safe from any
// thread. Null when the library or one of its functions is missing, with *error (when given)
// naming it; later calls answer the same without trying again.
const XmlLibrary* LoadXmlLibrary(std::string* error);
