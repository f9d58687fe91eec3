// Cabinet archives over libgcab. No Qt header may be included here (see Cabinet.h).
#include "Cabinet.h"
#include "CabinetLayout.h"
#include "CabinetLibrary.h"
#include "CabinetReader.h"

#include "platform/rtl/BoundedFile.h"
#include "platform/rtl/FileReplacement.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <algorithm>
#include <map>
#include <string_view>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace cabinet {
namespace {

// Owners for the GLib objects, so every path out of a function releases them.
struct ObjectUnref {
    void operator()(gpointer p) const
    {
        // An object exists only when the library was loaded, so this finds it loaded.
        if (p)
            LoadCabinetLibrary(nullptr)->g_object_unref(p);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, ObjectUnref>;

// A GObject instance seen as another class of its line (a parent's fields begin a child's): what
// GLib's cast macros do, without their type check, which would need GObject linked.
template <typename Class, typename T>
Class* objectAs(T* object)
{
    return reinterpret_cast<Class*>(object);
}

struct DateTimeUnref {
    void operator()(GDateTime* d) const { g_date_time_unref(d); }
};

struct ErrorFree {
    void operator()(GError* e) const
    {
        if (e)
            g_error_free(e);
    }
};

std::string describe(GError* err, const char* fallback)
{
    // libgcab can fail without filling in the error (an LZX folder on write, for one).
    return err && err->message ? std::string(err->message) : std::string(fallback);
}

std::string systemError(const std::string& what, const std::string& path)
{
    return what + " \"" + path + "\": " + std::strerror(errno);
}

// What went wrong with the file `path`: "cannot read \"...\": " and the reason.
std::string fileError(const std::string& what, const std::string& path, const TFileRefusal& refusal)
{
    return what + " \"" + path + "\": " + RefusalSystemWords(refusal);
}

std::string fold(const std::string& s)
{
    std::string r = s;
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return r;
}

std::string lastPathElement(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True when the file is open; else false with *error saying why.
bool opened(const TBoundedFile& file, const std::string& path, std::string* error)
{
    if (file.Refusal().Fault == TFileFault::NotAFile)
        *error = "not a regular file: \"" + path + "\"";
    else if (!file.Opened())
        *error = fileError("cannot open", path, file.Refusal());
    return file.Opened();
}

bool readWholeFile(const std::string& path, std::string* bytes, time_t* mtime, std::string* error)
{
    TBoundedFile file(path, TBoundedFile::Unbounded);
    if (!opened(file, path, error))
        return false;
    *mtime = file.Status().st_mtime;
    if (!file.ReadAll(bytes)) {
        *error = fileError("cannot read", path, file.Refusal());
        return false;
    }
    return true;
}

// Writes a new file where no file (or a symbolic link, which is removed, not followed) stands.
bool writeMemberFile(const std::string& path, const char* data, size_t size, std::string* error)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            *error = "a folder is in the way of \"" + path + "\"";
            return false;
        }
        if (::unlink(path.c_str()) != 0) {
            *error = systemError("cannot replace", path);
            return false;
        }
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = systemError("cannot create", path);
        return false;
    }
    const bool ok = WriteAllBytes(fd, data, size);
    const int savedErrno = errno;
    if (::close(fd) != 0 || !ok) {
        errno = ok ? errno : savedErrno;
        *error = systemError("cannot write", path);
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

// Writes bytes beside `path` and renames them over it (see FileReplacement.h).
bool replaceFile(const std::string& path, const char* data, size_t size, std::string* error)
{
    std::string reason;
    if (ReplaceFileContents(path, data, size, &reason))
        return true;
    *error = "cannot write \"" + path + "\": " + reason;
    return false;
}

// Loads a cabinet from a stream, which must outlive the cabinet's use; `shown` names it in errors.
bool loadStream(const CabinetLibrary& lib, GInputStream* stream, const std::string& shown, GPtr<GCabCabinet>* cab,
                std::string* error)
{
    cab->reset(lib.gcab_cabinet_new());
    GError* raw = nullptr;
    if (!lib.gcab_cabinet_load(cab->get(), stream, nullptr, &raw)) {
        std::unique_ptr<GError, ErrorFree> err(raw);
        *error = "not a valid cabinet " + shown + ": " + describe(err.get(), "unknown error");
        return false;
    }
    return true;
}

// Loads a cabinet file; the input stream must outlive the cabinet's use.
bool load(const CabinetLibrary& lib, const std::string& cabPath, GPtr<GCabCabinet>* cab,
          GPtr<GFileInputStream>* stream, std::string* error)
{
    struct stat st {};
    if (::stat(cabPath.c_str(), &st) != 0) {
        *error = systemError("cannot open", cabPath);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = "not a file: \"" + cabPath + "\"";
        return false;
    }
    GPtr<GFile> file(lib.g_file_new_for_path(cabPath.c_str()));
    GError* raw = nullptr;
    stream->reset(lib.g_file_read(file.get(), nullptr, &raw));
    std::unique_ptr<GError, ErrorFree> err(raw);
    if (!*stream) {
        *error = "cannot open \"" + cabPath + "\": " + describe(err.get(), "unknown error");
        return false;
    }
    return loadStream(lib, objectAs<GInputStream>(stream->get()), "\"" + cabPath + "\"", cab, error);
}

template <typename F>
void forEachFile(const CabinetLibrary& lib, GCabCabinet* cab, F f)
{
    GPtrArray* folders = lib.gcab_cabinet_get_folders(cab);  // borrowed
    for (guint i = 0; folders && i < folders->len; ++i) {
        auto* folder = static_cast<GCabFolder*>(g_ptr_array_index(folders, i));
        GSList* files = lib.gcab_folder_get_files(folder);  // the list is ours, the items are not
        for (GSList* l = files; l; l = l->next)
            f(static_cast<GCabFile*>(l->data));
        g_slist_free(files);
    }
}

// A member as a reader found it, before the naming rules: its stored name and its bytes, which
// the reader keeps; `missing` when the reader left a member of some size without bytes.
struct Found {
    std::string_view stored;
    const char* data;
    size_t size;
    bool missing;
};

// A member chosen for output: its bare name and its bytes, owned by the reader.
struct Out {
    std::string name;
    const char* data;
    size_t size;
};

char foldChar(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldChar(a[i]) != foldChar(b[i]))
            return false;
    }
    return true;
}

// Orders names as their ASCII-folded forms would be ordered, without building those.
struct FoldedLess {
    bool operator()(std::string_view a, std::string_view b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return foldChar(x) < foldChar(y); });
    }
};

