// The format range: where a rectangle's worth of text stops, how the rest continues, and that
// drawing goes run by run through the canvas at any resolution with the same line breaks.
#include "platform/graphics/FormatRange.h"
#include "platform/graphics/RtfReader.h"

#include "tests/common/TestSupport.h"

#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Keeps the texts a canvas is asked to draw, with their places and fonts.
class TextLog : public TCanvasRecorder {
public:
    struct Text {
        int x, y;
        QString text;
        QString face;
        TColor color;
        bool bold;
    };
    std::vector<Text> texts;
    QStringList fills;
    int clips = 0;

    QString Joined() const
    {
        QString s;
        for (const Text& t : texts)
            s += t.text;
        return s;
    }

private:
    void RecordLine(const TCanvas&, TPoint, TPoint) override {}
    void RecordPoly(const TCanvas&, const std::vector<TPoint>&, bool) override {}
    void RecordShape(const TCanvas&, int, const TRect&, int, int) override {}
    void RecordFill(const TCanvas& c, const TRect& r) override
    {
        fills << QStringLiteral("%1,%2,%3,%4 #%5").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom).arg(c.Brush()->Color(), 6, 16, QChar(u'0'));
    }
    void RecordText(const TCanvas& c, int x, int y, const UnicodeString& text, const TRect*) override
    {
        texts.push_back({x, y, text, c.Font()->Name(), c.Font()->Color(), c.Font()->Style().Contains(fsBold)});
    }
    void RecordImage(const TCanvas&, const TRect&, const QImage&) override {}
    void RecordClip(const TCanvas&, const TRect* r) override { clips += r ? 1 : 0; }
    void RecordSaveState(const TCanvas&) override {}
    void RecordRestoreState(const TCanvas&) override {}
};

// Twelve numbered paragraphs of one line each in a 10 point face.
void fillParagraphs(QTextDocument& doc, int count = 12)
{
    QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 IPAGothic;}}\\f0\\fs20 ";
    for (int i = 1; i <= count; ++i)
        rtf += "Line " + QByteArray::number(i) + "\\par ";
    ReadRtf(rtf + "}", &doc);
}

// A rectangle in twips at the origin.
TRect twips(int width, int height) { return TRect{0, 0, width, height}; }

} // namespace

TEST(FormatRange, WholeFitAnswersLengthPlusOneAndPagesCoverEveryCharacterOnce)
{
    QTextDocument doc;
    fillParagraphs(doc);
    TFormatRange range(&doc);
    const int length = range.TextLength();
    EXPECT_EQ(length, doc.toPlainText().size());  // each paragraph end between paragraphs counts one

    TFormatRangeRequest all;
    all.rc = twips(5 * 1440, 10 * 1440);
    EXPECT_EQ(range.Format(false, all), length + 1);

    // A rectangle two lines high: three pieces of four requests, every line once.
    const int lineTwips = range.DocumentHeightTwips(5 * 1440) / 12;
    TFormatRangeRequest part;
    part.rc = twips(5 * 1440, lineTwips * 2 + lineTwips / 2);
    TCanvas canvas;
    TextLog log;
    canvas.SetRecorder(&log);
    part.hdc = &canvas;
    std::vector<int> stops;
    while (part.cpMin <= length) {
        const int next = range.Format(true, part);
        ASSERT_GT(next, part.cpMin);
        stops.push_back(next);
        part.cpMin = next;
    }
    EXPECT_EQ(stops.size(), 6u);
    EXPECT_EQ(stops.back(), length + 1);
    EXPECT_EQ(log.Joined(), doc.toPlainText().remove(QChar::ParagraphSeparator).remove(u'\n'));
    // Each rectangle starts again at its top.
    EXPECT_EQ(log.texts[0].y, log.texts[2].y);
    EXPECT_LT(log.texts[0].y, log.texts[1].y);
}

TEST(FormatRange, TooLowARectanglePlacesNothingUnlessAskedForOneLine)
{
    QTextDocument doc;
    fillParagraphs(doc, 2);
    TFormatRange range(&doc);
    TCanvas canvas;
    TextLog log;
    canvas.SetRecorder(&log);
    TFormatRangeRequest r;
    r.hdc = &canvas;
    r.rc = twips(3 * 1440, 30);
    r.cpMin = 7;  // the second paragraph
    EXPECT_EQ(range.Format(true, r), 7);
    EXPECT_TRUE(log.texts.empty());

    r.atLeastOneLine = true;
    EXPECT_EQ(range.Format(true, r), range.TextLength() + 1);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0].text, QStringLiteral("Line 2"));
    EXPECT_EQ(log.clips, 1);
}

