// The PDF writer read back with independent tools: page sizes with pdfinfo, fonts with pdffonts,
// text and its place with pdftotext, pictures with pdfimages, drawing operators with qpdf.
#include "PdfReaders.h"

#include "pdf/PdfFaceFiles.h"
#include "pdf/PdfWriter.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/OutlineFont.h"
#include "tests/common/PdfTools.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Every character the writer's shortfalls name, in code order.
QString missingCharacters(const PdfWriter& writer)
{
    std::set<char32_t> missing;
    for (const PdfShortfall& shortfall : writer.Shortfalls())
        missing.insert(shortfall.Characters.begin(), shortfall.Characters.end());
    QString text;
    for (const char32_t c : missing)
        text += QString::fromUcs4(&c, 1);
    return text;
}

// A writer with its document, saving into a temporary folder.
class PdfWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PdfToolsAvailable())
            GTEST_SKIP() << "poppler-utils or qpdf is not installed";
        ASSERT_TRUE(writer.Create());
    }
    QString path(const QString& name = QStringLiteral("out.pdf")) const { return dir.filePath(name); }
    // An A4 page whose source space is 0.75 points a unit both ways.
    void a4AtThreeQuarters()
    {
        ASSERT_TRUE(writer.AddPage(PdfWriter::CodeA4, 0, 0, 0));
        writer.SetSourceSize(writer.PageWidth() / 0.75, writer.PageHeight() / 0.75);
    }
    QString saved()
    {
        const QString file = path();
        EXPECT_TRUE(writer.SaveToFile(file)) << writer.LastError().toStdString();
        QString report;
        EXPECT_TRUE(QpdfCheck(file, &report)) << report.toStdString();
        return file;
    }
    // A bitmap file of the size, in the colour.
    QString bitmapFile(const QString& name, int w, int h, QColor colour = Qt::red) const
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        TBitmap bitmap;
        bitmap.SetImage(image);
        const QString file = dir.filePath(name);
        bitmap.SaveToFile(file);
        return file;
    }

    QTemporaryDir dir;
    PdfWriter writer;
};

// Words of a page joined in reading order.
QString wordsOf(const std::vector<PdfWord>& words)
{
    QStringList texts;
    for (const PdfWord& w : words)
        texts << w.text;
    return texts.join(QLatin1Char(' '));
}

// The first word whose text contains `text`.
const PdfWord* findWord(const std::vector<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words) {
        if (w.text.contains(text))
            return &w;
    }
    return nullptr;
}

} // namespace

TEST_F(PdfWriterTest, PagesTakeTheirPaperAndAreMappedOntoIt)
{
    const struct {
        std::uint32_t code;
        int landscape;
        double wmm, hmm;
        QSizeF points;
        bool accepted;
    } pages[] = {
        {PdfWriter::CodeA3, 0, 0, 0, {841.89, 1190.551}, true},
        {PdfWriter::CodeA4, 0, 0, 0, {595.276, 841.89}, true},
        {PdfWriter::CodeA4, 1, 0, 0, {841.89, 595.276}, true},
        {PdfWriter::CodeA5, 0, 0, 0, {419.528, 595.276}, true},
        {PdfWriter::CodeB4, 0, 0, 0, {728.504, 1031.811}, true},   // B4 of the printer's table: JIS, 257 x 364 mm
        {PdfWriter::CodeB4, 1, 0, 0, {1031.811, 728.504}, true},
        {PdfWriter::CodeB5, 0, 0, 0, {515.906, 728.504}, true},    // B5: 182 x 257 mm
        {PdfWriter::CodeCustom, 0, 105, 148, {297.638, 419.528}, true},
        {PdfWriter::CodeCustom, 1, 148, 105, {419.528, 297.638}, true},
        {PdfWriter::CodeCustom, 0, 210, 297, {595.276, 841.89}, true},
        {7, 0, 0, 0, {595.276, 841.89}, true},  // a code of no size: A4
        {0, 1, 0, 0, {841.89, 595.276}, true},
        {PdfWriter::CodeCustom, 0, 0, 0, {595.276, 841.89}, false},  // refused: the A4 page stays
    };
    for (const auto& p : pages) {
        EXPECT_EQ(writer.AddPage(p.code, p.landscape, p.wmm, p.hmm), p.accepted) << p.code;
        EXPECT_NEAR(writer.PageWidth(), p.points.width(), 0.01) << p.code;
        EXPECT_NEAR(writer.PageHeight(), p.points.height(), 0.01) << p.code;
    }
    const QString file = saved();
    ASSERT_EQ(PdfPageCount(PdfInfo(file)), int(std::size(pages)));
    for (int i = 0; i < int(std::size(pages)); ++i) {
        const QSizeF size = PdfPageSizeExact(file, i + 1);
        EXPECT_NEAR(size.width(), pages[i].points.width(), 0.01) << "page " << i + 1;
        EXPECT_NEAR(size.height(), pages[i].points.height(), 0.01) << "page " << i + 1;
    }
    EXPECT_TRUE(PdfInfo(file).contains(QRegularExpression(QStringLiteral("Producer: +Ledgrin"))));
}