// The bare name of a stored name, in place; empty when it is refused (see BareMemberName).
std::string_view bareName(std::string_view stored)
{
    const size_t slash = stored.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? stored : stored.substr(slash + 1);
    return name == "." || name == ".." ? std::string_view() : name;
}

// Chooses the members to hand out under the rules of ExtractAll. False with *error set when
// anything is refused.
bool choose(const std::vector<Found>& found, const std::vector<std::string>& canonicalNames,
            const std::function<bool(const std::string& bareName)>& accept, std::vector<Out>* outs,
            std::string* error)
{
    std::map<std::string_view, size_t, FoldedLess> byName;  // bare name -> index into outs
    for (const Found& f : found) {
        const std::string_view name = bareName(f.stored);
        if (name.empty()) {
            *error = "refused member name \"" + std::string(f.stored) + "\"";
            return false;
        }
        if (f.missing) {
            *error = "member \"" + std::string(name) + "\" was not extracted";
            return false;
        }
        if (accept && !accept(std::string(name)))
            continue;
        const auto seen = byName.find(name);
        if (seen != byName.end()) {
            // a later member of the same name replaces it
            (*outs)[seen->second].data = f.data;
            (*outs)[seen->second].size = f.size;
            continue;
        }
        byName.emplace(name, outs->size());
        std::string spelt(name);
        for (const std::string& c : canonicalNames) {
            if (sameFolded(c, name)) {
                spelt = c;
                break;
            }
        }
        outs->push_back(Out{std::move(spelt), f.data, f.size});
    }
    return true;
}

