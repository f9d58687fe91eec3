// Stored pages and the page file: the splay coder, writing and reading back plain and coded
// pages, a hand-made file, older headers, and damaged files.
#include "platform/graphics/MetafileCanvas.h"
#include "report/device/QRCompress.h"
#include "report/device/QRPageList.h"
#include "report/device/QRPrinter.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// A recorded A4 page whose content depends on `n`.
TMetafile makePage(int n)
{
    // Built from scratch on each call, with content fixed by `n`, because the tests compare stored
    // pages byte for byte against a fresh makePage(n).
    TMetafile mf;
    mf.SetWidth(794);
    mf.SetHeight(1123);
    TMetafileCanvas c(&mf);
    c.Font()->SetName("IPAGothic");
    c.Font()->SetHeight(-16);
    c.TextOut(40, 40, QStringLiteral("請求書 ページ %1").arg(n));
    c.Brush()->SetColor(clSilver);
    // The rectangle moves and grows with n, so pages differ: page 1 spans 81 to 203 vertically,
    // page 3 spans 83 to 209.
    c.Rectangle(40, 80 + n, 400, 200 + 3 * n);
    // The number of lines varies with n too: page 3 gets three, at heights 300, 310 and 320, while
    // a multiple of 7 gets none.
    for (int i = 0; i < n % 7; ++i) {
        c.MoveTo(40, 300 + 10 * i);
        c.LineTo(700, 300 + 10 * i);
    }
    return mf;
}

