// Document files (.lgd): one cabinet holding the settings text "TEMP_LGD.ini" and the stamp and
// logo bitmaps of the three kinds. LoadDocFile and SaveDocFile are the whole road in and out;
// the layout sections live in DocFileLayout, the data sections in DocFileData.
#pragma once

#include "Document.h"

#include "platform/rtl/System.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class TMemIniFile;
struct CabinetMember;

// Name of the settings text inside a document file.
inline UnicodeString DocIniMemberName()
{
    return QStringLiteral("TEMP_LGD.ini");
}

// The pictures of a kind, in the order they are stored.
enum typDocPicture { DocPictureStamp1 = 0, DocPictureStamp2 = 1, DocPictureLogo = 2 };

// Bare member name of a kind's picture: "STAMP1_FILE_00.bmp" ... "LOGO_FILE_02.bmp".
UnicodeString DocPictureMemberName(typDocPicture picture, int kindIndex);

// The ten members a document file holds, in the order they are packed: the settings text,
// then stamp 1, stamp 2 and logo of each kind in kind order.
QStringList DocFileMemberNames();

// Reads a document file into `document`: the file is read whole and its members decompressed
// into memory (see LoadDocBytes). An empty path gives an empty layout and the data defaults of a
// new document (true). A relative path is taken from the current folder first. False, with the
// document left exactly as it was, when the file is missing or no regular file, is no readable
// cabinet, holds no "TEMP_LGD.ini" or goes beyond the limits of DocFileLimits.h (a file that is
// too long or no cabinet is refused from its length and first bytes alone). Older format
// versions are brought up to version 2.
bool LoadDocFile(typDocument& document, const UnicodeString& path);

// Reads a document file held in memory (the bytes of its cabinet) as LoadDocFile does, the
// document's file name becoming `path`. The members are decompressed into buffers; no file is
// made or read. False, document unchanged, as for LoadDocFile.
bool LoadDocBytes(typDocument& document, const UnicodeString& path, const QByteArray& cabinet);

// Reads an already unpacked document (the ten members in `folder`) as LoadDocFile does; the
// document's file name becomes `path`. False, document unchanged, without "TEMP_LGD.ini".
bool LoadDocFolder(typDocument& document, const UnicodeString& path, const UnicodeString& folder);

// The members of a document file for `document`, in packing order: the settings text, whose
// "PAPER_SIZE", "ZOOM" and "DOCKIND" come from `shown` (the document the page shows; SaveDocFile
// passes the open document `Document`), then the nine pictures. False with *error set (when
// given) on failure, and for a document beyond the limits of DocFileLimits.h, which could not be
// opened again.
bool PackDocMembers(const typDocument& document, const typDocument& shown, QList<CabinetMember>* members,
                    UnicodeString* error = nullptr);

// Builds in memory the document file of `document`, its paper, zoom and kind from `shown`; the
// document itself is not changed. False with *error set (when given) on failure.
bool PackDocFile(const typDocument& document, const typDocument& shown, QByteArray* cabinet, UnicodeString* error = nullptr);

// Whether a save makes the backup the option asks for.
enum class DocBackup { Make, Skip };

// Writes `document` to a document file. "PAPER_SIZE", "ZOOM" and "DOCKIND" come from the open
// document `Document`, as the page shows them. With the backup option on (and `backup` Make),
// the open document's file is first copied to its name plus ".bak" with its mode, and nothing
// is written when that copy fails; a link in the backup's place is replaced, never written
// through. The cabinet is built in memory and written beside the target, then renamed over it,
// keeping the target's mode and writing through a symbolic link where the rule for links in
// shared folders allows (see FileReplacement.h); a read-only target, another user's that this
// user may not write and a refused link are refused before the backup is made. A failure at any
// step returns false (with *error set to a text that ends in the system's reason, when given)
// and leaves the target, the .bak, the file name and the modified flag as they were. On success
// the temporaries that killed saves of the file and of its backup left are removed, the file
// name becomes the (absolute) path and the modified flag clears.
bool SaveDocFile(typDocument& document, const UnicodeString& path, UnicodeString* error = nullptr,
                 DocBackup backup = DocBackup::Make);

// The name of a document file's backup: its name plus ".bak".
UnicodeString DocBackupFileName(const UnicodeString& fileName);

// True when the backup's name of `fileName` is longer than its folder's file system takes, so
// that a save can only go on without the backup.
bool DocBackupNameTooLong(const UnicodeString& fileName);

// Reads the data sections of the three kinds from the settings text at `iniPath` (pictures from
// the files beside it), or gives every kind the defaults of a new document for an empty path
// (pictures untouched). False, nothing changed, when a non-empty path names no file. A picture
// whose file is missing or unreadable becomes empty. Clears the modified flag.
bool LoadDocData(typDocument& document, const UnicodeString& iniPath);

// Reads a font written by WriteFontInfo; missing fields keep the defaults (the default face,
// 9 points, black, no style).
typFontInfo ReadFontInfo(const TMemIniFile& ini, const UnicodeString& section, const UnicodeString& key);

// Writes a font as "face,size,colour,bold,italic,underline"; the face is quoted (inner quotes
// doubled) only when it holds a comma or a double quote.
void WriteFontInfo(TMemIniFile& ini, const UnicodeString& section, const UnicodeString& key, const typFontInfo& font);
