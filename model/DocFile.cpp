// The document file as a whole: unpacking and reading, writing and packing.
#include "DocFile.h"

#include "DocFileData.h"
#include "DocFileLayout.h"
#include "DocFileLimits.h"
#include "CompanyInfo.h"
#include "DocFileMembers.h"
#include "DocFileTrace.h"
#include "Options.h"

#include "platform/rtl/BoundedFile.h"
#include "platform/rtl/FileIdentity.h"
#include "platform/rtl/FileReplacement.h"
#include "platform/rtl/IniFiles.h"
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

// False, with *failure (when given) telling why a save stopped (`refusal`, about `part`, the file
// `file`, with what the save found, `detail`), and the trace told so.
bool failSave(typDocSaveFailure* failure, const TFileRefusal& refusal, DocSavePart part, const UnicodeString& file,
              const UnicodeString& detail = UnicodeString())
{
    typDocSaveFailure why;
    why.Refusal = refusal;
    why.Part = part;
    why.File = file;
    why.Detail = detail;
    DocTrace([&] {
        const char* parts[] = {"", " its backup", " its folder"};
        return QStringLiteral("save refused:%1 %2").arg(QLatin1String(parts[int(why.Part)]),
                                                         DocRefusalTrace(why.File, why.Refusal, why.Detail, DocSaveKind));
    });
    if (failure)
        *failure = why;
    return false;
}

// False, with *refusal (when given) set to why the file `path` was not read, and the trace told
// so with what the reader found in its own words.
bool refuseOpen(TFileRefusal* refusal, const UnicodeString& path, const TFileRefusal& why,
                const UnicodeString& found = UnicodeString())
{
    // A document read from bytes alone (to compare two versions) is no file opened.
    if (!path.isEmpty())
        DocTrace([&] { return QStringLiteral("open refused: %1").arg(DocRefusalTrace(path, why, found)); });
    if (refusal)
        *refusal = why;
    return false;
}

// The one road from unpacked members into the document, whether they lie in a folder or in
// memory. The document is read aside and takes its place only once it is whole, so that memory
// running out half-way leaves the one shown as it was. False, document unchanged, without a
// settings text or beyond the limits.
bool readMembers(typDocument& document, const UnicodeString& path, const DocMembers& members,
                 const typDocDataDefaults& defaults, TFileRefusal* refusal = nullptr)
{
    TMemIniFile ini;
    // A settings text there that is too long to be one is a document beyond the limits.
    bool tooLong = false;
    if (!ReadDocSettingsText(members, DocIniMemberName(), ini, &tooLong))
        return refuseOpen(refusal, path, {tooLong ? TFileFault::BeyondLimits : TFileFault::NotOfKind},
                          tooLong ? QStringLiteral("a settings text too long") : QStringLiteral("no settings text"));
    if (const UnicodeString beyond = DocReadBeyondLimits(ini, members); !beyond.isEmpty())
        return refuseOpen(refusal, path, {TFileFault::BeyondLimits}, beyond);
    typDocument read;
    readDocument(read, path, ini, &members, defaults);
    document.Swap(read);
    return true;
}

// True when a named pipe, a device or a socket stands at `path`, links followed: a file the
// program may neither open (a pipe waits for its writer, a device may start) nor rename over.
bool isNotAFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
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

// Copies the document's own file to its backup with its mode. None when it is copied, kept or
// there is no file to copy; else why not. A file longer than any document file can be is no
// document: it is not copied (nor read), and the backup keeps the document's older version. A
// backup that holds another program's save, which the document then wrote over (*otherSave true
// on entry), is kept while the file holds what the document last saved; the file is copied when
// it holds another program's save again. *otherSave tells whether the backup now holds such a
// save.
TFileRefusal makeBackup(const typDocument& document, bool* otherSave)
{
    const UnicodeString backup = DocBackupFileName(document.FileName);
    TBoundedFile source(NativePath(document.FileName), (long long)(MaxDocFileBytes));
    if (source.Refusal().Fault == TFileFault::Missing) {
        DocTrace([&] { return QStringLiteral("no backup: '%1' is gone").arg(document.FileName); });
        return {};
    }
    QByteArray bytes;
    if (!source.ReadAll(&bytes)) {
        if (source.Refusal().Fault != TFileFault::TooLong)
            return source.Refusal();
        DocTrace([&] { return QStringLiteral("no backup: %1, not read").arg(DocRefusalTrace(document.FileName, source.Refusal())); });
        return {};
    }
    const bool another = document.FileStamp.Known && !sameDocContent(document.FileStamp.Bytes, bytes);
    if (*otherSave && !another) {
        DocTrace([&] { return QStringLiteral("backup '%1' kept: it holds another program's save").arg(backup); });
        return {};
    }
    *otherSave = another;
    // The program's own file: a link in its place is replaced, and an earlier read-only copy too.
    TFileReplacement copy(NativePath(backup), TFileReplacement::TReadOnly::Replace, TFileReplacement::TTarget::Own);
    copy.SetMode(source.Status().st_mode);
    if (!copy.Open() || !copy.Write(bytes.constData(), static_cast<size_t>(bytes.size())) || !copy.Commit())
        return copy.Refusal();
    DocTrace([&] {
        return QStringLiteral("backup '%1' made (%2 bytes%3)")
            .arg(backup)
            .arg(bytes.size())
            .arg(another ? QStringLiteral(", another program's save") : QString());
    });
    return {};
}

