#include "FileStamp.h"

#include "RegularFile.h"

#include <QFile>

TFileStamp TFileStamp::OfBytes(const QByteArray& bytes)
{
    TFileStamp stamp;
    stamp.Known = true;
    stamp.Bytes = bytes;
    return stamp;
}

TFileStamp::TState TFileStamp::StateOf(const UnicodeString& path, QByteArray* now) const
{
    if (path.isEmpty())
        return TState::Missing;
    const TRegularFile file(QFile::encodeName(path).toStdString());
    if (file.NotAFile())
        return TState::NotAFile;
    if (!file.Opened())
        return TState::Missing;
    // A different length tells without reading, unless the bytes are wanted.
    if (!now && file.Status().st_size != Bytes.size())
        return TState::Changed;
    QByteArray read;
    if (!file.ReadAll(&read))
        return TState::Missing;
    const bool same = read == Bytes;
    if (now)
        *now = std::move(read);
    return same ? TState::Same : TState::Changed;
}
