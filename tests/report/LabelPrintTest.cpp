// Labels and memos printed on fake printers of 96, 254 and 300 dots per inch, every call on the
// page's canvas recorded: text origins and alignment, backgrounds, frame insets, the band's growth
// continued on the next page, justified lines, page links; and a label made as the printing form
// makes it.
#include "FakePrinters.h"
#include "GothicLabel.h"
#include "RecordingCanvas.h"
#include "TestReport.h"

#include "platform/gui/Forms.h"
#include "report/controls/QRLabel.h"
#include "report/core/QRPageInfo.h"

#include <QFontMetrics>
#include <cmath>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A printer without unprintable margins: positions are the native units times dpi / 254.
TFakePrinterBackend::Printer PlainPrinter(int dpi)
{
    TFakePrinterBackend::Printer p;
    p.name = QStringLiteral("Plain");
    p.dpiX = dpi;
    p.dpiY = dpi;
    p.offset = QPoint(0, 0);
    p.endMargin = QPoint(0, 0);
    p.defaults.dmPaperSize = DMPAPER_A4;
    return p;
}

// IPA Gothic (the labels' "ＭＳ ゴシック") at a pixel size, asked of Qt directly.
QFontMetrics GothicMetrics(int pixels)
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(pixels);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    return QFontMetrics(font);
}

// A report that records the canvas of every page it opens.
class RecordedReport : public TestReport {
public:
    using TestReport::TestReport;
    CanvasCallLog* canvasLog = nullptr;
    void NewPage(bool PrintHeaders) override
    {
        TestReport::NewPage(PrintHeaders);
        canvasLog->log << QStringLiteral("page");
        canvasLog->Attach(Device()->GetCanvas());
    }
};

// A report in millimetres printing to a plain printer, with one title band 30 mm high.
struct PrinterRun {
    ScopedFakePrinters printers;
    CanvasCallLog canvas;  // outlives the pages it records
    TForm form{nullptr};
    RecordedReport* report;
    TQRBand* band;
    const int dpi;
    const Extended factor;

    explicit PrinterRun(int dotsPerInch)
        : printers({PlainPrinter(dotsPerInch)}), report(new RecordedReport(&form)), dpi(dotsPerInch),
          factor(Extended(dotsPerInch) / 254)
    {
        report->canvasLog = &canvas;
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
        band = report->CreateBand(rbTitle);
        band->SetName(QStringLiteral("Title"));
        band->Size()->SetValue(TQRBandValue::Length, 30);
        band->SetTransparentBand(true);
    }
    // The label under test, 10 mm high.
    template <class T = TQRLabel>
    T* label(const char16_t* text)
    {
        return GothicLabel<T>(&form, band, text, 10);
    }
    void begin()
    {
        auto device = std::make_unique<TQRPrinter>(report);
        device->SetDestination(qrdPrinter);
        report->BeginRun(std::move(device));
        report->OpenFirstPage();
    }
    // Prints the band on the first page and ends the run.
    void printBand()
    {
        begin();
        report->PrintBand(band);
        report->EndRun();
    }
    int X(Extended v) const { return QRRound(v * factor); }
};

QString Text(int x, int y, const char* align, const QString& text)
{
    return QStringLiteral("text %1,%2 %3 %4").arg(x).arg(y).arg(QLatin1String(align), text);
}

QString Fill(int l, int t, int r, int b, TColor color)
{
    return QStringLiteral("fill %1,%2,%3,%4 #%5").arg(l).arg(t).arg(r).arg(b).arg(color, 6, 16, QChar(u'0'));
}

} // namespace

