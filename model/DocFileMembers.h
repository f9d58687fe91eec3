// The members of a document once it is out of its cabinet: files in a folder, or buffers
// decompressed in memory. The settings text and the pictures are read through DocMembers alone,
// so every road into a document reads them the same way.
#pragma once

#include "platform/rtl/System.h"

#include <QByteArray>
#include <QHash>

class TBitmap;
class TMemIniFile;

// A source of document members by bare name.
class DocMembers {
public:
    virtual ~DocMembers() = default;
    // The bytes of a member; false when it is missing or cannot be read.
    virtual bool Read(const UnicodeString& name, QByteArray* bytes) const = 0;
};

// Members as the regular files of a folder.
class DocFolderMembers : public DocMembers {
public:
    // The members of `folder` (a trailing "/" is added when missing; empty for the current folder).
    explicit DocFolderMembers(const UnicodeString& folder);
    // Reads the file of that name; anything but a regular file (a folder, a pipe) counts as missing.
    bool Read(const UnicodeString& name, QByteArray* bytes) const override;

private:
    UnicodeString folder_;
};

// Members held in memory, as a cabinet's reader left them.
class DocMemoryMembers : public DocMembers {
public:
    // The buffers by member name; filled by the cabinet's reader.
    QHash<UnicodeString, QByteArray> Buffers;
    // The buffer of that name, matched exactly.
    bool Read(const UnicodeString& name, QByteArray* bytes) const override;
};

// Reads the settings text member `name` into `ini`: UTF-8 or UTF-16 when it starts with that
// byte-order mark, else code page 932. False, `ini` untouched, when the member is missing or
// longer than a settings text may be (MaxDocSettingsTextBytes; *tooLong, when given, is then set).
bool ReadDocSettingsText(const DocMembers& members, const UnicodeString& name, TMemIniFile& ini,
                         bool* tooLong = nullptr);

// Reads a picture member into `bitmap`. A missing, empty or unreadable member gives an empty
// picture, never the one held before.
void ReadDocPicture(const DocMembers& members, const UnicodeString& name, TBitmap* bitmap);
