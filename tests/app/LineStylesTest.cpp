// The lines of the page as paper and the PDF draw them: the dotted lines between a money field's
// digit boxes stay dotted on paper and in every reader's drawing of the PDF, the solid frame
// around them solid, as the page shows them.
#include "PicturePageSupport.h"
#include "PrintTestSupport.h"
#include "WindowSystemSupport.h"

#include "tests/common/PdfTools.h"
#include "model/CatalogueLookup.h"
#include "tests/pdf/PageRenders.h"
#include "tests/pdf/PdfReaders.h"

#include <QDir>
#include <QPainter>
#include <QPicture>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The printer's resolution, and the readers'.
constexpr int Dpi = 300;

// How a vertical line shows on a drawing: the runs of ink along it and how much of it is inked.
struct LineInk {
    int runs = 0;
    double inked = 0;
};

// The inked column nearest `x` (within `reach` pixels) between the rows `top` and `bottom`,
// read as a line: a dotted one has many runs and about half of it inked, a solid one one run.
LineInk VerticalLine(const QImage& image, int x, int top, int bottom, int reach)
{
    const auto ink = [&](int cx, int y) { return qGray(image.pixel(cx, y)) < 170; };
    int bestX = x, bestCount = -1;
    for (int cx = x - reach; cx <= x + reach; ++cx) {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            count += ink(cx, y) ? 1 : 0;
        if (count > bestCount)
            bestCount = count, bestX = cx;
    }
    LineInk line;
    bool inRun = false;
    for (int y = top; y <= bottom; ++y) {
        const bool on = ink(bestX, y);
        if (on && !inRun)
            ++line.runs;
        inRun = on;
    }
    line.inked = double(bestCount) / (bottom - top + 1);
    return line;
}

struct LinesWindow : apptest::UserWindow {
    std::vector<TFakePrinterBackend::Job> jobs;
    const apptest::ScopedKeptJobs printers{&jobs, apptest::MarginlessPrinter(Dpi)};

    // The page the printer got with F4, drawn on white at its resolution.
    QImage printed()
    {
        const size_t before = jobs.size();
        pressKey(Qt::Key_F4);
        form->Widget()->activateWindow();
        SetPrinter(nullptr);
        if (jobs.size() != before + 1 || jobs.back().pictures.empty())
            return {};
        const auto px = [](Extended mm) { return int(std::lround(double(mm) * Dpi / 25.4)); };
        QImage page(px(form->PaperWidth), px(form->PaperLength), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.drawPicture(0, 0, *jobs.back().pictures.front());
        return page;
    }
};

} // namespace

TEST(LineStyles, DigitBoxSeparatorsStayDottedAndFramesSolidOnPaperAndInThePdf)
{
    if (!testsupport::PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
    LinesWindow w;
    ASSERT_TRUE(w.popupPick(w.onObject("MoneyEdit"), {QStringLiteral("桁区切り線を使用")}));
    // The field the menu was opened on shows its edit while it has the focus; the grid takes it.
    w.clickOn(w.onObject("Grid"));
    const typDocCompo* field = FindCompo(QStringLiteral("MoneyEdit"));
    ASSERT_TRUE(field && field->FigureLine && field->Border);
    ASSERT_GE(field->Figures, 2);

    struct Drawing {
        QString name;
        QImage image;
    };
    std::vector<Drawing> drawings{{QStringLiteral("page"), w.form->MainPanel->Widget()->grab().toImage()},
                                  {QStringLiteral("paper"), w.printed()}};
    const QString pdf = w.path(QStringLiteral("lines.pdf"));
    w.answers.push_back({pdf});
    w.clickOn(w.onButton(w.form->PDFBtn));
    const QString folder = w.path(QStringLiteral("renders"));
    QDir().mkpath(folder);
    for (const auto& r : pagerenders::RenderWithThreeReaders(pdf, Dpi, folder))
        drawings.push_back({r.reader, r.image});

    const double paperWidth = double(w.form->PaperWidth), paperLength = double(w.form->PaperLength);
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.name.toStdString());
        ASSERT_FALSE(d.image.isNull());
        const double kx = d.image.width() / paperWidth, ky = d.image.height() / paperLength;
        // Rows well inside the field, clear of the frame's top and bottom.
        const int top = int(std::lround((double(field->Top) + 1.0) * ky));
        const int bottom = int(std::lround((double(field->Top + field->Height) - 1.0) * ky));
        // The page divides its width into whole pixels, the others the millimetres: half a
        // millimetre of room, two pixels at the least.
        const int reach = std::max(2, int(kx * 0.5));
        for (int k = 1; k < field->Figures; ++k) {
            const double mm = double(field->Left) + double(field->Width) * k / field->Figures;
            const LineInk line = VerticalLine(d.image, int(std::lround(mm * kx)), top, bottom, reach);
            EXPECT_GE(line.runs, 4) << "separator " << k << " is not dotted";
            EXPECT_GT(line.inked, 0.2) << "separator " << k;
            EXPECT_LT(line.inked, 0.85) << "separator " << k << " is solid";
        }
        const LineInk frame = VerticalLine(d.image, int(std::lround(double(field->Left) * kx)), top, bottom, reach);
        EXPECT_EQ(frame.runs, 1) << "the frame is not solid";
        EXPECT_GT(frame.inked, 0.95) << "the frame is not solid";
    }
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
}
