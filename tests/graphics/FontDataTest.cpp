// Font data for the PDF writer: which file draws a face, the values read from its tables, faces
// cut out of a collection, and files that cannot be read.
#include "platform/graphics/FontData.h"

#include "tests/common/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// These are installed system fonts, and the expected names and widths below belong to these very
// files.
const QString kGothic = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
const QString kSans = QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
const QString kSerifBold = QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf");

// A file that cannot be opened gives an empty array, the same as an empty file, so a caller that
// needs the content has to check for it.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Opening for writing already creates or truncates the file, which is all an empty array
    // needs. Otherwise a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && (bytes.isEmpty() || file.write(bytes) == bytes.size());
}

// Font files store numbers with the high byte first: 0x7FFFFFF0 becomes 7F FF FF F0. The four
// bytes at the position must already exist, as they are overwritten in place.
void putBe32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = char((v >> (24 - 8 * k)) & 0xFF);
}

// The position of a table's directory record in a plain font file.
qsizetype recordOf(const QByteArray& font, const char* tag)
{
    // The table count is a 16-bit number at offset 4. The casts to quint8 keep bytes above 0x7F
    // from turning negative where char is signed.
    const int tables = (quint8(font[4]) << 8) | quint8(font[5]);
    for (int i = 0; i < tables; ++i) {
        // Records of 16 bytes follow the 12-byte header, each holding tag, checksum, offset and
        // length. The tests therefore patch a table's offset at +8 and its length at +12.
        if (font.mid(12 + 16 * i, 4) == tag)
            return 12 + 16 * i;
    }
    // Callers add a field's position to the result without testing for -1, so the tag must be one
    // the font has.
    return -1;
}

} // namespace

TEST(FontData, LocatesFacesByTheProgramsRulesAndLanguage)
{
    struct Case {
        const char* face;
        int charset;
        const char* file;  // the file name expected, or "" for any Japanese face
    } cases[] = {
        {"IPAGothic", 128, "ipag.ttf"},
        {"ＭＳ 明朝", 128, "ipam.ttf"},
        {"ＭＳ Ｐゴシック", 1, "ipagp.ttf"},
        {"Arial", 0, "LiberationSans-Regular.ttf"},
        {"Arial", 128, ""},
    };
    for (const Case& c : cases) {
        // The two flags ask for bold and italic. Character set 128 is Shift-JIS, 1 the default and
        // 0 ANSI, so the two Arial rows differ only in the language wanted.
        const TFontFileRef ref = LocateFontFile(QString::fromUtf8(c.face), false, false, c.charset);
        if (*c.file) {
            EXPECT_EQ(QFileInfo(ref.FileName).fileName(), QString::fromLatin1(c.file)) << c.face;
        } else {
            // A Japanese character set asks for a face that draws Japanese, whatever the family.
            const TFontData data(QString::fromUtf8(c.face), ref);
            // Glyph 0 is the one drawn for a missing character, so any other index means the face
            // really has this one.
            EXPECT_NE(data.GlyphIndex(U'請'), 0u) << c.face << " " << ref.FileName.toStdString() << " " << ref.FaceIndex;
        }
    }
    EXPECT_FALSE(LocateFontFile(QStringLiteral("No Such Face Anywhere"), true, true, 0).FileName.isEmpty())
        << "a face not installed gets fontconfig's match";
    EXPECT_TRUE(LocateFontFile(QStringLiteral("Arial"), true, false, 0).FileName.endsWith(QStringLiteral("LiberationSans-Bold.ttf")));
}

TEST(FontData, MetricsAtAThousandUnitsToTheEm)
{
    const TFontData gothic(QStringLiteral("IPAGothic"), {kGothic, 0});
    EXPECT_TRUE(gothic.Embeddable());
    EXPECT_EQ(gothic.CharWidth(U'A'), 500);
    EXPECT_EQ(gothic.CharWidth(U'請'), 1000);
    EXPECT_EQ(gothic.CharWidth(U'ｱ'), 500);
    EXPECT_GT(gothic.Ascent(), 800);
    // Descent is measured upwards from the baseline and so is negative. The box below runs left,
    // bottom, right, top.
    EXPECT_LT(gothic.Descent(), -50);
    EXPECT_EQ(gothic.ItalicAngle(), 0.0);
    const std::array<int, 4> box = gothic.BBox();
    EXPECT_LT(box[0], 0);
    EXPECT_GE(box[2], 1000);
    EXPECT_GT(box[3], 800);
    EXPECT_EQ(gothic.FaceBytes(), readFile(kGothic)) << "a plain file is embedded whole";

    const TFontData sans(QStringLiteral("Arial"), {kSans, 0});
    // The file has 2048 units to the em, so the advance of 1366 for "A" gives 1366 * 1000 / 2048 =
    // 667, and the space's 569 gives 278.
    EXPECT_EQ(sans.CharWidth(U'A'), 667);
    EXPECT_EQ(sans.CharWidth(U' '), 278);
    // The PostScript name comes from the font file, not from the face name "Arial" passed in.
    EXPECT_EQ(sans.PostScriptName(), "LiberationSans");
}

