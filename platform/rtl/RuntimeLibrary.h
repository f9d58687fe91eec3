// A shared library opened by the first call that needs it rather than at every start: the loader
// maps a library the program names and relocates it before main, and looks its symbols up, even in
// runs that never call it. The PDF, XML and picture libraries and the cabinet library are opened
// so. No Qt here: the cabinet code, which may not see Qt, uses it too.
#pragma once

#include <string>

class TRuntimeLibrary {
public:
    // Opens `file`, the name the library is installed under for programs to run with (its
    // soname, such as "libjpeg.so.62"; the development link may be missing), for the rest of the
    // process: the objects it makes may outlive any one call. Its symbols stay its own. `kind`
    // names it in errors ("JPEG" gives "the JPEG library ...").
    TRuntimeLibrary(std::string file, std::string kind);
    TRuntimeLibrary(const TRuntimeLibrary&) = delete;
    TRuntimeLibrary& operator=(const TRuntimeLibrary&) = delete;

    // Points `slot` at the library's function `name`, typed as the library's header declares it;
    // a missing function (or library) leaves it null and is named by Error().
    template <typename F>
    void Bind(const char* name, F*& slot)
    {
        slot = reinterpret_cast<F*>(symbol(name));
    }

    // Empty when the library opened and every function bound so far was found; otherwise what
    // failed first, naming the library's file.
    const std::string& Error() const { return error_; }

private:
    void* symbol(const char* name);

    std::string file_;
    std::string kind_;
    void* handle_ = nullptr;
    std::string error_;
};

// Binds a member of the functions struct to the library's function of the same name, within the
// binding function given to TRuntimeFunctions (its parameters named library and functions).
#define LEDGRIN_BIND_FUNCTION(name) library.Bind(#name, functions.name);

// A library's functions (a struct of pointers named and typed as the library declares them), or
// why they could not be had. Made once for the process, as a function's static.
template <typename Functions>
class TRuntimeFunctions {
public:
    // Opens `file` (see TRuntimeLibrary) and binds the functions with bindAll(library, functions).
    template <typename BindAll>
    TRuntimeFunctions(const char* file, const char* kind, BindAll bindAll)
    {
        TRuntimeLibrary library(file, kind);
        bindAll(library, functions_);
        error_ = library.Error();
    }

    // The functions; null when the library or one of them is missing, with *error (when given)
    // saying which.
    const Functions* Get(std::string* error) const
    {
        if (error_.empty())
            return &functions_;
        if (error)
            *error = error_;
        return nullptr;
    }

private:
    Functions functions_;
    std::string error_;
};