// Lets libgcab unpack only members of some bytes. It would go back to a folder's first block for
// a member of no bytes that begins before the block it holds, as for any other (members of one
// offset are taken in the reverse order of the file table, so a save that leaves a picture empty
// lays such a member), and walk the blocks again for the next; a member it passes over has no
// bytes, and is handed out empty.
gboolean unpacksBytes(GCabFile* file, gpointer library)
{
    return static_cast<const CabinetLibrary*>(library)->gcab_file_get_size(file) != 0;
}

// Decompresses every member of a loaded cabinet into memory and chooses the members to hand out
// under the rules of ExtractAll. False with *error set when anything is refused.
bool collect(const CabinetLibrary& lib, GCabCabinet* cab, const std::string& shown, const std::vector<std::string>& canonicalNames,
             const std::function<bool(const std::string& bareName)>& accept, std::vector<Out>* outs,
             std::string* error)
{
    // Without a folder, libgcab decompresses every member into memory.
    GError* raw = nullptr;
    if (!lib.gcab_cabinet_extract(cab, nullptr, unpacksBytes, nullptr, const_cast<CabinetLibrary*>(&lib), nullptr,
                                  &raw)) {
        std::unique_ptr<GError, ErrorFree> err(raw);
        *error = "cannot extract " + shown + ": " + describe(err.get(), "unknown error");
        return false;
    }
    std::vector<Found> found;
    forEachFile(lib, cab, [&](GCabFile* f) {
        const char* stored = lib.gcab_file_get_name(f);
        GBytes* bytes = lib.gcab_file_get_bytes(f);
        gsize size = 0;
        const char* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : "";
        found.push_back(Found{stored ? std::string_view(stored) : std::string_view(), data ? data : "", size,
                              !bytes && lib.gcab_file_get_size(f) != 0});
    });
    return choose(found, canonicalNames, accept, outs, error);
}

// A member as it goes into a new cabinet.
struct Entry {
    std::string name;
    const char* data;
    size_t size;
    time_t mtime;
    std::string shown;  // how errors name it: the source path, or the name for a member from memory
};

