// HarfBuzz's subsetter, opened by the first face a PDF embeds rather than at every start
// (platform/rtl/RuntimeLibrary.h). HarfBuzz itself stays linked: Qt loads it anyway.
#pragma once

#include <hb-subset.h>

#include <string>

// The functions the subset code calls.
#define LEDGRIN_SUBSET_FUNCTIONS(X)                                                                \
    X(hb_subset_input_create_or_fail)                                                              \
    X(hb_subset_input_set_flags)                                                                   \
    X(hb_subset_input_set)                                                                         \
    X(hb_subset_input_unicode_set)                                                                 \
    X(hb_subset_or_fail)                                                                           \
    X(hb_subset_input_destroy)

// The loaded functions, under the names they have in the library.
struct SubsetLibrary {
#define LEDGRIN_SUBSET_MEMBER(name) decltype(&::name) name = nullptr;
    LEDGRIN_SUBSET_FUNCTIONS(LEDGRIN_SUBSET_MEMBER)
#undef LEDGRIN_SUBSET_MEMBER
};

// The functions, loaded by the first call of the process and never unloaded; safe from any
// thread. Null when the library or one of its functions is missing, with *error (when given)
// naming it; later calls answer the same without trying again.
const SubsetLibrary* LoadSubsetLibrary(std::string* error);