TEST_F(PdfWriterTest, LinesAndRectanglesAreStrokedHalfAPointWide)
{
    a4AtThreeQuarters();
    const float h = writer.PageHeight();
    writer.DrawLine({10, 20, 110, 20});
    writer.DrawRect({100, 200, 300, 240});
    writer.SetSourceSize(800, 1000);
    writer.DrawLine({0, 0, 0, 1000});  // the source's bottom edge maps to 0
    const QString content = PdfContent(saved());
    const auto number = [](double v) { return QString::number(v, 'f', 2); };
    // Operators with numbers cut to two decimals, as libharu writes up to five.
    QString flat = content;
    flat.replace(QRegularExpression(QStringLiteral(R"((\d+\.\d\d)\d*)")), QStringLiteral("\\1"));
    EXPECT_TRUE(flat.contains(QStringLiteral("0.5 w"))) << content.toStdString();
    EXPECT_TRUE(flat.contains(QStringLiteral("7.5 %1 m").arg(number(h - 15)))) << flat.toStdString();
    EXPECT_TRUE(flat.contains(QStringLiteral("82.5 %1 l").arg(number(h - 15))));
    EXPECT_TRUE(flat.contains(QStringLiteral("75 %1 150 30 re").arg(number(h - 180))));
    EXPECT_TRUE(flat.contains(QStringLiteral("0 0 l"))) << "the source's bottom edge is the page's";
}

// The pdffonts row of the family's subset, empty when there is none.
QString subsetRow(const QStringList& rows, const char* family)
{
    const QRegularExpression name(QStringLiteral("^[A-Z]{6}\\+%1 ").arg(QLatin1String(family)));
    for (const QString& row : rows) {
        if (name.match(row).hasMatch())
            return row;
    }
    return {};
}

