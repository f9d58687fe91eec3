// What text controls hand an export filter: each line once, as a record with the control's data
// for the HTML, XML document and spreadsheet filters and as plain text for the others, empty lines
// included; the background of an opaque, coloured control before its text.
#include "GothicLabel.h"
#include "RecordingCanvas.h"
#include "ReportOnForm.h"

#include "report/controls/QRLabel.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A label on a title band, 20 mm in and 5 mm down (300, 150 on the page), 60 x 15 mm, in
// 10-point Gothic, exported from a run on stored pages (96 pixels per inch).
struct ExportRun : ReportOnForm<> {
    TQRBand* band = addBand(rbTitle, "Title", 30);
    ExportRun() { band->SetTransparentBand(true); }

    // The label under test, 15 mm high.
    template <class T = TQRLabel>
    T* label(const char16_t* caption)
    {
        return GothicLabel<T>(&form, band, caption, 15);
    }
    void run(TQRExportFilter* filter)
    {
        report->BeginRun();
        report->OpenFirstPage();
        report->ExportTo(filter);
        report->PrintBand(band);
        report->ExportTo(nullptr);
        report->EndRun();
    }
};

// The line height on a 96-dpi page in 0.1 mm.
Extended LineHeight()
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferFullHinting);
    return QFontMetrics(font).height() / (Extended(96) / 254);
}

QString At(const char* kind, Extended x, Extended y, const char* align, const QString& text)
{
    const QString anchor = align ? QStringLiteral(" ") + QLatin1String(align) : QString();
    return QStringLiteral("%1 %2,%3%4 %5").arg(QLatin1String(kind)).arg(double(x)).arg(double(y)).arg(anchor, text);
}

} // namespace

TEST(LabelExport, EachLineGoesOnceAsARecordOrAsText)
{
    const Extended line = LineHeight();
    const struct {
        const char* name;
        std::function<std::unique_ptr<RecordingRecFilter>()> make;
        bool records;
    } kinds[] = {
        {"HTML", [] { return std::make_unique<RecordingHTMLFilter>(); }, true},
        {"XML document", [] { return std::make_unique<RecordingXDocumentFilter>(); }, true},
        {"spreadsheet", [] { return std::make_unique<RecordingXLSXFilter>(); }, true},
        {"plain", [] { return std::make_unique<RecordingRecFilter>(); }, false},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        ExportRun r;
        TQRLabel* l = r.label(u"a\r\n\r\nb");
        l->SetAlignment(taRightJustify);
        const auto filter = k.make();
        r.run(filter.get());
        // The anchor of a right-aligned line is the box's right edge.
        const QStringList lines = {At(k.records ? "rec" : "text", 900, 150, k.records ? "R" : nullptr, "a"),
                                   At(k.records ? "rec" : "text", 900, 150 + line, k.records ? "R" : nullptr, ""),
                                   At(k.records ? "rec" : "text", 900, 150 + 2 * line, k.records ? "R" : nullptr, "b")};
        EXPECT_EQ(filter->log.filter(QRegularExpression(QStringLiteral("^(rec|text) "))), lines);
    }
}

TEST(LabelExport, TheRecordCarriesTheControlsData)
{
    ExportRun r;
    TQRLabel* l = r.label(u"1,234.50");
    l->SetName(QStringLiteral("Amount"));
    l->SetCaption(QStringLiteral("1,234.50"));
    l->SetAlignment(taCenter);
    l->SetVerticalAlignment(tlBottom);
    l->SetColor(clSilver);
    l->XLColumn = 3;
    l->XLNumFormat = nfDec2;
    l->ExportAs = exptNumeric;
    l->Frame()->SetDrawLeft(true);  // the text keeps 4 units clear of the left line
    RecordingXLSXFilter filter;
    r.run(&filter);
    ASSERT_EQ(filter.records.size(), 1u);
    const TExportInfoRec& rec = filter.records[0];
    EXPECT_EQ(rec.Text, u"1,234.50");
    EXPECT_EQ(rec.ControlName, u"Amount");
    EXPECT_EQ(rec.Font, l->Font());
    EXPECT_EQ(rec.BGColor, clSilver);
    EXPECT_EQ(rec.Alignment, taCenter);
    EXPECT_EQ(rec.VAlignment, tlBottom);
    EXPECT_EQ(rec.Column, 3);
    EXPECT_EQ(rec.XLNumFormat, nfDec2);
    EXPECT_EQ(rec.ExportAs, exptNumeric);
    EXPECT_EQ(double(rec.Xpos), 304 + 300);
    EXPECT_EQ(double(rec.controlLeft), 304);
    EXPECT_EQ(double(rec.controlTop), 150);
    EXPECT_EQ(double(rec.ControlWidth), 600);
    EXPECT_EQ(double(rec.controlHeight), 150);
    // A single line at the bottom: the box's height less the text's below the top, in 0.1 mm.
    EXPECT_NEAR(double(rec.Ypos), double(150 + 150 - LineHeight()), 1e-9);
}

