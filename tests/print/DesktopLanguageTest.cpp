// The print system's messages in the desktop's language: the missing printer, and a job that
// cannot start.
#include "platform/print/FakePrinterBackend.h"
#include "platform/print/PdfFilePrinterBackend.h"
#include "platform/print/Printers.h"
#include "tests/common/DesktopLanguage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::inDesktopLanguage;

namespace {

// The message of the exception that starting a job throws, or empty when it starts.
QString beginDocMessage(TPrinter& printer)
{
    try {
        printer.BeginDoc();
        printer.Abort();
    } catch (const EPrinter& e) {
        return e.Message;
    }
    return QString();
}

} // namespace

TEST(DesktopLanguage, PrinterMessages)
{
    TPrinter none(std::make_unique<TFakePrinterBackend>());
    EXPECT_EQ(beginDocMessage(none),
              inDesktopLanguage(u"プリンタがインストールされていません。システムのプリンタ設定でプリンタを追加してから、もう一度印刷してください。"_qs,
                                u"There is no printer installed. Add a printer in the system's printer settings, then print again."_qs));
    EXPECT_EQ(NoPrinterMessage(), beginDocMessage(none)) << "the engine's own no-printer message is the same";

    QTemporaryDir dir;
    const QString unwritable = dir.filePath(u"missing/out.pdf"_qs);
    TPrinter pdf(std::make_unique<TPdfFilePrinterBackend>(unwritable));
    EXPECT_EQ(beginDocMessage(pdf), inDesktopLanguage(u"ファイル \"%1\" に書き込めませんでした。"_qs,
                                                      u"The file \"%1\" could not be written."_qs).arg(unwritable));
}
