/*
 * Settles what a save writes: the proposed name, the final name with its extension, and the export
 * filter for it. Extensions are compared in the one form normalised gives them, so the extension
 * QRSaveChoice returns can go straight to QRSaveFilterFor and QRFilterFileName. Nothing is kept
 * between calls; the filter library is only read and may be nullptr.
 */
#include "report/preview/QRPreviewSaveTarget.h"

#include "platform/rtl/SysUtils.h"

#include <utility>

const UnicodeString QRSaveExtensions[9] = {
    QStringLiteral(".VOR"), QStringLiteral(".PDF"), QStringLiteral(".XLS"), QStringLiteral(".HTML"), QStringLiteral(".RTF"),
    QStringLiteral(".CSV"), QStringLiteral(".TXT"), QStringLiteral(".XML"), QStringLiteral(".XLSX")};
const UnicodeString QRPageFileExtension = QStringLiteral("VOR");

namespace {

// Without its leading dot, cut to four characters, trimmed and in upper case.
UnicodeString normalised(UnicodeString ext)
{
    if (ext.startsWith(u'.'))
        ext.remove(0, 1);
    // The cut comes before the trim, so leading blanks use up some of the four characters; ".html"
    // becomes "HTML".
    return UpperCase(Trim(ext.left(4)));
}

} // namespace

UnicodeString QRProposedSaveName(TPrevSaveType defaultType, const TQRExportFilterLibrary* library)
{
    const UnicodeString ext = QRSaveExtensions[defaultType];
    const UnicodeString bare = normalised(ext);
    if (bare == QRPageFileExtension || QRSaveFilterFor(bare, library))
        return u'*' + ext;
    return QStringLiteral("*.") + QRPageFileExtension;
}

TQRSaveChoice QRSaveChoice(const UnicodeString& chosenName, int filterIndex, TPrevSaveType defaultType,
                           const TQRExportFilterLibrary* library)
{
    TQRSaveChoice choice;
    choice.FileName = chosenName;
    const UnicodeString ext = ExtractFileExt(chosenName);
    // A lone dot counts as no extension. With a real one the name stays as typed: "a.html" keeps
    // its name and gets Ext "HTML".
    if (ext.size() > 1) {
        choice.Ext = normalised(ext);
        return choice;
    }
    UnicodeString picked;
    // Entry 1 is the page file, so entry 2 is Filters()[0]. With two filters, entry 4 gives index
    // 2, which is out of range, and falls to the default type.
    if (filterIndex <= 1)
        picked = QRPageFileExtension;
    else if (library && filterIndex - 2 < int(library->Filters().size()))
        picked = library->Filters()[std::size_t(filterIndex - 2)]->FExtension;
    else
        picked = QRSaveExtensions[defaultType];
    choice.Ext = normalised(picked);
    // A name ending in a bare dot keeps it as the separator.
    if (!chosenName.endsWith(u'.'))
        choice.FileName += u'.';
    choice.FileName += choice.Ext;
    return choice;
}

TQRExportFilterLibraryEntry* QRSaveFilterFor(const UnicodeString& ext, const TQRExportFilterLibrary* library)
{
    if (!library)
        return nullptr;
    // A filter registered under the extension itself wins over the substitutes below.
    if (TQRExportFilterLibraryEntry* entry = library->GetFilterByExtension(ext))
        return entry;
    // The save types name these files by their common extensions, while their filters register
    // the extensions they write.
    static const std::pair<const char16_t*, const char16_t*> writtenBy[] = {{u"HTML", u"HTM"}, {u"XML", u"QRX"}};
    for (const auto& [saved, registered] : writtenBy) {
        if (SameText(ext, QString::fromUtf16(saved)))
            return library->GetFilterByExtension(QString::fromUtf16(registered));
    }
    return nullptr;
}

UnicodeString QRFilterFileName(const UnicodeString& fileName, const UnicodeString& ext)
{
    // The comparison is exact, so ext must already be in upper case, as QRSaveChoice returns it.
    if (ext == u"XLSX")
        return QStringLiteral("+++") + fileName;
    return fileName;
}
