// Reading the members of a document from a folder or from memory.
#include "DocFileMembers.h"

#include "DocFileLimits.h"

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QFileInfo>

DocFolderMembers::DocFolderMembers(const UnicodeString& folder)
    : folder_(folder.isEmpty() ? folder : IncludeTrailingPathDelimiter(folder))  // empty: the current folder
{
}

bool DocFolderMembers::Read(const UnicodeString& name, QByteArray* bytes) const
{
    const UnicodeString path = folder_ + name;
    // Only regular files are members. ReadFileBytes would refuse anything else unread too (a pipe
    // is never waited on); looking first spares a missing member the exception.
    if (!QFileInfo(path).isFile())
        return false;
    try {
        // No member of a document is longer than its largest picture may be.
        *bytes = ReadFileBytes(path, qint64(MaxDocPictureBytes));
    } catch (const Exception&) {
        return false;
    }
    return true;
}

bool DocMemoryMembers::Read(const UnicodeString& name, QByteArray* bytes) const
{
    const auto found = Buffers.constFind(name);
    if (found == Buffers.constEnd())
        return false;
    *bytes = found.value();
    return true;
}

bool ReadDocSettingsText(const DocMembers& members, const UnicodeString& name, TMemIniFile& ini, bool* tooLong)
{
    QByteArray bytes;
    if (!members.Read(name, &bytes))
        return false;
    if (static_cast<quint64>(bytes.size()) > MaxDocSettingsTextBytes) {
        if (tooLong)
            *tooLong = true;
        return false;
    }
    TTextEncoding encoding = TTextEncoding::Ansi;
    ini.SetText(DecodeTextFile(bytes, &encoding));
    ini.SetEncoding(encoding);
    return true;
}

void ReadDocPicture(const DocMembers& members, const UnicodeString& name, TBitmap* bitmap)
{
    QByteArray bytes;
    try {
        if (members.Read(name, &bytes)) {
            bitmap->LoadFromBytes(bytes);
            return;
        }
    } catch (const Exception&) {
    }
    bitmap->Clear();
}
