#include "RuntimeLibrary.h"

#include <dlfcn.h>

TRuntimeLibrary::TRuntimeLibrary(std::string file, std::string kind) : file_(std::move(file)), kind_(std::move(kind))
{
    // Every function is bound when opened, so a library too old for one fails here, not in the
    // middle of a document.
    handle_ = ::dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = "cannot load the " + kind_ + " library \"" + file_ + "\": " + (why ? why : "unknown error");
    }
}

void* TRuntimeLibrary::symbol(const char* name)
{
    if (!handle_)
        return nullptr;
    void* found = ::dlsym(handle_, name);
    if (!found && error_.empty())
        error_ = "the " + kind_ + " library \"" + file_ + "\" has no function " + name;
    return found;
}
