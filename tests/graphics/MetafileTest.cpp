// Metafiles: what a metafile canvas records, the image it saves, the checks on loading, and
// playback compared pixel for pixel with drawing directly.
#include "platform/graphics/MetafileCanvas.h"
#include "platform/graphics/MetafileRecords.h"
#include "tests/common/LibreOffice.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include <map>

namespace {

// One scene with every kind of call the canvas records.
void drawScene(TCanvas& c)
{
    c.Brush()->SetColor(RGB(255, 255, 200));
    c.FillRect({5, 5, 195, 145});
    c.Pen()->SetColor(clBlue);
    c.Brush()->SetColor(clSilver);
    c.Rectangle(10, 10, 60, 40);
    c.Pen()->SetStyle(psDot);
    c.MoveTo(10, 50);
    c.LineTo(150, 50);
    c.Pen()->SetStyle(psSolid);
    c.Pen()->SetWidth(3);
    c.Polyline({{10, 60}, {60, 90}, {110, 60}});
    c.Pen()->SetWidth(1);
    c.Brush()->SetColor(clRed);
    c.Polygon({{120, 60}, {180, 60}, {150, 95}});
    c.Brush()->SetStyle(bsClear);
    c.Ellipse(70, 10, 110, 40);
    c.Brush()->SetColor(clLime);
    c.RoundRect(120, 10, 180, 40, 10, 10);
    c.Font()->SetName("IPAGothic");
    c.Font()->SetHeight(-14);
    c.Font()->SetColor(clMaroon);
    c.Brush()->SetColor(clYellow);
    c.TextOut(10, 100, "請求書 No.1");
    c.Brush()->SetStyle(bsClear);
    c.Font()->SetStyle({fsBold});
    c.TextOut(100, 100, "合計");
    c.Brush()->SetColor(clAqua);
    c.TextRect({10, 120, 60, 140}, 12, 121, "clipped text that runs on");
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(QColor(0, 128, 0));
    img.setPixelColor(0, 0, Qt::red);
    TBitmap bmp;
    bmp.SetImage(img);
    c.StretchDraw({150, 110, 182, 134}, &bmp);
    c.SaveState();
    c.IntersectClipRect({70, 120, 100, 130});
    c.Brush()->SetColor(clNavy);
    c.FillRect({60, 115, 140, 145});
    c.RestoreState();
    c.Pen()->SetColor(clBlack);
    c.MoveTo(0, 149);
    c.LineTo(199, 149);
}

QImage drawDirect(int w, int h, const std::function<void(TCanvas&)>& draw)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas;
    canvas.Attach(&painter);
    draw(canvas);
    canvas.Attach(nullptr);
    return image;
}

TMetafile record(int w, int h, const std::function<void(TCanvas&)>& draw)
{
    TMetafile mf;
    mf.SetWidth(w);
    mf.SetHeight(h);
    {
        TMetafileCanvas canvas(&mf);
        draw(canvas);
    }
    return mf;
}

QImage playBack(const TMetafile& mf, int w, int h)
{
    return drawDirect(w, h, [&](TCanvas& c) { c.StretchDraw({0, 0, w, h}, &mf); });
}

int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Record types and how often each occurs.
std::map<std::uint32_t, int> recordTypes(const QByteArray& bytes)
{
    std::map<std::uint32_t, int> types;
    for (qsizetype pos = 0; pos + 8 <= bytes.size();) {
        types[emf::U32(bytes.constData() + pos)]++;
        pos += emf::U32(bytes.constData() + pos + 4);
    }
    return types;
}

} // namespace

