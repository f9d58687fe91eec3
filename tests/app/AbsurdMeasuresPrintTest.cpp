// A document whose records hold absurd measures (infinities, numbers that are none, sizes of
// planets) still previews and writes its PDF: the measures are bounded where they enter the
// report, so no conversion to pixels overflows (the sanitizer build aborted on one).
#include "FileTestSupport.h"
#include "MainWindowSupport.h"
#include "ModalTestSupport.h"

#include "app/LedgrinPrintForm.h"
#include "model/Catalogue.h"
#include "report/device/QRPrinter.h"
#include "report/preview/QRStandardPreview.h"
#include "tests/common/PdfTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using apptest::MainWindow;

constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(AbsurdMeasuresPrint, PreviewAndPdfOfADocumentWithAbsurdMeasuresRunThrough)
{
    if (!testsupport::PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    const struct {
        const char* what;
        double left, top, width, height;
    } cases[] = {
        {"infinities", -inf, inf, inf, -inf},
        {"no numbers", std::nan(""), std::nan(""), std::nan(""), std::nan("")},
        {"planets", -1e300, 1e300, 1e300, 1e300},
        {"just past the page", 1e7, -1e7, 3e7, 2e9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow w;
        apptest::typeWork(w);
        for (const char* name : {"NameEdit", "MoneyEdit", "BillLabel", "Grid", "D_00_05", "NoteShape", "StampImage1"}) {
            typDocCompo* record = apptest::record(name);
            if (!record)
                continue;
            record->Left = c.left;
            record->Top = c.top;
            record->Width = c.width;
            record->Height = c.height;
        }
        w.form->RebuildPage();

        int pages = -1;
        apptest::whileModal<TQRStandardPreview>([&] { w.click(w.form->PrintBtn); },
                                                  [&](TQRStandardPreview* preview) { pages = preview->QRPrinter()->PageCount(); });
        EXPECT_EQ(pages, 1);

        const QString pdf = w.pdf(QStringLiteral("absurd.pdf"));
        // The only note: figures that a field of no width, or of one that is no number, cannot hold.
        for (const QString& box : w.boxTexts())
            EXPECT_TRUE(box.startsWith(QStringLiteral("PDFファイル[%1]には、画面と同じく「#」の印で描かれた数字があります。").arg(pdf)))
                << box.toStdString();
        QString report;
        EXPECT_TRUE(testsupport::QpdfCheck(pdf, &report)) << report.toStdString();
        EXPECT_EQ(testsupport::PdfPageCount(testsupport::PdfInfo(pdf)), 1);
        EXPECT_EQ(LedgrinPrintForm, nullptr);
    }
}
