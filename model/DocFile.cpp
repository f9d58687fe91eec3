// The document file as a whole: unpacking and reading, writing and packing.
#include "DocFile.h"

#include "DocFileData.h"
#include "DocFileLayout.h"
#include "DocFileLimits.h"
#include "CompanyInfo.h"
#include "DocFileMembers.h"
#include "Options.h"

#include "platform/rtl/FileIdentity.h"
#include "platform/rtl/FileReplacement.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/RegularFile.h"
#include "platform/win/CabinetTools.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

UnicodeString pictureName(typDocPicture picture, int kindIndex)
{
    static const char* const prefixes[] = {"STAMP1_FILE_", "STAMP2_FILE_", "LOGO_FILE_"};
    return QString::fromLatin1(prefixes[picture]) + QStringLiteral("%1.bmp").arg(kindIndex, 2, 10, QChar(u'0'));
}

void setError(UnicodeString* error, const UnicodeString& text)
{
    if (error)
        *error = text;
}

// Hands the records read over to the document; the document's old records are destroyed.
void adoptLayout(typDocument& document, typDocLayout& layout)
{
    document.ClearCompos();
    for (typDocCompo* compo : layout.Compos)
        document.Compos.Add(compo, true);
    layout.Compos.OwnsItems = false;
    layout.Compos.Clear();
    document.PaperIndex = layout.PaperIndex;
    document.KindIndex = layout.KindIndex;
    document.ZoomIndex = layout.ZoomIndex;
    document.Version = layout.Version;
}

// Reads a settings text into the document; the pictures come from `pictures` when given.
void readDocument(typDocument& document, const UnicodeString& path, const TMemIniFile& ini, const DocMembers* pictures,
                  const typDocDataDefaults& defaults)
{
    typDocLayout layout;
    ReadDocLayout(ini, layout);
    adoptLayout(document, layout);
    document.FileName = path;
    // Whatever was known of the file before is not known of this one.
    document.FileStamp = TFileStamp();
    document.BackupHoldsOtherSave = false;
    ReadDocData(document, ini, pictures, defaults);
    UpgradeDocLayout(document);
}

// False, with *failure (when given) telling where a save stopped.
bool failSave(typDocSaveFailure* failure, DocSaveStep step, const UnicodeString& file, const UnicodeString& reason)
{
    if (failure)
        *failure = typDocSaveFailure{step, file, reason};
    return false;
}

bool failOpen(typDocOpenFailure* failure, DocOpenStep step, const UnicodeString& reason = UnicodeString())
{
    if (failure)
        *failure = typDocOpenFailure{step, reason};
    return false;
}

UnicodeString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Where the look at a document file stopped, from the cabinet reader's refusal.
DocOpenStep openStepOf(const cabinet::FileRefusal& refusal)
{
    switch (refusal.fault) {
    case cabinet::FileFault::Missing:
        return DocOpenStep::Missing;
    case cabinet::FileFault::NotAFile:
        return DocOpenStep::NotAFile;
    case cabinet::FileFault::NotACabinet:
        return DocOpenStep::NotADocument;
    case cabinet::FileFault::TooLong:
        return DocOpenStep::TooLarge;
    default:
        return DocOpenStep::Unreadable;
    }
}

// False, with *failure telling the cabinet reader's refusal (and the system's reason for a file
// it could not read).
bool refuseOpen(typDocOpenFailure* failure, const cabinet::FileRefusal& refusal)
{
    const bool unread = refusal.fault == cabinet::FileFault::Unreadable;
    return failOpen(failure, openStepOf(refusal),
                    unread ? systemReason(refusal.systemError ? refusal.systemError : EIO) : UnicodeString());
}

