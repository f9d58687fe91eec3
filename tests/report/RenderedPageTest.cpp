// One page made as the printing form makes its pages (labels, a memo, lines, a frame and a stamp
// on one title band, in millimetres at zoom 300), run into a stored page and played back at 96
// pixels per inch: the pixels that matter are checked, and the picture is kept to look at.
#include "DeviceTestSupport.h"

#include "platform/graphics/Bitmap.h"
#include "platform/gui/Forms.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRShape.h"
#include "report/core/RororAvu.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Millimetres to pixels of the page played at 96 per inch.
int px(double mm)
{
    return int(std::lround(mm * 96 / 25.4));
}

// The printing form's report: A4, no margins, one title band taller than any page.
struct PrintingForm {
    ScopedFakePrinters none;
    TForm form{nullptr};
    TRororAvu* report;
    TQRBand* band;

    PrintingForm()
    {
        report = new TRororAvu(&form);
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
        report->SetZoom(300);
        report->ShowProgress = false;
        report->Page()->SetPaperSize(TQRPaperSize::A4);
        for (TQRPageValue margin : {TQRPageValue::BottomMargin, TQRPageValue::TopMargin,
                                    TQRPageValue::LeftMargin, TQRPageValue::RightMargin})
            report->Page()->SetValue(margin, 0);
        band = report->CreateBand(rbTitle);
        band->Size()->SetValue(TQRBandValue::Length, 420.53);
    }
    // A label as the form makes one: auto-sized to its text for the height, then fixed.
    TQRLabel* label(double l, double t, double w, double h, TAlignment alignment, const char* face, int points,
                    const QString& caption)
    {
        auto* label = new TQRLabel(band);
        label->SetParent(band);
        label->SetAutoSize(true);
        label->Font()->SetName(QString::fromUtf8(face));
        label->Font()->SetSize(points);
        label->SetAlignment(alignment);
        label->SetCaption(caption);
        const Extended textHeight = label->Size()->Height();
        label->SetAutoSize(false);
        label->Size()->SetValue(TQRSizeValue::Left, l);
        label->Size()->SetValue(TQRSizeValue::Width, w);
        label->Size()->SetValue(TQRSizeValue::Height, std::min<Extended>(textHeight, h));
        label->Size()->SetValue(TQRSizeValue::Top, t + (h - std::min<Extended>(textHeight, h)) * 0.5);
        return label;
    }
    TQRShape* shape(double l, double t, double w, double h, TQRShapeType kind)
    {
        auto* shape = new TQRShape(band);
        shape->SetParent(band);
        shape->SetShape(kind);
        shape->Size()->SetValue(TQRSizeValue::Left, l);
        shape->Size()->SetValue(TQRSizeValue::Top, t);
        shape->Size()->SetValue(TQRSizeValue::Width, w);
        shape->Size()->SetValue(TQRSizeValue::Height, h);
        return shape;
    }
};

// Columns of the rows top..bottom that hold dark ink, first and last (-1 when none).
std::pair<int, int> inkColumns(const QImage& page, int top, int bottom, int left = 0, int right = -1)
{
    if (right < 0)
        right = page.width();
    int first = -1, last = -1;
    for (int y = std::max(0, top); y < std::min(bottom, page.height()); ++y)
        for (int x = std::max(0, left); x < std::min(right, page.width()); ++x) {
            if (IsDark(page, x, y)) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
        }
    return {first, last};
}

} // namespace

