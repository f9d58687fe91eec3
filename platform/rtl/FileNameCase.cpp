#include "FileNameCase.h"

#include <QDir>
#include <QFileInfo>

UnicodeString FindFileIgnoringCase(const UnicodeString& path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    const QDir folder = info.dir();
    if (!folder.exists())
        return UnicodeString();
    UnicodeString found;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (name.compare(info.fileName(), Qt::CaseInsensitive) != 0)
            continue;
        // Two names that differ only in case: neither is the one the data meant for sure.
        if (!found.isEmpty())
            return UnicodeString();
        found = folder.filePath(name);
    }
    return found;
}
