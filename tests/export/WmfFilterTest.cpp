// Metafile pages: the names of the page files, and the old-style image converted from a
// recorded page, checked byte by byte against the published layout of the format.
#include "report/export/text/QRWMFExportFilter.h"

#include "platform/graphics/Metafile.h"
#include "platform/graphics/MetafileCanvas.h"
#include "platform/graphics/WmfWriter.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Streams.h"

#include "tests/common/LibreOffice.h"
#include "tests/common/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

std::uint16_t u16(const QByteArray& b, qsizetype at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t u32(const QByteArray& b, qsizetype at)
{
    return u16(b, at) | std::uint32_t(u16(b, at + 2)) << 16;
}

// A page with a Japanese text in the report's default face, a box and a line.
TMetafile recordedPage()
{
    TMetafile page;
    page.SetWidth(400);
    page.SetHeight(300);
    {
        TMetafileCanvas canvas(&page);
        canvas.Font()->SetName(QString::fromUtf16(u"ＭＳ 明朝"));
        canvas.Font()->SetSize(12);
        canvas.TextOut(20, 30, QString::fromUtf16(u"御請求書 ソ表"));
        canvas.Brush()->SetColor(clYellow);
        canvas.Rectangle(10, 100, 200, 150);
        canvas.MoveTo(0, 200);
        canvas.LineTo(390, 200);
    }
    return page;
}

// The old-style records after the headers: function -> the parameter bytes of its first record.
std::map<std::uint16_t, QByteArray> records(const QByteArray& wmf, int* count)
{
    std::map<std::uint16_t, QByteArray> first;
    *count = 0;
    for (qsizetype at = 22 + 18; at + 6 <= wmf.size();) {
        const std::uint32_t words = u32(wmf, at);
        const std::uint16_t function = u16(wmf, at + 4);
        EXPECT_GE(words, 3u);
        if (words < 3 || at + words * 2 > wmf.size())
            break;
        first.emplace(function, wmf.mid(at + 6, words * 2 - 6));
        ++*count;
        at += words * 2;
        if (function == 0) {
            EXPECT_EQ(at, wmf.size());
        }
    }
    return first;
}

} // namespace

