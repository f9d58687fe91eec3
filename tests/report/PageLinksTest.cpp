#include "DeviceTestSupport.h"
#include "ReportOnForm.h"

#include "report/core/QRFrameline.h"
#include "report/core/QRPageInfo.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>

namespace {

TPageItemRec* Item(const char* name, int record, double left, double top, double width, double height)
{
    auto* item = new TPageItemRec;
    item->controlname = QString::fromLatin1(name);
    item->controlclass = QStringLiteral("TQRDBText");
    item->recordnumber = record;
    item->left = left;
    item->top = top;
    item->width = width;
    item->height = height;
    return item;
}

// A page that counts its frees.
class CountedPage : public TQRLinkPage {
public:
    explicit CountedPage(int& freed) : freed_(freed) {}
    ~CountedPage() override { ++freed_; }

private:
    int& freed_;
};

} // namespace

TEST(PageLinks, HitTestFindsTheFirstItemStrictlyAroundThePoint)
{
    TQRLinkPage page;
    page.addItemRec(Item("Name", 1, 10, 20, 30, 40));     // 10 < x < 40, 20 < y < 60
    page.addItemRec(Item("Address", 1, 30, 50, 30, 40));  // overlaps the first at 30..40 x 50..60
    TPageItemRec* first = page.getItemRec(0);
    TPageItemRec* second = page.getItemRec(1);
    struct Case {
        int x, y;
        TPageItemRec* expected;
    };
    const std::vector<Case> cases = {
        {11, 21, first},   {39, 59, first},  // just inside the corners
        {10, 30, nullptr}, {40, 30, nullptr}, {20, 20, nullptr}, {20, 60, nullptr},  // on the edges
        {35, 55, first},  // in both: the one added first
        {45, 70, second}, {60, 70, nullptr}, {0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(page.HitTest(c.x, c.y), c.expected);
    }
    EXPECT_EQ(page.getItemRec(2), nullptr);
    EXPECT_EQ(page.getItemRec(-1), nullptr);
    EXPECT_EQ(TQRLinkPage().HitTest(1, 1), nullptr);
    EXPECT_EQ(page.pagenumber, 0);
}

TEST(PageLinks, FindItemByControlandRecordMatchesNameExactlyAndRecord)
{
    TQRLinkPage page;
    page.addItemRec(Item("Name", 1, 0, 0, 10, 10));
    page.addItemRec(Item("Name", 2, 0, 20, 10, 10));
    page.addItemRec(Item("Name", 2, 0, 40, 10, 10));
    page.addItemRec(Item("Address", 2, 0, 60, 10, 10));
    EXPECT_EQ(page.FindItemByControlandRecord(QStringLiteral("Name"), 1), page.getItemRec(0));
    EXPECT_EQ(page.FindItemByControlandRecord(QStringLiteral("Name"), 2), page.getItemRec(1)) << "the first of two";
    EXPECT_EQ(page.FindItemByControlandRecord(QStringLiteral("Address"), 2), page.getItemRec(3));
    EXPECT_EQ(page.FindItemByControlandRecord(QStringLiteral("name"), 1), nullptr) << "names compare exactly";
    EXPECT_EQ(page.FindItemByControlandRecord(QStringLiteral("Name "), 1), nullptr);
    EXPECT_EQ(page.FindItemByControlandRecord(QStringLiteral("Address"), 1), nullptr);
}

TEST(PageLinks, TheListOwnsItsPagesAndInitialiseFreesThem)
{
    int freed = 0;
    {
        TQRPageInfoList list;
        auto* before = new CountedPage(freed);
        auto* page1 = new CountedPage(freed);
        list.addPageRec(before);
        list.addPageRec(nullptr);  // an empty entry is passed over when freeing
        list.addPageRec(page1);
        EXPECT_EQ(list.getPageRec(0), before);
        EXPECT_EQ(list.getPageRec(1), nullptr);
        EXPECT_EQ(list.getPageRec(2), page1);
        EXPECT_EQ(list.getPageRec(3), nullptr) << "past the end";
        EXPECT_EQ(list.getPageRec(1000), nullptr);
        EXPECT_THROW(list.getPageRec(-1), EListError);

        list.Initialise();
        EXPECT_EQ(freed, 2);
        EXPECT_EQ(list.PageCount(), 0);
        EXPECT_EQ(list.getPageRec(0), nullptr);
        EXPECT_FALSE(list.Contains(page1));

        list.addPageRec(new CountedPage(freed));
    }
    EXPECT_EQ(freed, 3) << "the list frees its pages with it";
}

// -- Frame lines -------------------------------------------------------------------------------

namespace {

// A report in millimetres on A4 with 10 mm margins, and its detail band 30 mm high.
struct FramedBand : ReportOnForm<> {
    TQRBand* band = nullptr;

    FramedBand() : band(addBand(rbDetail, nullptr, 30)) {}
    TQRFrameline* AddLine(int left, TColor color)
    {
        auto* line = new TQRFrameline(&form);
        line->SetParent(band);
        line->SetBounds(left, 0, 10, 20);
        line->Frame()->SetColor(color);
        return line;
    }
};

} // namespace

TEST(Frameline, TheDesignFaceIsALineDownTheMiddleInTheFramesPen)
{
    FramedBand fixture;
    TQRFrameline* line = fixture.AddLine(40, clRed);
    line->SetBounds(40, 0, 11, 30);
    const auto render = [line] {
        QImage image(line->Width(), line->Height(), QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter painter(&image);
        line->PaintTo(&painter);
        painter.end();
        return image;
    };
    QImage face = render();
    for (int y = 0; y < 30; ++y)
        ASSERT_EQ(face.pixel(5, y), qRgb(255, 0, 0)) << "row " << y;
    for (int y = 1; y < 29; ++y) {
        EXPECT_EQ(face.pixel(4, y), qRgb(255, 255, 255)) << "row " << y;
        EXPECT_EQ(face.pixel(6, y), qRgb(255, 255, 255)) << "row " << y;
    }
    EXPECT_EQ(face.pixel(0, 0), qRgb(0, 0, 0)) << "the printable's corner marks";

    // The pen is the one the frame leaves: a dotted frame gives a dotted line.
    line->Frame()->SetStyle(psDot);
    face = render();
    EXPECT_EQ(face.pixel(5, 0), qRgb(255, 0, 0));
    EXPECT_EQ(face.pixel(5, 2), qRgb(255, 0, 0));
    EXPECT_EQ(face.pixel(5, 3), qRgb(255, 255, 255));
    EXPECT_EQ(face.pixel(5, 6), qRgb(255, 0, 0));
}

TEST(Frameline, ABandDrawsItsEnabledFrameLinesOverItsWholeHeight)
{
    FramedBand fixture;
    fixture.band->Frame()->SetDrawTop(true);
    fixture.AddLine(100, clRed);
    TQRFrameline* blue = fixture.AddLine(300, clBlue);
    TQRFrameline* off = fixture.AddLine(500, clRed);
    off->SetEnabled(false);
    // A frame of its own is not the line's to print.
    for (TQRFrameline* line : {blue, off}) {
        line->Frame()->SetDrawTop(true);
        line->Frame()->SetDrawBottom(true);
        line->Frame()->SetDrawLeft(true);
        line->Frame()->SetDrawRight(true);
    }

    TestReport* report = fixture.report;
    report->BeginRun();
    report->PrintBand(fixture.band);
    report->EndRun();
    const auto page = report->Device()->GetPage(1);
    ASSERT_TRUE(page);
    const QImage image = PlayPage(*page);

    // At 96 pixels per inch and zoom 100 the page is the design surface: the band's rectangle
    // starts at the margins (10 mm = 38 pixels) and is 30 mm + 0.1 mm high (38 to 152); a line
    // lies at 38 + its Left + half its width.
    const QRgb red = qRgb(255, 0, 0), blueRgb = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    for (int y = 39; y < 152; ++y) {
        ASSERT_EQ(image.pixel(143, y), red) << "row " << y;
        ASSERT_EQ(image.pixel(343, y), blueRgb) << "row " << y;
        ASSERT_EQ(image.pixel(543, y), white) << "a disabled line is not drawn, row " << y;
    }
    EXPECT_EQ(image.pixel(143, 152), white) << "the line ends with the band";
    EXPECT_EQ(image.pixel(142, 100), white);
    EXPECT_EQ(image.pixel(144, 100), white);
    EXPECT_TRUE(IsDark(image, 400, 38)) << "the band's own top side";
    // The blue line's own frame would lie around 338..348 x 38..58.
    EXPECT_EQ(image.pixel(340, 57), white);
    EXPECT_EQ(image.pixel(340, 58), white);
    EXPECT_EQ(image.pixel(339, 45), white);
}

TEST(PageLinks, AReportStartsAFreshCurrentPageWhenItsListIsInitialised)
{
    TRororAvu report(nullptr);
    TQRLinkPage* first = report.CurrentLinkPage();
    report.PageLinkInfoList()->addPageRec(first);  // appended at a page end
    report.InitialisePageLinks();
    EXPECT_EQ(report.PageLinkInfoList()->PageCount(), 0);
    ASSERT_TRUE(report.CurrentLinkPage());
    report.NewCurrentLinkPage();  // the freed page is not freed again
    report.InitialisePageLinks();  // nor a current page the list does not hold
    EXPECT_TRUE(report.CurrentLinkPage());
}
