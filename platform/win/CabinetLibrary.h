// The functions of libgcab and of the GIO and GObject libraries under it, found at run time on
// the first cabinet that needs them. Most starts open no cabinet, or only stored and MSZIP ones
// that our own reader takes (CabinetReader.h), so the program does not link the three libraries
// and pay for loading them at every start. GLib itself stays linked: Qt loads it anyway.
// No Qt here (see Cabinet.h).
#pragma once

#include <libgcab.h>

#include <string>

namespace cabinet {

// The functions the cabinet code calls, each after the library that has it.
#define LEDGRIN_CABINET_FUNCTIONS(X)          \
    X(Gcab, gcab_cabinet_new)                 \
    X(Gcab, gcab_cabinet_load)                \
    X(Gcab, gcab_cabinet_get_folders)         \
    X(Gcab, gcab_cabinet_extract)             \
    X(Gcab, gcab_cabinet_add_folder)          \
    X(Gcab, gcab_cabinet_write_simple)        \
    X(Gcab, gcab_folder_new)                  \
    X(Gcab, gcab_folder_get_files)            \
    X(Gcab, gcab_folder_add_file)             \
    X(Gcab, gcab_file_new_with_bytes)         \
    X(Gcab, gcab_file_get_name)               \
    X(Gcab, gcab_file_get_size)               \
    X(Gcab, gcab_file_get_bytes)              \
    X(Gcab, gcab_file_set_date_time)          \
    X(Gcab, gcab_file_set_attributes)         \
    X(Gio, g_file_new_for_path)               \
    X(Gio, g_file_read)                       \
    X(Gio, g_memory_input_stream_new_from_data) \
    X(Gio, g_memory_output_stream_new_resizable) \
    X(Gio, g_memory_output_stream_get_data)   \
    X(Gio, g_memory_output_stream_get_data_size) \
    X(Gio, g_output_stream_close)             \
    X(Gobject, g_object_unref)

// The loaded functions, under the names they have in the libraries.
struct CabinetLibrary {
#define LEDGRIN_CABINET_MEMBER(library, name) decltype(&::name) name = nullptr;
    LEDGRIN_CABINET_FUNCTIONS(LEDGRIN_CABINET_MEMBER)
#undef LEDGRIN_CABINET_MEMBER
};

// The functions, loaded on the first call of the process and never unloaded; safe from any
// thread. Null when a library or one of its functions is missing, with *error (when given)
// naming it; later calls answer the same without trying again.
const CabinetLibrary* LoadCabinetLibrary(std::string* error);

} // namespace cabinet
