// The limits of a document file: pictures that do not compress save and open again, files
// beyond the limits are refused with the open document kept, a file of another kind is refused
// from its first bytes, and a document beyond the limits is not saved.
#include "model/DocFile.h"
#include "model/DocFileLimits.h"
#include "model/DocFileMessages.h"
#include "model/Globals.h"
#include "platform/graphics/Bitmap.h"
#include "platform/win/CabinetTools.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

namespace {

class DocFileLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        Document.ClearCompos();
        Document.ResetAllData();
        Document.FileName.clear();
        Document.Modified = false;
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    // A document file of the settings text `ini` and the pictures given by member name; long
    // members are stored as they are, which packs them far sooner.
    QString writeDoc(const char* name, const QByteArray& ini, const QList<CabinetMember>& pictures = {},
                     bool compress = true)
    {
        QList<CabinetMember> members{{DocIniMemberName(), ini}};
        members += pictures;
        QByteArray cabinet;
        UnicodeString error;
        EXPECT_TRUE(CabinetPack(members, &cabinet, &error, compress)) << error.toStdString();
        const QString file = path(QString::fromLatin1(name));
        EXPECT_TRUE(testsupport::writeFile(file, cabinet));
        return file;
    }

    // A document file whose one member, the settings text, is the last 64 bytes of a folder of
    // `blocks` blocks stored without bytes, each taken as 32 KB of zeros: 8 bytes of the file
    // for each 32 KB to unpack (tools/make_hostile_cabinet.py).
    QString farIntoAFolder(const char* name, int blocks) const
    {
        const QString file = path(QString::fromLatin1(name));
        QByteArray out;
        EXPECT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                          {testsupport::sourcePath(QStringLiteral("tools/make_hostile_cabinet.py")), file,
                                           QStringLiteral("far"), QStringLiteral("--blocks"), QString::number(blocks),
                                           QStringLiteral("--members"), QStringLiteral("1"), QStringLiteral("--size"),
                                           QStringLiteral("64"), QStringLiteral("--names"), QStringLiteral("doc"),
                                           QStringLiteral("--empty-blocks")},
                                          &out),
                  0)
            << out.constData();
        return file;
    }

    // Marks the open document, so that a refused open shows whether it changed.
    static void markOpenDocument()
    {
        Document.FileName = QStringLiteral("/docs/open.lgd");
        Document.Data[0].CustomerName = QStringLiteral("kept");
        Document.Data[0].Rows.Clear();
        Document.Data[0].Rows.Add(new typDocRow, true);
        Document.Data[0].Stamp1->SetSize(3, 2);
        Document.KindIndex = 2;
    }

    static void expectOpenDocumentKept()
    {
        EXPECT_EQ(Document.FileName, QStringLiteral("/docs/open.lgd"));
        EXPECT_EQ(Document.Data[0].CustomerName, QStringLiteral("kept"));
        EXPECT_EQ(Document.Data[0].Rows.GetCount(), 1);
        EXPECT_EQ(Document.Data[0].Stamp1->Width(), 3);
        EXPECT_EQ(Document.KindIndex, 2);
    }

    QTemporaryDir dir_;
    // What the data takes where a file holds none: no date, the company's tax ratio.
    typDocDataDefaults defaults_{false, QStringLiteral("10")};
};

