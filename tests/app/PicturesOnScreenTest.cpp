// The stamp and the logo on the main window's page and in the preview window set beside the page
// the print road draws: a stamp larger than its box and a logo smaller show the same part of
// themselves at the same place of the page, at their own size, and nothing beyond their boxes.
#include "MainWindowSupport.h"
#include "ModalTestSupport.h"
#include "PicturePageSupport.h"
#include "PrintTestSupport.h"

#include "app/LedgrinPrintForm.h"
#include "tests/common/PdfTools.h"
#include "tests/common/TestSupport.h"
#include "controls/PaintPanel.h"
#include "model/Catalogue.h"
#include "platform/gui/Menus.h"
#include "report/preview/QRPreview.h"
#include "report/preview/QRStandardPreview.h"
#include "tests/pdf/PageRenders.h"
#include "tests/pdf/PdfReaders.h"

#include <QDir>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

namespace onscreen {

using namespace apptest;

// The printer's resolution: the page it gets is drawn at this many pixels per inch.
constexpr int PrinterDpi = 300;
// How far apart a picture's corners and its cross's middle may lie on two drawings of the page.
constexpr int NearPixels = 2;

// The two pictures of the page: the stamp (200 x 200 pixels, larger than its box) and the logo
// (60 x 30, smaller).
struct PictureCase {
    const char* box;
    bool (*colour)(QRgb);
};
const PictureCase Pictures[] = {{"StampImage1", Reddish}, {"LogoImage", Bluish}};

// The main window with an invoice whose stamp and logo were chosen through the object popup.
struct PicturesWindow : apptest::MainWindow {
    std::vector<TFakePrinterBackend::Job> jobs;
    const apptest::ScopedKeptJobs printers{&jobs, apptest::MarginlessPrinter(PrinterDpi)};