TEST(Metafile, RecordsTheCanvasCallsAsACompleteImage)
{
    const TMetafile mf = record(200, 150, drawScene);
    const QByteArray& b = mf.Bytes();
    ASSERT_GE(b.size(), 108);
    EXPECT_EQ(emf::U32(b.constData()), emf::EMR_HEADER);
    EXPECT_EQ(b.mid(40, 4), QByteArray(" EMF"));
    EXPECT_EQ(emf::U32(b.constData() + 48), static_cast<std::uint32_t>(b.size()));
    const auto types = recordTypes(b);
    int total = 0;
    for (const auto& [type, count] : types)
        total += count;
    EXPECT_EQ(emf::U32(b.constData() + 52), static_cast<std::uint32_t>(total));
    EXPECT_GE(emf::U16(b.constData() + 56), 4);  // pens, brushes and a font were live together
    using namespace emf;
    for (std::uint32_t t : {EMR_EOF, EMR_SETTEXTALIGN, EMR_SETBKMODE, EMR_SAVEDC, EMR_RESTOREDC, EMR_EXTCREATEFONTINDIRECTW,
                            EMR_CREATEPEN, EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT, EMR_DELETEOBJECT, EMR_RECTANGLE,
                            EMR_ELLIPSE, EMR_ROUNDRECT, EMR_MOVETOEX, EMR_LINETO, EMR_POLYLINE16, EMR_POLYGON16,
                            EMR_EXTTEXTOUTW, EMR_STRETCHDIBITS, EMR_INTERSECTCLIPRECT})
        EXPECT_TRUE(types.count(t)) << "record type " << t;
    // Frame in 0.01 mm at 96 pixels per inch: 200 x 150 px is 52.92 x 39.69 mm.
    EXPECT_EQ(mf.MMWidth(), 5292);
    EXPECT_EQ(mf.MMHeight(), 3969);
    EXPECT_TRUE(ValidateMetafileBytes(b).isEmpty());
}

TEST(Metafile, PlaybackAtOneToOneMatchesDirectDrawing)
{
    const TMetafile mf = record(200, 150, drawScene);
    const QImage direct = drawDirect(200, 150, drawScene);
    const QImage played = playBack(mf, 200, 150);
    EXPECT_EQ(differingPixels(direct, played), 0);
    // The opaque text cell is there, in the brush colour.
    EXPECT_EQ(played.pixelColor(10, 100), ToQColor(clYellow));
}

TEST(Metafile, SavedAndLoadedImagePlaysTheSameAndStretches)
{
    const TMetafile mf = record(200, 150, drawScene);
    TMemoryStream stream;
    mf.SaveToStream(&stream);
    stream.WriteBuffer("tail", 4);  // what follows a picture in a page record stays unread
    stream.SetPosition(0);
    TMetafile back;
    back.LoadFromStream(&stream);
    EXPECT_EQ(stream.Position(), mf.Bytes().size());
    EXPECT_EQ(back.Width(), 200);
    EXPECT_EQ(back.Height(), 150);
    EXPECT_EQ(differingPixels(playBack(mf, 200, 150), playBack(back, 200, 150)), 0);

    // Twice the size: the grey rectangle (10,10)-(60,40) fills (20,20)-(120,80).
    const QImage big = playBack(back, 400, 300);
    EXPECT_EQ(big.pixelColor(70, 50), ToQColor(clSilver));
    EXPECT_NE(big.pixelColor(118, 50), ToQColor(RGB(255, 255, 200)));
    EXPECT_EQ(big.pixelColor(125, 50), ToQColor(RGB(255, 255, 200)));
    // Into an offset rectangle of a bigger image.
    const QImage placed = drawDirect(300, 200, [&](TCanvas& c) { c.StretchDraw({100, 50, 300, 200}, &back); });
    EXPECT_EQ(placed.pixelColor(130, 70), ToQColor(clSilver));
    EXPECT_EQ(placed.pixelColor(50, 20), QColor(Qt::white));
}

TEST(Metafile, RecordingIntoAMetafileCanvasNestsPictures)
{
    const TMetafile inner = record(200, 150, drawScene);
    const TMetafile outer = record(400, 300, [&](TCanvas& c) { c.StretchDraw({0, 0, 200, 150}, &inner); });
    EXPECT_EQ(differingPixels(playBack(outer, 400, 300).copy(0, 0, 200, 150), playBack(inner, 200, 150)), 0);
}