TEST(FormatRange, LinesBreakAlikeAtEveryResolutionAndRunsKeepTheirFormats)
{
    QTextDocument doc;
    ReadRtf("{\\rtf1{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}"
            "\\f0\\fs24 Plain {\\b bold} {\\cf1 red} {\\highlight2 lit} and a long tail of words that wraps onto more lines\\par"
            "\\qr right\\par}",
            &doc);
    TFormatRange range(&doc);
    const int width = 2 * 1440;
    std::vector<std::vector<TextLog::Text>> byResolution;
    std::vector<QStringList> fillsByResolution;
    std::vector<int> stops;
    for (int ppi : {96, 600}) {
        TCanvas canvas;
        canvas.SetPixelsPerInch(ppi);
        TextLog log;
        canvas.SetRecorder(&log);
        TFormatRangeRequest r;
        r.hdc = &canvas;
        r.rc = TRect{1440, 720, 1440 + width, 720 + 4 * 1440};
        stops.push_back(range.Format(true, r));
        byResolution.push_back(log.texts);
        fillsByResolution.push_back(log.fills);
    }
    EXPECT_EQ(stops[0], stops[1]);
    ASSERT_EQ(byResolution[0].size(), byResolution[1].size());
    for (size_t i = 0; i < byResolution[0].size(); ++i) {
        const auto& a = byResolution[0][i];
        const auto& b = byResolution[1][i];
        EXPECT_EQ(a.text, b.text);
        EXPECT_NEAR(b.x, a.x * 600 / 96.0, 600 / 96.0 + 1);
        EXPECT_NEAR(b.y, a.y * 600 / 96.0, 2 * 600 / 96.0 + 1);
    }
    const auto& runs = byResolution[0];
    ASSERT_GE(runs.size(), 5u);
    EXPECT_EQ(runs[0].face, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(runs[0].x, 96);  // one inch in
    auto find = [&](const QString& t) {
        for (const auto& r : runs)
            if (r.text.contains(t))
                return r;
        ADD_FAILURE() << t.toStdString();
        return runs[0];
    };
    EXPECT_TRUE(find("bold").bold);
    EXPECT_EQ(find("red").color, clRed);
    EXPECT_EQ(find("Plain").color, clBlack);
    ASSERT_EQ(fillsByResolution[0].size(), 1u);
    EXPECT_TRUE(fillsByResolution[0][0].endsWith(QStringLiteral("#00ff00"))) << fillsByResolution[0][0].toStdString();
    // The right-aligned paragraph ends at the rectangle's right edge.
    const auto right = find("right");
    TCanvas measure;
    measure.Font()->SetName(right.face);
    measure.Font()->SetSize(12);
    EXPECT_NEAR(right.x + measure.TextWidth(QStringLiteral("right")), 96 + 192, 3);
}

// Every rich-text fixture paged through a narrow and a wide rectangle: where each page stops and
// where each piece of text lands, line for line as recorded in the fixture beside them. Layout
// work that only saves time must leave every line as it was.
TEST(FormatRange, FixturesPageAsRecorded)
{
    QString actual;
    for (const char* name : {"richedit-field-picture", "richedit-japanese", "writer-style", "writer-written"}) {
        QTextDocument doc;
        ReadRtf(testsupport::readFile(testsupport::fixturePath(QStringLiteral("rtf/%1.rtf").arg(QLatin1String(name)))), &doc);
        TFormatRange range(&doc);
        for (const int width : {2 * 1440, 6 * 1440}) {
            TCanvas canvas;
            TextLog log;
            canvas.SetRecorder(&log);
            TFormatRangeRequest r;
            r.hdc = &canvas;
            r.rc = twips(width, 2 * 1440);
            actual += QStringLiteral("%1 %2\n").arg(QLatin1String(name)).arg(width);
            while (r.cpMin <= range.TextLength()) {
                log.texts.clear();
                r.atLeastOneLine = true;
                const int next = range.Format(true, r);
                ASSERT_GT(next, r.cpMin);
                actual += QStringLiteral("stop %1\n").arg(next);
                for (const TextLog::Text& t : log.texts)
                    actual += QStringLiteral("%1,%2 %3 %4\n").arg(t.x).arg(t.y).arg(t.face, t.text);
                r.cpMin = next;
            }
        }
    }
    const QString expected = QString::fromUtf8(testsupport::readFile(testsupport::fixturePath(QStringLiteral("rtf/pages.txt"))));
    const QStringList want = expected.split(u'\n');
    const QStringList got = actual.split(u'\n');
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
}
