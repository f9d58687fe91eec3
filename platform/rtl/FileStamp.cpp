#include "FileStamp.h"

#include <QCryptographicHash>
#include <QFile>

TFileStamp TFileStamp::OfBytes(const QByteArray& bytes)
{
    TFileStamp stamp;
    stamp.Known = true;
    stamp.Size = bytes.size();
    stamp.Digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return stamp;
}

TFileStamp::TState TFileStamp::StateOf(const UnicodeString& path) const
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return TState::Missing;
    if (file.size() != Size)
        return TState::Changed;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return TState::Missing;
    // A file that grew or shrank while it was read is another one.
    if (file.pos() != Size)
        return TState::Changed;
    return hash.result() == Digest ? TState::Same : TState::Changed;
}