TEST(Metafile, UnknownRecordsAreSkipped)
{
    const TMetafile mf = record(200, 150, drawScene);
    QByteArray b = mf.Bytes();
    // A comment record (type 70) after the header.
    const int headerSize = int(emf::U32(b.constData() + 4));
    const QByteArray comment = emf::RecordWriter(70).U32(4).U32(0xDEADBEEF).Finish();
    b.insert(headerSize, comment);
    const std::uint32_t total = static_cast<std::uint32_t>(b.size());
    for (int i = 0; i < 4; ++i)
        b[48 + i] = char(total >> (8 * i) & 0xFF);
    TMetafile withComment;
    withComment.LoadFromBytes(b);
    EXPECT_EQ(differingPixels(playBack(mf, 200, 150), playBack(withComment, 200, 150)), 0);
}

// A metafile read from a stream or a file keeps what draws: a recorded page byte for byte, and of
// one that also carries a comment (of a few bytes, or of 256 MB in a file where it is a hole) and
// a record the player does not draw, the same page, its header counting what is kept. The long
// comment is passed over, not read.
TEST(Metafile, ReadingKeepsWhatDrawsAndPassesOverTheRest)
{
    const TMetafile page = record(200, 150, drawScene);
    const QByteArray drawn = page.Bytes();
    const qsizetype end = drawn.size() - emf::EofRecordSize;
    // The head of a comment record whose data of `bytes` bytes follows it.
    const auto commentHead = [](std::uint32_t bytes) {
        QByteArray b(12, '\0');
        emf::PutU32(b.data(), 70);
        emf::PutU32(b.data() + 4, 12 + bytes);
        emf::PutU32(b.data() + 8, bytes);
        return b;
    };
    const auto carrying = [&](std::uint32_t commentBytes) {
        QByteArray b = drawn.left(end);
        b += commentHead(commentBytes);
        b += QByteArray(qsizetype(commentBytes), '\0');
        b += emf::RecordWriter(83).U32(0).Finish();  // narrow text, which the player does not draw
        b += drawn.mid(end);
        return b;
    };
    const auto withTotals = [](QByteArray b, std::uint32_t total, std::uint32_t records) {
        emf::PutU32(b.data() + 48, total);
        emf::PutU32(b.data() + 52, records);
        return b;
    };
    const QByteArray small = carrying(16);
    const std::uint32_t records = emf::U32(drawn.constData() + 52);
    const QByteArray stated = withTotals(small, std::uint32_t(small.size()), records + 2);
    for (const QByteArray& image : {drawn, stated}) {
        TMemoryStream stream;
        stream.WriteBuffer("head", 4);
        stream.WriteBuffer(image.constData(), int(image.size()));
        stream.WriteBuffer("tail", 4);
        stream.SetPosition(4);
        TMetafile read;
        read.LoadFromStream(&stream);
        EXPECT_EQ(read.Bytes(), drawn);
        EXPECT_EQ(stream.Position(), 4 + image.size()) << "the stream stands on what follows";
        EXPECT_EQ(DrawnMetafileBytes(image), drawn);
    }

    // A file, within the bound of a picture's file: its comment of 256 MB a hole.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.emf"));
    const std::uint32_t commentBytes = 1u << 28;
    const QByteArray head =
        withTotals(drawn.left(end) + commentHead(commentBytes), std::uint32_t(drawn.size()) + 12 + commentBytes, records + 1);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(head), head.size());
    ASSERT_TRUE(out.seek(head.size() + commentBytes));
    ASSERT_EQ(out.write(drawn.mid(end)), emf::EofRecordSize);
    out.close();
    const qint64 before = testsupport::bytesReadSoFar();
    TMetafile read;
    read.LoadFromFile(file);
    EXPECT_LT(testsupport::bytesReadSoFar() - before, 1 << 20);
    EXPECT_EQ(read.Bytes(), drawn);
    EXPECT_EQ(differingPixels(playBack(page, 200, 150), playBack(read, 200, 150)), 0);
}