TEST(WmfFilter, PageFileNamesCutOnlyTheLastPartsExtension)
{
    const struct {
        const char* name;
        const char* base;
    } cases[] = {
        {"/tmp/report.wmf", "/tmp/report"},
        {"/tmp/a.dir/report", "/tmp/a.dir/report"},
        {"/tmp/a.dir/report.x.emf", "/tmp/a.dir/report.x"},
        {"report", "report"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QRWMFBaseName(QString::fromLatin1(c.name)), QString::fromLatin1(c.base)) << c.name;
    EXPECT_EQ(QRWMFPageFileName(QStringLiteral("report"), 7, false), QStringLiteral("report007.wmf"));
    EXPECT_EQ(QRWMFPageFileName(QStringLiteral("report"), 7, true), QStringLiteral("report007.emf"));
    EXPECT_EQ(QRWMFPageFileName(QStringLiteral("report"), 1234, true), QStringLiteral("report1234.emf"));
}

TEST(WmfFilter, OldStylePageIsAPlaceableImageWithItsTextInCodePage932)
{
    const TMetafile page = recordedPage();
    const QByteArray wmf = EnhancedToPlaceableWmf(page.Bytes(), page.Width(), page.Height());
    ASSERT_GT(wmf.size(), 40);
    EXPECT_EQ(u32(wmf, 0), wmf::PlaceableKey);
    EXPECT_EQ(u16(wmf, 10), 400);
    EXPECT_EQ(u16(wmf, 12), 300);
    EXPECT_EQ(u16(wmf, 14), 96);
    std::uint16_t x = 0;
    for (int i = 0; i < 20; i += 2)
        x ^= u16(wmf, i);
    EXPECT_EQ(u16(wmf, 20), x);
    EXPECT_EQ(u16(wmf, 22), 1);
    EXPECT_EQ(u16(wmf, 24), 9);
    EXPECT_EQ(u32(wmf, 28) * 2, static_cast<std::uint32_t>(wmf.size() - 22));

    int count = 0;
    const auto r = records(wmf, &count);
    ASSERT_TRUE(r.count(0x02FB)) << "a font";
    const QByteArray font = r.at(0x02FB);
    EXPECT_EQ(static_cast<unsigned char>(font[13]), 128);  // the default set written as Japanese
    EXPECT_TRUE(font.mid(18).startsWith(UnicodeToAnsi(QString::fromUtf16(u"ＭＳ 明朝"))));
    ASSERT_TRUE(r.count(0x0A32)) << "a text";
    const QByteArray text = r.at(0x0A32);
    const QByteArray expected = UnicodeToAnsi(QString::fromUtf16(u"御請求書 ソ表"));
    EXPECT_EQ(u16(text, 4), expected.size());
    EXPECT_TRUE(text.contains(expected));
    for (const std::uint16_t f : {0x041B, 0x0213, 0x0214, 0x012D, 0x02FC, 0x0000})
        EXPECT_TRUE(r.count(f)) << std::hex << f;
    EXPECT_GE(u16(wmf, 22 + 10), 2) << "font, brush and pen slots";
    EXPECT_EQ(u16(wmf, 22 + 16), 0) << "no members";
}

TEST(WmfFilter, BrokenOrCutImagesGiveNothingAndNeverReadPastARecord)
{
    EXPECT_TRUE(EnhancedToPlaceableWmf(QByteArray(), 10, 10).isEmpty());
    EXPECT_TRUE(EnhancedToPlaceableWmf(QByteArray(200, 'x'), 10, 10).isEmpty());
    // A text record claiming more characters than it holds is left out, the rest converted.
    const TMetafile page = recordedPage();
    QByteArray bytes = page.Bytes();
    for (qsizetype at = 0; at + 8 <= bytes.size();) {
        const std::uint32_t type = u32(bytes, at), size = u32(bytes, at + 4);
        if (type == 84) {  // text record: character count at 44
            bytes[at + 44] = char(0xFF);
            bytes[at + 45] = char(0xFF);
        }
        at += size;
    }
    const QByteArray wmf = EnhancedToPlaceableWmf(bytes, page.Width(), page.Height());
    int count = 0;
    const auto r = records(wmf, &count);
    EXPECT_FALSE(r.count(0x0A32));
    EXPECT_TRUE(r.count(0x041B));
}

TEST(WmfFilter, SavingIsWholeOrNothing)
{
    QTemporaryDir dir;
    TMetafile page = recordedPage();
    page.Enhanced = false;
    const QString wmfPath = dir.filePath(QStringLiteral("p.wmf"));
    page.SaveToFile(wmfPath);
    EXPECT_EQ(u32(testsupport::readFile(wmfPath), 0), wmf::PlaceableKey);
    page.Enhanced = true;
    const QString emfPath = dir.filePath(QStringLiteral("p.emf"));
    page.SaveToFile(emfPath);
    const QByteArray emf = testsupport::readFile(emfPath);
    EXPECT_EQ(u32(emf, 0), 1u);
    EXPECT_EQ(emf.mid(40, 4), QByteArray(" EMF"));
    EXPECT_THROW(page.SaveToFile(dir.filePath(QStringLiteral("missing/p.emf"))), EFCreateError);
    EXPECT_THROW(page.SaveToFile(dir.path()), EFCreateError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary files left";
}

// An independent reader (LibreOffice Draw) converts an enhanced and an old-style page to SVG:
// the box, the line and the Japanese text come out, and the old-style page keeps its face name,
// which it carries in code page 932.
TEST(WmfFilter, DrawConvertsBothKindsOfPageWithTheirShapesAndTexts)
{
    if (!testsupport::LibreOfficeDrawInstalled())
        GTEST_SKIP() << "LibreOffice Draw is not installed (libreoffice-draw-nogui)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMetafile page = recordedPage();
    QStringList files;
    for (const bool enhanced : {true, false}) {
        page.Enhanced = enhanced;
        // A base name per kind, so the two pictures do not share one SVG name.
        files << QRWMFPageFileName(dir.filePath(enhanced ? QStringLiteral("emf") : QStringLiteral("wmf")), 1, enhanced);
        page.SaveToFile(files.back());
    }
    // One start of the reader for both pages, in a profile of this test's own.
    const QString out = dir.filePath(QStringLiteral("svg"));
    QByteArray log;
    const int rc = testsupport::LibreOfficeConvert(files, QStringLiteral("svg"), out, dir.filePath(QStringLiteral("profile")), &log);
    ASSERT_EQ(rc, 0) << log.toStdString();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString svgPath = out + u'/' + QFileInfo(file).completeBaseName() + QStringLiteral(".svg");
        ASSERT_TRUE(QFileInfo::exists(svgPath)) << log.toStdString();
        const QString svg = QString::fromUtf8(testsupport::readFile(svgPath));
        EXPECT_TRUE(svg.contains(QString::fromUtf16(u"御請求書"))) << "the text";
        EXPECT_TRUE(svg.contains(QString::fromUtf16(u"ソ表"))) << "trail byte 0x5C kept";
        EXPECT_TRUE(svg.contains(QString::fromUtf16(u"ＭＳ 明朝"))) << "the face name";
        EXPECT_TRUE(svg.contains(QStringLiteral("rgb(255,255,0)"))) << "the yellow box";
        EXPECT_GE(svg.count(QStringLiteral("<path")), 2) << "the box and the line";
    }
    dir.setAutoRemove(!HasFailure());  // a failure leaves the pages and the SVGs to look at
    if (HasFailure())
        std::printf("files kept in %s\n", qPrintable(dir.path()));
}
