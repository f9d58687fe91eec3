#include "FileStamp.h"

#include "FileIdentity.h"
#include "RegularFile.h"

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
    if (!file.ReadAll(&read, maxBytes, &tooLong))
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
    // The same name in the same folder, however the link spells the way there.
    return SameFolderEntry(target, File) ? UnicodeString() : target;
}
