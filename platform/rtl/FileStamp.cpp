#include "FileStamp.h"

#include "BoundedFile.h"
#include "FileIdentity.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

TFileStamp TFileStamp::OfBytes(const QByteArray& bytes, const UnicodeString& file)
{
    TFileStamp stamp;
    stamp.Known = true;
    stamp.Bytes = bytes;
    stamp.File = file;
    return stamp;
}

bool TFileStamp::ChangedAt(const UnicodeString& path, TFileRefusal* refusal, QByteArray* now, qint64 maxBytes) const
{
    const auto refuse = [refusal](TFileRefusal why) {
        if (refusal)
            *refusal = why;
        return false;
    };
    if (refusal)
        *refusal = {};
    if (path.isEmpty())
        return refuse({TFileFault::Missing});
    TBoundedFile file(NativePath(path), maxBytes);
    if (!file.Opened())
        return refuse(file.Refusal());
    if (file.TooLong())
        return refuse({TFileFault::TooLong});
    // A different length tells without reading, unless the bytes are wanted.
    if (!now && file.Size() != Bytes.size())
        return true;
    QByteArray read;
    if (!file.ReadAll(&read))
        return refuse(file.Refusal());
    const bool changed = read != Bytes;
    if (now)
        *now = std::move(read);
    return changed;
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
    // The same name in the same folder, however the link spells the way there.
    return SameFolderEntry(target, File) ? UnicodeString() : target;
}