TEST_F(PdfWriterTest, TextIsJapaneseInEmbeddedSubsetsAlignedAndCentred)
{
    a4AtThreeQuarters();
    // A 40-point-high box with a 10-point font: the band is the box's middle.
    writer.DrawText({100, 100, 500, 153}, QStringLiteral("MS-PGothic"), 13.333, PdfWriter::AlignRight, true, QStringLiteral("御請求金額"), 0);
    writer.DrawText({100, 300, 500, 353}, QStringLiteral("MS-Mincyo,Bold"), 13.333, PdfWriter::AlignCentre, false, QStringLiteral("中央"), 0);
    writer.DrawText({100, 400, 500, 453}, QStringLiteral("MS-Gothic,Italic"), 13.333, 3, false, QStringLiteral("左寄せ"), 0);  // no alignment: left
    writer.DrawText({100, 500, 500, 553}, QStringLiteral("Unknown Face,BoldItalic"), 13.333, PdfWriter::AlignLeft, false,
                    QStringLiteral("代わり"), 0);
    writer.DrawText({100, 600, 500, 653}, QStringLiteral("MS-PGothic"), 0, PdfWriter::AlignLeft, false, QStringLiteral("大きさ無し"), 0);
    writer.DrawText({0, 0, 800, 1100}, QStringLiteral("MS-PGothic"), 900, PdfWriter::AlignLeft, false, QStringLiteral("巨"), 0);
    const QString file = saved();

    // Every face is embedded as a subset with a map back to Unicode; text drawn before its
    // characters were announced gets a further subset of the same face.
    const QStringList rows = pdfreaders::FontRows(file);
    for (const char* family : {"IPAPGothic", "IPAMincho", "IPAGothic"}) {
        EXPECT_TRUE(subsetRow(rows, family).endsWith(QStringLiteral("CID TrueType Identity-H yes yes yes")))
            << family << "\n" << rows.join(u'\n').toStdString();
    }
    for (const QString& row : rows)
        EXPECT_TRUE(row.endsWith(QStringLiteral(" yes yes yes"))) << row.toStdString();
    // The IPA faces have no bold or italic: bold is the outline filled and stroked, italic a slant.
    const QString content = PdfContent(file);
    EXPECT_TRUE(content.contains(QStringLiteral("2 Tr"))) << content.toStdString();
    EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral("1 0 0\\.2 1 \\S+ \\S+ Tm")))) << content.toStdString();

    const auto words = PdfWords(file, 1);
    const QString text = wordsOf(words);
    for (const char* expected : {"御請求金額", "中央", "左寄せ", "代わり", "巨"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("大きさ無し"))) << "a text of no size is left out";

    // Right-aligned ink ends at the box's right edge (500 units = 375 points); the centred band
    // puts the line's middle on the box's (100..153 units = 75..114.75 points).
    const PdfWord* right = findWord(words, QStringLiteral("御請求金額"));
    ASSERT_TRUE(right);
    EXPECT_NEAR(right->box.right(), 375, 1);
    EXPECT_NEAR(right->box.center().y(), (75 + 114.75) / 2, 2);
    const PdfWord* centred = findWord(words, QStringLiteral("中央"));
    ASSERT_TRUE(centred);
    EXPECT_NEAR(centred->box.center().x(), (75 + 375) / 2.0, 1);
    const PdfWord* left = findWord(words, QStringLiteral("左寄せ"));
    ASSERT_TRUE(left);
    EXPECT_NEAR(left->box.left(), 75, 1);
    EXPECT_LT(left->box.top(), 400 * 0.75 + 3) << "without centring the text starts at the top";
}

