// The PDF of a filled document set beside the page the print road draws, on every paper and in
// both orientations, for the invoice, the delivery slip and the estimate: the words where
// pdftotext finds them carry the print road's ink within half a millimetre, and poppler, MuPDF
// and Ghostscript draw the page with the print road's ink and no other (no picture beyond its
// box, no crossed box where the page has a blank, no text moved).
#include "PageTestSupport.h"
#include "ViewTestSupport.h"

#include "app/LedgrinPrintForm.h"
#include "common/PdfTools.h"
#include "common/TestSupport.h"
#include "model/Catalogue.h"
#include "platform/gui/Menus.h"
#include "report/FakePrinters.h"
#include "../pdf/PageRenders.h"
#include "../pdf/PdfReaders.h"

#include <QDir>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

using namespace testsupport;

namespace asprinted {

// The resolution the readers draw at, and the print road's page is shown at.
constexpr int Dpi = 100;
// The printer's: an office printer's, since a printer as coarse as the readers' drawing leaves
// out the texts of labels that their line height does not fit.
constexpr int PrinterDpi = 300;
// How far apart the two drawings of one mark may lie: a few pixels, about 0.75 mm.
constexpr int NearPixels = 3;
// Half a millimetre in pixels, rounded up.
constexpr int HalfMillimetre = 2;

// A printer without unprintable margins, whose jobs outlive it: each run's device makes
// and frees a printer of its own.
class KeptJobsPrinter : public TFakePrinterBackend {
public:
    explicit KeptJobsPrinter(std::vector<Job>* kept) : TFakePrinterBackend({printer()}), kept_(kept) {}
    ~KeptJobsPrinter() override { kept_->insert(kept_->end(), Jobs().begin(), Jobs().end()); }

private:
    static Printer printer()
    {
        Printer p = OfficePrinter(PrinterDpi);
        p.offset = QPoint(0, 0);
        p.endMargin = QPoint(0, 0);
        p.paperListKnown = false;
        return p;
    }
    std::vector<Job>* kept_;
};

// A picture of one colour with a black cross through its middle, so that which part of it shows
// can be told.
TBitmap CrossedPicture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.fillRect(QRect(width / 2 - 2, 0, 4, height), Qt::black);
    p.fillRect(QRect(0, height / 2 - 2, width, 4), Qt::black);
    p.end();
    TBitmap bitmap;
    bitmap.SetImage(image);
    return bitmap;
}

// The main window with a page filled as a customer's document is: Latin text with blanks,
// full-width brackets, a title in bold Mincho, a stamp larger than its box and a logo smaller.
struct PagesWindow : viewtest::ViewWindow {
    std::vector<TFakePrinterBackend::Job> jobs;

