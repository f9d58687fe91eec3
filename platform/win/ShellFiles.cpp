/*
 * Makes, copies and deletes files and folders and moves the process between working folders.
 * Failures come back as false, and the copy and the tree removal can also hand out a message. A
 * copy is read whole before its target is touched, then written through the file replacement. A
 * tree is removed depth first, each folder emptied through its own descriptor before its name
 * goes.
 */
#include "ShellFiles.h"

#include "platform/rtl/BoundedFile.h"
#include "platform/rtl/FileReplacement.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

UnicodeString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Empties the folder open as `dirFd` and removes its entries, never following a link.
bool removeContents(int dirFd, const QByteArray& where, UnicodeString* error)
{
    // On success the stream owns `dirFd` and closedir closes it; on failure it is closed here.
    // Either way the caller must not close it.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        *error = QStringLiteral("cannot read folder \"%1\": %2").arg(QFile::decodeName(where), errnoText());
        return false;
    }
    // One failure does not stop the loop: the other entries are still removed, and `*error` ends
    // up with the message of the last failure.
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st {};
        // A link to a folder is seen as a link, so it takes the plain unlinkat below and the
        // folder it points to keeps its contents.
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // gone meanwhile
        // The joined path serves the messages only; the calls work on `name` relative to the open
        // folder.
        const QByteArray path = where + '/' + name;
        if (S_ISDIR(st.st_mode)) {
            const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // A failed recursion has already set its own message, so one is written here only when
            // the open failed. The folder still holds something then, and its removal is skipped.
            if (child < 0 || !removeContents(child, path, error)) {
                if (child < 0)
                    *error = QStringLiteral("cannot open folder \"%1\": %2").arg(QFile::decodeName(path), errnoText());
                ok = false;
                continue;
            }
            if (::unlinkat(::dirfd(dir), name, AT_REMOVEDIR) != 0) {
                *error = QStringLiteral("cannot delete folder \"%1\": %2").arg(QFile::decodeName(path), errnoText());
                ok = false;
            }
        } else if (::unlinkat(::dirfd(dir), name, 0) != 0) {
            *error = QStringLiteral("cannot delete \"%1\": %2").arg(QFile::decodeName(path), errnoText());
            ok = false;
        }
    }
    ::closedir(dir);
    return ok;
}

} // namespace

bool CreateDirectory(const UnicodeString& path)
{
    if (path.isEmpty())
        return false;
    // The umask narrows the mode: 0777 under umask 022 gives 0755. Missing parents are not made,
    // and a folder that exists already gives false.
    return ::mkdir(QFile::encodeName(path).constData(), 0777) == 0;
}

bool CopyFile(const UnicodeString& existing, const UnicodeString& target, bool failIfExists, UnicodeString* error)
{
    auto fail = [&](const UnicodeString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (failIfExists && QFileInfo::exists(target))
        return fail(QStringLiteral("\"%1\" exists already").arg(target));
    // Only a regular file is copied: a pipe or a device under the name is never opened.
    TBoundedFile in(NativePath(existing), TBoundedFile::Unbounded);
    const TFileFault fault = in.Refusal().Fault;
    if (fault == TFileFault::NotAFile || fault == TFileFault::Missing)
        return fail(QStringLiteral("no such file \"%1\"").arg(existing));
    if (!in.Opened())
        return fail(QStringLiteral("cannot open \"%1\": %2").arg(existing, QString::fromStdString(RefusalSystemWords(in.Refusal()))));
    QByteArray bytes;
    if (!in.ReadAll(&bytes))
        return fail(QStringLiteral("cannot read \"%1\": %2").arg(existing, QString::fromStdString(RefusalSystemWords(in.Refusal()))));
    const struct stat& source = in.Status();
    // The copy carries the original's protection, so it may stand where an earlier read-only
    // copy stands. It is a file of its own: a link in its place is replaced, not written through.
    TFileReplacement copy(QFile::encodeName(target).toStdString(), TFileReplacement::TReadOnly::Replace,
                          TFileReplacement::TTarget::Own);
    copy.SetMode(source.st_mode);
    if (!copy.Open() || !copy.Write(bytes.constData(), static_cast<size_t>(bytes.size())) || !copy.Commit())
        return fail(QStringLiteral("cannot write \"%1\": %2").arg(target, QString::fromLocal8Bit(copy.Reason())));
    return true;
}

bool RemoveFolderTree(const UnicodeString& path, UnicodeString* error)
{
    UnicodeString scratch;
    // removeContents writes through its pointer unchecked, so a null `error` is swapped for a
    // scratch string.
    UnicodeString* err = error ? error : &scratch;
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || ::lstat(p.constData(), &st) != 0) {
        *err = QStringLiteral("no such folder \"%1\"").arg(path);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        // A link (or a file) in place of the folder: remove it, not what it points to.
        if (::unlink(p.constData()) != 0) {
            *err = QStringLiteral("cannot delete \"%1\": %2").arg(path, errnoText());
            return false;
        }
        return true;
    }
    const int fd = ::open(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *err = QStringLiteral("cannot open folder \"%1\": %2").arg(path, errnoText());
        return false;
    }
    bool ok = removeContents(fd, p, err);
    // Tried even when emptying failed, but then its own error would only hide the real cause, so
    // the earlier message stays.
    if (::rmdir(p.constData()) != 0) {
        if (ok)
            *err = QStringLiteral("cannot delete folder \"%1\": %2").arg(path, errnoText());
        ok = false;
    }
    return ok;
}

UnicodeString GetCurrentFolder()
{
    return QDir::currentPath();
}

bool SetCurrentFolder(const UnicodeString& path)
{
    // The change holds for the whole process: relative paths given to the functions above resolve
    // against the new folder.
    return !path.isEmpty() && QDir::setCurrent(path);
}