// The one road from unpacked members into the document, whether they lie in a folder or in
// memory. The document is read aside and takes its place only once it is whole, so that memory
// running out half-way leaves the one shown as it was. False, document unchanged, without a
// settings text or beyond the limits.
bool readMembers(typDocument& document, const UnicodeString& path, const DocMembers& members,
                 const typDocDataDefaults& defaults, typDocOpenFailure* failure = nullptr)
{
    TMemIniFile ini;
    // A settings text there that is too long to be one is a document beyond the limits.
    bool tooLong = false;
    if (!ReadDocSettingsText(members, DocIniMemberName(), ini, &tooLong))
        return failOpen(failure, tooLong ? DocOpenStep::TooLarge : DocOpenStep::NotADocument);
    if (!DocReadBeyondLimits(ini, members).isEmpty())
        return failOpen(failure, DocOpenStep::TooLarge);
    typDocument read;
    readDocument(read, path, ini, &members, defaults);
    document.Swap(read);
    return true;
}

QByteArray nativeName(const UnicodeString& path)
{
    return QFile::encodeName(path);
}

// True when a named pipe, a device or a socket stands at `path`, links followed: a file the
// program may neither open (a pipe waits for its writer, a device may start) nor rename over.
bool isNotAFile(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// True when two document files hold the same document: the same bytes, or the same members once
// each is read and packed again, which leaves out what a save stamps (the members' times) and
// how it compressed them. A file that cannot be read as a document holds no document.
bool sameDocContent(const QByteArray& one, const QByteArray& other)
{
    if (one == other)
        return true;
    typDocument first, second;
    QList<CabinetMember> firstMembers, secondMembers;
    if (!LoadDocBytes(first, UnicodeString(), one, {}) || !LoadDocBytes(second, UnicodeString(), other, {})
        || !PackDocMembers(first, &firstMembers) || !PackDocMembers(second, &secondMembers)
        || firstMembers.size() != secondMembers.size())
        return false;
    for (qsizetype i = 0; i < firstMembers.size(); ++i) {
        if (firstMembers[i].name != secondMembers[i].name || firstMembers[i].bytes != secondMembers[i].bytes)
            return false;
    }
    return true;
}

// Copies the document's own file to its backup with its mode. True when it is copied, kept or
// there is no file to copy; false with *reason set otherwise. A file longer than any document
// file can be is no document: it is not copied (nor read), and the backup keeps the document's
// older version. A backup that holds another program's save, which the document then wrote over
// (*otherSave true on entry), is kept while the file holds what the document last saved; the
// file is copied when it holds another program's save again. *otherSave tells whether the backup
// now holds such a save.
bool makeBackup(const typDocument& document, UnicodeString* reason, bool* otherSave)
{
    const TRegularFile source(nativeName(document.FileName).toStdString());
    if (source.Error() == ENOENT)
        return true;
    QByteArray bytes;
    bool noDocument = false;
    if (!source.Opened() || !source.ReadAll(&bytes, (long long)(MaxDocFileBytes), &noDocument)) {
        const int error = source.NotAFile() ? EINVAL : source.Opened() ? errno : source.Error();
        *reason = QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    if (noDocument)
        return true;
    const bool another = document.FileStamp.Known && !sameDocContent(document.FileStamp.Bytes, bytes);
    if (*otherSave && !another)
        return true;
    *otherSave = another;
    // The program's own file: a link in its place is replaced, and an earlier read-only copy too.
    TFileReplacement copy(nativeName(DocBackupFileName(document.FileName)).toStdString(),
                          TFileReplacement::TReadOnly::Replace, TFileReplacement::TTarget::Own);
    copy.SetMode(source.Status().st_mode);
    if (copy.Open() && copy.Write(bytes.constData(), static_cast<size_t>(bytes.size())) && copy.Commit())
        return true;
    *reason = QString::fromLocal8Bit(copy.Reason());
    return false;
}

// True when `absolute` names the document's own file name: the same path, or the same name in
// the same folder reached by another path (a link to the folder, a folder mounted twice).
bool goesToItsName(const typDocument& document, const UnicodeString& absolute)
{
    return !document.FileName.isEmpty() && SameFolderEntry(absolute, document.FileName);
}

// True when a save to `absolute` goes to the document's own name where another program put a link
// in the document's place, or pointed it elsewhere, since the document was read or saved there:
// the link leads into another file, so the document goes back under its name in the link's place,
// and that file stays as it is.
bool relinkedFile(const typDocument& document, const UnicodeString& absolute)
{
    return goesToItsName(document, absolute) && !DocFileLinkedElsewhere(document).isEmpty();
}

// The file a path leads to, absolute, links followed: the stamp's File.
UnicodeString realFile(const UnicodeString& absolute)
{
    const UnicodeString real = QFileInfo(absolute).canonicalFilePath();
    return real.isEmpty() ? absolute : real;
}

} // namespace

typDocDataDefaults DocDataDefaultsOf(const typOptionSettings& options, const typCompanyInfo& company)
{
    return {options.SetToday, company.TaxRatio};
}

UnicodeString DocPictureMemberName(typDocPicture picture, int kindIndex)
{
    if (kindIndex >= 0 && kindIndex < typDocument::KindCount)
        return DocFileMemberNames()[1 + kindIndex * 3 + picture];  // shared, not built again
    return pictureName(picture, kindIndex);
}

QStringList DocFileMemberNames()
{
    // Built once: every document read and written asks for these names.
    static const QStringList names = [] {
        QStringList list{DocIniMemberName()};
        for (int kind = 0; kind < typDocument::KindCount; ++kind) {
            for (int picture = DocPictureStamp1; picture <= DocPictureLogo; ++picture)
                list.append(pictureName(static_cast<typDocPicture>(picture), kind));
        }
        return list;
    }();
    return names;
}

bool LoadDocFolder(typDocument& document, const UnicodeString& path, const UnicodeString& folder,
                   const typDocDataDefaults& defaults)
{
    return readMembers(document, path, DocFolderMembers(folder), defaults);
}

bool LoadDocBytes(typDocument& document, const UnicodeString& path, const QByteArray& cabinet,
                  const typDocDataDefaults& defaults, typDocOpenFailure* failure)
{
    if (static_cast<quint64>(cabinet.size()) > MaxDocFileBytes)
        return failOpen(failure, DocOpenStep::TooLarge);
    try {
        DocMemoryMembers members;
        UnicodeString error;
        bool beyondLimits = false;
        cabinet::ReadLimits limits = DocCabinetLimits();
        limits.exceeded = &beyondLimits;
        if (!CabinetReadMembers(cabinet, DocFileMemberNames(), &members.Buffers, &error, limits))
            return failOpen(failure, beyondLimits ? DocOpenStep::TooLarge : DocOpenStep::Damaged);
        return readMembers(document, path, members, defaults, failure);
    } catch (const std::bad_alloc&) {
        return failOpen(failure, DocOpenStep::NoMemory, systemReason(ENOMEM));
    }
}

bool DocFileLooksReadable(const UnicodeString& path, typDocOpenFailure* failure)
{
    // The cabinet reader's own look: what it refuses the read refuses.
    std::string error;
    cabinet::FileRefusal refusal;
    if (cabinet::LooksLikeCabinetFile(nativeName(ExpandFileName(path)).toStdString(), MaxDocFileBytes, &error, &refusal))
        return true;
    return refuseOpen(failure, refusal);
}

bool LoadDocFile(typDocument& document, const UnicodeString& path, const typDocDataDefaults& defaults,
                 typDocOpenFailure* failure)
{
    if (path.isEmpty()) {
        const TMemIniFile empty;
        readDocument(document, UnicodeString(), empty, nullptr, defaults);
        return true;
    }
    // Taken before anything else, so that the name stays right whatever the current folder.
    const UnicodeString absolute = ExpandFileName(path);
    try {
        QByteArray cabinet;
        UnicodeString error;
        cabinet::FileRefusal refusal;
        if (!CabinetReadFile(absolute, &cabinet, &error, MaxDocFileBytes, &refusal))
            return refuseOpen(failure, refusal);
        if (!LoadDocBytes(document, absolute, cabinet, defaults, failure))
            return false;
        // The bytes read: a save that comes while they are read leaves other bytes, and the next
        // save asks.
        document.FileStamp = TFileStamp::OfBytes(cabinet, realFile(absolute));
        return true;
    } catch (const std::bad_alloc&) {
        return failOpen(failure, DocOpenStep::NoMemory, systemReason(ENOMEM));
    }
}

bool PackDocMembers(const typDocument& document, QList<CabinetMember>* members, UnicodeString* error)
{
    // A document beyond the limits would be saved but never open again.
    if (const UnicodeString why = DocBeyondLimits(document); !why.isEmpty()) {
        setError(error, why);
        return false;
    }
    QList<CabinetMember> pictures;
    try {
        TMemIniFile ini;
        WriteDocSettings(ini, document);
        WriteDocData(ini, document, &pictures);
        WriteDocCompos(ini, document);
        // Code page 932 as always, unless a character would be lost there.
        members->append(CabinetMember{DocIniMemberName(), EncodeTextFile(ini.Text(), TTextEncoding::AnsiOrUtf8)});
    } catch (const std::bad_alloc&) {
        // Not the document's fault: the caller tells the user that memory ran out.
        throw;
    } catch (const std::exception& e) {
        setError(error, QString::fromUtf8(e.what()));
        return false;
    }
    members->append(pictures);
    if (const UnicodeString why = DocMembersBeyondLimits(*members); !why.isEmpty()) {
        setError(error, why);
        return false;
    }
    return true;
}

bool PackDocFile(const typDocument& document, QByteArray* cabinet, UnicodeString* error)
{
    QList<CabinetMember> members;
    UnicodeString message;
    if (!PackDocMembers(document, &members, error) || !CabinetPack(members, cabinet, &message)) {
        if (!message.isEmpty())
            setError(error, message);
        return false;
    }
    return true;
}

bool SaveDocFile(typDocument& document, const UnicodeString& path, typDocSaveFailure* failure, DocBackup backupWanted)
{
    // What would refuse the save is found before the backup, which would otherwise replace an
    // older backup for a save that never happens.
    if (!DocSaveCanBegin(document, path, failure))
        return false;
    const UnicodeString absolute = ExpandFileName(path);
    const QByteArray target = nativeName(absolute);
    const bool overItsFile = DocSaveGoesOverItsFile(document, absolute);
    const bool relinked = relinkedFile(document, absolute);
    try {
        QByteArray cabinet;
        UnicodeString why;
        if (!PackDocFile(document, &cabinet, &why))
            return failSave(failure, DocSaveStep::Contents, absolute, why);

        // The new file is written and synced beside the target before the backup is made, so
        // that a save the disk or the folder refuses leaves the backup as it was.
        TFileReplacement file(target.toStdString(), TFileReplacement::TReadOnly::Refuse,
                              relinked ? TFileReplacement::TTarget::Own : TFileReplacement::TTarget::Named);
        if (!file.Open() || !file.Write(cabinet.constData(), static_cast<size_t>(cabinet.size())) || !file.Finish())
            return failSave(failure, file.Error() == ReplaceOwnerOnly ? DocSaveStep::OwnerOnly : DocSaveStep::Target,
                            absolute, QString::fromLocal8Bit(file.Reason()));

        // The previous state of the document's own file, kept only by a save over that file:
        // the user asked to keep what a save replaces, and any other save leaves the file, and so
        // its older backup, as they are. Another program's save that this document wrote over
        // stays in it. A link replaced in the file's place replaces no file.
        bool backupHoldsOtherSave = document.BackupHoldsOtherSave;
        if (backupWanted == DocBackup::Make && overItsFile && !relinked) {
            UnicodeString reason;
            if (!makeBackup(document, &reason, &backupHoldsOtherSave))
                return failSave(failure, DocSaveStep::Backup, DocBackupFileName(document.FileName), reason);
        }
        if (!file.Commit())
            return failSave(failure, DocSaveStep::Target, absolute, QString::fromLocal8Bit(file.Reason()));
        // The backup kept under the file's name stays the document's while the name does, by
        // whatever path the save reached it: the backup of the name is one file too.
        document.BackupHoldsOtherSave = goesToItsName(document, absolute) && backupHoldsOtherSave;
        document.FileName = absolute;
        document.FileStamp = TFileStamp::OfBytes(cabinet, realFile(absolute));
        document.Modified = false;
        return true;
    } catch (const std::bad_alloc&) {
        return failSave(failure, DocSaveStep::NoMemory, absolute, QString::fromLocal8Bit(std::strerror(ENOMEM)));
    }
}

bool DocSaveCanBegin(const typDocument& document, const UnicodeString& path, typDocSaveFailure* failure)
{
    if (path.isEmpty())
        return failSave(failure, DocSaveStep::NoName, path, QStringLiteral("no file name"));
    const UnicodeString absolute = ExpandFileName(path);
    const QByteArray target = nativeName(absolute);
    if (isNotAFile(target))
        return failSave(failure, DocSaveStep::NotAFile, absolute, UnicodeString());
    // A link put in the document's place is replaced, not written through: nothing of the file it
    // leads to is asked.
    if (relinkedFile(document, absolute))
        return true;
    std::string refusal, folder;
    int refused = 0;
    if (CanReplaceFile(target.toStdString(), &refusal, &refused, TFileReplacement::TReadOnly::Refuse,
                       TFileReplacement::TTarget::Named, &folder))
        return true;
    if (!folder.empty())
        return failSave(failure, DocSaveStep::Folder, QFile::decodeName(folder.c_str()), QString::fromLocal8Bit(refusal));
    return failSave(failure, refused == ReplaceOwnerOnly ? DocSaveStep::OwnerOnly : DocSaveStep::Target, absolute,
                    QString::fromLocal8Bit(refusal));
}

bool DocSaveGoesOverItsFile(const typDocument& document, const UnicodeString& path)
{
    if (document.FileName.isEmpty() || path.isEmpty())
        return false;
    const UnicodeString absolute = ExpandFileName(path);
    if (goesToItsName(document, absolute))
        return true;
    // A link another program put in the document's place leads to a file that is not the
    // document's.
    if (!DocFileLinkedElsewhere(document).isEmpty())
        return false;
    return SameFile(absolute, document.FileName);
}

DocFileChange DocFileChangeOf(const typDocument& document)
{
    if (document.FileName.isEmpty())
        return DocFileChange::None;
    if (!document.FileStamp.Known)
        return isNotAFile(nativeName(document.FileName)) ? DocFileChange::NotAFile : DocFileChange::None;
    try {
        QByteArray now;
        switch (document.FileStamp.StateOf(document.FileName, &now, qint64(MaxDocFileBytes))) {
        case TFileStamp::TState::NotAFile:
            return DocFileChange::NotAFile;
        case TFileStamp::TState::TooLong:
            return DocFileChange::NoDocument;
        case TFileStamp::TState::Missing:
        case TFileStamp::TState::Same:
            return DocFileChange::None;
        case TFileStamp::TState::Changed:
            break;
        }
        return sameDocContent(document.FileStamp.Bytes, now) ? DocFileChange::None : DocFileChange::Changed;
    } catch (const std::bad_alloc&) {
        // Whether the file holds this document cannot be told: the user decides.
        return DocFileChange::Changed;
    }
}

UnicodeString DocFileLinkedElsewhere(const typDocument& document)
{
    return document.FileStamp.LinkedElsewhere(document.FileName);
}

UnicodeString DocBackupFileName(const UnicodeString& fileName)
{
    return fileName + QStringLiteral(".bak");
}

bool DocBackupCanBeMade(const UnicodeString& fileName, UnicodeString* reason)
{
    if (DocBackupNameTooLong(fileName)) {
        *reason = systemReason(ENAMETOOLONG);
        return false;
    }
    // Replaced as makeBackup replaces it: an earlier read-only copy and a link in its place too.
    std::string refusal;
    if (CanReplaceFile(nativeName(DocBackupFileName(fileName)).toStdString(), &refusal, nullptr,
                       TFileReplacement::TReadOnly::Replace, TFileReplacement::TTarget::Own))
        return true;
    *reason = QString::fromLocal8Bit(refusal);
    return false;
}

bool DocBackupNameTooLong(const UnicodeString& fileName)
{
    if (fileName.isEmpty())
        return false;
    const QByteArray folder = QFile::encodeName(ExtractFilePath(fileName));
    long limit = ::pathconf(folder.isEmpty() ? "." : folder.constData(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = NAME_MAX;
    return QFile::encodeName(ExtractFileName(DocBackupFileName(fileName))).size() > limit;
}