// True when `absolute` names the document's own file name: the same path, or the same name in
// the same folder reached by another path (a link to the folder, a folder mounted twice).
bool goesToItsName(const typDocument& document, const UnicodeString& absolute)
{
    return !document.FileName.isEmpty() && SameFolderEntry(absolute, document.FileName);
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
                  const typDocDataDefaults& defaults, TFileRefusal* refusal)
{
    if (static_cast<quint64>(cabinet.size()) > MaxDocFileBytes)
        return refuseOpen(refusal, path, {TFileFault::TooLong});
    try {
        DocMemoryMembers members;
        UnicodeString error;
        TFileRefusal unpacked;
        if (!CabinetReadMembers(cabinet, DocFileMemberNames(), &members.Buffers, &error, DocCabinetLimits(), &unpacked))
            return refuseOpen(refusal, path, unpacked, error);
        return readMembers(document, path, members, defaults, refusal);
    } catch (const std::bad_alloc&) {
        return refuseOpen(refusal, path, TFileRefusal::OfError(ENOMEM));
    }
}

bool DocFileLooksReadable(const UnicodeString& path, TFileRefusal* refusal)
{
    // The cabinet reader's own look: what it refuses the read refuses.
    std::string error;
    TFileRefusal looked;
    const UnicodeString absolute = ExpandFileName(path);
    if (!cabinet::LooksLikeCabinetFile(NativePath(absolute), MaxDocFileBytes, &error, &looked)) {
        DocTrace([&] { return QStringLiteral("look refused: %1").arg(DocRefusalTrace(absolute, looked, QString::fromStdString(error))); });
        if (refusal)
            *refusal = looked;
        return false;
    }
    DocTrace([&] { return QStringLiteral("looked at '%1': it may be a document file").arg(absolute); });
    return true;
}