TEST(Metafile, BrokenImagesAreRefusedAndTheMetafileKept)
{
    const TMetafile good = record(50, 40, [](TCanvas& c) { c.Rectangle(1, 1, 20, 20); });
    const QByteArray b = good.Bytes();
    auto setU32 = [](QByteArray x, int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            x[at + i] = char(v >> (8 * i) & 0xFF);
        return x;
    };
    const int firstRecord = int(emf::U32(b.constData() + 4));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"short header", b.left(60)},
        {"not a metafile", setU32(b, 40, 0x12345678)},
        {"total size too large", setU32(b, 48, std::uint32_t(b.size() + 4))},
        {"cut short", b.left(b.size() - 4)},
        {"record size zero", setU32(b, firstRecord + 4, 0)},
        {"record size runs past the end", setU32(b, firstRecord + 4, 0x7FFFFFF0)},
        {"record size not a multiple of 4", setU32(b, firstRecord + 4, 14)},
        {"no end record", setU32(b, b.size() - 20, 70)},
    };
    for (const auto& c : cases) {
        TMetafile mf;
        mf.LoadFromBytes(good.Bytes());
        EXPECT_THROW(mf.LoadFromBytes(c.bytes), EInvalidGraphic) << c.what;
        EXPECT_EQ(mf.Bytes(), good.Bytes()) << c.what;
        TMemoryStream stream;
        stream.WriteBuffer(c.bytes.constData(), int(c.bytes.size()));
        stream.SetPosition(0);
        EXPECT_THROW(mf.LoadFromStream(&stream), Exception) << c.what;
    }
    // A stream that announces more bytes than it holds is refused before anything is allocated.
    TMemoryStream huge;
    const QByteArray lying = setU32(b, 48, 0xFFFFFFF0);
    huge.WriteBuffer(lying.constData(), int(lying.size()));
    huge.SetPosition(0);
    TMetafile mf;
    EXPECT_THROW(mf.LoadFromStream(&huge), EInvalidGraphic);
}

// Sizes a loaded file may set to anything: extreme frame edges and a bitmap record whose source
// rectangle is far larger than its bitmap (copying that out would allocate gigabytes).
TEST(Metafile, ForgedSizesInASoundImageStayBounded)
{
    const TMetafile good = record(40, 30, [](TCanvas& c) {
        c.MoveTo(0, 0);
        c.LineTo(10, 0);
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(QColor(0, 128, 0));
        TBitmap bmp;
        bmp.SetImage(img);
        c.StretchDraw({0, 0, 40, 30}, &bmp);
    });
    auto setU32 = [](QByteArray& x, qsizetype at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            x[at + i] = char(v >> (8 * i) & 0xFF);
    };

    QByteArray frame = good.Bytes();
    setU32(frame, 24, 0x80000000u);  // left edge INT_MIN
    setU32(frame, 32, 0x7FFFFFFFu);  // right edge INT_MAX
    TMetafile wide;
    wide.LoadFromBytes(frame);
    EXPECT_EQ(wide.MMWidth(), std::numeric_limits<std::int32_t>::max());
    EXPECT_GT(wide.Width(), 0);

    QByteArray source = good.Bytes();
    qsizetype at = 0;
    while (emf::U32(source.constData() + at) != emf::EMR_STRETCHDIBITS)
        at += emf::U32(source.constData() + at + 4);
    const QImage before = playBack(good, 40, 30);
    EXPECT_EQ(before.pixelColor(20, 15), QColor(0, 128, 0));
    setU32(source, at + 40, 40000);  // cxSrc
    setU32(source, at + 44, 40000);  // cySrc
    TMetafile forged;
    forged.LoadFromBytes(source);
    EXPECT_EQ(playBack(forged, 40, 30).pixelColor(20, 15), QColor(Qt::white));

    // A line to the edge of the coordinate range, played into a rectangle away from the origin.
    QByteArray far = good.Bytes();
    at = 0;
    while (emf::U32(far.constData() + at) != emf::EMR_LINETO)
        at += emf::U32(far.constData() + at + 4);
    setU32(far, at + 8, 0x7FFFFFFFu);
    TMetafile line;
    line.LoadFromBytes(far);
    const QImage placed = drawDirect(80, 60, [&](TCanvas& c) { c.StretchDraw({40, 30, 80, 60}, &line); });
    EXPECT_EQ(placed.pixelColor(60, 45), QColor(0, 128, 0));
}