TEST_F(PdfWriterTest, TextCopiesOutAsTheCharactersOnThePageAndEveryReaderDrawsItQuietly)
{
    if (!pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "mupdf-tools or ghostscript is not installed";
    a4AtThreeQuarters();
    // Latin text with blanks after Japanese, the yen sign, full-width forms, kana and the three
    // ASCII letters that Shift-JIS fonts show otherwise.
    const QStringList lines = {
        QStringLiteral("請 求 書 ACME Trading Co., Ltd."),
        QStringLiteral("¥1,234,567- （税込） ￥９８０"),
        QStringLiteral("No-1000 A~B C\\D 〜 ～ － ‐"),
        QStringLiteral("ｱｲｳｴｵ あいうえお アイウエオ 髙橋"),
    };
    for (const QString& fontName : {QStringLiteral("MS-PGothic"), QStringLiteral("MS-Mincyo,Bold")}) {
        for (const QString& line : lines)
            writer.NoteText(fontName, line);
    }
    int y = 100;
    for (const QString& line : lines) {
        writer.DrawText({100, y, 700, y + 20}, QStringLiteral("MS-PGothic"), 16, PdfWriter::AlignLeft, true, line, 0);
        writer.DrawText({100, y + 400, 700, y + 420}, QStringLiteral("MS-Mincyo,Bold"), 16, PdfWriter::AlignLeft, true, line, 0);
        y += 40;
    }
    const QString file = saved();
    QStringList copied = PdfPageText(file, 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    copied.removeAll(QStringLiteral("\f"));
    EXPECT_EQ(copied, lines + lines);
    const QStringList rows = pdfreaders::FontRows(file);
    EXPECT_EQ(rows.size(), 2) << "one subset for each face: " << rows.join(u'\n').toStdString();
    EXPECT_EQ(pdfreaders::DrawingComplaints(file), QString());
}

TEST_F(PdfWriterTest, CharactersTheFaceLacksComeFromTheFaceTheDesktopFallsBackToAndAllCopyOut)
{
    if (!pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "mupdf-tools or ghostscript is not installed";
    if (FontFileForCharacter(QStringLiteral("IPAPGothic"), U'\U00020BB7').FileName.isEmpty())
        GTEST_SKIP() << "no installed face has U+20BB7 (fonts-noto-cjk is not installed)";
    a4AtThreeQuarters();
    // 𠮷 (past the Basic Multilingual Plane, in no IPA face), an emoji, and a hieroglyph that no
    // installed face has: the first two drawn by the faces the desktop falls back to, the last
    // as the missing glyph; all three copy out as typed.
    const QString line = QString::fromUtf16(u"\U00020BB7野家 様 \U0001F600 \U00013000");
    writer.NoteText(QStringLiteral("MS-PGothic"), line);
    writer.DrawText({100, 100, 1200, 140}, QStringLiteral("MS-PGothic"), 24, PdfWriter::AlignLeft, false, line, 0);
    writer.DrawText({100, 300, 1200, 340}, QStringLiteral("MS-Mincyo,Bold"), 24, PdfWriter::AlignLeft, false, line, 0);
    EXPECT_EQ(missingCharacters(writer), QString::fromUtf16(u"\U00013000"));
    const QString file = saved();
    QStringList copied = PdfPageText(file, 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    copied.removeAll(QStringLiteral("\f"));
    EXPECT_EQ(copied, (QStringList{line, line}));
    // Every face embedded as a subset: the IPA ones and those fallen back to.
    const QStringList rows = pdfreaders::FontRows(file);
    EXPECT_GE(rows.size(), 4) << rows.join(u'\n').toStdString();
    for (const QString& row : rows)
        EXPECT_TRUE(row.contains(QStringLiteral(" yes yes yes"))) << row.toStdString();
    EXPECT_EQ(pdfreaders::DrawingComplaints(file), QString());
}

// These characters make an IPAPGothic subset whose face libharu rebuilds to exactly 4096 bytes,
// where its own memory stream cannot seek to the end: the subset takes another glyph and the
// document saves, every character on its page.
TEST_F(PdfWriterTest, ASubsetLibharuWouldRebuildToABlocksEndStillSaves)
{
    a4AtThreeQuarters();
    const QString text = QStringLiteral("*1:DTaeiloprstvy×ê–椀瀀納退送ｔ");
    writer.DrawText({100, 100, 1900, 400}, QStringLiteral("MS-PGothic"), 10.5, PdfWriter::AlignLeft, true, text, 0);
    const QString copied = PdfPageText(saved(), 1).simplified();
    EXPECT_EQ(copied, text);
}

TEST_F(PdfWriterTest, AFaceThatIsNotInstalledFallsBackToLibharusFontsNotEmbedded)
{
    const PdfFaceLocator before = SetPdfFaceLocator([](const UnicodeString&) { return PdfFaceFile{}; });
    a4AtThreeQuarters();
    writer.DrawText({100, 100, 700, 153}, QStringLiteral("MS-PGothic"), 13.333, PdfWriter::AlignLeft, false, QStringLiteral("御請求 ACME Trading"), 0);
    writer.DrawText({100, 200, 700, 253}, QStringLiteral("MS-Mincyo,Bold"), 13.333, PdfWriter::AlignLeft, false, QString::fromUtf16(u"件名\U00020BB7"), 0);
    writer.DrawText({100, 300, 700, 353}, QStringLiteral("MS-Gothic"), 13.333, PdfWriter::AlignLeft, false, QStringLiteral("固定幅"), 0);
    const QString file = saved();
    SetPdfFaceLocator(before);

    // Told: each face not embedded and why, with what the code page writes as "?".
    const std::vector<PdfShortfall> told = writer.Shortfalls();
    ASSERT_EQ(told.size(), 3u);
    for (const PdfShortfall& s : told) {
        EXPECT_EQ(s.Lack, PdfLack::FontNotEmbedded);
        EXPECT_EQ(s.Reason, QStringLiteral("インストールされていない")) << s.Face.toStdString();
        EXPECT_EQ(s.Characters, s.Face == QLatin1String("IPAMincho") ? std::vector<char32_t>{U'\U00020BB7'} : std::vector<char32_t>{})
            << s.Face.toStdString();
    }

    // Proportional faces read their half-width letters proportionally, fixed ones at full cells.
    EXPECT_EQ(pdfreaders::FontRows(file),
              (QStringList{QStringLiteral("MS-PGothic CID Type 0 90msp-RKSJ-H no no no"),
                           QStringLiteral("MS-Mincho,Bold CID Type 0 90ms-RKSJ-H no no no"),
                           QStringLiteral("MS-Gothic CID Type 0 90ms-RKSJ-H no no no")}));
    const QString text = PdfPageText(file, 1);
    for (const char* expected : {"御請求 ACME Trading", "件名?", "固定幅"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
}

TEST_F(PdfWriterTest, AWriterCreatedAgainWritesAWholeNewDocument)
{
    a4AtThreeQuarters();
    writer.DrawText({100, 100, 500, 153}, QStringLiteral("MS-Mincyo,Bold"), 13.333, PdfWriter::AlignLeft, false, QStringLiteral("前の文書"), 0);
    ASSERT_TRUE(writer.AddPage(PdfWriter::CodeA5, 1, 0, 0));
    const QString first = saved();

    ASSERT_TRUE(writer.Create());
    a4AtThreeQuarters();
    writer.DrawText({100, 100, 500, 153}, QStringLiteral("MS-Gothic"), 13.333, PdfWriter::AlignLeft, false, QStringLiteral("次の文書"), 0);
    const QString second = path(QStringLiteral("second.pdf"));
    ASSERT_TRUE(writer.SaveToFile(second)) << writer.LastError().toStdString();
    QString report;
    EXPECT_TRUE(QpdfCheck(second, &report)) << report.toStdString();

    EXPECT_EQ(PdfPageCount(PdfInfo(second)), 1) << "only the new document's page";
    const QStringList rows = pdfreaders::FontRows(second);
    ASSERT_EQ(rows.size(), 1) << rows.join(u'\n').toStdString();
    EXPECT_FALSE(subsetRow(rows, "IPAGothic").isEmpty()) << "no font of the document before";
    const QString text = wordsOf(PdfWords(second, 1));
    EXPECT_TRUE(text.contains(QStringLiteral("次の文書"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("前の文書"))) << text.toStdString();
    EXPECT_TRUE(wordsOf(PdfWords(first, 1)).contains(QStringLiteral("前の文書"))) << "the first document stays whole";
}

TEST_F(PdfWriterTest, LinesBreakEvenWithoutBlanksAndStopAtTheBox)
{
    a4AtThreeQuarters();
    // About six 10-point characters fit in 60 points.
    writer.DrawText({100, 100, 180, 400}, QStringLiteral("MS-Gothic"), 13.333, PdfWriter::AlignLeft, false,
                    QStringLiteral("株式会社サンプル商事御中"), 0);
    writer.DrawText({300, 100, 600, 400}, QStringLiteral("MS-Gothic"), 13.333, PdfWriter::AlignLeft, false,
                    QStringLiteral("一行目\r\n二行目"), 0);
    // A box lower than its font still shows the first line, and only that one.
    writer.DrawText({100, 500, 600, 505}, QStringLiteral("MS-Gothic"), 13.333, PdfWriter::AlignLeft, false,
                    QStringLiteral("最初の行\r\n次の行"), 0);
    // A box narrower than one character: one character a line.
    writer.DrawText({700, 100, 702, 400}, QStringLiteral("MS-Gothic"), 13.333, PdfWriter::AlignLeft, false, QStringLiteral("縦書"), 0);
    const QString file = saved();
    const QString text = PdfPageText(file, 1);
    QString joined = text;
    joined.remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
    EXPECT_TRUE(joined.contains(QStringLiteral("株式会社サンプル商事御中"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("一行目\n二行目"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("最初の行")));
    EXPECT_FALSE(text.contains(QStringLiteral("次の行")));
    const auto words = PdfWords(file, 1);
    const PdfWord* first = findWord(words, QStringLiteral("株式"));
    ASSERT_TRUE(first);
    EXPECT_LE(first->box.right(), 180 * 0.75 + 1) << "each line fits the box";
    EXPECT_TRUE(findWord(words, QStringLiteral("縦")) && findWord(words, QStringLiteral("書")));
}

TEST_F(PdfWriterTest, PicturesAreCentredAtTheirSizeAsJpegAndClippedToTheirBox)
{
    a4AtThreeQuarters();
    const QString stamp = bitmapFile(QStringLiteral("stamp.bmp"), 100, 50);
    EXPECT_TRUE(writer.DrawImage({100, 100, 300, 300}, stamp, 100));
    // Larger than its box: centred on it, and nothing drawn beyond it.
    EXPECT_TRUE(writer.DrawImage({100, 400, 120, 410}, bitmapFile(QStringLiteral("big.bmp"), 80, 40), 100));
    const QString file = saved();
    runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                           QStringLiteral("-singlefile"), file, dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    const auto red = [&](double x, double y) { return qRed(page.pixel(int(x), int(y))) > 200 && qGreen(page.pixel(int(x), int(y))) < 80; };
    // The box is 75..90 x 300..307.5 points; the picture would reach 52.5..112.5 x 288.75..318.75.
    EXPECT_TRUE(red(82, 303)) << "inside the box";
    for (const QPointF outside : {QPointF(60, 303), QPointF(105, 303), QPointF(82, 292), QPointF(82, 315)})
        EXPECT_FALSE(red(outside.x(), outside.y())) << outside.x() << "," << outside.y();
    EXPECT_EQ(PdfImages(file), (QStringList{QStringLiteral("jpeg 100 50"), QStringLiteral("jpeg 80 40")}));
    QString flat = PdfContent(file);
    flat.replace(QRegularExpression(QStringLiteral(R"((\d+\.\d\d)\d*)")), QStringLiteral("\\1"));
    // 100 x 50 pixels at 0.75 point: 75 x 37.5 points, centred in 150 x 150 points to the
    // fraction of a point: 75 + (150 - 75) / 2 and the bottom + (150 - 37.5) / 2.
    const double h = writer.PageHeight();
    const double py = double(float(h - 300 * 0.75)) + (150 - 37.5) / 2;
    EXPECT_TRUE(flat.contains(QStringLiteral("75 0 0 37.5 112.5 %1 cm").arg(QString::number(py, 'f', 2))))
        << flat.toStdString();
    EXPECT_TRUE(flat.contains(QStringLiteral("60 0 0 30 52.5 "))) << flat.toStdString();  // 75 + (15 - 60) / 2
    EXPECT_TRUE(flat.contains(QRegularExpression(QStringLiteral("re\\s+W\\s+n"))));
}

TEST_F(PdfWriterTest, AnUnreadablePictureIsRefusedWithItsReasonAndTheDocumentSaves)
{
    a4AtThreeQuarters();
    QFile(dir.filePath(QStringLiteral("empty.bmp"))).open(QIODevice::WriteOnly);
    writeFile(dir.filePath(QStringLiteral("text.bmp")), "not a picture at all");
    QByteArray truncated = readFile(bitmapFile(QStringLiteral("whole.bmp"), 40, 40));
    truncated.truncate(80);
    writeFile(dir.filePath(QStringLiteral("truncated.bmp")), truncated);
    for (const char* name : {"missing.bmp", "empty.bmp", "text.bmp", "truncated.bmp"}) {
        EXPECT_FALSE(writer.DrawImage({0, 0, 100, 100}, dir.filePath(QString::fromLatin1(name)), 100)) << name;
        EXPECT_FALSE(writer.LastError().isEmpty()) << name;
    }
    writer.DrawText({0, 0, 400, 40}, QStringLiteral("MS-PGothic"), 13, PdfWriter::AlignLeft, false, QStringLiteral("残る"), 0);
    const QString file = saved();
    EXPECT_TRUE(PdfImages(file).isEmpty());
    EXPECT_TRUE(PdfPageText(file, 1).contains(QStringLiteral("残る")));
}

TEST_F(PdfWriterTest, AFailedSaveLeavesNothingAndKeepsTheOldFile)
{
    a4AtThreeQuarters();
    const QString existing = path(QStringLiteral("existing.pdf"));
    writeFile(existing, "the old file");
    const QString readOnly = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(readOnly);
    ::chmod(QFile::encodeName(readOnly).constData(), 0555);
    const QString folder = dir.filePath(QStringLiteral("a folder.pdf"));
    QDir().mkpath(folder);
    QStringList bad = {dir.filePath(QStringLiteral("missing/out.pdf")), folder};
    if (::geteuid() != 0)  // the superuser writes into a read-only folder all the same
        bad << readOnly + QStringLiteral("/out.pdf");
    for (const QString& target : bad) {
        const QStringList before = QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files);
        EXPECT_FALSE(writer.SaveToFile(target)) << target.toStdString();
        EXPECT_FALSE(writer.LastError().isEmpty());
        EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files), before) << "nothing left beside it";
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);

    // A save over an existing file replaces it; a Japanese name with blanks is kept as it is.
    EXPECT_TRUE(writer.SaveToFile(existing));
    EXPECT_TRUE(readFile(existing).startsWith("%PDF-"));
    const QString japanese = path(QStringLiteral("請求書 2026年 12月.pdf"));
    EXPECT_TRUE(writer.SaveToFile(japanese));
    EXPECT_TRUE(QFileInfo::exists(japanese));
    EXPECT_EQ(PdfPageCount(PdfInfo(japanese)), 1);

    PdfWriter empty;
    ASSERT_TRUE(empty.Create());
    EXPECT_FALSE(empty.SaveToFile(path(QStringLiteral("none.pdf")))) << "a document without pages is not written";
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none.pdf"))));
}

TEST_F(PdfWriterTest, AMarginGoesInsideOnlyWhenTheTextLeavesRoomForIt)
{
    ASSERT_TRUE(writer.AddPage(PdfWriter::CodeA4, 0, 0, 0));
    writer.SetSourceSize(writer.PageWidth(), writer.PageHeight());  // one unit a point
    // "ABCDE" at 10 points in MS-Gothic (half-width, 5 points each) is 25 points wide.
    writer.DrawText({100, 100, 200, 120}, QStringLiteral("MS-Gothic"), 10, PdfWriter::AlignLeft, false, QStringLiteral("ABCDE"), 10);
    writer.DrawText({100, 200, 128, 220}, QStringLiteral("MS-Gothic"), 10, PdfWriter::AlignLeft, false, QStringLiteral("FGHIJ"), 10);
    writer.DrawText({100, 300, 200, 320}, QStringLiteral("MS-Gothic"), 10, PdfWriter::AlignRight, false, QStringLiteral("KLMNO"), 10);
    const auto words = PdfWords(saved(), 1);
    const PdfWord* inset = findWord(words, QStringLiteral("ABC"));
    const PdfWord* dropped = findWord(words, QStringLiteral("FGH"));
    const PdfWord* right = findWord(words, QStringLiteral("KLM"));
    ASSERT_TRUE(inset && dropped && right);
    EXPECT_NEAR(inset->box.left(), 110, 1) << "100 points wide: room for 25 + 2 x 10";
    EXPECT_NEAR(dropped->box.left(), 100, 1) << "28 points wide: no room for the margins";
    EXPECT_NEAR(right->box.right(), 190, 1);
}

TEST_F(PdfWriterTest, ABoldTextThickensToTheRightAndUpwardsAsPaperDoes)
{
    ASSERT_TRUE(writer.AddPage(PdfWriter::CodeA4, 0, 0, 0));
    writer.SetSourceSize(writer.PageWidth(), writer.PageHeight());  // one unit a point
    // The same character of square corners in a face without a bold, plain and bold, 200 points
    // apart.
    writer.DrawText({100, 100, 300, 200}, QStringLiteral("MS-Mincyo"), 72, PdfWriter::AlignLeft, false, QStringLiteral("田"), 0);
    writer.DrawText({100, 300, 300, 400}, QStringLiteral("MS-Mincyo,Bold"), 72, PdfWriter::AlignLeft, false, QStringLiteral("田"), 0);
    const QString file = saved();
    QProcess draw;
    draw.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-gray"),
                                            QStringLiteral("-png"), QStringLiteral("-singlefile"), file, path(QStringLiteral("page"))});
    ASSERT_TRUE(draw.waitForFinished(-1));
    const QImage page(path(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    const auto inkIn = [&](int top) {
        QRect box;
        for (int y = top; y < top + 200 * 2; ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (qGray(page.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
            }
        }
        return box.translated(0, -top);
    };
    const QRect plain = inkIn(100 * 2), bold = inkIn(300 * 2);
    ASSERT_FALSE(plain.isEmpty());
    // Paper emboldens an outline away from its left and bottom edges, by a 24th of the size (3
    // points, 6 pixels here) to the right and upwards; the PDF's bold lies where paper's does.
    EXPECT_NEAR(bold.left(), plain.left(), 1);
    EXPECT_NEAR(bold.bottom(), plain.bottom(), 1);
    EXPECT_NEAR(bold.right(), plain.right() + 6, 2);
    EXPECT_NEAR(bold.top(), plain.top() - 6, 2);
}
// A composed character typed decomposed (か and U+3099, as text pasted from some systems
// arrives) draws as the screen shows it, composed; joiners and variation selectors draw as
// nothing; the text copies out as typed.
TEST_F(PdfWriterTest, ComposedAndJoinedCharactersDrawAsTheScreenShowsThemAndCopyOutAsTyped)
{
    const QString typed = QString::fromUtf16(u"か\u3099き\u3099 \u2702\uFE0E\u2764\uFE0F a\u200Db");
    const QString shown = QString::fromUtf16(u"がぎ \u2702\u2764 ab");
    QImage drawn[2];
    for (int k = 0; k < 2; ++k) {
        const QString line = k == 0 ? typed : shown;
        ASSERT_TRUE(writer.Create());
        a4AtThreeQuarters();
        writer.NoteText(QStringLiteral("MS-PGothic"), line);
        writer.DrawText({100, 100, 1200, 140}, QStringLiteral("MS-PGothic"), 24, PdfWriter::AlignLeft, false, line, 0);
        const QString file = saved();
        if (k == 0) {
            EXPECT_EQ(PdfPageText(file, 1).trimmed(), typed);
            EXPECT_EQ(missingCharacters(writer), QString());
        }
        const QString prefix = dir.filePath(QStringLiteral("drawn%1").arg(k));
        runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-singlefile"),
                                                QStringLiteral("-png"), file, prefix});
        drawn[k] = QImage(prefix + QStringLiteral(".png"));
    }
    ASSERT_FALSE(drawn[0].isNull());
    EXPECT_TRUE(drawn[0] == drawn[1]) << "the decomposed text does not draw as the composed one";
}

// Each text sets its font once, and a face is one subset even with characters past the Basic
// Multilingual Plane that it has itself (𠀋, a JIS X 0213 kanji of the IPA faces).
TEST_F(PdfWriterTest, EachTextSetsItsFontOnceAndAFaceIsOneSubset)
{
    a4AtThreeQuarters();
    const QStringList lines = {QString::fromUtf16(u"\U0002000B野家 様"), QStringLiteral("ABC 123")};
    for (const QString& line : lines)
        writer.NoteText(QStringLiteral("MS-PGothic"), line);
    int y = 100;
    for (const QString& line : lines) {
        writer.DrawText({100, y, 1200, y + 40}, QStringLiteral("MS-PGothic"), 24, PdfWriter::AlignLeft, false, line, 0);
        y += 100;
    }
    const QString file = saved();
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    runProgram(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), file, plain});
    QFile content(plain);
    ASSERT_TRUE(content.open(QIODevice::ReadOnly));
    EXPECT_EQ(content.readAll().count(" Tf\n"), lines.size());
    const QStringList rows = pdfreaders::FontRows(file);
    EXPECT_EQ(rows.filter(QStringLiteral("IPAPGothic")).size(), 1) << rows.join(u'\n').toStdString();
    QStringList copied = PdfPageText(file, 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    copied.removeAll(QStringLiteral("\f"));
    EXPECT_EQ(copied, lines);
}
