// Loads libgcab, GIO and GObject on first use. No Qt header may be included here (see Cabinet.h).
#include "CabinetLibrary.h"

#include <dlfcn.h>

namespace cabinet {
namespace {

enum Library { Gcab, Gio, Gobject, LibraryCount };

// The runtime names the libraries are installed under, not the development links, which only
// the -dev packages install.
std::string libraryFiles[LibraryCount] = {"libgcab-1.0.so.0", "libgio-2.0.so.0", "libgobject-2.0.so.0"};

struct Loaded {
    CabinetLibrary functions;
    std::string error;  // empty when every function was found
};

template <typename F>
bool bindFunction(void* handle, Library library, const char* name, F* slot, std::string* error)
{
    *slot = reinterpret_cast<F>(::dlsym(handle, name));
    if (*slot)
        return true;
    *error = "the cabinet library \"" + libraryFiles[library] + "\" has no function " + name;
    return false;
}

Loaded loadLibraries()
{
    Loaded loaded;
    void* handles[LibraryCount] = {};
    // GObject and GIO first, so that a missing one is named and not reported as a fault of libgcab.
    for (const Library library : {Gobject, Gio, Gcab}) {
        // RTLD_LOCAL keeps the symbols out of the program's namespace; the handles stay open for
        // the process, as the objects the libraries make outlive any one call.
        handles[library] = ::dlopen(libraryFiles[library].c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handles[library]) {
            const char* why = ::dlerror();
            loaded.error = "cannot load the cabinet library \"" + libraryFiles[library] +
                           "\": " + (why ? why : "unknown error");
            return loaded;
        }
    }
#define LEDGRIN_CABINET_BIND(library, name)                                                        \
    if (!bindFunction(handles[library], library, #name, &loaded.functions.name, &loaded.error))            \
        return loaded;
    LEDGRIN_CABINET_FUNCTIONS(LEDGRIN_CABINET_BIND)
#undef LEDGRIN_CABINET_BIND
    return loaded;
}

} // namespace

const CabinetLibrary* LoadCabinetLibrary(std::string* error)
{
    static const Loaded loaded = loadLibraries();
    if (!loaded.error.empty()) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}

void UseCabinetLibraryFileForTest(const std::string& file)
{
    libraryFiles[Gcab] = file;
}

} // namespace cabinet