std::int32_t i32At(const QByteArray& b, qsizetype at)
{
    // Copied rather than read through a cast, since offsets in a page file need not be aligned.
    // There is no bounds check: the caller must know that four bytes follow `at`.
    std::int32_t v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

// Overwrites four bytes in place, so the array must already reach at + 4. The non-const data()
// detaches a shared array first, which leaves other copies of the same bytes unchanged.
void putI32(QByteArray& b, qsizetype at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The bytes of a page list holding `count` pages, written the way a run writes them.
QByteArray writtenFile(int count, bool coded)
{
    // Declared before the list that uses it, so it is destroyed after the list. The limit of
    // 1000000 bytes is how much the stream keeps in memory before it moves to a file.
    TQRStream stream(1000000);
    TQRPageList list;
    // Set before the first page is added, so the whole file is either coded or plain.
    list.SetCompression(coded);
    list.SetStream(&stream);
    for (int i = 1; i <= count; ++i) {
        const TMetafile page = makePage(i);
        list.AddPage(&page);
    }
    list.Finish();
    TMemoryStream out;
    list.SaveToStream(&out);
    return out.Bytes();
}

void loadBytes(TQRPageList& list, const QByteArray& bytes)
{
    // The stream is not rewound after the write, so loading must not depend on the position it is
    // handed.
    TMemoryStream in;
    in.WriteBuffer(bytes.constData(), int(bytes.size()));
    list.LoadFromStream(&in);
}

// A page file with an older header: `header` bytes, the page count written at `countAt`, then
// `pages` plain records.
QByteArray legacyFile(int headerSize, int countAt, int count, int pages)
{
    // The rest of the header stays zero, so the marks and the count are all that a loader can find
    // in it.
    QByteArray file(headerSize, '\0');
    // 3 and 60 (0x3C) are the same marks that a current file starts with, 03 00 3C 00, so the
    // marks alone do not tell an older header from a current one.
    file[0] = 3;
    file[2] = 60;
    putI32(file, countAt, count);
    const QByteArray picture = testsupport::readFile(testsupport::fixturePath("pagefile/minimal-a4.emf"));
    for (int n = 1; n <= pages; ++n) {
        const qsizetype start = file.size();
        QByteArray record(8, '\0');
        putI32(record, 0, n);
        // Each record is its number, the offset of the next record, the picture and a four-byte
        // back link. The next offset is therefore start + 8 + picture size + 4; after a 124-byte
        // header the first picture begins at 132.
        putI32(record, 4, std::int32_t(start + 8 + picture.size() + 4));
        file += record + picture + QByteArray(4, '\0');
        // The back link holds the start of its own record. The last four bytes of the file thus
        // lead to the last record, and the four bytes before any later record lead to the one
        // before it.
        putI32(file, file.size() - 4, std::int32_t(start));
    }
    return file;
}

} // namespace

// Checks the coder against fixed codes, so that a change which still round-trips but would make
// existing coded files unreadable is noticed. The fixed codes also show it adapting: one zero byte
// takes one code byte, four zero bytes take only two.
TEST(SplayCoder, KnownCodesAndRoundTrips)
{
    const struct {
        QByteArray plain, code;
    } cases[] = {
        {hex("00"), hex("80")},
        {hex("41"), hex("42")},
        {hex("616263"), hex("463D01")},
        {hex("00000000"), hex("804F")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TQRCompress::Encode(c.plain).toHex(), c.code.toHex());
        // The plain size is passed in because the decoder has to be told how many bytes to
        // produce; spare bits at the end of the code do not mark an end.
        EXPECT_EQ(TQRCompress::Decode(c.code, c.plain.size()).toHex(), c.plain.toHex());
        // The decoder takes exactly the code's bytes, whatever follows them.
        TMemoryStream s;
        // The two extra bytes stand in for whatever comes next in a stream. For the three-byte
        // code of "abc" the position must end at 3 of 5, so the coder may not read ahead.
        const QByteArray followed = c.code + "\xFF\xFF";
        s.WriteBuffer(followed.constData(), int(followed.size()));
        s.SetPosition(0);
        TQRCompress coder(&s, false);
        for (qsizetype i = 0; i < c.plain.size(); ++i) {
            std::uint8_t b;
            coder.Expand(b);
        }
        EXPECT_EQ(s.Position(), c.code.size());
    }
    // 37 is odd, so b * 37 modulo 256 takes each byte value once per round, in scattered order; b
    // = 7 gives 259, stored as 3. Three rounds make 768 bytes in which each value occurs three
    // times.
    QByteArray every;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            every.append(char((b * 37 + round) & 0xFF));
    EXPECT_EQ(TQRCompress::Decode(TQRCompress::Encode(every), every.size()), every);
    const QByteArray picture = makePage(3).Bytes();
    const QByteArray code = TQRCompress::Encode(picture);
    EXPECT_LT(code.size(), picture.size());
    EXPECT_EQ(TQRCompress::Decode(code, picture.size()), picture);
    // The hand-made minimal A4 picture codes to 42 bytes.
    EXPECT_EQ(TQRCompress::Encode(testsupport::readFile(testsupport::fixturePath("pagefile/minimal-a4.emf"))).size(), 42);
}

// The parameter says whether the pages are stored coded, so the same expectations run once for
// plain and once for coded files.
class PageFileRoundTrip : public testing::TestWithParam<bool> {};

// Writes three pages, checks the file's layout by offset, then loads it into a second list. The
// writing list and its stream are gone by then, so what is read back can only come from the file.
TEST_P(PageFileRoundTrip, PagesComeBackPageForPageInAnyOrder)
{
    const bool coded = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("pages.vor");
    {
        TQRStream stream(1000000);
        TQRPageList list;
        list.SetCompression(coded);
        list.SetStream(&stream);
        for (int i = 1; i <= 3; ++i) {
            const TMetafile page = makePage(i);
            list.AddPage(&page);
        }
        list.Finish();
        list.SaveToFile(path);
    }
    const QByteArray file = testsupport::readFile(path);
    // Header: marks, count, flag, the letters; the last four bytes point to the last record.
    EXPECT_EQ(file.left(4), hex("03003C00"));
    EXPECT_EQ(i32At(file, 8), 3);
    EXPECT_EQ(file[25], coded ? 1 : 0);
    // The letters fill bytes 26 to 125; the header ends at 128, where the first record starts.
    EXPECT_EQ(file.mid(26, 100), QByteArray(100, 'H'));
    EXPECT_EQ(i32At(file, 128), 1);
    // A record's second integer is the offset of the next record, so the chain can be followed
    // forwards from 128, and backwards through the link just before each record.
    const std::int32_t second = i32At(file, 132);
    EXPECT_EQ(i32At(file, second - 4), 128);
    EXPECT_EQ(i32At(file, second), 2);
    const std::int32_t last = i32At(file, file.size() - 4);
    EXPECT_EQ(i32At(file, last), 3);
    // The last record has no successor, so its next offset is the size of the file.
    EXPECT_EQ(i32At(file, last + 4), file.size());
    if (!coded) {
        // A plain picture follows the record's number and next offset directly: 128 + 8 = 136. A
        // coded record has its coded size at that place instead.
        EXPECT_EQ(file.mid(136, makePage(1).Bytes().size()), makePage(1).Bytes());
    }

    TQRPageList loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(loaded.PageCount(), 3);
    EXPECT_EQ(loaded.Compression(), coded);
    // Jumps back and forth and repeats pages, so a page may not depend on which one was read
    // before it.
    for (int n : {3, 1, 2, 3, 1}) {
        const auto page = loaded.GetPage(n);
        ASSERT_TRUE(page) << n;
        EXPECT_EQ(page->Bytes(), makePage(n).Bytes()) << n;
        EXPECT_EQ(page->Width(), 794);
        EXPECT_EQ(page->Height(), 1123);
    }
    // Pages are numbered from 1; a number outside 1 to PageCount gives an empty result, not an
    // exception.
    EXPECT_FALSE(loaded.GetPage(0));
    EXPECT_FALSE(loaded.GetPage(4));
    // Saving right after loading gives the same bytes.
    loaded.SaveToFile(dir.filePath("again.vor"));
    EXPECT_EQ(testsupport::readFile(dir.filePath("again.vor")), file);
}

INSTANTIATE_TEST_SUITE_P(PlainAndCoded, PageFileRoundTrip, testing::Bool());

TEST(PageFile, HandMadeFileLoads)
{
    TQRPageList list;
    list.LoadFromFile(testsupport::fixturePath("pagefile/one-a4-page.vor"));
    EXPECT_EQ(list.PageCount(), 1);
    EXPECT_FALSE(list.Compression());
    const auto page = list.GetPage(1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Width(), 794);
    EXPECT_EQ(page->Height(), 1123);
    EXPECT_EQ(page->Bytes(), testsupport::readFile(testsupport::fixturePath("pagefile/minimal-a4.emf")));
}

TEST(PageFile, EmptyRunSavesAndLoadsAgain)
{
    QTemporaryDir dir;
    TQRStream stream(1000);
    TQRPageList list;
    list.SetStream(&stream);
    list.Finish();
    list.SaveToFile(dir.filePath("empty.vor"));
    // With no pages the file is the 128-byte header alone.
    EXPECT_EQ(QFileInfo(dir.filePath("empty.vor")).size(), 128);
    TQRPageList loaded;
    loaded.LoadFromFile(dir.filePath("empty.vor"));
    EXPECT_EQ(loaded.PageCount(), 0);
    EXPECT_FALSE(loaded.GetPage(1));
    // A list that never had a stream saves the same empty file.
    TQRPageList none;
    none.SaveToFile(dir.filePath("none.vor"));
    // Reuses a list that has already loaded a file, this time with one saved without SetStream or
    // Finish.
    loaded.LoadFromFile(dir.filePath("none.vor"));
    EXPECT_EQ(loaded.PageCount(), 0);
}

// The second number of each legacy case is where its count lies. In the 120-byte header that is
// the odd offset 5, and 300 does not fit in one byte, so the count must be read in full. The
// 96-byte header loads without an exception but yields no pages, although two records follow it.
TEST(PageFile, OlderHeadersAndPagesPastTheHeadersCount)
{
    const struct {
        const char* what;
        QByteArray file;
        int pages;
    } cases[] = {
        {"124-byte header", legacyFile(124, 8, 5, 5), 5},
        {"120-byte header", legacyFile(120, 5, 300, 300), 300},
        {"96-byte header", legacyFile(96, 8, 2, 2), 0},
        // A run that stopped before rewriting its header: count 1, three pages.
        {"header count behind", [] {
             QByteArray f = writtenFile(3, false);
             // Only the count is lowered, the records stay linked, so the loader must go on past
             // the count to reach pages 2 and 3. A count that is too high is refused instead, as a
             // later test shows.
             putI32(f, 8, 1);
             return f;
         }(), 3},
    };
    for (const auto& c : cases) {
        TQRPageList list;
        loadBytes(list, c.file);
        EXPECT_EQ(list.PageCount(), c.pages) << c.what;
        EXPECT_FALSE(list.Compression()) << c.what;
        if (c.pages > 0) {
            EXPECT_TRUE(list.GetPage(c.pages)) << c.what;
        }
    }
}

TEST(PageFile, CodedFileIsKnownByItsMarksEvenWithASignatureInItsCode)
{
    // A coded file whose code happens to hold "EMF" where an older header would have its
    // signature must still read as a current coded file.
    QByteArray file = writtenFile(2, true);
    TQRPageList list;
    loadBytes(list, file);
    ASSERT_EQ(list.PageCount(), 2);
    // An EMF header has its signature " EMF" at offset 40, so the letters start at 41. After a
    // 124-byte header and 8 record bytes that is 124 + 8 + 41 = 173. Three bytes replace three, so
    // no offset in the file moves.
    file.replace(173, 3, "EMF");
    TQRPageList probe;
    loadBytes(probe, file);
    // Only the count and the flag are checked; the changed bytes belong to the code of page 1,
    // which is not decoded here.
    EXPECT_EQ(probe.PageCount(), 2);
    EXPECT_TRUE(probe.Compression());
}

TEST(PageFile, BrokenAndForeignFilesAreRefusedAndThePagesKept)
{
    const QByteArray plain = writtenFile(2, false);
    const QByteArray coded = writtenFile(2, true);
    const std::int32_t secondPlain = i32At(plain, 132);
    // Takes the bytes by value, so each case damages its own copy and the sound files stay usable
    // for the others.
    auto patched = [](QByteArray b, qsizetype at, std::int32_t v) {
        putI32(b, at, v);
        return b;
    };
    // Two kinds of message are expected: input without a full, recognisable header is reported as
    // not being a page file, while a recognised file with inconsistent contents is reported as
    // unreadable. The picture size case patches 136 + 48, where an EMF header keeps its total byte
    // count.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"empty", QByteArray(), "はページファイルではありません。"},
        {"text", QByteArray("This is a letter, not a page file.\r\n").repeated(10), "はページファイルではありません。"},
        {"header cut short", plain.left(100), "はページファイルではありません。"},
        {"count larger than the file", patched(plain, 8, 0x7FFFFFFF), "ため、読み込めません。"},
        {"negative count", patched(plain, 8, -1), "ため、読み込めません。"},
        {"count one too many", patched(plain, 8, 3), "ため、読み込めません。"},
        {"page number wrong", patched(plain, 128, 7), "ため、読み込めません。"},
        {"next offset past the end", patched(plain, 132, 0x7FFFFFF0), "ため、読み込めません。"},
        {"next offset backwards", patched(plain, 132, 0), "ため、読み込めません。"},
        {"back link wrong", patched(plain, secondPlain - 4, 0), "ため、読み込めません。"},
        {"picture size past its record", patched(plain, 136 + 48, 0x10000), "ため、読み込めません。"},
        {"coded size impossible", patched(coded, 136, 0x7FFFFFFF), "ため、読み込めません。"},
        {"coded size negative", patched(coded, 136, -5), "ため、読み込めません。"},
    };
    for (const auto& c : cases) {
        TQRPageList list;
        // Two good pages are loaded first, so that a refused load can be shown to leave them in
        // place and readable.
        loadBytes(list, plain);
        try {
            loadBytes(list, c.bytes);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const EQRPageFileError& e) {
            EXPECT_TRUE(e.Message.contains(c.message)) << c.what << ": " << e.Message.toStdString();
        }
        EXPECT_EQ(list.PageCount(), 2) << c.what;
        EXPECT_TRUE(list.GetPage(2)) << c.what;
    }
    // Every truncation is refused cleanly.
    for (const QByteArray& whole : {plain, coded})
        for (qsizetype n = 0; n < whole.size(); n += 1 + n / 64) {
            // Lengths from 0 up to one byte short of the whole are tried. The step is 1 below 64
            // and then grows, 11 at length 640 for instance, which keeps the number of loads small
            // for long files.
            TQRPageList list;
            EXPECT_THROW(loadBytes(list, whole.left(n)), EQRPageFileError) << n;
        }
    // The file's name is in the message.
    QTemporaryDir dir;
    const QString path = dir.filePath("letter.vor");
    testsupport::writeFile(path, "not pages");
    TQRPageList list;
    try {
        list.LoadFromFile(path);
        ADD_FAILURE() << "accepted";
    } catch (const EQRPageFileError& e) {
        EXPECT_TRUE(e.Message.contains(path)) << e.Message.toStdString();
    }
}

