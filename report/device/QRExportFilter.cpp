/*
 * Provides an export filter whose page and drawing calls do nothing, and a library that lists
 * filter classes. Start and Finish here only switch FActive. The library makes a short-lived
 * filter with an empty file name to ask a class for its names, and keeps them in an entry that
 * later lookups and the save dialog text read without making a filter again.
 */
#include "report/device/QRExportFilter.h"

#include "platform/rtl/SysUtils.h"

TQRExportFilterLibrary* QRExportFilterLibrary = nullptr;

TQRExportFilter::TQRExportFilter(const UnicodeString& FileName) : FFilename(FileName), finalDoc(new TStringList) {}

TQRExportFilter::~TQRExportFilter()
{
    TStringList* list = finalDoc;
    // Nulled first, so the member never points at a list being freed.
    finalDoc = nullptr;
    delete list;
}

UnicodeString TQRExportFilter::GetDescription()
{
    return QStringLiteral("Abstract non-working export filter");
}

UnicodeString TQRExportFilter::GetExtension()
{
    return UnicodeString();
}

UnicodeString TQRExportFilter::GetFilterName()
{
    return QStringLiteral("Abstract filter");
}

UnicodeString TQRExportFilter::GetVendorName()
{
    return QStringLiteral("Ledgrin");
}

bool TQRExportFilter::GetStreaming()
{
    return false;
}

void TQRExportFilter::Start(int, int, TFont*)
{
    FActive = true;
}

void TQRExportFilter::EndPage() {}

void TQRExportFilter::Finish()
{
    FActive = false;
}

void TQRExportFilter::NewPage() {}

void TQRExportFilter::AcceptGraphic(Extended, Extended, TControl*) {}

void TQRExportFilter::AcceptTextControl(Extended, Extended, TControl*) {}

void TQRExportFilter::AcceptBand(TControl*, Extended, Extended, Extended) {}

void TQRExportFilter::TextOut(Extended, Extended, TFont*, TColor, TAlignment, const UnicodeString&) {}

void TQRExportFilter::TextOutRec(const TExportInfoRec&) {}

void TQRExportFilterLibrary::AddFilter(const TQRExportFilterClass& FilterClass)
{
    if (!FilterClass)
        return;
    const std::unique_ptr<TQRExportFilter> probe = FilterClass.Create(UnicodeString());
    auto entry = std::make_unique<TQRExportFilterLibraryEntry>();
    entry->FExportFilterClass = FilterClass;
    entry->FName = probe->GetFilterName();
    entry->FExtension = probe->GetExtension();
    // Classes count as duplicates by class name, and the entry added first stays.
    for (const auto& existing : FFilterList) {
        if (existing->FExportFilterClass.ClassName == FilterClass.ClassName)
            return;
    }
    FFilterList.push_back(std::move(entry));
}

// Finds the entry by the filter name a probe reports, and removes only the first match.
void TQRExportFilterLibrary::RemoveFilter(const TQRExportFilterClass& FilterClass) noexcept
{
    try {
        if (!FilterClass)
            return;
        const std::unique_ptr<TQRExportFilter> probe = FilterClass.Create(UnicodeString());
        const UnicodeString name = probe->GetFilterName();
        for (auto it = FFilterList.begin(); it != FFilterList.end(); ++it) {
            if ((*it)->FName == name) {
                FFilterList.erase(it);
                // The erase invalidates the iterator, so the loop must stop here.
                break;
            }
        }
    } catch (...) {
        // Removing is best effort: a filter that cannot even be made is simply left alone.
    }
}

// Ignores case, and the earliest added match wins. The library still owns the entry, so the
// pointer is good only until that filter is removed.
TQRExportFilterLibraryEntry* TQRExportFilterLibrary::GetFilterByExtension(const UnicodeString& Ext) const
{
    for (const auto& entry : FFilterList) {
        if (SameText(entry->FExtension, Ext))
            return entry.get();
    }
    return nullptr;
}

// Builds description and pattern pairs separated by bars: a filter named Text with extension TXT
// adds "|Text (*.TXT)|*.TXT". The built-in format comes first, so the first listed filter is the
// dialog's second choice.
UnicodeString TQRExportFilterLibrary::GetSaveDialogFilter() const
{
    UnicodeString result = QStringLiteral("Sheetloom file(*.VOR)|*.VOR");
    for (const auto& entry : FFilterList)
        result += u'|' + entry->FName + QStringLiteral(" (*.") + entry->FExtension + QStringLiteral(")|*.") +
                  entry->FExtension;
    return result;
}