bool LoadDocFile(typDocument& document, const UnicodeString& path, const typDocDataDefaults& defaults,
                 TFileRefusal* refusal)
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
        TFileRefusal read;
        if (!CabinetReadFile(absolute, &cabinet, &error, MaxDocFileBytes, &read))
            return refuseOpen(refusal, absolute, read, error);
        if (!LoadDocBytes(document, absolute, cabinet, defaults, refusal))
            return false;
        // The bytes read: a save that comes while they are read leaves other bytes, and the next
        // save asks.
        document.FileStamp = TFileStamp::OfBytes(cabinet, realFile(absolute));
        DocTrace([&] { return QStringLiteral("opened '%1' (%2 bytes)").arg(absolute).arg(cabinet.size()); });
        return true;
    } catch (const std::bad_alloc&) {
        return refuseOpen(refusal, absolute, TFileRefusal::OfError(ENOMEM));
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

bool PackDocFile(const typDocument& document, QByteArray* cabinet, UnicodeString* error, TFileRefusal* refusal)
{
    QList<CabinetMember> members;
    UnicodeString message;
    if (refusal)
        *refusal = {TFileFault::BeyondLimits};
    if (!PackDocMembers(document, &members, error))
        return false;
    if (!CabinetPack(members, cabinet, &message, true, refusal)) {
        setError(error, message);
        return false;
    }
    return true;
}

typDocSaveTarget DocSaveTargetOf(const typDocument& document, const UnicodeString& path)
{
    typDocSaveTarget target;
    if (path.isEmpty())
        return target;
    target.Path = ExpandFileName(path);
    if (!document.FileName.isEmpty()) {
        // A link another program put in the document's place leads to a file that is not the
        // document's: only the name itself is.
        const UnicodeString linked = DocFileLinkedElsewhere(document);
        target.ItsName = goesToItsName(document, target.Path);
        target.OverItsFile = target.ItsName || (linked.isEmpty() && SameFile(target.Path, document.FileName));
        if (target.ItsName)
            target.LinkReplaced = linked;
    }
    DocTrace([&] {
        return QStringLiteral("target '%1': %2")
            .arg(target.Path, target.OverItsFile ? QStringLiteral("the document's own file") : QStringLiteral("another file"));
    });
    return target;
}

bool SaveDocFile(typDocument& document, const UnicodeString& path, typDocSaveFailure* failure, DocBackup backup)
{
    return SaveDocFile(document, DocSaveTargetOf(document, path), failure, backup);
}

bool SaveDocFile(typDocument& document, const typDocSaveTarget& target, typDocSaveFailure* failure, DocBackup backupWanted)
{
    // What would refuse the save is found before the backup, which would otherwise replace an
    // older backup for a save that never happens.
    if (!DocSaveCanBegin(target, failure))
        return false;
    const UnicodeString& absolute = target.Path;
    const bool relinked = !target.LinkReplaced.isEmpty();
    if (relinked)
        DocTrace([&] {
            return QStringLiteral("save to '%1' replaces the link another program put there, to '%2'").arg(absolute, target.LinkReplaced);
        });
    try {
        QByteArray cabinet;
        UnicodeString why;
        TFileRefusal packing;
        if (!PackDocFile(document, &cabinet, &why, &packing))
            return failSave(failure, packing, DocSavePart::Target, absolute, why);

        // The new file is written and synced beside the target before the backup is made, so
        // that a save the disk or the folder refuses leaves the backup as it was.
        TFileReplacement file(NativePath(absolute), TFileReplacement::TReadOnly::Refuse,
                              relinked ? TFileReplacement::TTarget::Own : TFileReplacement::TTarget::Named);
        if (!file.Open() || !file.Write(cabinet.constData(), static_cast<size_t>(cabinet.size())) || !file.Finish())
            return failSave(failure, file.Refusal(), DocSavePart::Target, absolute);

        // The previous state of the document's own file, kept only by a save over that file:
        // the user asked to keep what a save replaces, and any other save leaves the file, and so
        // its older backup, as they are. Another program's save that this document wrote over
        // stays in it. A link replaced in the file's place replaces no file.
        bool backupHoldsOtherSave = document.BackupHoldsOtherSave;
        if (backupWanted == DocBackup::Make && target.OverItsFile && !relinked) {
            if (const TFileRefusal refused = makeBackup(document, &backupHoldsOtherSave))
                return failSave(failure, refused, DocSavePart::Backup, DocBackupFileName(document.FileName));
        }
        if (!file.Commit())
            return failSave(failure, file.Refusal(), DocSavePart::Target, absolute);
        // The backup kept under the file's name stays the document's while the name does, by
        // whatever path the save reached it: the backup of the name is one file too.
        document.BackupHoldsOtherSave = target.ItsName && backupHoldsOtherSave;
        document.FileName = absolute;
        document.FileStamp = TFileStamp::OfBytes(cabinet, realFile(absolute));
        document.Modified = false;
        DocTrace([&] { return QStringLiteral("wrote '%1' (%2 bytes)").arg(absolute).arg(cabinet.size()); });
        return true;
    } catch (const std::bad_alloc&) {
        return failSave(failure, TFileRefusal::OfError(ENOMEM), DocSavePart::Target, absolute);
    }
}

bool DocSaveCanBegin(const typDocSaveTarget& target, typDocSaveFailure* failure)
{
    const UnicodeString& absolute = target.Path;
    if (absolute.isEmpty())
        return failSave(failure, TFileRefusal::OfError(ENOENT), DocSavePart::Target, absolute, QStringLiteral("no file name"));
    const std::string native = NativePath(absolute);
    if (isNotAFile(native))
        return failSave(failure, {TFileFault::NotAFile}, DocSavePart::Target, absolute);
    // A link put in the document's place is replaced, not written through: nothing of the file it
    // leads to is asked.
    if (!target.LinkReplaced.isEmpty())
        return true;
    TFileRefusal refused;
    std::string folder;
    if (CanReplaceFile(native, &refused, TFileReplacement::TReadOnly::Refuse, TFileReplacement::TTarget::Named, &folder))
        return true;
    if (!folder.empty())
        return failSave(failure, refused, DocSavePart::Folder, QFile::decodeName(folder.c_str()));
    return failSave(failure, refused, DocSavePart::Target, absolute);
}

bool DocFileChanged(const typDocument& document, TFileRefusal* unread)
{
    if (unread)
        *unread = {};
    if (document.FileName.isEmpty())
        return false;
    const UnicodeString& file = document.FileName;
    if (!document.FileStamp.Known) {
        if (isNotAFile(NativePath(file)) && unread)
            *unread = {TFileFault::NotAFile};
        return false;
    }
    try {
        QByteArray now;
        TFileRefusal refused;
        const bool changed = document.FileStamp.ChangedAt(file, &refused, &now, qint64(MaxDocFileBytes));
        if (refused) {
            DocTrace([&] { return QStringLiteral("not compared: %1").arg(DocRefusalTrace(file, refused)); });
            if (unread)
                *unread = refused;
            // A file longer than any document is none: another program put it there.
            return refused.Fault == TFileFault::TooLong;
        }
        const bool another = changed && !sameDocContent(document.FileStamp.Bytes, now);
        DocTrace([&] {
            return QStringLiteral("'%1' holds %2").arg(file, another ? QStringLiteral("what another program saved")
                                                                      : QStringLiteral("the document as it was last read or written"));
        });
        return another;
    } catch (const std::bad_alloc&) {
        // Whether the file holds this document cannot be told: the user decides.
        return true;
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
        *reason = QString::fromStdString(RefusalSystemWords(TFileRefusal::OfError(ENAMETOOLONG)));
        return false;
    }
    // Replaced as makeBackup replaces it: an earlier read-only copy and a link in its place too.
    TFileRefusal refused;
    if (CanReplaceFile(NativePath(DocBackupFileName(fileName)), &refused, TFileReplacement::TReadOnly::Replace,
                       TFileReplacement::TTarget::Own))
        return true;
    *reason = QString::fromStdString(RefusalSystemWords(refused));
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