TEST(RenderedPage, APrintingFormPageLandsWhereItsObjectsSay)
{
    PrintingForm f;
    // A frame under the labels, drawn first as the form does.
    f.shape(20, 20, 170, 40, qrsRectangle);
    f.label(22, 22, 166, 10, taLeftJustify, "ＭＳ Ｐゴシック", 12, QStringLiteral("御請求書 左"));
    f.label(22, 34, 166, 10, taRightJustify, "ＭＳ 明朝", 12, QStringLiteral("右寄せ 金額"));
    f.label(22, 46, 166, 10, taCenter, "ＭＳ Ｐゴシック", 12, QStringLiteral("中央"));
    // A label lower than its text keeps its box, and the text is not clipped to it.
    f.label(20, 70, 60, 2, taLeftJustify, "ＭＳ ゴシック", 12, QStringLiteral("はみ出す文字列"));
    auto* memo = new TQRMemo(f.band);
    memo->SetParent(f.band);
    memo->SetAutoSize(false);
    memo->Font()->SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    memo->Font()->SetSize(10);
    memo->Lines()->Add(QStringLiteral("一行目の文章"));
    memo->Lines()->Add(QStringLiteral("二行目"));
    memo->Size()->SetValue(TQRSizeValue::Left, 20);
    memo->Size()->SetValue(TQRSizeValue::Top, 90);
    memo->Size()->SetValue(TQRSizeValue::Width, 60);
    memo->Size()->SetValue(TQRSizeValue::Height, 20);
    f.shape(20, 120, 100, 0.5, qrsHorLine);
    TQRShape* vertical = f.shape(150, 120, 0.5, 30, qrsVertLine);
    vertical->Pen()->SetWidth(1);
    // A stamp larger than its 20 mm box, centred in it.
    auto* stamp = new TQRImage(f.band);
    stamp->SetParent(f.band);
    stamp->SetAutoSize(false);
    stamp->SetCenter(true);
    stamp->Size()->SetValue(TQRSizeValue::Left, 160);
    stamp->Size()->SetValue(TQRSizeValue::Top, 160);
    stamp->Size()->SetValue(TQRSizeValue::Width, 20);
    stamp->Size()->SetValue(TQRSizeValue::Height, 20);
    QImage seal(120, 120, QImage::Format_RGB32);
    seal.fill(Qt::red);
    TBitmap bitmap;
    bitmap.SetImage(seal);
    stamp->Picture()->Assign(&bitmap);

    f.report->Prepare();
    ASSERT_EQ(f.report->QRPrinter()->PageCount(), 1);
    const std::unique_ptr<TMetafile> stored = f.report->QRPrinter()->GetPage(1);
    ASSERT_TRUE(stored);
    const QImage page = PlayPage(*stored);
    const QString kept = QDir::temp().filePath(QStringLiteral("RenderedPage.png"));
    page.save(kept);
    ASSERT_EQ(page.size(), QSize(794, 1123)) << "A4 at 96 pixels per inch";

    // The frame's edges.
    EXPECT_TRUE(IsDark(page, px(20), px(40)));
    EXPECT_TRUE(IsDark(page, px(100), px(20)));
    // The right-aligned label's ink ends at its right edge (188 mm), inside the frame.
    const auto right = inkColumns(page, px(36), px(42), px(24), px(189));
    ASSERT_GE(right.second, 0);
    EXPECT_LE(right.second, px(188));
    EXPECT_GE(right.second, px(188) - 3);
    // The left one starts at its left edge; the centred one sits on the middle (105 mm).
    const auto left = inkColumns(page, px(24), px(30), px(21), px(187));
    EXPECT_NEAR(left.first, px(22), 2);
    const auto centre = inkColumns(page, px(48), px(54), px(21), px(187));
    EXPECT_NEAR((centre.first + centre.second) / 2.0, px(105), 3);
    // The low label's text runs on below its 2 mm box.
    EXPECT_GE(inkColumns(page, px(72) + 2, px(76)).first, 0);
    // Two memo lines.
    int memoRows = 0;
    for (int y = px(90); y < px(110); ++y)
        memoRows += inkColumns(page, y, y + 1, px(20), px(80)).first >= 0;
    EXPECT_GT(memoRows, px(5)) << "two lines of ten-point text";
    // The horizontal line through its middle row, the vertical one down its middle column.
    EXPECT_TRUE(IsDark(page, px(60), px(120.25)));
    EXPECT_FALSE(IsDark(page, px(60), px(120.25) + 3));
    EXPECT_TRUE(IsDark(page, px(150.25), px(135)));
    EXPECT_FALSE(IsDark(page, px(150.25) + 3, px(135)));
    // The stamp fills its box and nothing of it lies outside.
    const QRect box(px(160), px(160), px(20), px(20));
    int inside = 0, outside = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                (box.adjusted(-1, -1, 1, 1).contains(x, y) ? inside : outside)++;
        }
    EXPECT_GE(inside, box.width() * box.height() * 9 / 10);
    EXPECT_EQ(outside, 0) << "see " << kept.toStdString();
}