// Builds one cabinet of the entries in memory.
bool packEntries(const std::vector<Entry>& entries, bool compress, std::string* cabinet, std::string* error)
{
    if (entries.empty()) {
        *error = "no files to pack";
        return false;
    }
    const CabinetLibrary* lib = LoadCabinetLibrary(error);
    if (!lib)
        return false;
    GPtr<GCabCabinet> cab(lib->gcab_cabinet_new());
    GPtr<GCabFolder> folder(lib->gcab_folder_new(compress ? GCAB_COMPRESSION_MSZIP : GCAB_COMPRESSION_NONE));
    std::map<std::string, std::string> seen;  // folded member name -> how errors name it
    // The members of one cabinet mostly share a time, and making a local time loads the time
    // zone afresh each time, so the last one is kept for the next member.
    std::unique_ptr<GDateTime, DateTimeUnref> date;
    time_t dated = 0;
    for (const Entry& entry : entries) {
        const std::string& name = entry.name;
        if (name.empty() || name == "." || name == "..") {
            *error = "not a file name: \"" + entry.shown + "\"";
            return false;
        }
        if (!seen.emplace(fold(name), entry.shown).second) {
            *error = "two files named \"" + name + "\": \"" + seen[fold(name)] + "\" and \"" + entry.shown + "\"";
            return false;
        }
        GBytes* data = g_bytes_new(entry.data, entry.size);
        GPtr<GCabFile> member(lib->gcab_file_new_with_bytes(name.c_str(), data));
        g_bytes_unref(data);
        if (!date || dated != entry.mtime) {
            date.reset(g_date_time_new_from_unix_local(entry.mtime));
            dated = entry.mtime;
        }
        if (date)
            lib->gcab_file_set_date_time(member.get(), date.get());
        lib->gcab_file_set_attributes(member.get(), GCAB_FILE_ATTRIBUTE_ARCH);
        GError* raw = nullptr;
        if (!lib->gcab_folder_add_file(folder.get(), member.get(), FALSE, nullptr, &raw)) {
            std::unique_ptr<GError, ErrorFree> err(raw);
            *error = "cannot add \"" + entry.shown + "\": " + describe(err.get(), "unknown error");
            return false;
        }
    }
    GError* raw = nullptr;
    if (!lib->gcab_cabinet_add_folder(cab.get(), folder.get(), &raw)) {
        std::unique_ptr<GError, ErrorFree> err(raw);
        *error = "cannot make the cabinet: " + describe(err.get(), "unknown error");
        return false;
    }
    GPtr<GOutputStream> memory(lib->g_memory_output_stream_new_resizable());
    raw = nullptr;
    const gboolean written =
        lib->gcab_cabinet_write_simple(cab.get(), memory.get(), nullptr, nullptr, nullptr, &raw);
    std::unique_ptr<GError, ErrorFree> err(raw);
    if (!written || !lib->g_output_stream_close(memory.get(), nullptr, nullptr)) {
        *error = "cannot write the cabinet: " + describe(err.get(), "unknown error");
        return false;
    }
    auto* mem = objectAs<GMemoryOutputStream>(memory.get());  // made as one just above
    cabinet->assign(static_cast<const char*>(lib->g_memory_output_stream_get_data(mem)),
                    lib->g_memory_output_stream_get_data_size(mem));
    return true;
}

} // namespace

std::string BareMemberName(const std::string& storedName)
{
    return std::string(bareName(storedName));
}

bool Create(const std::vector<Source>& files, const std::string& cabPath, std::string* error, bool compress)
{
    std::vector<std::string> contents(files.size());
    std::vector<Entry> entries;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i].path;
        const std::string name = files[i].name.empty() ? lastPathElement(path) : files[i].name;
        if (name.empty() || name == "." || name == "..") {
            *error = "not a file name: \"" + path + "\"";
            return false;
        }
        time_t mtime = 0;
        if (!readWholeFile(path, &contents[i], &mtime, error))
            return false;
        entries.push_back(Entry{name, contents[i].data(), contents[i].size(), mtime, path});
    }
    // Build the whole cabinet in memory, then put it in place in one rename.
    std::string cabinet;
    if (!packEntries(entries, compress, &cabinet, error))
        return false;
    return replaceFile(cabPath, cabinet.data(), cabinet.size(), error);
}

bool Pack(const std::vector<Blob>& members, std::string* cabinet, std::string* error, bool compress,
          TFileRefusal* refusal)
{
    if (refusal)
        *refusal = {};
    // The cabinet library packs: where it cannot be loaded, that is why nothing is packed.
    if (!LoadCabinetLibrary(error)) {
        if (refusal)
            *refusal = {TFileFault::System, ELIBACC};
        return false;
    }
    const time_t now = ::time(nullptr);
    std::vector<Entry> entries;
    for (const Blob& member : members)
        entries.push_back(Entry{member.name, member.data, member.size, now, member.name});
    return packEntries(entries, compress, cabinet, error);
}

bool CreateFromMemory(const std::vector<Blob>& members, const std::string& cabPath, std::string* error, bool compress)
{
    std::string cabinet;
    if (!Pack(members, &cabinet, error, compress))
        return false;
    return replaceFile(cabPath, cabinet.data(), cabinet.size(), error);
}

bool List(const std::string& cabPath, std::vector<Member>* members, std::string* error)
{
    const CabinetLibrary* lib = LoadCabinetLibrary(error);
    if (!lib)
        return false;
    GPtr<GCabCabinet> cab;
    GPtr<GFileInputStream> stream;
    if (!load(*lib, cabPath, &cab, &stream, error))
        return false;
    members->clear();
    forEachFile(*lib, cab.get(), [&](GCabFile* f) {
        members->push_back(Member{lib->gcab_file_get_name(f), lib->gcab_file_get_size(f)});
    });
    return true;
}

