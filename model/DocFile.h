// Document files (.lgd): one cabinet holding the settings text "TEMP_LGD.ini" and the stamp and
// logo bitmaps of the three kinds. LoadDocFile and SaveDocFile are the whole road in and out;
// the layout sections live in DocFileLayout, the data sections in DocFileData.
#pragma once

#include "Document.h"

#include "platform/rtl/FileRefusal.h"
#include "platform/rtl/System.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class TMemIniFile;
struct CabinetMember;
struct typCompanyInfo;
struct typOptionSettings;

// What a document's data gets where a file holds none, and what a new document starts from:
// today's date when the options ask for it, and the tax ratio of the issuing company.
struct typDocDataDefaults {
    // A missing date is today's.
    bool Today = false;
    // The tax ratio of a kind without one (trimmed as it is read).
    UnicodeString TaxRatio;
};

// The defaults the program's settings give: "set today" of the options, the company's tax ratio.
typDocDataDefaults DocDataDefaultsOf(const typOptionSettings& options, const typCompanyInfo& company);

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
// into memory (see LoadDocBytes); what the file lacks of the data takes `defaults`. An empty path
// gives an empty layout and the data of a new document (true). A relative path is taken from the
// current folder first. False, with the document left exactly as it was and *refusal set (when
// given), when the file is missing (Missing) or no regular file (NotAFile), is no cabinet or one
// without "TEMP_LGD.ini" (NotOfKind), a cabinet that cannot be unpacked (Damaged, or the system's
// error where the library that unpacks it is missing), goes beyond the limits of DocFileLimits.h
// (TooLong, BeyondLimits: a file that is too long or no cabinet is refused from its length and
// first bytes alone), takes more memory than there is (NoMemory) or the system refuses it. What
// the reader found goes to the trace (DocFileTrace.h). Older format versions are brought up to
// version 2.
bool LoadDocFile(typDocument& document, const UnicodeString& path, const typDocDataDefaults& defaults,
                 TFileRefusal* refusal = nullptr);

// Looks at the file at `path` as LoadDocFile would before reading it, reading no more than its
// first bytes: true when it may be a document file; false with *refusal set when nothing stands
// there, something that is no regular file does (not opened), the system refuses it, it is no
// cabinet or it is longer than a document file can be.
bool DocFileLooksReadable(const UnicodeString& path, TFileRefusal* refusal);

// Reads a document file held in memory (the bytes of its cabinet) as LoadDocFile does, the
// document's file name becoming `path`. The members are decompressed into buffers; no file is
// made or read. False, document unchanged, as for LoadDocFile.
bool LoadDocBytes(typDocument& document, const UnicodeString& path, const QByteArray& cabinet,
                  const typDocDataDefaults& defaults, TFileRefusal* refusal = nullptr);

// Reads an already unpacked document (the ten members in `folder`) as LoadDocFile does; the
// document's file name becomes `path`. False, document unchanged, without "TEMP_LGD.ini".
bool LoadDocFolder(typDocument& document, const UnicodeString& path, const UnicodeString& folder,
                   const typDocDataDefaults& defaults);

// The members of a document file for `document`, in packing order: the settings text (its
// "PAPER_SIZE", "ZOOM" and "DOCKIND" the document's own), then the nine pictures. False with
// *error set (when given) on failure, and for a document beyond the limits of DocFileLimits.h,
// which could not be opened again.
bool PackDocMembers(const typDocument& document, QList<CabinetMember>* members, UnicodeString* error = nullptr);

// Builds in memory the document file of `document`; the document itself is not changed. False
// with *error set (when given) on failure, and *refusal (when given) saying why: BeyondLimits, or
// the system's error where the cabinet library that packs it cannot be loaded.
bool PackDocFile(const typDocument& document, QByteArray* cabinet, UnicodeString* error = nullptr,
                 TFileRefusal* refusal = nullptr);

// Whether a save makes a backup: the caller asks for one when the backup option is on.
enum class DocBackup { Make, Skip };

// Which file a save's refusal is about.
enum class DocSavePart {
    Target,  // the file saved to
    Backup,  // the backup of the file the save goes over, which could not be made
    Folder,  // the target's folder, which takes no new file (a save makes one beside the old)
};

// Why a save wrote nothing, for the message that tells the user.
struct typDocSaveFailure {
    // Why (FileRefusal.h): a named pipe, a device or a socket at the target or behind its link
    // (NotAFile), another user's file in a sticky folder, which only its owner may replace
    // (OwnerOnly), a link the rule for shared folders refuses (LinkRefused), a document beyond the
    // limits of DocFileLimits.h (BeyondLimits), memory that ran out while the document was packed
    // or its file read for the backup (NoMemory), or the system's error.
    TFileRefusal Refusal;
    // Which file it is about.
    DocSavePart Part = DocSavePart::Target;
    // That file's path: the target, its backup, its folder.
    UnicodeString File;
    // The limit a document beyond the limits passes, in the program's English; empty otherwise.
    UnicodeString Detail;
};

// Where a save goes, found once for the whole save: the question before it, its backup and its
// write all take it.
struct typDocSaveTarget {
    // The path saved to, absolute.
    UnicodeString Path;
    // True when it goes over the document's own file: its file name, the same name reached by
    // another path (through a link to its folder), or the same file by another name. Where another
    // program put a link to another file in the document's place, that file is not the
    // document's: only the name itself is.
    bool OverItsFile = false;
    // True when it goes to the document's own file name, by this path or another that reaches the
    // same folder: the name whose backup keeps what another program saved there.
    bool ItsName = false;
    // The file a link that another program put in the place of the document's own file leads to,
    // where the save goes to the document's own name (DocFileLinkedElsewhere): the save replaces
    // that link, without a backup; empty otherwise.
    UnicodeString LinkReplaced;
};

