// Whole documents of the engine's PDF writer, read back by qpdf and poppler.
#include "PdfRun.h"

using namespace pdftest;

TEST(PdfExport, Scratch)
{
    for (TFontHandling mode : {fhSubstitute, fhAutoEmbed, fhNoEmbedding}) {
    const QString path = QStringLiteral("/tmp/pdfscratch%1.pdf").arg(int(mode));
    TQRPDFDocumentFilter filter(path);
    filter.FontHandling = mode;
    auto helv = MakeFont(QStringLiteral("Arial"), 12);
    auto mincho = MakeFont(QStringLiteral("ＭＳ 明朝"), 12, {}, 128);
    auto shape = std::make_unique<TQRShape>(nullptr);
    shape->SetBounds(0, 0, 100, 50);
    shape->Brush()->SetColor(clRed);
    auto image = std::make_unique<TQRImage>(nullptr);
    image->SetBounds(0, 0, 40, 30);
    auto bm = SolidBitmap(40, 30, clBlue);
    image->Picture()->Assign(bm.get());
    RunPages(filter, {[&](TQRPDFDocumentFilter& f) {
                     f.TextOut(200, 200, helv.get(), clWhite, taLeftJustify, QStringLiteral("Hello (world)"));
                     f.TextOut(200, 300, mincho.get(), clWhite, taLeftJustify, QStringLiteral("請求書 ソ表"));
                     f.AcceptGraphic(100, 500, shape.get());
                 },
                 [&](TQRPDFDocumentFilter& f) {
                     f.TextOut(200, 200, mincho.get(), clWhite, taLeftJustify, QStringLiteral("ABC"));
                     f.AcceptGraphic(100, 100, image.get());
                 }});
    QString report;
    EXPECT_TRUE(testsupport::QpdfCheck(path, &report)) << report.toStdString();
    }
}