bool ExtractAll(const std::string& cabPath, const std::string& folder, std::string* error,
                const std::vector<std::string>& canonicalNames, std::vector<std::string>* written,
                const std::function<bool(const std::string& bareName)>& accept)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = "no such folder: \"" + folder + "\"";
        return false;
    }
    // Read whole, so that its layout is checked before the library walks its blocks; no longer
    // than the cabinet's header can say it is, and only when it begins as a cabinet does.
    std::string bytes;
    size_t read = 0;
    const auto buffer = [&bytes](size_t size) {
        bytes.resize(size);
        return bytes.data();
    };
    if (!ReadCabinetFile(cabPath, UINT32_MAX, buffer, &read, error))
        return false;
    bytes.resize(read);
    const std::string shown = "\"" + cabPath + "\"";
    if (const std::string why = LayoutRefusal(bytes.data(), bytes.size(), ReadLimits{}); !why.empty()) {
        *error = "not a valid cabinet " + shown + ": " + why;
        return false;
    }
    const CabinetLibrary* lib = LoadCabinetLibrary(error);
    if (!lib)
        return false;
    GPtr<GInputStream> stream(
        lib->g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
    GPtr<GCabCabinet> cab;
    if (!loadStream(*lib, stream.get(), shown, &cab, error))
        return false;
    std::vector<Out> outs;
    if (!collect(*lib, cab.get(), shown, canonicalNames, accept, &outs, error))
        return false;

    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const Out& out : outs) {
        const std::string path = base + out.name;
        if (!writeMemberFile(path, out.data, out.size, error))
            return false;
        if (written)
            written->push_back(path);
    }
    return true;
}

namespace {

// False, with *refusal (when given) set to `refused`.
bool refuse(TFileRefusal* refusal, TFileRefusal refused)
{
    if (refusal)
        *refusal = refused;
    return false;
}

// Why a cabinet in memory was refused, once its reader said so: beyond the caller's limits, or
// damaged.
TFileRefusal refusalOf(bool exceeded)
{
    return {exceeded ? TFileFault::BeyondLimits : TFileFault::Damaged};
}

// The limits, with the readers' signal of a cabinet beyond them going to `exceeded`.
ReadLimits signalling(ReadLimits limits, bool* exceeded)
{
    limits.exceeded = exceeded;
    return limits;
}

} // namespace

bool ReadAll(const char* data, size_t size, const MemorySink& sink, std::string* error,
             const std::vector<std::string>& canonicalNames,
             const std::function<bool(const std::string& bareName)>& accept, const ReadLimits& limits,
             TFileRefusal* refusal)
{
    if (refusal)
        *refusal = {};
    bool exceeded = false;
    std::vector<StoredMember> members;
    std::string why;
    switch (ReadStoredCabinet(data, size, &members, &why, signalling(limits, &exceeded))) {
    case StoredRead::Refused:
        *error = "not a valid cabinet in memory: " + why;
        return refuse(refusal, refusalOf(exceeded));
    case StoredRead::NeedsLibrary:
        return ReadAllThroughLibrary(data, size, sink, error, canonicalNames, accept, limits, refusal);
    case StoredRead::Read:
        break;
    }
    std::vector<Found> found;
    found.reserve(members.size());
    for (const StoredMember& m : members)
        found.push_back(Found{m.name, m.bytes.data(), m.bytes.size(), false});
    std::vector<Out> outs;
    if (!choose(found, canonicalNames, accept, &outs, error))
        return refuse(refusal, {TFileFault::Damaged});
    for (const Out& out : outs)
        sink(out.name, out.data, out.size);
    return true;
}

