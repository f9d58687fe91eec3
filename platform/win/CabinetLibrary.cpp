// Loads libgcab, GIO and GObject on first use. No Qt header may be included here (see Cabinet.h).
#include "CabinetLibrary.h"

#include "Cabinet.h"

#include "platform/rtl/RuntimeLibrary.h"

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

Loaded loadLibraries()
{
    Loaded loaded;
    TRuntimeLibrary gobject(libraryFiles[Gobject], "cabinet");
    TRuntimeLibrary gio(libraryFiles[Gio], "cabinet");
    TRuntimeLibrary gcab(libraryFiles[Gcab], "cabinet");
    TRuntimeLibrary* libraries[LibraryCount] = {&gcab, &gio, &gobject};
#define LEDGRIN_CABINET_BIND(library, name) libraries[library]->Bind(#name, loaded.functions.name);
    LEDGRIN_CABINET_FUNCTIONS(LEDGRIN_CABINET_BIND)
#undef LEDGRIN_CABINET_BIND
    // GObject and GIO first, so that a missing one is named and not reported as a fault of libgcab.
    for (const TRuntimeLibrary* library : {&gobject, &gio, &gcab}) {
        if (!library->Error().empty()) {
            loaded.error = library->Error();
            break;
        }
    }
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
