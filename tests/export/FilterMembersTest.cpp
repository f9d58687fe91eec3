// Members the simple filters share: the metafile component's setting at construction, the text
// encoding every filter of the unit offers, and the spreadsheet's caption, which only a
// progress window takes.
#include "ExportRun.h"

#include "report/export/QRExportSettings.h"
#include "report/export/register/QRExportComponents.h"
#include "report/export/text/QRRTFExportFilter.h"
#include "report/export/text/QRWMFExportFilter.h"
#include "report/export/text/QRXLSFilter.h"

#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/expr/QREnvironment.h"
#include "report/preview/QRProgress.h"

#include "platform/gui/Forms.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Puts the unit-wide settings back.
struct UnitSettingsScope {
    // The initialisers copy the settings when the scope is constructed, so it has to be declared
    // before the first change.
    TExportTextEncoding encoding = QRExportUnit::TextEncoding;
    bool enhanced = QRExportUnit::Enhanced;
    ~UnitSettingsScope()
    {
        QRExportUnit::TextEncoding = encoding;
        QRExportUnit::Enhanced = enhanced;
    }
};

} // namespace

TEST(FilterMembers, AMetafileComponentStartsOldStyleAndEveryFilterSharesTheEncoding)
{
    const UnitSettingsScope restore;
    // Starting from true makes the constructor's own false visible.
    QRExportUnit::Enhanced = true;
    TQRWMFFilter component(nullptr);
    EXPECT_FALSE(component.Enhanced()) << "a new metafile component writes old-style pages";

    TQRRTFExportFilter rtf{QString()};
    TQRWMFExportFilter wmf{QString()};
    rtf.SetEncoding(UTF8Encoding);
    // The encoding is set through one filter class and read through another, then the other way
    // round, so a copy kept in either object would fail.
    EXPECT_EQ(wmf.GetEncoding(), UTF8Encoding);
    EXPECT_EQ(QRExportUnit::TextEncoding, UTF8Encoding);
    wmf.SetEncoding(UnicodeEncoding);
    EXPECT_EQ(rtf.GetEncoding(), UnicodeEncoding);
    EXPECT_EQ(component.TextEncoding(), UnicodeEncoding);
}

TEST(FilterMembers, TheSpreadsheetCaptionGoesOnlyToAProgressWindow)
{
    TRororAvu report(nullptr);
    report.Functions()->Prepare();
    TForm invoices(nullptr);
    invoices.SetCaption(QString::fromUtf16(u"請求書一覧"));
    TQRProgressForm progress(nullptr);
    TQRPrinter device(&report);
    report.SetQRPrinter(&device);
    QTemporaryDir dir;
    const exporttest::Page page{{100, 100, QStringLiteral("a")}, {100, 160, QStringLiteral("b")}};
    // Report and device stay the same in both rounds; only the client form differs, so a changed
    // caption depends on the kind of form. The casts give the list a single element type.
    for (TForm* client : {static_cast<TForm*>(&invoices), static_cast<TForm*>(&progress)}) {
        device.SetClient(client);
        TQRXLSFilter filter(dir.filePath(QStringLiteral("book.xls")));
        filter.FOwner = &report;
        exporttest::Run(filter, {page});
    }
    // The device is declared after the report and is therefore destroyed first, so the report has
    // to let go of it here.
    report.SetQRPrinter(nullptr);
    report.Functions()->Unprepare();
    EXPECT_EQ(invoices.Caption(), QString::fromUtf16(u"請求書一覧"));
    EXPECT_EQ(progress.Caption(), QStringLiteral("Writing XLS file..."));
}
