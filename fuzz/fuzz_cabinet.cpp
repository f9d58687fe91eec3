// Feeds arbitrary bytes to the cabinet reader of the documents and checks it against libgcab's:
// both must refuse the same inputs and hand out the same members, named and filled alike.
// Any difference aborts, so a finding shows where the readers part ways.
#include "platform/win/Cabinet.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

bool readWith(bool library, const uint8_t* data, size_t size, Members* members)
{
    const auto keep = [members](const std::string& name, const char* bytes, size_t length) {
        members->emplace_back(name, std::string(bytes, length));
    };
    std::string error;
    const char* cabinet = reinterpret_cast<const char*>(data);
    // The document's canonical name, so that the spelling rules are compared as well.
    const std::vector<std::string> canonical{"TEMP_LGD.ini"};
    const bool read = library ? cabinet::ReadAllThroughLibrary(cabinet, size, keep, &error, canonical)
                              : cabinet::ReadAll(cabinet, size, keep, &error, canonical);
    if (!read && (error.empty() || !members->empty()))
        std::abort();  // a refusal says why and hands nothing out
    return read;
}

} // namespace

// See fuzz_docfile.cpp: the same allocation settings keep the library's large buffers cheap.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=8:malloc_context_size=10";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Members ours;
    Members theirs;
    const bool oursRead = readWith(false, data, size, &ours);
    const bool theirsRead = readWith(true, data, size, &theirs);
    if (oursRead != theirsRead || ours != theirs)
        std::abort();
    return 0;
}