bool ReadAllThroughLibrary(const char* data, size_t size, const MemorySink& sink, std::string* error,
                           const std::vector<std::string>& canonicalNames,
                           const std::function<bool(const std::string& bareName)>& accept,
                           const ReadLimits& limits, TFileRefusal* refusal)
{
    if (refusal)
        *refusal = {};
    const CabinetLibrary* lib = LoadCabinetLibrary(error);
    if (!lib)
        return refuse(refusal, {TFileFault::System, ELIBACC});
    GPtr<GInputStream> stream(lib->g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), nullptr));
    GPtr<GCabCabinet> cab;
    if (!loadStream(*lib, stream.get(), "in memory", &cab, error))
        return refuse(refusal, {TFileFault::Damaged});
    std::vector<uint64_t> sizes;
    forEachFile(*lib, cab.get(), [&](GCabFile* f) { sizes.push_back(lib->gcab_file_get_size(f)); });
    bool exceeded = false;
    const ReadLimits signalled = signalling(limits, &exceeded);
    std::string why = ExceedsLimits(sizes, signalled);
    // The library would walk a folder again for each member that needs it: refused first.
    if (why.empty())
        why = LayoutRefusal(data, size, signalled);
    if (!why.empty()) {
        *error = "not a valid cabinet in memory: " + why;
        return refuse(refusal, refusalOf(exceeded));
    }
    std::vector<Out> outs;
    if (!collect(*lib, cab.get(), "in memory", canonicalNames, accept, &outs, error))
        return refuse(refusal, {TFileFault::Damaged});
    for (const Out& out : outs)
        sink(out.name, out.data, out.size);
    return true;
}

namespace {

// The look before a cabinet file is read: a regular file, a cabinet's signature, a length within
// the bound.
bool LookAtCabinetFile(const TBoundedFile& file, const std::string& path, std::string* error, TFileRefusal* refusal)
{
    if (refusal)
        *refusal = {};
    if (!opened(file, path, error))
        return refuse(refusal, file.Refusal());
    char signature[4] = {};
    const long long got = file.ReadAt(signature, sizeof signature, 0);
    if (got < 0) {
        *error = fileError("cannot read", path, file.Refusal());
        return refuse(refusal, file.Refusal());
    }
    if (got != (long long)(sizeof signature) || std::memcmp(signature, "MSCF", sizeof signature) != 0) {
        *error = "not a cabinet: \"" + path + "\"";
        return refuse(refusal, {TFileFault::NotOfKind});
    }
    if (file.TooLong() || uint64_t(file.Size()) > SIZE_MAX) {
        *error = "\"" + path + "\" is " + std::to_string(file.Size()) + " bytes long, more than " +
                 std::to_string(file.Bound()) + " allowed";
        return refuse(refusal, {TFileFault::TooLong});
    }
    return true;
}

// A bound of TBoundedFile for `maxBytes`.
long long boundOf(uint64_t maxBytes)
{
    return maxBytes >= uint64_t(INT64_MAX) ? TBoundedFile::Unbounded : (long long)(maxBytes);
}

} // namespace

bool LooksLikeCabinetFile(const std::string& path, uint64_t maxBytes, std::string* error, TFileRefusal* refusal)
{
    // The signature is all that is read.
    const TBoundedFile file(path, boundOf(maxBytes));
    return LookAtCabinetFile(file, path, error, refusal);
}

bool ReadCabinetFile(const std::string& path, uint64_t maxBytes, const std::function<char*(size_t size)>& buffer,
                     size_t* read, std::string* error, TFileRefusal* refusal)
{
    const TBoundedFile file(path, boundOf(maxBytes));
    if (!LookAtCabinetFile(file, path, error, refusal))
        return false;
    const long long size = file.Size();
    char* out = buffer(size_t(size));
    const long long done = file.ReadAt(out, size, 0);
    if (done < 0) {
        *error = fileError("cannot read", path, file.Refusal());
        return refuse(refusal, file.Refusal());
    }
    *read = size_t(done);
    return true;
}

} // namespace cabinet