TEST(FontData, CutsAFaceOutOfACollection)
{
    QTemporaryDir dir;
    const QString ttc = dir.filePath(QStringLiteral("two.ttc"));
    QByteArray out;
    // Faces are numbered in the order of the arguments, so the sans font is face 0 and the bold
    // serif face 1.
    const int rc = testsupport::runProgram(
        QStringLiteral("/usr/bin/python3"),
        {testsupport::sourcePath(QStringLiteral("tools/make_font_collection.py")), ttc, kSans, kSerifBold}, &out);
    if (rc != 0)
        GTEST_SKIP() << "python3-fonttools is needed to build the collection: " << out.toStdString();
    const QByteArray collection = readFile(ttc);
    ASSERT_TRUE(LooksLikeSfnt(collection));
    const TSfntFace second = ReadSfntFace(collection, 1);
    EXPECT_TRUE(second.TrueTypeOutlines);
    // The cut face starts with the TrueType version number instead of the collection's "ttcf" tag.
    // The length is given because the literal contains zero bytes, where a plain string would end.
    EXPECT_EQ(second.Bytes.left(4), QByteArray("\0\1\0\0", 4));
    EXPECT_THROW(ReadSfntFace(collection, 2), EFontDataError);
    EXPECT_THROW(ReadSfntFace(collection, -1), EFontDataError);

    // The cut face stands alone: FreeType reads it as the second font, with its own widths.
    const QString cut = dir.filePath(QStringLiteral("cut.ttf"));
    ASSERT_TRUE(writeFile(cut, second.Bytes));
    const TFontData fromCut(QStringLiteral("Serif"), {cut, 0});
    const TFontData original(QStringLiteral("Serif"), {kSerifBold, 0});
    EXPECT_EQ(fromCut.PostScriptName(), "LiberationSerif-Bold");
    for (const char32_t c : {U'A', U'W', U'i', U'1'})
        EXPECT_EQ(fromCut.CharWidth(c), original.CharWidth(c));
    EXPECT_EQ(fromCut.BBox(), original.BBox());

    // Loading face 1 straight from the collection must give the same bytes and widths as cutting
    // it out first.
    const TFontData inCollection(QStringLiteral("Serif"), {ttc, 1});
    EXPECT_EQ(inCollection.FaceBytes(), second.Bytes);
    EXPECT_EQ(inCollection.CharWidth(U'W'), original.CharWidth(U'W'));
}

