/*
 * Saves a report's stored pages as separate metafiles. Start only takes the base name; Finish
 * reads the pages back from the printer and commits their files together. Without a report as
 * owner or a printer, nothing is written, but the base class still finishes.
 */
#include "report/export/text/QRWMFExportFilter.h"

#include "report/export/QRExportRunState.h"
#include "report/export/QRExportSettings.h"

#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include "platform/graphics/Metafile.h"
#include "platform/rtl/FileBatch.h"

UnicodeString QRWMFBaseName(const UnicodeString& FileName)
{
    const qsizetype slash = FileName.lastIndexOf(u'/');
    const qsizetype dot = FileName.lastIndexOf(u'.');
    // "out/report.wmf" becomes "out/report"; in "out.d/report" the last dot comes before the
    // slash, so the name stays whole.
    return dot > slash ? FileName.left(dot) : FileName;
}

UnicodeString QRWMFPageFileName(const UnicodeString& Base, int PageNumber, bool Enhanced)
{
    // Three digits are a minimum: page 7 gives 007, page 1000 keeps all four.
    return Base + QStringLiteral("%1").arg(PageNumber, 3, 10, QChar(u'0')) +
           (Enhanced ? QStringLiteral(".emf") : QStringLiteral(".wmf"));
}

TQRWMFExportFilter::TQRWMFExportFilter(const UnicodeString& FileName) : TQRExportFilter(FileName) {}

UnicodeString TQRWMFExportFilter::GetDescription()
{
    return QStringLiteral("WMF Export filter");
}

UnicodeString TQRWMFExportFilter::GetExtension()
{
    return QStringLiteral("WMF");
}

UnicodeString TQRWMFExportFilter::GetFilterName()
{
    return QStringLiteral("WMF File");
}

void TQRWMFExportFilter::Start(int PaperWidth, int PaperHeight, TFont* Font)
{
    aBase = QRWMFBaseName(FFilename);
    TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
}

void TQRWMFExportFilter::Finish()
{
    if (dynamic_cast<TCustomRororAvu*>(FOwner) && FOriginalQRPrinter && !QRExportRunCancelled(*this)) {
        // Every stored page, whichever page a preview last showed.
        // Written as one lot: a failure leaves no page replaced, and the lot is synced once.
        TFileBatch files;
        const int pages = FOriginalQRPrinter->PageCount();
        for (int n = 1; n <= pages; ++n) {
            std::unique_ptr<TMetafile> page = FOriginalQRPrinter->GetPage(n);
            // A page that is not there leaves a gap; the others keep their numbers.
            if (!page)
                continue;
            // Set before the bytes are made, so the content agrees with the extension.
            page->Enhanced = QRExportUnit::Enhanced;
            files.Add(QRWMFPageFileName(aBase, n, QRExportUnit::Enhanced), page->FileBytes());
        }
        files.Commit();
    }
    TQRExportFilter::Finish();
}
