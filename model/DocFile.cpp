// The document file as a whole: unpacking and reading, writing and packing.
#include "DocFile.h"

#include "DocFileData.h"
#include "DocFileLayout.h"
#include "DocFileLimits.h"
#include "CompanyInfo.h"
#include "DocFileMembers.h"
#include "Options.h"

#include "platform/rtl/FileReplacement.h"
#include "platform/rtl/IniFiles.h"
#include "platform/win/CabinetTools.h"
#include "platform/win/ShellFiles.h"

#include <QFile>

#include <climits>
#include <exception>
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
    ReadDocData(document, ini, pictures, defaults);
    UpgradeDocLayout(document);
}

// The one road from unpacked members into the document, whether they lie in a folder or in
// memory. False, document unchanged, without a settings text or beyond the limits.
bool readMembers(typDocument& document, const UnicodeString& path, const DocMembers& members,
                 const typDocDataDefaults& defaults)
{
    TMemIniFile ini;
    if (!ReadDocSettingsText(members, DocIniMemberName(), ini) || !DocReadBeyondLimits(ini, members).isEmpty())
        return false;
    readDocument(document, path, ini, &members, defaults);
    return true;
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
                  const typDocDataDefaults& defaults)
{
    if (static_cast<quint64>(cabinet.size()) > MaxDocFileBytes)
        return false;
    DocMemoryMembers members;
    UnicodeString error;
    if (!CabinetReadMembers(cabinet, DocFileMemberNames(), &members.Buffers, &error, DocCabinetLimits()))
        return false;
    return readMembers(document, path, members, defaults);
}

bool LoadDocFile(typDocument& document, const UnicodeString& path, const typDocDataDefaults& defaults)
{
    if (path.isEmpty()) {
        const TMemIniFile empty;
        readDocument(document, UnicodeString(), empty, nullptr, defaults);
        return true;
    }
    // Taken before anything else, so that the name stays right whatever the current folder.
    const UnicodeString absolute = ExpandFileName(path);
    QByteArray cabinet;
    UnicodeString error;
    if (!CabinetReadFile(absolute, &cabinet, &error, MaxDocFileBytes) || !LoadDocBytes(document, absolute, cabinet, defaults))
        return false;
    // The bytes read: a save that comes while they are read leaves other bytes, and the next
    // save asks.
    document.FileStamp = TFileStamp::OfBytes(cabinet);
    return true;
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

bool SaveDocFile(typDocument& document, const UnicodeString& path, UnicodeString* error, DocBackup backupWanted)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no file name"));
        return false;
    }
    const UnicodeString absolute = ExpandFileName(path);

    // A refused target is found before the backup, which would otherwise replace an older
    // backup for a save that never happens.
    std::string refusal;
    if (!CanReplaceFile(QFile::encodeName(absolute).toStdString(), &refusal)) {
        setError(error, QStringLiteral("cannot write \"%1\": %2").arg(absolute, QString::fromLocal8Bit(refusal)));
        return false;
    }
    // The previous state of the document's own file, whatever path is written now (a save as
    // keeps the file it leaves). Without it the save does not go on: the user asked to keep it.
    UnicodeString message;
    const UnicodeString backup = DocBackupFileName(document.FileName);
    const bool backingUp = backupWanted == DocBackup::Make && !document.FileName.isEmpty() && FileExists(document.FileName);
    if (backingUp && !CopyFile(document.FileName, backup, false, &message)) {
        setError(error, message);
        return false;
    }

    QByteArray cabinet;
    if (!PackDocFile(document, &cabinet, error))
        return false;
    const std::string target = QFile::encodeName(absolute).toStdString();
    std::string reason;
    if (!ReplaceFileContents(target, cabinet.constData(), static_cast<size_t>(cabinet.size()), &reason)) {
        setError(error, QStringLiteral("cannot write \"%1\": %2").arg(absolute, QString::fromLocal8Bit(reason)));
        return false;
    }
    // What saves of this file killed half-way left beside it goes now.
    RemoveLeftoverTemporaries(target);
    if (backingUp)
        RemoveLeftoverTemporaries(QFile::encodeName(backup).toStdString(), TFileReplacement::TTarget::Own);
    document.FileName = absolute;
    document.FileStamp = TFileStamp::OfBytes(cabinet);
    document.Modified = false;
    return true;
}

UnicodeString DocBackupFileName(const UnicodeString& fileName)
{
    return fileName + QStringLiteral(".bak");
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