    PicturesWindow()
    {
        commitField("NameEdit", QStringLiteral("ACME Trading Co., Ltd."));
    }
    // Chooses the paper through the File menu and the stamp and the logo on it.
    void fill(int paperIndex)
    {
        ASSERT_TRUE(chooseMenu({QStringLiteral("ファイル(&F)"), QStringLiteral("用紙選択(&P)"), PaperDefs[paperIndex].DisplayText}));
        ASSERT_EQ(Document.PaperIndex, paperIndex);
        choosePicture(*this, "StampImage1", CrossedPicture(200, 200, Qt::red), QStringLiteral("stamp.bmp"));
        choosePicture(*this, "LogoImage", CrossedPicture(60, 30, Qt::blue), QStringLiteral("logo.bmp"));
    }
    // Prints the page with F4; the page the printer got drawn on white at its own resolution.
    QImage printed()
    {
        const size_t before = jobs.size();
        QTest::keyClick(form->Widget(), Qt::Key_F4);
        if (!QTest::qWaitForWindowActive(form->Widget(), apptest::Patience))
            return {};
        SetPrinter(nullptr);  // the printer object of the run gives its jobs up
        if (jobs.size() != before + 1 || jobs.back().pictures.empty())
            return {};
        const auto px = [](Extended mm) { return int(std::lround(double(mm) * PrinterDpi / 25.4)); };
        QImage page(px(form->PaperWidth), px(form->PaperLength), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.drawPicture(0, 0, *jobs.back().pictures.front());
        p.end();
        return page;
    }
    // The paper's size in millimetres.
    QSizeF paper() const { return QSizeF(double(form->PaperWidth), double(form->PaperLength)); }
    // The page as the main window shows it.
    QImage screen() const { return form->MainPanel->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Opens the preview with its tool bar button and returns its page as shown, the sheet without
    // its border and shadow; `zoom` (percent, 0: as the preview opens) is chosen first.
    QImage preview(int zoom)
    {
        QImage shown;
        apptest::whileModal<TQRStandardPreview>([&] { click(form->PrintBtn); }, [&](TQRStandardPreview* window) {
            // Large enough to show the whole page at the zooms asked for.
            window->SetBounds(0, 0, 2400, 2400);
            if (zoom > 0)
                window->QRPreview->SetZoom(zoom);
            QApplication::processEvents();
            TQRPreviewImage* image = window->QRPreview->PreviewImage();
            const QRect bounds(image->Left(), image->Top(), image->Width(), image->Height());
            shown = window->QRPreview->ClientWidget()->grab(bounds).toImage().convertToFormat(QImage::Format_RGB32);
        });
        // The sheet lies within a pixel of border on the left and top, and border and shadow on
        // the right and at the bottom.
        return shown.copy(1, 1, shown.width() - 4, shown.height() - 4);
    }
};

// A picture box's rectangle on a page of `paper` millimetres drawn `size` pixels large.
QRect BoxPixels(const char* name, const QSizeF& paper, const QSize& size)
{
    const typDocCompo* r = apptest::record(name);
    const double kx = size.width() / paper.width(), ky = size.height() / paper.height();
    const auto x = [kx](double mm) { return int(std::lround(mm * kx)); };
    const auto y = [ky](double mm) { return int(std::lround(mm * ky)); };
    return QRect(QPoint(x(double(r->Left)), y(double(r->Top))),
                 QPoint(x(double(r->Left + r->Width)) - 1, y(double(r->Top + r->Height)) - 1));
}

// Keeps the drawings for a person to look at when LEDGRIN_SAVE_PICTURES names a folder.
void KeepForLooking(const QString& name, const QImage& shown, const QImage& paper)
{
    const QString folder = testsupport::picturesFolder();
    if (folder.isEmpty())
        return;
    shown.save(folder + QStringLiteral("/%1.png").arg(name));
    paper.save(folder + QStringLiteral("/%1-paper.png").arg(name));
}

// Each picture on `shown` (a drawing of the whole page) against the paper taken to its size: its
// ink within its box, its corners and its cross's middle where the paper has them.
void ExpectPicturesAsOnPaper(const QString& name, const QImage& shown, const QImage& printed, const QSizeF& paperMm)
{
    ASSERT_FALSE(shown.isNull()) << name.toStdString();
    ASSERT_FALSE(printed.isNull()) << "the print road gave no page";
    const QImage paper = printed.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    KeepForLooking(name, shown, paper);
    // A couple of pixels of the coarser drawing: where the preview is finer than the printer,
    // a couple of the printer's.
    const int near = int(std::ceil(NearPixels * std::max(1.0, double(shown.width()) / printed.width())));
    for (const PictureCase& picture : Pictures) {
        SCOPED_TRACE(name.toStdString() + " " + picture.box);
        // A pixel of slack for the edges the two drawings round differently.
        const QRect area = BoxPixels(picture.box, paperMm, shown.size()).adjusted(-1, -1, 1, 1);
        // Ink near enough to be the picture's: within the box's own size around it (the
        // screen's selected grid row is as blue as the logo).
        const int reach = std::max(area.width(), area.height());
        const QRect around = area.adjusted(-reach, -reach, reach, reach);
        const Found onPaper = Locate(paper, area, picture.colour, around);
        const Found drawn = Locate(shown, area, picture.colour, around);
        ASSERT_FALSE(onPaper.inside.isEmpty()) << "on paper";
        ASSERT_FALSE(drawn.inside.isEmpty());
        EXPECT_EQ(drawn.outside, 0) << "ink beyond the box";
        // A frame lies in front of its picture's edge, a printer's pixel wide on paper and a
        // pixel or two of the preview's: the picture shows up to a pixel less each way there.
        const int framed = apptest::record(picture.box)->Border ? 2 : 0;
        for (const QPoint& moved : {drawn.inside.topLeft() - onPaper.inside.topLeft(),
                                    drawn.inside.bottomRight() - onPaper.inside.bottomRight(),
                                    CrossMiddle(shown, drawn.inside) - CrossMiddle(paper, onPaper.inside)})
            EXPECT_LE(moved.manhattanLength(), near + framed) << "moved by " << moved.x() << "," << moved.y();
    }
}

} // namespace onscreen

using namespace onscreen;

// A4 portrait, and the small custom A6 landscape, where the stamp is large beside the page.
const int Papers[] = {2, 7};

TEST(PicturesOnScreen, ThePageShowsTheStampAndTheLogoAsPaperDoesAtEveryZoom)
{
    PicturesWindow w;
    for (const int paper : Papers) {
        w.fill(paper);
        const QImage printed = w.printed();
        for (const QString& zoom : {QStringLiteral("200%"), QStringLiteral("100%"), QStringLiteral("50%")}) {
            ASSERT_TRUE(w.chooseMenu({QStringLiteral("表示(&V)"), QStringLiteral("ズーム(&Z)"), zoom}));
            ExpectPicturesAsOnPaper(PaperDefs[paper].Code + QStringLiteral("-screen-") + QString(zoom).remove(u'%'),
                                    w.screen(), printed, w.paper());
        }
    }
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
}

TEST(PicturesOnScreen, ThePreviewShowsTheStampAndTheLogoAsPaperDoesAtEveryZoom)
{
    PicturesWindow w;
    for (const int paper : Papers) {
        w.fill(paper);
        const QImage printed = w.printed();
        // As the preview opens, then at fixed zooms.
        for (const int zoom : {0, 100, 75, 150}) {
            ExpectPicturesAsOnPaper(PaperDefs[paper].Code + QStringLiteral("-preview-%1").arg(zoom), w.preview(zoom),
                                    printed, w.paper());
            EXPECT_EQ(LedgrinPrintForm, nullptr);
        }
    }
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
}

namespace onscreen {

// True when a dark line runs along each edge of `box` on the drawing, within `reach` pixels of
// the edge, where the picture lies (a quarter of the way along, away from its cross).
bool FrameInFront(const QImage& image, const QRect& box, int reach)
{
    const auto dark = [&](int x, int y) {
        if (!image.rect().contains(x, y))
            return false;
        const QRgb p = image.pixel(x, y);
        return qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90;
    };
    const auto lineNear = [&](QPoint at, QPoint across) {
        for (int d = -reach; d <= reach; ++d)
            if (dark(at.x() + across.x() * d, at.y() + across.y() * d))
                return true;
        return false;
    };
    const int qx = box.left() + box.width() / 4, qy = box.top() + box.height() / 4;
    return lineNear({box.left(), qy}, {1, 0}) && lineNear({box.right(), qy}, {1, 0}) &&
           lineNear({qx, box.top()}, {0, 1}) && lineNear({qx, box.bottom()}, {0, 1});
}

} // namespace onscreen

TEST(PicturesOnScreen, AFramedStampKeepsItsFrameInFrontOnPaperAndInThePdfAsOnThePage)
{
    if (!testsupport::PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
    PicturesWindow w;
    w.fill(2);
    // 枠線の使用 from the stamp's object menu, when the stamp has no frame yet.
    if (!apptest::record("StampImage1")->Border) {
        w.form->ModifyLabelPopupMenu->SetPopupComponent(w.form->FindPageControl(QStringLiteral("StampImage1")));
        dynamic_cast<TMenuItem*>(w.form->FindComponent(QStringLiteral("BorderMenu")))->Click();
    }
    ASSERT_TRUE(apptest::record("StampImage1")->Border);

    const QImage page = w.screen();
    EXPECT_TRUE(FrameInFront(page, BoxPixels("StampImage1", w.paper(), page.size()), 1)) << "on the page";
    const QImage printed = w.printed();
    ASSERT_FALSE(printed.isNull());
    EXPECT_TRUE(FrameInFront(printed, BoxPixels("StampImage1", w.paper(), printed.size()), 3)) << "on paper";
    const QString pdf = w.pdf(QStringLiteral("framed.pdf"));
    const QString folder = w.path(QStringLiteral("renders"));
    QDir().mkpath(folder);
    for (const auto& r : pagerenders::RenderWithThreeReaders(pdf, PrinterDpi, folder)) {
        ASSERT_FALSE(r.image.isNull()) << r.reader.toStdString();
        EXPECT_TRUE(FrameInFront(r.image, BoxPixels("StampImage1", w.paper(), r.image.size()), 3)) << r.reader.toStdString();
    }
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
}
