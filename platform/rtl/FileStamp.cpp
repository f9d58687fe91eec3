#include "FileStamp.h"

#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

TFileStamp TFileStamp::OfBytes(const QByteArray& bytes, const UnicodeString& file)
{
    TFileStamp stamp;
    stamp.Known = true;
    stamp.Bytes = bytes;
    stamp.File = file;
    return stamp;
}

TFileStamp::TState TFileStamp::StateOf(const UnicodeString& path, QByteArray* now, qint64 maxBytes) const
{
    if (path.isEmpty())
        return TState::Missing;
    const TRegularFile file(QFile::encodeName(path).toStdString());
    if (file.NotAFile())
        return TState::NotAFile;
    if (!file.Opened())
        return TState::Missing;
    if (maxBytes >= 0 && file.Status().st_size > maxBytes)
        return TState::TooLong;
    // A different length tells without reading, unless the bytes are wanted.
    if (!now && file.Status().st_size != Bytes.size())
        return TState::Changed;
    QByteArray read;
    bool tooLong = false;
    if (!ReadFileUpTo(file, maxBytes, &read, &tooLong))
        return TState::Missing;
    if (tooLong)
        return TState::TooLong;
    const bool same = read == Bytes;
    if (now)
        *now = std::move(read);
    return same ? TState::Same : TState::Changed;
}

UnicodeString TFileStamp::LinkedElsewhere(const UnicodeString& path) const
{
    if (File.isEmpty() || path.isEmpty())
        return UnicodeString();
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return UnicodeString();
    const QFileInfo link(path);
    // Where the links end; a link to nothing leads to the name it gives.
    UnicodeString target = link.canonicalFilePath();
    if (target.isEmpty())
        target = link.symLinkTarget();
    return target == File ? UnicodeString() : target;
}

bool ReadFileUpTo(const TRegularFile& file, qint64 maxBytes, QByteArray* bytes, bool* tooLong)
{
    *tooLong = false;
    if (maxBytes < 0)
        return file.ReadAll(bytes);
    const qint64 size = file.Status().st_size;
    if (size > maxBytes) {
        *tooLong = true;
        return true;
    }
    // One byte more than the file's size shows a file that grew; it may grow to one byte beyond
    // the bound, no further.
    const qint64 bound = maxBytes + 1;
    QByteArray read;
    read.resize(qsizetype(std::min(size + 1, bound)));
    qint64 done = 0;
    for (;;) {
        const qint64 room = read.size() - done;
        const ssize_t n = file.ReadAt(read.data() + done, size_t(room), off_t(done));
        if (n < 0)
            return false;
        done += n;
        if (n < room || read.size() == bound)
            break;
        read.resize(qsizetype(std::min(qint64(read.size()) * 2, bound)));
    }
    if (done > maxBytes) {
        *tooLong = true;
        return true;
    }
    read.truncate(qsizetype(done));
    *bytes = std::move(read);
    return true;
}