TEST(LabelExport, AnOpaqueColouredLabelHandsItsBackgroundFirst)
{
    const struct {
        const char* name;
        bool transparent;
        TColor color;
        TAlignment alignment;
        QStringList graphics;
    } cases[] = {
        // The box in screen pixels: 300, 150, 600 and 150 units.
        {"opaque and coloured", false, clYellow, taLeftJustify,
         {"graphic 113,57 rect 113,57,227,57 penclear 000000 brushsolid #00ffff"}},
        {"white", false, clWhite, taLeftJustify, {}},
        {"transparent", true, clYellow, taLeftJustify, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportRun r;
        TQRLabel* l = r.label(u"Total");
        l->SetTransparent(c.transparent);
        l->SetColor(c.color);
        l->SetAlignment(c.alignment);
        RecordingHTMLFilter filter;
        r.run(&filter);
        EXPECT_EQ(filter.log.filter(QStringLiteral("graphic ")), c.graphics);
        if (!c.graphics.isEmpty()) {
            EXPECT_EQ(filter.log.indexOf(c.graphics[0]) + 1,
                      filter.log.indexOf(QRegularExpression(QStringLiteral("rec .*"))));
        }
    }
    // Right-aligned, the background covers the caption's width at the right edge.
    ExportRun r;
    TQRLabel* l = r.label(u"Total");
    l->SetTransparent(false);
    l->SetColor(clYellow);
    l->SetAlignment(taRightJustify);
    RecordingFilter filter;
    r.run(&filter);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferFullHinting);
    const Extended factor = Extended(96) / 254;
    const Extended width = QFontMetrics(font).horizontalAdvance(QStringLiteral("Total")) / factor;
    const int left = QRRound((900 - width) * factor);
    EXPECT_EQ(filter.log.filter(QStringLiteral("graphic ")),
              QStringList{QStringLiteral("graphic %1,57 rect %1,57,%2,57 penclear 000000 brushsolid #00ffff")
                              .arg(left)
                              .arg(QRRound(width * factor))});
}

TEST(LabelExport, APrintHandlersTextLastsOnePrint)
{
    ExportRun r;
    TQRLabel* l = r.label(u"design");
    l->SetName(QStringLiteral("Heading"));
    int calls = 0;
    l->OnPrint = [&](TObject* sender, UnicodeString& value) {
        EXPECT_EQ(sender, l);
        EXPECT_EQ(value, u"design");
        if (++calls == 1)
            value = QStringLiteral("first\r\nprint");
    };
    RecordingFilter filter;
    r.report->BeginRun();
    r.report->OpenFirstPage();
    r.report->ExportTo(&filter);
    r.report->PrintBand(r.band);
    r.report->PrintBand(r.band);
    r.report->ExportTo(nullptr);
    r.report->EndRun();
    const QStringList texts = filter.log.filter(QStringLiteral("text "));
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].endsWith(u" first"));
    EXPECT_TRUE(texts[1].endsWith(u" print"));
    EXPECT_TRUE(texts[2].endsWith(u" design"));
    EXPECT_EQ(l->GetCaption(), u"design");
    EXPECT_EQ(ExportingControlName, u"Heading");
}

TEST(LabelExport, JustifiedLinesGoWordByWordAsText)
{
    ExportRun r;
    auto* memo = r.label<TQRMemo>(nullptr);
    memo->SetName(QStringLiteral("Notes"));
    memo->Lines()->SetText(QStringLiteral("aa bb\r\n\r\ncc"));
    memo->SetFullJustify(true);
    RecordingHTMLFilter filter;
    r.run(&filter);
    // Words at their screen pixel over 0.37795, each line's top in 0.1 mm; an empty line has none.
    const QStringList texts = filter.log.filter(QRegularExpression(QStringLiteral("^(rec|text) ")));
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("text 299,150 aa"));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("text ")) && texts[1].endsWith(QStringLiteral(",150 bb")));
    EXPECT_EQ(texts[2], QStringLiteral("text 299,%1 cc").arg(double(150 + 2 * LineHeight())));
    EXPECT_EQ(memo->GetCaption(), u"Notes");  // the memo's caption holds its name after printing
}