QImage noise(int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

// A BMP info header declaring width × height pixels of 24 bits, with one byte of pixels: what
// decoding it would allocate is in the header alone.
QByteArray bmpHeader(int width, int height)
{
    QByteArray b("BM");
    const auto put32 = [&b](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    const auto put16 = [&b](quint32 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    put32(55);
    put32(0);
    put32(54);
    put32(40);
    put32(quint32(width));
    put32(quint32(height));
    put16(1);
    put16(24);
    for (int i = 0; i < 6; ++i)
        put32(0);
    return b.append('\0');
}

QByteArray settingsWithRows(int rows, const char* section = "DELIVERED-DOCDATA")
{
    QByteArray ini = QByteArray("[SETTING]\r\nPAPER_SIZE=A4P\r\nDOCKIND=BILL\r\nVERSION=2\r\n[") + section + "]\r\n";
    for (int n = 1; n <= rows; ++n)
        ini += QByteArray("D") + QByteArray::number(n).rightJustified(2, '0') + "=\"a\",\"b\",\"1\",\"2\",\"2\",\"c\"\r\n";
    return ini;
}

} // namespace

// Noise does not compress: its blocks are packed longer than they unpack, and the file must
// still open, here and in an independent tool.
TEST_F(DocFileLimitsTest, StampsOfRandomPixelsSaveAndOpenAgain)
{
    for (const int side : {64, 150, 200, 2048}) {
        SCOPED_TRACE(side);
        const QImage stamp = noise(side, quint32(side));
        Document.Data[0].Stamp1->SetImage(stamp);
        Document.Data[2].Logo->SetImage(noise(side / 2, 7));
        const QString file = path(QStringLiteral("noise-%1.lgd").arg(side));
        typDocSaveFailure failure;
        ASSERT_TRUE(SaveDocFile(Document, file, &failure)) << DocSaveFailureText(file, failure).toStdString();

        typDocument back;
        ASSERT_TRUE(LoadDocFile(back, file, defaults_));
        EXPECT_EQ(back.Data[0].Stamp1->Image().convertToFormat(QImage::Format_RGB32), stamp);
        EXPECT_EQ(back.Data[2].Logo->Width(), side / 2);
        QByteArray log;
        EXPECT_EQ(testsupport::runProgram(QStringLiteral("cabextract"), {QStringLiteral("-t"), file}, &log), 0)
            << log.constData();
    }
    // The same kind of file written by the gcab tool.
    typDocument fromTool;
    ASSERT_TRUE(LoadDocFile(fromTool, testsupport::fixturePath(QStringLiteral("lgd/noise-stamp.lgd")), defaults_));
    EXPECT_EQ(fromTool.Data[0].Stamp1->Width(), 128);
    EXPECT_EQ(fromTool.Data[0].CustomerName, QStringLiteral("印影"));
}

TEST_F(DocFileLimitsTest, FilesBeyondTheLimitsAreRefusedAndTheOpenDocumentKept)
{
    const auto pictures = [](int count, const QByteArray& bytes) {
        QList<CabinetMember> list;
        const QStringList names = DocFileMemberNames();
        for (int i = 1; i <= count; ++i)
            list.append({names[i], bytes});
        return list;
    };
    const QByteArray quarter = bmpHeader(4096, -2048);  // top-down, 2^23 pixels
    struct Case {
        const char* what;
        std::function<QString()> file;
        bool opens;
    };
    const Case cases[] = {
        {"the most rows in each kind",
         [&] { return writeDoc("rows.lgd", settingsWithRows(MaxDocRows) + settingsWithRows(MaxDocRows, "BILL-DOCDATA")); },
         true},
        {"one row too many in a kind", [&] { return writeDoc("rows+1.lgd", settingsWithRows(MaxDocRows + 1)); }, false},
        {"a settings text too long",
         [&] {
             return writeDoc("text.lgd", settingsWithRows(1) + ";" + QByteArray(qsizetype(MaxDocSettingsTextBytes), 'x'), {},
                             false);
         },
         false},
        {"a picture member too long",
         [&] {
             return writeDoc("member.lgd", settingsWithRows(1), pictures(1, QByteArray(qsizetype(MaxDocPictureBytes) + 1, '\0')),
                             false);
         },
         false},
        {"a picture of the most pixels",
         [&] { return writeDoc("4096.lgd", settingsWithRows(1), pictures(1, bmpHeader(4096, 4096))); }, true},
        {"a picture of more pixels",
         [&] { return writeDoc("4097.lgd", settingsWithRows(1), pictures(1, bmpHeader(4097, 4096))); }, false},
        {"a picture of more pixels in a core header",
         [&] {
             QByteArray core = bmpHeader(1, 1);
             core[14] = 12;
             core[18] = core[20] = char(0xff);  // 65,535 × 65,535
             core[19] = core[21] = char(0xff);
             return writeDoc("core.lgd", settingsWithRows(1), pictures(1, core));
         },
         false},
        {"a picture whose header no decoder takes, however large the size it names",
         [&] {
             QByteArray damaged = bmpHeader(1, 1);
             damaged[17] = 0x28;  // a header length of 0x28000028
             damaged[21] = 0x07;  // some 0x07000000 × 0x05000000 pixels
             damaged[25] = 0x05;
             return writeDoc("damaged.lgd", settingsWithRows(1), pictures(1, damaged));
         },
         true},
        {"pictures of the most pixels together",
         [&] { return writeDoc("four.lgd", settingsWithRows(1), pictures(4, quarter)); }, true},
        {"pictures of more pixels together",
         [&] { return writeDoc("five.lgd", settingsWithRows(1), pictures(5, quarter)); }, false},
        // The settings text far into its folder, so that the blocks up to it unpack to about
        // the members' limit.
        {"members whose blocks unpack to less than the members' limit",
         [&] { return farIntoAFolder("4600.lgd", 4600); }, true},
        {"members whose blocks unpack to more",
         [&] { return farIntoAFolder("4700.lgd", 4700); }, false},
        {"a file too long",
         [&] {
             const QString file = writeDoc("long.lgd", settingsWithRows(1));
             QFile(file).resize(qint64(MaxDocFileBytes) + 1);  // sparse: no disk is spent
             return file;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        markOpenDocument();
        const QString file = c.file();
        EXPECT_EQ(LoadDocFile(Document, file, defaults_), c.opens);
        if (c.opens)
            EXPECT_EQ(Document.FileName, file);
        else
            expectOpenDocumentKept();
    }
    EXPECT_FALSE(LoadDocBytes(Document, path(QStringLiteral("x.lgd")), QByteArray(qsizetype(MaxDocFileBytes) + 1, 'x'), defaults_));
}

// A large file is refused from its length and first bytes, without being read through.
TEST_F(DocFileLimitsTest, ALargeFileIsRefusedFromItsFirstBytes)
{
    const qint64 large = qint64(MaxDocFileBytes) * 2;
    for (const QByteArray& start : {QByteArray("PK\3\4"), QByteArray("MSCF")}) {
        SCOPED_TRACE(start.constData());
        const QString file = path(QStringLiteral("large.lgd"));
        ASSERT_TRUE(testsupport::writeFile(file, start));
        ASSERT_TRUE(QFile(file).resize(large));
        markOpenDocument();
        const qint64 before = testsupport::bytesReadSoFar();
        ASSERT_GE(before, 0) << "the kernel counts no reads of this process";
        EXPECT_FALSE(LoadDocFile(Document, file, defaults_));
        EXPECT_LT(testsupport::bytesReadSoFar() - before, 65536);
        expectOpenDocumentKept();
    }
}

// A document read from the members in a folder reads each no further than a document's largest
// member: a picture's file of 2 GB is not read, and leaves that picture empty.
TEST_F(DocFileLimitsTest, AMemberInAFolderLongerThanAnyIsNotRead)
{
    const QString folder = path(QStringLiteral("members"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testsupport::writeFile(folder + u'/' + DocIniMemberName(), settingsWithRows(1)));
    const QString stamp = folder + u'/' + DocPictureMemberName(DocPictureStamp1, 0);
    ASSERT_TRUE(testsupport::writeFile(stamp, bmpHeader(2, 2)));
    ASSERT_TRUE(QFile(stamp).resize(qint64(1) << 31));
    bool loaded = false;
    const testsupport::ReadCount read =
        testsupport::readBy([&] { loaded = LoadDocFolder(Document, path(QStringLiteral("x.lgd")), folder, defaults_); });
    ASSERT_GE(read.bytes, 0) << "the kernel counts no reads of this process";
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(Document.Data[0].Stamp1->Empty());
    EXPECT_LT(read.bytes, 1 << 20) << "the settings text and no more";
}

// What would not open again is not written: the old file stays as it was.
TEST_F(DocFileLimitsTest, ADocumentBeyondTheLimitsIsNotSaved)
{
    const QString file = path(QStringLiteral("doc.lgd"));
    ASSERT_TRUE(SaveDocFile(Document, file));
    const QByteArray before = testsupport::readFile(file);
    const std::function<void(typDocument&)> beyond[] = {
        [](typDocument& d) {
            for (int n = 0; n <= MaxDocRows; ++n)
                d.Data[1].Rows.Add(new typDocRow, true);
        },
        [](typDocument& d) { d.Data[2].Logo->SetSize(4097, 4096); },
    };
    for (const auto& make : beyond) {
        typDocument doc;
        make(doc);
        doc.FileName = QStringLiteral("/docs/old.lgd");
        doc.Modified = true;
        typDocSaveFailure failure;
        EXPECT_FALSE(SaveDocFile(doc, file, &failure));
        EXPECT_EQ(failure.Refusal.Fault, TFileFault::BeyondLimits);
        EXPECT_FALSE(failure.Detail.isEmpty()) << "the limit passed";
        EXPECT_EQ(doc.FileName, QStringLiteral("/docs/old.lgd"));
        EXPECT_TRUE(doc.Modified);
        EXPECT_EQ(testsupport::readFile(file), before);
    }
}