// Where a save of `document` to `path` goes.
typDocSaveTarget DocSaveTargetOf(const typDocument& document, const UnicodeString& path);

// Writes `document` to a document file, with its own paper, zoom and kind (a document made from
// what the page shows is given the open document's). A named pipe, a device or a socket at the
// target is refused without being opened; so are a read-only target, another user's that this
// user may not write, a refused link and a folder that takes no new file, before anything is
// written. With `backup` Make, a save over the file the document was read from or last saved to
// (its file name, or the same file by another name) first copies that file to its name plus
// ".bak" with its mode; a link in the backup's place is replaced, never written through. A copy
// that fails stops the save (Part Backup). Any other save makes no backup: it leaves that file, and
// the backup that holds its older version, as they are. A file longer than any document file
// can be is no document and is not copied: the backup keeps the document's older version. A
// backup that holds what another program saved, which this document then wrote over
// (BackupHoldsOtherSave), is not refreshed with the document's own saves, only with another
// program's next one. The cabinet is built in memory and written beside the target, then renamed
// over it, keeping the target's mode and writing through a symbolic link where the rule for links
// in shared folders allows (see FileReplacement.h); but a link that another program put in the
// place of the document's own file since it was read or saved there (DocFileLinkedElsewhere) is
// replaced by the file, without a backup, and the file it leads to is left as it is. A failure
// returns false (with *failure set, when given) and leaves the target, the .bak, the file name
// and the modified flag as they were; so does memory that runs out (NoMemory). On success the
// file name becomes the (absolute) path, the stamp that of the bytes written, and the modified
// flag clears. Each step, and why a save stopped, goes to the trace (DocFileTrace.h).
bool SaveDocFile(typDocument& document, const UnicodeString& path, typDocSaveFailure* failure = nullptr,
                 DocBackup backup = DocBackup::Skip);
// The same to a target found before (DocSaveTargetOf).
bool SaveDocFile(typDocument& document, const typDocSaveTarget& target, typDocSaveFailure* failure, DocBackup backup);

// Whether SaveDocFile to `target` (DocSaveTargetOf) gets past what it looks at before it writes:
// false, with *failure set (when given) as the save would set it, for no path, a named pipe, a
// device or a socket at the target, a target the save may not replace (read-only, another user's
// that this user may not write, another user's in a sticky folder, a refused link) and a folder
// that takes no new file (Part Folder). Nothing is written; what the save finds later (a full
// disk, memory) is not foreseen.
bool DocSaveCanBegin(const typDocSaveTarget& target, typDocSaveFailure* failure = nullptr);

// True when another program put something else in the document's own file since the document was
// read from it or saved to it: another document, a file that cannot be read as one, or (with
// *unread TooLong) a file longer than any document file can be (MaxDocFileBytes), which is not
// read. False where no file stands there any more, where it holds the same bytes or other bytes
// holding the same document, and where something that is no regular file stands there (*unread
// NotAFile), which is not opened. Where the bytes differ both versions are read and compared by
// the document they hold, for every save stamps the members with its time, so a save of the same
// document gives other bytes. A file that memory does not suffice to compare is changed. Links are
// followed.
bool DocFileChanged(const typDocument& document, TFileRefusal* unread = nullptr);

// The file that a link standing in the place of the document's own file leads to, where another
// program put the link there (or pointed it elsewhere) since the document was read from or saved
// to its file: a save over the file name replaces that link. Empty where the name leads to the
// file it led to then, or where that is not known.
UnicodeString DocFileLinkedElsewhere(const typDocument& document);

// The name of a document file's backup: its name plus ".bak".
UnicodeString DocBackupFileName(const UnicodeString& fileName);

// True when the backup's name of `fileName` is longer than its folder's file system takes, so
// that a save can only go on without the backup.
bool DocBackupNameTooLong(const UnicodeString& fileName);

// True when a save over `fileName` could make its backup: a name the file system takes, nothing
// in its place that may not be replaced (a folder, another user's file, a read-only one in a
// folder the user may not write), a folder that takes a new file. False with *reason set to the
// system's reason, in the system's language, otherwise.
bool DocBackupCanBeMade(const UnicodeString& fileName, UnicodeString* reason);

// Reads the data sections of the three kinds from the settings text at `iniPath` (pictures from
// the files beside it), what it lacks taking `defaults`, or gives every kind the data of a new
// document for an empty path (pictures untouched). False, nothing changed, when a non-empty path
// names no file. A picture whose file is missing or unreadable becomes empty. Clears the modified
// flag.
bool LoadDocData(typDocument& document, const UnicodeString& iniPath, const typDocDataDefaults& defaults);

// Reads a font written by WriteFontInfo; missing fields keep the defaults (the default face,
// 9 points, black, no style).
typFontInfo ReadFontInfo(const TMemIniFile& ini, const UnicodeString& section, const UnicodeString& key);

// Writes a font as "face,size,colour,bold,italic,underline"; the face is quoted (inner quotes
// doubled) only when it holds a comma or a double quote.
void WriteFontInfo(TMemIniFile& ini, const UnicodeString& section, const UnicodeString& key, const typFontInfo& font);