TEST(FontData, BrokenFilesRaiseTheErrorNamingFaceAndFile)
{
    QTemporaryDir dir;
    const QByteArray good = readFile(kSans);
    ASSERT_FALSE(good.isEmpty());
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray outside = good;
    // This offset lies far past the end of the file. It is also so close to the signed 32-bit
    // limit that adding a length of 16 or more would overflow a signed sum.
    putBe32(outside, recordOf(outside, "glyf") + 8, 0x7FFFFFF0u);
    QByteArray longer = good;
    // The table keeps its real offset but claims the length of the whole file, so it starts inside
    // and ends outside.
    putBe32(longer, recordOf(longer, "head") + 12, quint32(good.size()));
    QByteArray shortOs2 = good;
    putBe32(shortOs2, recordOf(shortOs2, "OS/2") + 12, 20);
    QByteArray manyTables = good.left(12);
    // The high byte of the table count makes it at least 0xFF00 = 65280 records, while the file
    // ends right after the header.
    manyTables[4] = char(0xFF);
    // A collection's face of four thousand tables, each the whole file, besides its head table:
    // cutting it out would copy the file four thousand times.
    QByteArray repeated("ttcf\0\1\0\0\0\0\0\1\0\0\0\x10\0\1\0\0\x0F\xA0\0\0\0\0\0\0", 28);
    // The parts are a 16-byte collection header with one face offset, a 12-byte face header, 4000
    // records of 16 bytes and a 54-byte head table: 64082 bytes in all. Copying 3999 tables of
    // that size would take about 256 MB.
    const quint32 repeatedSize = 28 + 4000 * 16 + 54;
    for (int i = 0; i < 4000; ++i) {
        QByteArray record(16, '\0');
        if (i == 0) {
            record.replace(0, 4, "head");
            putBe32(record, 8, repeatedSize - 54);
            putBe32(record, 12, 54);
        } else {
            record.replace(0, 4, "xxxx");
            // The offset stays 0, so each such table lies exactly within the file and a bounds
            // check alone would accept it.
            putBe32(record, 12, repeatedSize);
        }
        repeated += record;
    }
    QByteArray head(54, '\0');
    // Offset 18 of the head table holds the units to the em, here 1000, stored as the bytes 03 E8.
    head[18] = char(1000 >> 8);
    head[19] = char(1000 & 0xFF);
    repeated += head;
    EXPECT_THROW(ReadSfntFace(repeated, 0), EFontDataError);
    const Case cases[] = {
        {"truncated", good.left(300)},
        {"garbage", QByteArray(4000, 'x')},
        {"empty", QByteArray()},
        {"table outside", outside},
        {"table running past the end", longer},
        {"OS2 too short", shortOs2},
        {"directory outside", manyTables},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".ttf"));
        ASSERT_TRUE(writeFile(path, c.bytes)) << c.name;
        // The exception is caught by hand because its message is checked too: it must name both
        // the face and the file. Reaching the line after the constructor is itself a failure.
        try {
            TFontData data(QStringLiteral("Broken Face"), {path, 0});
            ADD_FAILURE() << c.name << " was read";
        } catch (const EFontDataError& e) {
            EXPECT_TRUE(e.Message.startsWith(QStringLiteral("GetFontData error"))) << e.what();
            EXPECT_TRUE(e.Message.contains(QStringLiteral("Broken Face"))) << e.what();
            EXPECT_TRUE(e.Message.contains(path)) << e.what();
        }
    }
    EXPECT_THROW(TFontData(QStringLiteral("Missing"), {dir.filePath(QStringLiteral("none.ttf")), 0}), EFontDataError);
    // A pipe in a face's place is refused at once, waiting for no writer.
    const QString pipe = dir.filePath(QStringLiteral("pipe.ttf"));
    // Opening a pipe for reading normally blocks until something opens it for writing, so a loader
    // that did so would hang the test rather than fail it.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_THROW(TFontData(QStringLiteral("Pipe"), {pipe, 0}), EFontDataError);
}

TEST(FontData, PrivateFilesComeFirst)
{
    AddPrivateFontFile(QStringLiteral("My Face"), {kSerifBold, 0});
    // The lookup ignores case, and the private file wins even for a Japanese character set, which
    // would otherwise ask for a Japanese face.
    EXPECT_EQ(LocateFontFile(QStringLiteral("my face"), false, false, 128).FileName, kSerifBold);
    RemovePrivateFontFile(QStringLiteral("My Face"));
    EXPECT_NE(LocateFontFile(QStringLiteral("My Face"), false, false, 0).FileName, kSerifBold);
}

TEST(FontData, AFaceIsLoadedOnceUntilItsFileChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("face.ttf"));
    ASSERT_TRUE(QFile::copy(kSans, path));
    // Registering the temporary copy lets Load find it by face name, so the test can replace the
    // file behind that name.
    AddPrivateFontFile(QStringLiteral("Reused Face"), {path, 0});
    const auto first = TFontData::Load(QStringLiteral("Reused Face"), false, false, 0);
    // This compares the pointers, not the contents: the second call must hand out the very same
    // object.
    EXPECT_EQ(TFontData::Load(QStringLiteral("Reused Face"), false, false, 0), first);

    // Another font put in its place is read anew.
    ASSERT_TRUE(QFile::remove(path));
    // QFile::copy does not overwrite an existing file, so the old one has to be removed first.
    ASSERT_TRUE(QFile::copy(kSerifBold, path));
    const auto second = TFontData::Load(QStringLiteral("Reused Face"), false, false, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->PostScriptName(), "LiberationSerif-Bold");
    // The face loaded earlier stays usable and keeps its old values after its file was replaced.
    EXPECT_NE(first->PostScriptName(), second->PostScriptName());

    // A file gone raises the error again rather than handing out the face it had.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_THROW(TFontData::Load(QStringLiteral("Reused Face"), false, false, 0), EFontDataError);
    // The registration outlives this test's objects, so it is taken back to keep later lookups
    // from finding a deleted file.
    RemovePrivateFontFile(QStringLiteral("Reused Face"));
}