TEST(LabelPrint, TextOriginsAndAlignmentAt96And300Dpi)
{
    for (const int dpi : {96, 300}) {
        SCOPED_TRACE(dpi);
        // The label's box starts at 300, 150 (a 10 mm margin plus its place) and is 600 x 100.
        const QFontMetrics m = GothicMetrics(MulDiv(10, dpi, 72));
        const Extended f = Extended(dpi) / 254;
        const auto X = [f](Extended v) { return QRRound(v * f); };
        const Extended line = m.height() / f;                // canvas.TextHeight("W") / YFactor
        const Extended gap = (100 * f - m.height()) / f;     // what a single line leaves free
        ASSERT_GT(150 + 3 * line, 251);  // a third line does not fit the 10 mm
        const struct {
            const char* name;
            TAlignment alignment;
            TTextLayout layout;
            const char16_t* caption;
            bool frame;
            QStringList texts;
        } cases[] = {
            {"left", taLeftJustify, tlTop, u"Total", false, {Text(X(300), X(150), "L", "Total")}},
            {"right: x is the right edge", taRightJustify, tlTop, u"Total", false,
             {Text(X(900), X(150), "R", "Total")}},
            {"centre: x is the middle", taCenter, tlTop, u"Total", false, {Text(X(600), X(150), "C", "Total")}},
            {"lines past the bottom are dropped", taLeftJustify, tlTop, u"one\r\ntwo\r\nthree", false,
             {Text(X(300), X(150), "L", "one"), Text(X(300), X(150 + line), "L", "two")}},
            {"one line in the middle", taLeftJustify, tlCenter, u"Total", false,
             {Text(X(300), X(150 + gap / 2), "L", "Total")}},
            {"one line at the bottom", taRightJustify, tlBottom, u"Total", false,
             {Text(X(900), X(150 + gap), "R", "Total")}},
            {"two lines ignore the layout", taLeftJustify, tlBottom, u"a\r\nb", false,
             {Text(X(300), X(150), "L", "a"), Text(X(300), X(150 + line), "L", "b")}},
            // One point of frame is 4 units (Round(254 / 72)) that the text keeps clear of.
            {"inside a frame's top and left", taLeftJustify, tlTop, u"Total", true,
             {Text(X(304), X(154), "L", "Total")}},
            {"empty lines are not drawn", taCenter, tlTop, u"\r\nx", false, {Text(X(600), X(150 + line), "C", "x")}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            PrinterRun r(dpi);
            TQRLabel* l = r.label(c.caption);
            l->SetAlignment(c.alignment);
            l->SetVerticalAlignment(c.layout);
            l->Frame()->SetDrawTop(c.frame);
            l->Frame()->SetDrawLeft(c.frame);
            r.printBand();
            EXPECT_EQ(r.canvas.Of(QStringLiteral("text")), c.texts);
            ASSERT_FALSE(r.canvas.texts.empty());
            // The page keeps the label's point size in its own pixels; text has no background.
            EXPECT_EQ(r.canvas.texts[0].pixelsPerInch, dpi);
            EXPECT_EQ(r.canvas.texts[0].fontSize, 10);
            EXPECT_EQ(r.canvas.texts[0].fontHeight, -MulDiv(10, dpi, 72));
            EXPECT_EQ(r.canvas.texts[0].bkMode, TRANSPARENT);
            EXPECT_TRUE(l->PrintFinished());
            if (c.frame) {
                // The frame lies on the control's box, not on the inset.
                const int side = std::max(1, QRRound(f / 72 * 254));
                EXPECT_TRUE(r.canvas.log.contains(Fill(X(300), X(150), X(900), X(150) + side, clBlack)));
                EXPECT_TRUE(r.canvas.log.contains(Fill(X(300), X(150), X(300) + side, X(250), clBlack)));
            }
        }
    }
}

TEST(LabelPrint, AnOpaqueLabelFillsItsBoxOrTheTextOfARightAlignedOne)
{
    const TColor yellow = TColor(0x00CCFFFF);
    // Paper measures 10 points at their exact 41.67 pixels at 300 per inch, not the font's 42.
    const QFontMetrics m = GothicMetrics(42);
    const auto paperWidth = [&m](const QString& text) {
        return int(std::lround(m.horizontalAdvance(text) * (10 * 300 / 72.0) / 42));
    };
    const struct {
        const char* name;
        bool memo;
        TAlignment alignment;
        int textWidth;  // device pixels the fill covers from the right edge; 0: the whole box
    } cases[] = {
        {"left", false, taLeftJustify, 0},
        {"right", false, taRightJustify, paperWidth(QStringLiteral("Total"))},
        // A memo prints with an empty caption; its widest line decides.
        {"right memo", true, taRightJustify, paperWidth(QStringLiteral("Totals"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterRun r(300);
        TQRCustomLabel* l = c.memo ? static_cast<TQRCustomLabel*>(r.label<TQRMemo>(nullptr)) : r.label(u"Total");
        if (c.memo)
            l->Lines()->SetText(QStringLiteral("Sum\r\nTotals"));
        l->SetTransparent(false);
        l->SetColor(yellow);
        l->SetAlignment(c.alignment);
        r.printBand();
        const int left = c.textWidth == 0 ? r.X(300) : r.X(900 - c.textWidth / r.factor);
        const QStringList fills = r.canvas.Of(QStringLiteral("fill"));
        ASSERT_EQ(fills.size(), 1);
        EXPECT_EQ(fills[0], Fill(left, r.X(150), r.X(900), r.X(250), yellow));
        // The fill comes before the text.
        EXPECT_LT(r.canvas.log.indexOf(fills[0]), r.canvas.log.indexOf(QRegularExpression(QStringLiteral("text .*"))));
    }
}

TEST(LabelPrint, PositionsRoundHalfToEven)
{
    // At 254 dpi a device pixel is one unit, so halves reach the rounding as they are.
    PrinterRun r(254);
    TQRLabel* a = r.label(u"a");
    TQRLabel* b = r.label(u"b");
    TQRLabel* c = r.label(u"c");
    c->SetAlignment(taCenter);
    r.begin();
    a->Size()->SetValue(TQRSizeValue::Left, 20.5);  // native units during the run: 120.5 on the page
    a->Size()->SetValue(TQRSizeValue::Top, 4.5);   // 104.5
    b->Size()->SetValue(TQRSizeValue::Left, 21.5);
    b->Size()->SetValue(TQRSizeValue::Top, 5.5);
    c->Size()->SetValue(TQRSizeValue::Left, 20);
    c->Size()->SetValue(TQRSizeValue::Width, 61);  // centre 120 + 30.5
    r.report->PrintBand(r.band);
    r.report->EndRun();
    EXPECT_EQ(r.canvas.Of(QStringLiteral("text")),
              (QStringList{Text(120, 104, "L", "a"), Text(122, 106, "L", "b"), Text(150, 150, "C", "c")}));
}

TEST(LabelPrint, AStretchingLabelGrowsItsBandAndGoesOnOnTheNextPage)
{
    PrinterRun r(300);
    r.band->Size()->SetValue(TQRBandValue::Length, 10);
    TQRLabel* l = r.label(u"1\r\n2\r\n3\r\n4\r\n5");
    l->Size()->SetValue(TQRSizeValue::Top, 0);
    l->SetAutoStretch(true);
    l->SetTransparent(false);
    l->SetColor(clAqua);
    const Extended line = GothicMetrics(42).height() / r.factor;
    // Two lines fit the 10 mm; the band may grow to 15 mm, room for one line more.
    ASSERT_LE(2 * line, 101);
    ASSERT_GT(3 * line, 101);
    ASSERT_LE(QRRound(100 + line), 150);
    ASSERT_GT(QRRound(100 + 2 * line), 150);
    r.report->space = 150;
    r.begin();
    r.report->PrintBand(r.band);
    EXPECT_TRUE(l->PrintFinished());
    const int endY = r.report->CurrentY();
    r.report->EndRun();
    const int top = r.X(100), left = r.X(300), right = r.X(900);
    // Page 1: the box, the strip the band grew by, three lines; page 2: the box and the rest.
    QStringList drawn = r.canvas.log.filter(QRegularExpression(QStringLiteral("^(page|text|fill)")));
    EXPECT_EQ(drawn, (QStringList{"page", Fill(left, top, right, r.X(200), clAqua),
                                  Text(left, top, "L", "1"), Text(left, r.X(100 + line), "L", "2"),
                                  Fill(left, r.X(200), right, r.X(200 + line), clAqua),
                                  Text(left, r.X(100 + 2 * line), "L", "3"),
                                  "page", Fill(left, top, right, r.X(200), clAqua),
                                  Text(left, top, "L", "4"), Text(left, r.X(100 + line), "L", "5")}));
    EXPECT_EQ(endY, 200);  // the second page's band did not grow
    EXPECT_EQ(r.report->log, (std::vector<std::string>{"column", "page", "band Title", "column", "page"}));
}

TEST(LabelPrint, WithoutStretchingTheLinesLeftAreDropped)
{
    PrinterRun r(300);
    r.band->Size()->SetValue(TQRBandValue::Length, 10);
    TQRLabel* l = r.label(u"1\r\n2\r\n3\r\n4\r\n5");
    l->Size()->SetValue(TQRSizeValue::Top, 0);
    r.printBand();
    EXPECT_EQ(r.canvas.Of(QStringLiteral("text")).size(), 2);
    EXPECT_TRUE(l->PrintFinished());
    EXPECT_EQ(r.canvas.log.count(QStringLiteral("page")), 1);
}

TEST(LabelPrint, JustifiedMemoLinesSpreadTheirWords)
{
    // At 96 dpi a device pixel is a screen pixel: the memo's 227 pixels are the line's width.
    const QFontMetrics m = GothicMetrics(13);
    const int word = m.horizontalAdvance(QStringLiteral("abcdefghij"));
    const int space = m.horizontalAdvance(QStringLiteral(" "));
    for (const int maxBreak : {0, 5}) {
        SCOPED_TRACE(maxBreak);
        PrinterRun r(96);
        auto* memo = r.label<TQRMemo>(nullptr);
        memo->Lines()->SetText(QStringLiteral("abcdefghij klmnopqrst uvwxyzabcd"));
        memo->SetFullJustify(true);
        memo->SetMaxBreakChars(maxBreak);
        memo->SetAlignment(taRightJustify);  // justified words still run from the left edge
        ASSERT_EQ(memo->Width(), 227);
        r.printBand();
        const Extended spread = Extended(227 - 3 * word) / 2;
        ASSERT_LE(spread / space, 5);
        const Extended gap = maxBreak == 0 ? Extended(space) : spread;
        const int x0 = r.X(300);
        EXPECT_EQ(r.canvas.Of(QStringLiteral("text")),
                  (QStringList{Text(x0, r.X(150), "L", "abcdefghij"),
                               Text(QRRound(x0 + word + gap), r.X(150), "L", "klmnopqrst"),
                               Text(QRRound(x0 + 2 * (word + gap)), r.X(150), "L", "uvwxyzabcd")}));
        EXPECT_EQ(memo->GetCaption(), u"");  // a memo prints no caption
    }
}

TEST(LabelPrint, LinkedLabelsRecordAPageItemPerLine)
{
    PrinterRun r(300);
    TQRLabel* l = r.label(u"a\r\nb");
    l->SetName(QStringLiteral("Amount"));
    l->SetAlignment(taCenter);
    l->ActiveInPreview = true;
    TQRLabel* unlinked = r.label(u"c");
    unlinked->Size()->SetValue(TQRSizeValue::Top, 20);
    r.report->UsePreviewLinks = true;
    ExportingRecordnumber = 7;
    r.printBand();
    ExportingRecordnumber = 0;
    const TQRLinkPage* page = r.report->CurrentLinkPage();
    ASSERT_EQ(page->ItemCount(), 2);
    const Extended line = GothicMetrics(42).height() / r.factor;
    for (int i = 0; i < 2; ++i) {
        const TPageItemRec* item = page->getItemRec(i);
        EXPECT_EQ(item->controlname, u"Amount");
        EXPECT_EQ(item->controlclass, u"TQRLabel");
        EXPECT_EQ(item->recordnumber, 7);
        EXPECT_EQ(item->textcontent, i == 0 ? u"a" : u"b");
        // The box's left edge (the centre less half the width) and the line's top, at 96 dpi.
        EXPECT_DOUBLE_EQ(item->left, double(Extended(600 - 300) * 96 / 254));
        EXPECT_DOUBLE_EQ(item->top, double(96 * (150 + i * line) / 254));
        EXPECT_EQ(item->width, l->Width());
        EXPECT_EQ(item->height, l->Height());
    }
}

TEST(LabelPrint, ALabelMadeAsThePrintingFormMakesIt)
{
    PrinterRun r(300);
    // Owned by the band's owner, parented to the band, then sized, aligned, given a font and a text.
    auto* l = new TQRLabel(r.band->Owner());
    l->SetParent(r.band);
    l->SetAutoSize(false);
    l->SetAlignment(taRightJustify);
    TFont font;
    font.SetName(QStringLiteral("ＭＳ 明朝"));
    font.SetSize(12);
    font.SetStyle({fsBold});
    l->SetFont(&font);
    l->SetCaption(QStringLiteral("御見積書"));
    l->Size()->SetValue(TQRSizeValue::Left, 15.5);
    l->Size()->SetValue(TQRSizeValue::Top, 7);
    l->Size()->SetValue(TQRSizeValue::Width, 80);
    l->Size()->SetValue(TQRSizeValue::Height, 12);
    EXPECT_EQ(l->GetCaption(), u"御見積書");
    EXPECT_EQ(l->Lines()->Count(), 0);
    EXPECT_EQ(l->Font()->Name(), u"ＭＳ 明朝");
    EXPECT_EQ(l->Font()->Size(), 12);
    EXPECT_TRUE(l->Font()->Style().Contains(fsBold));
    EXPECT_EQ(l->Alignment(), taRightJustify);
    EXPECT_DOUBLE_EQ(double(l->Size()->Left()), 15.5);
    EXPECT_DOUBLE_EQ(double(l->Size()->Width()), 80);
    EXPECT_DOUBLE_EQ(double(l->Size()->Height()), 12);
    r.printBand();
    EXPECT_EQ(r.canvas.Of(QStringLiteral("text")),
              QStringList{Text(r.X(100 + 155 + 800), r.X(100 + 70), "R", QStringLiteral("御見積書"))});
    EXPECT_EQ(r.canvas.texts[0].fontHeight, -50);
    EXPECT_DOUBLE_EQ(double(l->Size()->Width()), 80);  // the run gave the millimetres back
}
