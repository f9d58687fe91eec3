// The document file as a whole: unpacking and reading, writing and packing.
#include "DocFile.h"

#include "CabinetTools.h"
#include "DocFileData.h"
#include "DocFileLayout.h"
#include "Globals.h"
#include "IniFiles.h"
#include "ShellFiles.h"
#include "TempFolder.h"

#include <exception>
#include <memory>

namespace {

// A private working folder that is removed with everything in it when the scope ends.
class WorkFolder {
public:
    explicit WorkFolder(const UnicodeString& prefix, UnicodeString* error) : path_(CreatePrivateTempFolder(prefix, error)) {}
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder()
    {
        if (!path_.isEmpty())
            RemoveFolderTree(path_);
    }
    // The folder with a trailing "/"; empty when it could not be made.
    const UnicodeString& Path() const { return path_; }

private:
    UnicodeString path_;
};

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

// Reads a settings text into the document; the pictures come from `pictureFolder` when given.
void readDocument(typDocument& document, const UnicodeString& path, const TMemIniFile& ini,
                  const UnicodeString* pictureFolder)
{
    typDocLayout layout;
    ReadDocLayout(ini, layout);
    adoptLayout(document, layout);
    document.FileName = path;
    ReadDocData(document, ini, pictureFolder);
    UpgradeDocLayout(document);
}

void setError(UnicodeString* error, const UnicodeString& text)
{
    if (error)
        *error = text;
}

} // namespace

UnicodeString DocPictureMemberName(typDocPicture picture, int kindIndex)
{
    static const char* const prefixes[] = {"STAMP1_FILE_", "STAMP2_FILE_", "LOGO_FILE_"};
    return QString::fromLatin1(prefixes[picture]) + QStringLiteral("%1.bmp").arg(kindIndex, 2, 10, QChar(u'0'));
}

QStringList DocFileMemberNames()
{
    QStringList names{DocIniMemberName()};
    for (int kind = 0; kind < typDocument::KindCount; ++kind) {
        for (int picture = DocPictureStamp1; picture <= DocPictureLogo; ++picture)
            names.append(DocPictureMemberName(static_cast<typDocPicture>(picture), kind));
    }
    return names;
}

bool LoadDocFolder(typDocument& document, const UnicodeString& path, const UnicodeString& folder)
{
    const UnicodeString pictureFolder = IncludeTrailingPathDelimiter(folder);
    const UnicodeString iniPath = pictureFolder + DocIniMemberName();
    if (!FileExists(iniPath))
        return false;
    std::unique_ptr<TMemIniFile> ini;
    try {
        ini = std::make_unique<TMemIniFile>(iniPath);
    } catch (const Exception&) {
        return false;
    }
    readDocument(document, path, *ini, &pictureFolder);
    return true;
}

bool LoadDocFile(typDocument& document, const UnicodeString& path)
{
    if (path.isEmpty()) {
        const TMemIniFile empty;
        readDocument(document, UnicodeString(), empty, nullptr);
        return true;
    }
    // Taken before anything else, so that the name stays right whatever the current folder.
    const UnicodeString absolute = ExpandFileName(path);
    if (!FileExists(absolute))
        return false;
    const WorkFolder folder(QStringLiteral("lgd-open-"), nullptr);
    if (folder.Path().isEmpty())
        return false;
    UnicodeString error;
    if (!CabinetExtractAll(absolute, folder.Path(), &error, DocFileMemberNames()))
        return false;
    return LoadDocFolder(document, absolute, folder.Path());
}

bool SaveDocFile(typDocument& document, const UnicodeString& path, UnicodeString* error)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no file name"));
        return false;
    }
    const UnicodeString absolute = ExpandFileName(path);

    // The previous state of the open document's file, whatever is being written now.
    if (OptionSettings.BackupFile && !Document.FileName.isEmpty() && FileExists(Document.FileName))
        CopyFile(Document.FileName, Document.FileName + QStringLiteral(".bak"), false);

    UnicodeString message;
    const WorkFolder folder(QStringLiteral("lgd-save-"), &message);
    if (folder.Path().isEmpty()) {
        setError(error, message);
        return false;
    }
    QStringList members{folder.Path() + DocIniMemberName()};
    try {
        TMemIniFile ini(members.first());
        // Code page 932 as always, unless a character would be lost there.
        ini.SetEncoding(TTextEncoding::AnsiOrUtf8);
        WriteDocSettings(ini, Document);
        WriteDocData(ini, document, folder.Path(), &members);
        WriteDocCompos(ini, document);
        ini.UpdateFile();
    } catch (const std::exception& e) {
        setError(error, QString::fromUtf8(e.what()));
        return false;
    }
    if (!CabinetCreate(members, absolute, &message)) {
        setError(error, message);
        return false;
    }
    document.FileName = absolute;
    document.Modified = false;
    return true;
}