// An independent reader (LibreOffice Draw) converts a recorded page to PNG: the picture is a
// valid enhanced metafile to other programs too. Skipped when LibreOffice is not installed.
TEST(Metafile, IndependentReaderOpensARecordedPage)
{
    if (testsupport::LibreOfficeProgramFolder().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    if (!testsupport::LibreOfficeDrawInstalled())
        GTEST_SKIP() << "LibreOffice Draw is not installed";
    const TMetafile mf = record(200, 150, drawScene);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("page.emf");
    mf.SaveToFile(file);
    QByteArray out;
    const int rc = testsupport::LibreOfficeConvert({file}, "png", dir.path(), dir.filePath("profile"), &out);
    ASSERT_EQ(rc, 0) << out.constData();
    QImage png(dir.filePath("page.png"));
    ASSERT_FALSE(png.isNull()) << out.constData();
    // The reader places the picture on a page of its own; find it by what is not white. The
    // scene's drawing spans x 0..199 (the bottom line) and y 5..149 (the fill to that line).
    int left = png.width(), top = png.height(), right = -1, bottom = -1;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            if ((png.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(right, left);
    auto at = [&](int x, int y) {
        return png.pixelColor(left + (right - left) * x / 199, top + (bottom - top) * (y - 5) / 144);
    };
    EXPECT_EQ(at(35, 25), ToQColor(clSilver)) << at(35, 25).name().toStdString();
    EXPECT_EQ(at(150, 70), ToQColor(clRed)) << at(150, 70).name().toStdString();
    EXPECT_EQ(at(166, 125), QColor(0, 128, 0)) << at(166, 125).name().toStdString();
    dir.setAutoRemove(!HasFailure());  // a failure leaves the picture and the PNG to look at
    if (HasFailure())
        std::printf("files kept in %s\n", qPrintable(dir.path()));
}

TEST(Metafile, AlignedAndTransparentTextIsRecordedAndPlaysAsDrawn)
{
    const auto scene = [](TCanvas& c) {
        c.Font()->SetName("IPAGothic");
        c.Font()->SetHeight(-14);
        c.Brush()->SetColor(clYellow);  // solid, but the background mode keeps text bare
        c.SetBkMode(TRANSPARENT);
        c.SetTextAlign(TA_RIGHT);
        c.TextOut(150, 10, "右寄せ");
        c.SetTextAlign(TA_CENTER);
        c.TextOut(100, 40, "中央揃え");
        c.SetTextAlign(TA_LEFT);
        c.SetBkMode(OPAQUE);
        c.TextOut(20, 70, "左");
    };
    const TMetafile mf = record(200, 100, scene);
    const QImage direct = drawDirect(200, 100, scene);
    EXPECT_EQ(differingPixels(direct, playBack(mf, 200, 100)), 0);
    const auto types = recordTypes(mf.Bytes());
    EXPECT_EQ(types.at(emf::EMR_SETTEXTALIGN), 4) << "left at the start, right, centre, left";

    // Ink of the right-aligned line ends at its x, the centred one spreads round its x, and only
    // the opaque line has a yellow cell.
    const auto inkColumns = [&](int top, int bottom) {
        int first = direct.width(), last = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < direct.width(); ++x) {
                const QColor c = direct.pixelColor(x, y);
                if (c != Qt::white && c != ToQColor(clYellow)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        return std::make_pair(first, last);
    };
    const auto [rightFirst, rightLast] = inkColumns(10, 28);
    EXPECT_LE(rightLast, 149);
    EXPECT_GE(rightLast, 145);
    const auto [centreFirst, centreLast] = inkColumns(40, 58);
    EXPECT_NEAR((centreFirst + centreLast) / 2.0, 100, 2);
    int yellow = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            yellow += direct.pixelColor(x, y) == ToQColor(clYellow);
    EXPECT_EQ(yellow, 0);
    EXPECT_EQ(direct.pixelColor(20, 70), ToQColor(clYellow));
}