TEST(PageStream, MovesToAPrivateTemporaryFilePastItsLimitAndRemovesIt)
{
    // Kept outside the block, because the file's absence is checked after the stream has been
    // destroyed.
    QString fileName;
    {
        TQRStream stream(1000);
        TQRPageList list;
        list.SetStream(&stream);
        const TMetafile first = makePage(1);
        list.AddPage(&first);
        EXPECT_TRUE(stream.InMemory());
        // Fetched while the stream is still in memory, to compare with the same page read from the
        // file after the move.
        const auto before = list.GetPage(1);
        const TMetafile second = makePage(2);
        while (stream.InMemory())
            list.AddPage(&second);
        fileName = stream.FileName();
        EXPECT_TRUE(QFileInfo(fileName).fileName().startsWith("VOR")) << fileName.toStdString();
        // Stored pages can hold private report contents, so other users of the machine must not be
        // able to read the file.
        EXPECT_EQ(QFileInfo(fileName).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        EXPECT_EQ(list.GetPage(1)->Bytes(), before->Bytes());
        EXPECT_EQ(list.GetPage(list.PageCount())->Bytes(), second.Bytes());
        list.Finish();
        TMemoryStream saved;
        list.SaveToStream(&saved);
        EXPECT_EQ(i32At(saved.Bytes(), 8), list.PageCount());
    }
    EXPECT_FALSE(QFileInfo::exists(fileName));

    // One byte past the limit is enough to move.
    TQRStream small(10);
    // Exactly ten bytes still fit a limit of 10; the eleventh causes the move. Reading all eleven
    // back shows that the bytes written before the move were carried over and the new one follows
    // them.
    small.WriteBuffer("0123456789", 10);
    EXPECT_TRUE(small.InMemory());
    small.WriteBuffer("!", 1);
    EXPECT_FALSE(small.InMemory());
    char back[11];
    small.SetPosition(0);
    small.ReadBuffer(back, 11);
    EXPECT_EQ(QByteArray(back, 11), QByteArray("0123456789!"));
}

TEST(StoredPageRun, HeaderHoldsTheTrueCountAfterEndAndAfterAbort)
{
    QTemporaryDir dir;
    for (bool abort : {false, true}) {
        TQRPrinter device;
        // The loop variable also selects compression, so the ended run is stored plain and the
        // aborted one coded.
        device.SetCompression(abort);
        device.BeginDoc();
        // A run that has begun cannot be begun again, and the refusal must leave it usable for the
        // pages that follow.
        EXPECT_THROW(device.BeginDoc(), EQRError);
        for (int i = 1; i <= 3; ++i) {
            device.NewPage();
            ASSERT_TRUE(device.GetCanvas());
            device.GetCanvas()->TextOut(10, 10, QStringLiteral("%1").arg(i));
        }
        // Page 2 was stored when page 3 was started; page 3 joins the stored pages only when the
        // run ends or is aborted.
        EXPECT_TRUE(device.GetPage(2));
        EXPECT_FALSE(device.GetPage(3));  // still being drawn
        if (abort)
            device.AbortDoc();
        else
            device.EndDoc();
        EXPECT_THROW(device.NewPage(), EQRError);
        const QString path = dir.filePath(abort ? "aborted.vor" : "ended.vor");
        device.Save(path);
        // The count includes the page that was still being drawn, after an abort as well.
        EXPECT_EQ(i32At(testsupport::readFile(path), 8), 3) << abort;
        TQRPrinter viewer;
        viewer.Load(path);
        EXPECT_EQ(viewer.PageCount(), 3);
        const auto page = viewer.GetPage(3);
        ASSERT_TRUE(page);
        // 210 mm / 25.4 * 96 = 793.7 and 297 mm / 25.4 * 96 = 1122.5, rounded to 794 and 1123.
        EXPECT_EQ(page->Width(), 794);  // A4 portrait at 96 pixels per inch
        EXPECT_EQ(page->Height(), 1123);
    }
    // A run without pages saves a header only, which a device does not load in place of what it
    // holds.
    TQRPrinter device;
    device.BeginDoc();
    device.EndDoc();
    const QString none = dir.filePath("none.vor");
    device.Save(none);
    EXPECT_EQ(testsupport::readFile(none).size(), 128);
    TQRPrinter viewer;
    // The device is stricter here than the page list, which loads such a file as an empty list.
    EXPECT_THROW(viewer.Load(none), EQRPageFileError);
    EXPECT_EQ(viewer.PageCount(), 0);
    EXPECT_FALSE(viewer.GetPage(1));
}

namespace {

// The paper and orientation a viewer recognises in a page file recorded on `paper`.
std::pair<TQRPaperSize, TPrinterOrientation> recognisedPaper(TQRPaperSize paper, TPrinterOrientation orientation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("paper.vor");
    TQRPrinter device;
    device.SetPaperSize(paper);
    device.SetOrientation(orientation);
    device.BeginDoc();
    // Nothing is drawn: the size of the empty page is enough to recognise the paper.
    device.NewPage();
    device.EndDoc();
    device.Save(path);
    TQRPrinter viewer;
    viewer.SetPaperSize(TQRPaperSize::Letter);
    // The viewer starts with the opposite orientation, so a match can only come from Load and not
    // from its earlier setting.
    viewer.SetOrientation(orientation == poPortrait ? poLandscape : poPortrait);
    viewer.Load(path);
    return {viewer.GetPaperSize(), viewer.GetOrientation()};
}

} // namespace

TEST(PageFile, LoadRecognisesThePaperOfTheFirstPageByTheFirstMatch)
{
    // A4 and Letter have look-alikes later in the table (A4Small, Note): the first match holds.
    const struct {
        TQRPaperSize paper;
        TPrinterOrientation orientation;
    } cases[] = {{TQRPaperSize::A4, poPortrait}, {TQRPaperSize::A4, poLandscape}, {TQRPaperSize::Letter, poPortrait},
                 {TQRPaperSize::A3, poLandscape}, {TQRPaperSize::A5, poPortrait}, {TQRPaperSize::B5, poLandscape}};
    for (const auto& c : cases) {
        const auto [paper, orientation] = recognisedPaper(c.paper, c.orientation);
        EXPECT_EQ(paper, c.paper) << QRPaperName(c.paper).toStdString();
        EXPECT_EQ(orientation, c.orientation) << QRPaperName(c.paper).toStdString();
    }
}
