// The stamp and the logo on the main window's page and in the preview window set beside the page
// the print road draws: a stamp larger than its box and a logo smaller show the same part of
// themselves at the same place of the page, at their own size, and nothing beyond their boxes.
#include "ModalTestSupport.h"
#include "PageTestSupport.h"
#include "ViewTestSupport.h"

#include "app/LedgrinPrintForm.h"
#include "controls/ImageControl.h"
#include "controls/PaintPanel.h"
#include "model/Catalogue.h"
#include "platform/gui/Menus.h"
#include "report/FakePrinters.h"
#include "report/QRPreview.h"
#include "report/QRStandardPreview.h"

#include <QDir>
#include <QPainter>
#include <QPicture>

#include <functional>

#include <gtest/gtest.h>

namespace onscreen {

// The printer's resolution: the page it gets is drawn at this many pixels per inch.
constexpr int PrinterDpi = 300;
// How far apart a picture's corners and its cross's middle may lie on two drawings of the page.
constexpr int NearPixels = 2;

// A printer without unprintable margins, whose jobs outlive it: each run's device makes and frees
// a printer of its own.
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

// Pixels of a picture's colour, and of its black cross.
bool Reddish(QRgb p) { return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110; }
bool Bluish(QRgb p) { return qBlue(p) > 150 && qRed(p) < 110 && qGreen(p) < 110; }
bool Black(QRgb p) { return qGray(p) < 80; }

// The two pictures of the page: the stamp (200 x 200 pixels, larger than its box) and the logo
// (60 x 30, smaller).
struct PictureCase {
    const char* box;
    bool (*colour)(QRgb);
};
const PictureCase Pictures[] = {{"StampImage1", Reddish}, {"LogoImage", Bluish}};

// The main window with an invoice whose stamp and logo were chosen through the object popup.
struct PicturesWindow : viewtest::ViewWindow {
    std::vector<TFakePrinterBackend::Job> jobs;

    PicturesWindow()
    {
        SetPrinterBackendFactory([this] { return std::make_unique<KeptJobsPrinter>(&jobs); });
        SetPrinter(nullptr);
        commitField("NameEdit", QStringLiteral("ACME Trading Co., Ltd."));
        choosePicture("StampImage1", CrossedPicture(200, 200, Qt::red), QStringLiteral("stamp.bmp"));
        choosePicture("LogoImage", CrossedPicture(60, 30, Qt::blue), QStringLiteral("logo.bmp"));
    }
    ~PicturesWindow()
    {
        SetPrinterBackendFactory(nullptr);
        SetPrinter(nullptr);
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
    // Prints the page with F4; the page the printer got drawn on white at its own resolution.
    QImage printed()
    {
        const size_t before = jobs.size();
        QTest::keyClick(form->Widget(), Qt::Key_F4);
        form->Widget()->activateWindow();
        if (!QTest::qWaitForWindowActive(form->Widget()))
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
        modaltest::whileModal<TQRStandardPreview>([&] { click(form->PrintBtn); }, [&](TQRStandardPreview* window) {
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
    const typDocCompo* r = pagetest::PageFixture::Record(name);
    const double kx = size.width() / paper.width(), ky = size.height() / paper.height();
    const auto x = [kx](double mm) { return int(std::lround(mm * kx)); };
    const auto y = [ky](double mm) { return int(std::lround(mm * ky)); };
    return QRect(QPoint(x(double(r->Left)), y(double(r->Top))),
                 QPoint(x(double(r->Left + r->Width)) - 1, y(double(r->Top + r->Height)) - 1));
}

// The box of the pixels that `match` within `area`, and how many match outside it but near
// enough to be the picture's: within the area's own size around it (the screen's selected grid
// row is as blue as the logo).
struct Found {
    QRect inside;
    int outside = 0;
};
Found Locate(const QImage& page, const QRect& area, const std::function<bool(QRgb)>& match)
{
    Found found;
    const int reach = std::max(area.width(), area.height());
    const QRect near = area.adjusted(-reach, -reach, reach, reach).intersected(page.rect());
    for (int y = near.top(); y <= near.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = near.left(); x <= near.right(); ++x) {
            if (!match(line[x]))
                continue;
            if (area.contains(x, y))
                found.inside = found.inside.united(QRect(x, y, 1, 1));
            else
                ++found.outside;
        }
    }
    return found;
}

// Where the cross's upright crosses a row of the picture, and its bar a column: its middle. The
// edges, where the box's frame may lie, are left out.
QPoint CrossMiddle(const QImage& page, const QRect& picture)
{
    const QRect area = picture.adjusted(3, 3, -3, -3);
    const auto run = [&](bool across, int at) {
        QRect box;
        for (int i = across ? area.left() : area.top(); i <= (across ? area.right() : area.bottom()); ++i) {
            const QPoint p = across ? QPoint(i, at) : QPoint(at, i);
            if (Black(page.pixel(p)))
                box = box.united(QRect(p, QSize(1, 1)));
        }
        return box.center();
    };
    return QPoint(run(true, area.top() + 2).x(), run(false, area.left() + 2).y());
}

// Keeps the drawings for a person to look at when LEDGRIN_SAVE_PICTURES names a folder.
void KeepForLooking(const QString& name, const QImage& shown, const QImage& paper)
{
    const QString folder = qEnvironmentVariable("LEDGRIN_SAVE_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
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
    for (const PictureCase& picture : Pictures) {
        SCOPED_TRACE(name.toStdString() + " " + picture.box);
        // A pixel of slack for the edges the two drawings round differently.
        const QRect area = BoxPixels(picture.box, paperMm, shown.size()).adjusted(-1, -1, 1, 1);
        const Found onPaper = Locate(paper, area, picture.colour);
        const Found drawn = Locate(shown, area, picture.colour);
        ASSERT_FALSE(onPaper.inside.isEmpty()) << "on paper";
        ASSERT_FALSE(drawn.inside.isEmpty());
        EXPECT_EQ(drawn.outside, 0) << "ink beyond the box";
        for (const QPoint& moved : {drawn.inside.topLeft() - onPaper.inside.topLeft(),
                                    drawn.inside.bottomRight() - onPaper.inside.bottomRight(),
                                    CrossMiddle(shown, drawn.inside) - CrossMiddle(paper, onPaper.inside)})
            EXPECT_LE(moved.manhattanLength(), NearPixels) << "moved by " << moved.x() << "," << moved.y();
    }
}

} // namespace onscreen

using namespace onscreen;

TEST(PicturesOnScreen, ThePageShowsTheStampAndTheLogoAsPaperDoesAtEveryZoom)
{
    PicturesWindow w;
    const QImage printed = w.printed();
    for (const QString& zoom : {QStringLiteral("200%"), QStringLiteral("100%"), QStringLiteral("50%")}) {
        ASSERT_TRUE(w.choose({QStringLiteral("表示(&V)"), QStringLiteral("ズーム(&Z)"), zoom}));
        ExpectPicturesAsOnPaper(QStringLiteral("screen-") + QString(zoom).remove(u'%'), w.screen(), printed, w.paper());
    }
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
}

TEST(PicturesOnScreen, ThePreviewShowsTheStampAndTheLogoAsPaperDoesAtEveryZoom)
{
    PicturesWindow w;
    const QImage printed = w.printed();
    for (const int zoom : {0, 100, 75, 150}) {
        ExpectPicturesAsOnPaper(QStringLiteral("preview-%1").arg(zoom), w.preview(zoom), printed, w.paper());
        EXPECT_EQ(LedgrinPrintForm, nullptr);
    }
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
}
