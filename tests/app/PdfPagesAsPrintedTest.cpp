// The PDF of a filled document set beside the page the print road draws, on every paper and in
// both orientations, for the invoice, the delivery slip and the estimate, as poppler, MuPDF and
// Ghostscript draw it: a stamp larger than its box and a logo smaller show the same part of
// themselves as on paper and nothing beyond their boxes, and every word pdftotext finds has the
// print road's ink where it lies; the words carry that ink within half a millimetre, and the
// readers draw the page with the print road's ink and no other (no crossed box where the page
// has a blank, no text moved).
#include "MainWindowSupport.h"
#include "PicturePageSupport.h"
#include "PrintTestSupport.h"

#include "app/LedgrinPrintForm.h"
#include "tests/common/PdfTools.h"
#include "tests/common/TestSupport.h"
#include "model/Catalogue.h"
#include "platform/gui/Menus.h"
#include "tests/report/FakePrinters.h"
#include "tests/pdf/PageRenders.h"
#include "tests/pdf/PdfReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

using namespace testsupport;

namespace asprinted {

using namespace apptest;

// The resolution the readers draw at, and the print road's page is shown at.
constexpr int Dpi = 100;
// The printer's: an office printer's, since a printer as coarse as the readers' drawing leaves
// out the texts of labels that their line height does not fit.
constexpr int PrinterDpi = 300;
// Pixels of the printer's page in one pixel of the readers'.
constexpr int Fine = PrinterDpi / Dpi;
// How far apart the two drawings of one mark may lie: a few pixels, about 0.75 mm.
constexpr int NearPixels = 3;
// Half a millimetre in pixels, rounded up.
constexpr int HalfMillimetre = 2;

// A page drawn at the printer's resolution taken down to `size` pixels at `Dpi`, as a scanner
// would: the print road's page and every reader's drawing are made so, and compared like with
// like. At `Dpi` itself the readers would not be: Ghostscript draws without anti-aliasing and
// keeps a stroke thinner than a pixel as a whole black pixel (a third of a pixel of the bar of
// "下" at 6 points), which the other drawings show grey, too light to count as ink; and poppler
// sets each glyph on a whole pixel, so a colon's dot of less than a pixel is one dark pixel
// there and four light ones on paper, with the same ink. Taken down from a third of a pixel,
// each drawing keeps where its marks lie and how much ink they have.
QImage TakenDown(const QImage& fine, const QSize& size)
{
    if (fine.size() == size * Fine && fine.format() == QImage::Format_RGB32)
        return fine.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage page(size * Fine, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.drawImage(0, 0, fine);
    p.end();
    return page.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The main window with a page filled as a customer's document is: Latin text with blanks,
// full-width brackets, a title in bold Mincho, a stamp larger than its box and a logo smaller.
struct PagesWindow : apptest::MainWindow {
    std::vector<TFakePrinterBackend::Job> jobs;
    const apptest::ScopedKeptJobs printers{&jobs, apptest::MarginlessPrinter(PrinterDpi)};

    // Fills the current document as a user does, pictures chosen through the object popup.
    void fill()
    {
        commitField("NameEdit", QStringLiteral("ACME Trading Co., Ltd."));
        commitField("ItemEdit", QStringLiteral("部品納入（第2期） No-1000 A~B"));
        typeCell(1, 1, QStringLiteral("六角ボルト M6 × 20"), true);
        typeCell(1, 2, QStringLiteral("3"));
        typeCell(1, 4, QStringLiteral("1200"));
        choosePicture(*this, "StampImage1", CrossedPicture(200, 200, Qt::red), QStringLiteral("stamp.bmp"));
        choosePicture(*this, "LogoImage", CrossedPicture(60, 30, Qt::blue), QStringLiteral("logo.bmp"));
        form->StoreScreenToDocument();
        apptest::record("BillLabel")->Font.Name = QStringLiteral("ＭＳ 明朝");
        apptest::record("BillLabel")->Font.Bold = true;
        form->RebuildPage();
    }
    // Prints the page with F4 and draws the page the printer got on white, taken down to `size`
    // pixels at `Dpi`.
    QImage printed(const QSize& size)
    {
        const size_t before = jobs.size();
        QTest::keyClick(form->Widget(), Qt::Key_F4);
        // The progress window took the activation; typing goes on in the main window.
        form->Widget()->activateWindow();
        if (!QTest::qWaitForWindowActive(form->Widget(), apptest::Patience))
            return {};
        SetPrinter(nullptr);  // the printer object of the run gives its jobs up
        if (jobs.size() != before + 1 || jobs.back().pictures.empty())
            return {};
        QImage page(size * Fine, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.drawPicture(0, 0, *jobs.back().pictures.front());
        p.end();
        return TakenDown(page, size);
    }
};

// Keeps the PDF and the drawings of a page for a person to look at when LEDGRIN_SAVE_PICTURES
// names a folder.
void KeepForLooking(const QString& name, const QString& pdf, const QImage& printed,
                    const std::vector<pagerenders::Render>& renders)
{
    const QString folder = testsupport::picturesFolder();
    if (folder.isEmpty())
        return;
    QFile::remove(folder + QStringLiteral("/%1.pdf").arg(name));
    QFile::copy(pdf, folder + QStringLiteral("/%1.pdf").arg(name));
    printed.save(folder + QStringLiteral("/%1-print.png").arg(name));
    for (const auto& r : renders)
        r.image.save(folder + QStringLiteral("/%1-%2.png").arg(name, r.reader));
}

// One document as both roads give it: the PDF file, the readers' drawings of it and the page
// the print road drew, all at `Dpi`.
struct BothRoads {
    QString name;
    QString pdf;
    std::vector<pagerenders::Render> renders;
    QImage printed;
    std::map<QString, QRect> boxes;  // the picture boxes on the page, by name
};

// A picture box's rectangle on a page drawn at `Dpi`.
QRect BoxPixels(const char* name)
{
    const typDocCompo* r = apptest::record(name);
    const auto px = [](Extended mm) { return int(std::lround(double(mm) * Dpi / 25.4)); };
    return QRect(QPoint(px(r->Left), px(r->Top)), QPoint(px(r->Left + r->Width) - 1, px(r->Top + r->Height) - 1));
}

// The three documents of one paper through both roads, and the texts of the message boxes the
// window showed on the way. The PDF files are kept in a folder of their own.
struct PaperRoads {
    QTemporaryDir files;
    std::vector<BothRoads> documents;
    QStringList boxTexts;
};

// The paper chosen through the File menu, then each document filled and written through both
// roads. Empty documents when an assertion stopped it.
void DrawBothRoads(int paperIndex, PaperRoads& drawn)
{
    const typPaperDef& paper = PaperDefs[paperIndex];
    PagesWindow w;
    ASSERT_TRUE(w.chooseMenu({QStringLiteral("ファイル(&F)"), QStringLiteral("用紙選択(&P)"), paper.DisplayText}));
    ASSERT_EQ(Document.PaperIndex, paperIndex);
    const struct {
        TSpeedButton* kind;
        const char* name;
    } documents[] = {{w.form->BillBtn, "invoice"}, {w.form->DeliveredBtn, "delivery"}, {w.form->EstimateBtn, "estimate"}};
    std::vector<BothRoads> done;
    for (const auto& d : documents) {
        BothRoads roads;
        roads.name = paper.Code + u'-' + QString::fromLatin1(d.name);
        SCOPED_TRACE(roads.name.toStdString());
        w.click(d.kind);
        w.fill();
        roads.pdf = drawn.files.filePath(roads.name + QStringLiteral(".pdf"));
        ASSERT_TRUE(QFile::copy(w.pdf(roads.name + QStringLiteral(".pdf")), roads.pdf));
        const QString folder = w.path(roads.name);
        QDir().mkpath(folder);
        roads.renders = pagerenders::RenderWithThreeReaders(roads.pdf, PrinterDpi, folder);
        for (const auto& r : roads.renders)
            ASSERT_FALSE(r.image.isNull()) << r.reader.toStdString();
        const QSize fine = roads.renders.front().image.size();
        const QSize size(int(std::lround(double(fine.width()) / Fine)), int(std::lround(double(fine.height()) / Fine)));
        // The readers round the page's size in pixels each their own way.
        for (auto& r : roads.renders) {
            ASSERT_LE(std::abs(r.image.width() - fine.width()), 1) << r.reader.toStdString();
            ASSERT_LE(std::abs(r.image.height() - fine.height()), 1) << r.reader.toStdString();
            r.image = TakenDown(r.image, size);
        }
        roads.printed = w.printed(size);
        ASSERT_FALSE(roads.printed.isNull()) << "the print road gave no page";
        for (const char* box : {"StampImage1", "LogoImage"})
            roads.boxes[QString::fromLatin1(box)] = BoxPixels(box);
        KeepForLooking(roads.name, roads.pdf, roads.printed, roads.renders);
        done.push_back(std::move(roads));
    }
    drawn.documents = std::move(done);
    drawn.boxTexts = w.boxTexts();
}

// The papers drawn in this process, by index, each until both tests of the paper have looked at
// it. The two tests look at the same drawings, which take most of their time: the second of them
// finds the first's (the batches run the tests of one paper together).
constexpr int TestsOfAPaper = 2;
struct Drawn {
    std::unique_ptr<PaperRoads> roads;
    int looks = 0;
};
std::map<int, Drawn> drawnPapers;

// Each document of the test's paper through both roads; `check` looks at each.
void ForEachDocument(int paperIndex, const std::function<void(const BothRoads&)>& check)
{
    Drawn& drawn = drawnPapers[paperIndex];
    if (!drawn.roads) {
        auto roads = std::make_unique<PaperRoads>();
        DrawBothRoads(paperIndex, *roads);
        if (roads->documents.empty())
            return;
        drawn.roads = std::move(roads);
    }
    for (const BothRoads& roads : drawn.roads->documents) {
        SCOPED_TRACE(roads.name.toStdString());
        check(roads);
    }
    EXPECT_TRUE(drawn.roads->boxTexts.isEmpty()) << drawn.roads->boxTexts.join(u'\n').toStdString();
    if (++drawn.looks == TestsOfAPaper)
        drawnPapers.erase(paperIndex);
}

// A word's box from pdftotext on a page drawn at `Dpi`, grown by half a millimetre.
QRect WordArea(const PdfWord& word)
{
    const double toPixels = Dpi / 72.0;
    const QRectF b = word.box;
    return QRect(QPoint(int(b.left() * toPixels), int(b.top() * toPixels)),
                 QPoint(int(b.right() * toPixels), int(b.bottom() * toPixels)))
        .adjusted(-HalfMillimetre, -HalfMillimetre, HalfMillimetre, HalfMillimetre);
}

class PdfPagesAsPrinted : public ::testing::TestWithParam<int> {
protected:
    // The drawings go before the application object does.
    static void TearDownTestSuite() { drawnPapers.clear(); }
};

} // namespace asprinted

using asprinted::PdfPagesAsPrinted;

TEST_P(PdfPagesAsPrinted, PicturesShowTheSamePartAsOnPaperAndEveryWordIsOnPaper)
{
    if (!PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
    using namespace asprinted;
    ForEachDocument(GetParam(), [](const BothRoads& roads) {
        if (roads.name == QLatin1String("A4P-invoice")) {
            EXPECT_LT(QFileInfo(roads.pdf).size(), 60 * 1024) << "the one-page invoice with its stamp and logo";
        }
        // The stamp (200 x 200 pixels, larger than its box) fills its box and is cut there; the
        // logo (60 x 30, smaller) lies whole in the middle of its box. Its cross shows which part.
        const struct {
            const char* box;
            bool (*colour)(QRgb);
            bool fills;
        } pictures[] = {{"StampImage1", Reddish, true}, {"LogoImage", Bluish, false}};
        for (const auto& picture : pictures) {
            const QRect box = roads.boxes.at(QString::fromLatin1(picture.box));
            // A pixel of slack for the edges the readers and the printer round differently.
            const QRect area = box.adjusted(-1, -1, 1, 1);
            const Found paper = Locate(roads.printed, area, picture.colour);
            ASSERT_FALSE(paper.inside.isEmpty()) << picture.box << " on paper";
            EXPECT_EQ(paper.outside, 0) << picture.box << " on paper";
            if (picture.fills) {
                EXPECT_LE(std::abs(paper.inside.width() - box.width()), 2) << picture.box << " fills its box on paper";
                EXPECT_LE(std::abs(paper.inside.height() - box.height()), 2) << picture.box << " fills its box on paper";
            }
            const QPoint paperCross = CrossMiddle(roads.printed, paper.inside);
            for (const auto& r : roads.renders) {
                const Found drawn = Locate(r.image, area, picture.colour);
                EXPECT_EQ(drawn.outside, 0) << r.reader.toStdString() << " " << picture.box << " beyond its box";
                for (const QPoint& corner : {drawn.inside.topLeft() - paper.inside.topLeft(),
                                             drawn.inside.bottomRight() - paper.inside.bottomRight(),
                                             CrossMiddle(r.image, drawn.inside) - paperCross})
                    EXPECT_LE(corner.manhattanLength(), 2) << r.reader.toStdString() << " " << picture.box;
            }
        }
        // Every word of the PDF has the paper's ink within half a millimetre: nothing the PDF
        // shows is missing on paper (a text the printer found too tall for its label).
        for (const PdfWord& word : PdfWords(roads.pdf, 1)) {
            EXPECT_FALSE(pagerenders::InkBox(roads.printed, WordArea(word)).isEmpty())
                << word.text.toStdString() << ": the print road has nothing there";
        }
    });
}

TEST_P(PdfPagesAsPrinted, TextsLieWhereThePrintRoadPutsThem)
{
    if (!PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
    using namespace asprinted;
    using namespace pagerenders;
    ForEachDocument(GetParam(), [](const BothRoads& roads) {
        const QImage& printed = roads.printed;
        const std::vector<Render>& renders = roads.renders;
        const QString& file = roads.pdf;
        // Each word where the print road put it: its ink, in the word's box grown by half a
        // millimetre, is where every reader draws it, within half a millimetre.
        int words = 0;
        for (const PdfWord& word : PdfWords(file, 1)) {
            const QRect area = WordArea(word);
            const QRect printedInk = TextInkBox(printed, area, HalfMillimetre);
            for (const Render& r : renders) {
                const QRect ink = TextInkBox(r.image, area, HalfMillimetre);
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
        const NearMarks nearPrinted = MarksNear(printed, NearPixels);
        for (const Render& r : renders) {
            const StrayInk added = InkWithoutCounterpart(r.image, nearPrinted);
            const StrayInk missing = InkWithoutCounterpart(printed, r.image, NearPixels);
            EXPECT_LE(added.pixels, 10) << r.reader.toStdString() << " draws ink the paper has not, around "
                                        << added.box.x() << "," << added.box.y() << " " << added.box.width() << "x"
                                        << added.box.height();
            EXPECT_LE(missing.pixels, 10) << r.reader.toStdString() << " leaves out ink of the paper, around "
                                          << missing.box.x() << "," << missing.box.y() << " " << missing.box.width()
                                          << "x" << missing.box.height();
        }
    });
}

INSTANTIATE_TEST_SUITE_P(EveryPaper, PdfPagesAsPrinted, ::testing::Range(0, PaperDefCount),
                         [](const ::testing::TestParamInfo<int>& info) { return PaperDefs[info.param].Code.toStdString(); });