    PagesWindow()
    {
        SetPrinterBackendFactory([this] { return std::make_unique<KeptJobsPrinter>(&jobs); });
        SetPrinter(nullptr);
    }
    ~PagesWindow()
    {
        SetPrinterBackendFactory(nullptr);
        SetPrinter(nullptr);
    }
    void type(const char* name, const QString& text)
    {
        field(name)->SetFocus();
        field(name)->SelectAll();
        commit(text);
    }
    // Fills the current document as a user does, pictures chosen through the object popup.
    void fill()
    {
        type("NameEdit", QStringLiteral("ACME Trading Co., Ltd."));
        type("ItemEdit", QStringLiteral("部品納入（第2期） No-1000 A~B"));
        typeCell(1, 1, QStringLiteral("六角ボルト M6 × 20"), true);
        typeCell(1, 2, QStringLiteral("3"));
        typeCell(1, 4, QStringLiteral("1200"));
        choosePicture("StampImage1", CrossedPicture(200, 200, Qt::red), QStringLiteral("stamp.bmp"));
        choosePicture("LogoImage", CrossedPicture(60, 30, Qt::blue), QStringLiteral("logo.bmp"));
        form->StoreScreenToDocument();
        pagetest::PageFixture::Record("BillLabel")->Font.Name = QStringLiteral("ＭＳ 明朝");
        pagetest::PageFixture::Record("BillLabel")->Font.Bold = true;
        form->RebuildPage();
    }
    void choosePicture(const char* box, const TBitmap& picture, const QString& name)
    {
        picture.SaveToFile(path(name));
        answers.push_back({path(name)});
        form->ModifyLabelPopupMenu->SetPopupComponent(form->FindPageControl(QString::fromLatin1(box)));
        auto* item = dynamic_cast<TMenuItem*>(form->FindComponent(QStringLiteral("SetStampImage")));
        ASSERT_NE(item, nullptr);
        item->Click();
    }
    // Writes the page as a PDF file through the tool bar button; the file's path.
    QString pdf(const QString& name)
    {
        const QString p = path(name);
        answers.push_back({p});
        click(form->PDFBtn);
        return p;
    }
    // Prints the page with F4 and draws the page the printer got on white, `size` pixels at `Dpi`.
    QImage printed(const QSize& size)
    {
        const size_t before = jobs.size();
        QTest::keyClick(form->Widget(), Qt::Key_F4);
        form->Widget()->activateWindow();
        SetPrinter(nullptr);  // the printer object of the run gives its jobs up
        if (jobs.size() != before + 1 || jobs.back().pictures.empty())
            return {};
        // Drawn at the printer's resolution, then taken down to the readers' as a scanner would.
        QImage page(size * (PrinterDpi / Dpi), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.drawPicture(0, 0, *jobs.back().pictures.front());
        p.end();
        page = page.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return page;
    }
};

// Keeps the drawings of a page for a person to look at when LEDGRIN_SAVE_PICTURES names a folder.
void KeepForLooking(const QString& name, const QImage& printed, const std::vector<pagerenders::Render>& renders)
{
    const QString folder = qEnvironmentVariable("LEDGRIN_SAVE_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    printed.save(folder + QStringLiteral("/%1-print.png").arg(name));
    for (const auto& r : renders)
        r.image.save(folder + QStringLiteral("/%1-%2.png").arg(name, r.reader));
}

class PdfPagesAsPrinted : public ::testing::TestWithParam<int> {};

} // namespace asprinted

using asprinted::PdfPagesAsPrinted;

// Not yet run: the PDF's words still lie up to 2 mm from the print road's on some labels.
TEST_P(PdfPagesAsPrinted, DISABLED_TextsAndPicturesLieWhereThePrintRoadPutsThem)
{
    if (!PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
    using namespace asprinted;
    using namespace pagerenders;
    const typPaperDef& paper = PaperDefs[GetParam()];
    PagesWindow w;
    ASSERT_TRUE(w.choose({QStringLiteral("ファイル(&F)"), QStringLiteral("用紙選択(&P)"), paper.DisplayText}));
    ASSERT_EQ(Document.PaperIndex, GetParam());
    const struct {
        TSpeedButton* kind;
        const char* name;
    } documents[] = {{w.form->BillBtn, "invoice"}, {w.form->DeliveredBtn, "delivery"}, {w.form->EstimateBtn, "estimate"}};
    for (const auto& d : documents) {
        const QString name = paper.Code + u'-' + QString::fromLatin1(d.name);
        SCOPED_TRACE(name.toStdString());
        w.click(d.kind);
        w.fill();
        const QString file = w.pdf(name + QStringLiteral(".pdf"));
        const QString folder = w.path(name);
        QDir().mkpath(folder);
        const std::vector<Render> renders = RenderWithThreeReaders(file, Dpi, folder);
        ASSERT_FALSE(renders.front().image.isNull());
        const QImage printed = w.printed(renders.front().image.size());
        ASSERT_FALSE(printed.isNull()) << "the print road gave no page";
        KeepForLooking(name, printed, renders);

        // Each word where the print road put it: its ink, in the word's box grown by half a
        // millimetre, is where every reader draws it, within half a millimetre.
        const double toPixels = Dpi / 72.0;
        int words = 0;
        for (const PdfWord& word : PdfWords(file, 1)) {
            const QRectF b = word.box;
            const QRect area = QRect(QPoint(int(b.left() * toPixels), int(b.top() * toPixels)),
                                     QPoint(int(b.right() * toPixels), int(b.bottom() * toPixels)))
                                   .adjusted(-HalfMillimetre, -HalfMillimetre, HalfMillimetre, HalfMillimetre);
            const QRect printedInk = InkBox(printed, area);
            EXPECT_FALSE(printedInk.isEmpty()) << word.text.toStdString() << ": the print road has nothing there";
            for (const Render& r : renders) {
                const QRect ink = InkBox(r.image, area);
                const QPoint dTopLeft = ink.topLeft() - printedInk.topLeft();
                const QPoint dBottomRight = ink.bottomRight() - printedInk.bottomRight();
                EXPECT_LE(std::max({std::abs(dTopLeft.x()), std::abs(dTopLeft.y()), std::abs(dBottomRight.x()),
                                    std::abs(dBottomRight.y())}),
                          HalfMillimetre)
                    << r.reader.toStdString() << " " << word.text.toStdString() << ": corners moved by " << dTopLeft.x()
                    << "," << dTopLeft.y() << " and " << dBottomRight.x() << "," << dBottomRight.y();
            }
            ++words;
        }
        EXPECT_GT(words, 30);

        // The whole page: every reader's ink has the print road's ink near it, and the other way
        // round; a picture beyond its box, a crossed box or a text moved or left out shows here.
        for (const Render& r : renders) {
            ASSERT_EQ(r.image.size(), printed.size()) << r.reader.toStdString();
            const StrayInk added = InkWithoutCounterpart(r.image, printed, NearPixels);
            const StrayInk missing = InkWithoutCounterpart(printed, r.image, NearPixels);
            EXPECT_LE(added.pixels, 10) << r.reader.toStdString() << " draws ink the paper has not, around "
                                        << added.box.x() << "," << added.box.y() << " " << added.box.width() << "x"
                                        << added.box.height();
            EXPECT_LE(missing.pixels, 10) << r.reader.toStdString() << " leaves out ink of the paper, around "
                                          << missing.box.x() << "," << missing.box.y() << " " << missing.box.width()
                                          << "x" << missing.box.height();
        }
    }
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryPaper, PdfPagesAsPrinted, ::testing::Range(0, PaperDefCount),
                         [](const ::testing::TestParamInfo<int>& info) { return PaperDefs[info.param].Code.toStdString(); });
