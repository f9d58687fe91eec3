// Cabinet packing and unpacking, checked against cabextract and the gcab tool's cabinets, and
// the makecab/expand stand-ins with the command lines the document files use.
#include "platform/win/CabinetTools.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::fixturePath;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::writeFile;

namespace {

// Also the content of hello.txt in the fixture cabinets: 17 bytes 40 times over, 680 in all. A
// change here has to be matched in those files.
QByteArray hello()
{
    return QByteArray("Hello, cabinet.\r\n").repeated(40);
}

// A fixed pattern, 3, 10, 17 and so on, that passes 255 at index 36, goes on with 6 and repeats
// after 256 bytes. A byte depends on its position alone. The data.bin of the fixtures follows the
// same formula, so it cannot change here only.
QByteArray data(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + 3) % 256);
    return b;
}

// Only puts the path together. The file need not exist, and "missing.cab" relies on that.
QString cab(const char* name)
{
    return fixturePath(QStringLiteral("cab/") + QLatin1String(name));
}

// The System and Hidden filters bring in pipes, dangling links and dot files, so a stray temporary
// file shows up. Folders are left out, and a folder that does not exist gives an empty list. The
// sort goes by character code: capitals, then '_', then small letters, the order the expected
// lists use.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    names.sort();
    return names;
}

// Writes a few files, some with awkward names, and returns their paths.
QStringList makeSources(const QString& folder)
{
    QDir().mkpath(folder);
    // Callers count on this order: the settings at 0, the large picture at 1, the empty one at 2.
    const QStringList paths = {folder + QStringLiteral("/TEMP_LGD.ini"), folder + QStringLiteral("/STAMP1_FILE_00.bmp"),
                               folder + QStringLiteral("/LOGO_FILE_02.bmp")};
    writeFile(paths[0], QByteArray("[SETTING]\r\nVERSION=2\r\n\r\n"));
    writeFile(paths[1], data(70000));  // more than one 32 KB block
    writeFile(paths[2], QByteArray());  // an empty picture is a 0-byte member
    return paths;
}

TEST(Cabinet, CreatedCabinetIsValidForCabextract)
{
    QTemporaryDir dir;
    // Spaces, a semicolon, quotes, '#' and non-ASCII letters must pass as plain parts of a path,
    // both when the sources are opened and when their names are reduced.
    const QString src = dir.filePath(QStringLiteral("a folder; with 'odd' #chars 請求"));
    const QStringList files = makeSources(src);
    const QString out = dir.filePath(QStringLiteral("out dir/doc.lgd"));
    QDir().mkpath(dir.filePath(QStringLiteral("out dir")));
    UnicodeString error;
    ASSERT_TRUE(CabinetCreate(files, out, &error)) << error.toStdString();

    QByteArray text;
    // -t unpacks the members and checks them without writing files.
    EXPECT_EQ(runProgram(QStringLiteral("cabextract"), {QStringLiteral("-t"), out}, &text), 0) << text.toStdString();
    EXPECT_EQ(runProgram(QStringLiteral("cabextract"), {QStringLiteral("-l"), out}, &text), 0);
    for (const char* name : {"TEMP_LGD.ini", "STAMP1_FILE_00.bmp", "LOGO_FILE_02.bmp"})
        EXPECT_TRUE(text.contains(name)) << name << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("請求")) << "members carry bare names only";

    const QString check = dir.filePath(QStringLiteral("check"));
    // A second program unpacks the cabinet first, so a mistake shared by our writer and our reader
    // cannot cancel itself out.
    ASSERT_EQ(runProgram(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-d"), check, out}), 0);
    for (const QString& f : files)
        EXPECT_EQ(readFile(check + u'/' + QFileInfo(f).fileName()), readFile(f)) << f.toStdString();

    // Our own reader gives the same bytes back.
    const QString back = dir.filePath(QStringLiteral("back"));
    // The target folder has to be there before extraction. UnreadableCabinetsAreReported shows a
    // missing one being refused.
    QDir().mkpath(back);
    ASSERT_TRUE(CabinetExtractAll(out, back, &error)) << error.toStdString();
    EXPECT_EQ(filesIn(back), filesIn(check));
    for (const QString& f : files)
        EXPECT_EQ(readFile(back + u'/' + QFileInfo(f).fileName()), readFile(f));
}

TEST(Cabinet, FailedCreateReportsAndKeepsTheOldCabinet)
{
    QTemporaryDir dir;
    const QStringList files = makeSources(dir.filePath(QStringLiteral("src")));
    const QString out = dir.filePath(QStringLiteral("doc.lgd"));
    ASSERT_TRUE(writeFile(out, "old contents"));
    UnicodeString error;

    // The list begins with three files that exist, and one missing name must still fail the whole
    // cabinet and be named in the error.
    EXPECT_FALSE(CabinetCreate(files + QStringList{dir.filePath(QStringLiteral("missing.bmp"))}, out, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.bmp"))) << error.toStdString();
    EXPECT_FALSE(CabinetCreate({files[0], dir.filePath(QStringLiteral("src"))}, out, &error)) << "a folder";
    // Differs from the TEMP_LGD.ini in files[0] by case only, which makes the two one member name.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("temp_lgd.INI")), "x"));
    EXPECT_FALSE(CabinetCreate({files[0], dir.filePath(QStringLiteral("temp_lgd.INI"))}, out, &error))
        << "two members of one name";
    EXPECT_FALSE(CabinetCreate({}, out, &error));
    EXPECT_FALSE(CabinetCreate(files, dir.filePath(QStringLiteral("no/such/dir/x.cab")), &error));
    // Four of the failed calls above were aimed at this very file, and it must still hold its old
    // bytes.
    EXPECT_EQ(readFile(out), QByteArray("old contents"));
    // "src" does not appear because filesIn skips folders, and temp_lgd.INI was put there by the
    // test itself.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("doc.lgd"), QStringLiteral("temp_lgd.INI")}))
        << "no temporary file left behind";

    // The same path takes a good list, so the refusals above came from the sources and not from a
    // file that cannot be replaced.
    ASSERT_TRUE(CabinetCreate(files, out, &error));
    EXPECT_TRUE(readFile(out).startsWith("MSCF"));
}

// A fixture cabinet and the bytes its data.bin must have. The length differs between fixtures,
// while hello.txt is the same in the three.
struct Readable {
    const char* file;
    QByteArray dataBin;
};

// Lets GoogleTest name the fixture when a case fails, in place of dumping the struct's bytes.
void PrintTo(const Readable& r, std::ostream* os)
{
    *os << r.file;
}

// Two tests use these parameters, extraction to a folder and reading in memory, so a fixture
// listed once is put through both.
class CabinetCompressions : public ::testing::TestWithParam<Readable> {};

TEST_P(CabinetCompressions, ExtractsEveryMemberExactly)
{
    QTemporaryDir dir;
    UnicodeString error;
    ASSERT_TRUE(CabinetExtractAll(cab(GetParam().file), dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("data.bin"), QStringLiteral("hello.txt")}));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("hello.txt"))), hello());
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("data.bin"))), GetParam().dataBin);
}

// stored.cab and mszip.cab are written by the gcab tool; lzx.cab holds an LZX folder.
INSTANTIATE_TEST_SUITE_P(Fixtures, CabinetCompressions,
                         ::testing::Values(Readable{"stored.cab", data(3000)}, Readable{"mszip.cab", data(3000)},
                                           Readable{"lzx.cab", data(2000)}));

TEST(Cabinet, MemberNamesNeverLeadOutOfTheFolder)
{
    QTemporaryDir dir;
    // Two levels deep, so that a member escaping through ".." would land in "x", still inside the
    // temporary folder, where the test looks for it.
    const QString into = dir.filePath(QStringLiteral("x/y"));
    QDir().mkpath(into);
    UnicodeString error;
    ASSERT_TRUE(CabinetExtractAll(cab("paths.cab"), into, &error)) << error.toStdString();
    // The names are stored as "sub\inner.txt", "dir/nested.txt" and "../escape.txt". Only the part
    // after the last separator is kept, and both kinds of slash count as one.
    EXPECT_EQ(filesIn(into), (QStringList{QStringLiteral("escape.txt"), QStringLiteral("inner.txt"),
                                          QStringLiteral("nested.txt")}));
    EXPECT_EQ(readFile(into + QStringLiteral("/escape.txt")), QByteArray("escape"));
    EXPECT_TRUE(filesIn(dir.filePath(QStringLiteral("x"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(into + QStringLiteral("/sub")));

    // A name that is ".." once reduced is refused, and nothing of that cabinet is written.
    const QString other = dir.filePath(QStringLiteral("z"));
    QDir().mkpath(other);
    EXPECT_FALSE(CabinetExtractAll(cab("dotdot.cab"), other, &error));
    EXPECT_TRUE(error.contains(QStringLiteral(".."))) << error.toStdString();
    EXPECT_TRUE(filesIn(other).isEmpty());
}

TEST(Cabinet, NamesMatchWithoutCaseAndLinksAreNotFollowed)
{
    QTemporaryDir dir;
    const QString into = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(into);
    const QString outside = dir.filePath(QStringLiteral("victim.txt"));
    ASSERT_TRUE(writeFile(outside, "keep me"));
    // The link stands where the member other.txt has to go. Writing through it would overwrite
    // victim.txt, so extraction must put a regular file in its place.
    ASSERT_TRUE(QFile::link(outside, into + QStringLiteral("/other.txt")));
    UnicodeString error;
    // The last argument gives the spelling to write. A member whose name matches it without regard
    // to case goes to TEMP_LGD.ini, so two spellings end up in one file and not side by side.
    ASSERT_TRUE(CabinetExtractAll(cab("case.cab"), into, &error, {QStringLiteral("TEMP_LGD.ini")}))
        << error.toStdString();
    EXPECT_EQ(filesIn(into), (QStringList{QStringLiteral("TEMP_LGD.ini"), QStringLiteral("other.txt")}));
    EXPECT_EQ(readFile(into + QStringLiteral("/TEMP_LGD.ini")), QByteArray("second")) << "later member wins";
    EXPECT_FALSE(QFileInfo(into + QStringLiteral("/other.txt")).isSymLink());
    EXPECT_EQ(readFile(outside), QByteArray("keep me"));
}

TEST(Cabinet, UnreadableCabinetsAreReported)
{
    QTemporaryDir dir;
    for (const char* name : {"truncated.cab", "notcab.cab", "missing.cab"}) {
        UnicodeString error;
        EXPECT_FALSE(CabinetExtractAll(cab(name), dir.path(), &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
    UnicodeString error;
    // This cabinet can be read, as the tests of the compressions show, so the refusal is for the
    // target folder, which was not created.
    EXPECT_FALSE(CabinetExtractAll(cab("mszip.cab"), dir.filePath(QStringLiteral("nofolder")), &error));
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    // A terabyte that begins as a cabinet does is longer than any cabinet's header can say: refused
    // from its length, not read.
    QTemporaryDir elsewhere;
    // Kept in a folder of its own, because `dir` is the extraction target and has to stay empty
    // for the checks.
    const QString huge = elsewhere.filePath(QStringLiteral("huge.cab"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("MSCF", 4) == 4);
    file.close();
    // Growing the file this way sets its length without writing the bytes. Where the file system
    // does not take such a length, the checks are skipped. The header states a cabinet's length in
    // 32 bits, at most 4,294,967,295, far less than these 1,099,511,627,776 bytes.
    if (file.resize(1LL << 40)) {
        const testsupport::ReadCount read = testsupport::readBy([&] { EXPECT_FALSE(CabinetExtractAll(huge, dir.path(), &error)); });
        // A negative count means there is nothing to judge by. Without this line it would slip
        // through the upper bound that follows.
        ASSERT_GE(read.bytes, 0) << "the kernel counts no reads of this process";
        EXPECT_LE(read.bytes, 4) << "its signature and no more";
        EXPECT_TRUE(error.contains(QStringLiteral("allowed"))) << error.toStdString();
        EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    }
    QStringList names;
    // Listing gives the names as stored, separators and ".." included. The reduction to bare names
    // belongs to extraction.
    ASSERT_TRUE(CabinetList(cab("paths.cab"), &names, &error));
    EXPECT_EQ(names, (QStringList{QStringLiteral("sub\\inner.txt"), QStringLiteral("dir/nested.txt"),
                                  QStringLiteral("../escape.txt")}));
}

// The reading in memory gives what extraction to a folder gives, for every compression, and
// keeps only the members asked for, under the spelling asked for.
TEST_P(CabinetCompressions, ReadsTheMembersAskedForInMemory)
{
    QHash<UnicodeString, QByteArray> members;
    UnicodeString error;
    ASSERT_TRUE(CabinetReadMembers(readFile(cab(GetParam().file)), {QStringLiteral("DATA.BIN")}, &members, &error))
        << error.toStdString();
    // The whole key list is compared, so hello.txt, which was not asked for, must be absent, and
    // the key must have the capitals of the request.
    EXPECT_EQ(members.keys(), QStringList{QStringLiteral("DATA.BIN")});
    EXPECT_EQ(members.value(QStringLiteral("DATA.BIN")), GetParam().dataBin);
}

TEST(Cabinet, MemoryReadingRefusesWhatExtractionRefuses)
{
    QHash<UnicodeString, QByteArray> members;
    UnicodeString error;
    ASSERT_TRUE(CabinetReadMembers(readFile(cab("case.cab")), {QStringLiteral("TEMP_LGD.ini")}, &members, &error));
    EXPECT_EQ(members.value(QStringLiteral("TEMP_LGD.ini")), QByteArray("second")) << "later member wins";
    // Asked for by its reduced name, although the cabinet stores it as "../escape.txt".
    ASSERT_TRUE(CabinetReadMembers(readFile(cab("paths.cab")), {QStringLiteral("escape.txt")}, &members, &error));
    EXPECT_EQ(members.value(QStringLiteral("escape.txt")), QByteArray("escape"));

    // Refused even when the refused member is not among those asked for; nothing is handed out.
    for (const char* name : {"dotdot.cab", "truncated.cab", "notcab.cab"}) {
        // An entry left from before the call. With an empty hash the check below would pass even
        // if a refusal left the hash alone.
        members.insert(QStringLiteral("stale"), QByteArray("x"));
        // Otherwise the text of the previous failure could pass for a new one.
        error.clear();
        EXPECT_FALSE(CabinetReadMembers(readFile(cab(name)), {QStringLiteral("hello.txt")}, &members, &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
        EXPECT_TRUE(members.isEmpty()) << name;
    }
    EXPECT_FALSE(CabinetReadMembers(QByteArray(), {QStringLiteral("hello.txt")}, &members, &error));
}

TEST(Cabinet, PackedInMemoryReadsBackAndCabextractAgrees)
{
    QTemporaryDir dir;
    const QList<CabinetMember> members = {{QStringLiteral("TEMP_LGD.ini"), hello()},
                                          {QStringLiteral("STAMP1_FILE_00.bmp"), data(70000)},
                                          {QStringLiteral("LOGO_FILE_02.bmp"), QByteArray()}};
    for (bool compress : {true, false}) {
        QByteArray packed;
        UnicodeString error;
        ASSERT_TRUE(CabinetPack(members, &packed, &error, compress)) << error.toStdString();
        QHash<UnicodeString, QByteArray> back;
        ASSERT_TRUE(CabinetReadMembers(packed, {QStringLiteral("TEMP_LGD.ini"), QStringLiteral("STAMP1_FILE_00.bmp"),
                                                QStringLiteral("LOGO_FILE_02.bmp")},
                                       &back, &error));
        // The default "missing" tells an absent member from an empty one. Without it an absent
        // LOGO_FILE_02.bmp would come back as an empty array and equal its expected bytes.
        for (const CabinetMember& m : members)
            EXPECT_EQ(back.value(m.name, QByteArray("missing")), m.bytes) << m.name.toStdString() << compress;
    }
    const QString out = dir.filePath(QStringLiteral("doc.lgd"));
    UnicodeString error;
    ASSERT_TRUE(CabinetCreateFromMemory(members, out, &error)) << error.toStdString();
    QByteArray log;
    // cabextract creates "x" and unpacks there, which keeps its files apart from doc.lgd.
    ASSERT_EQ(runProgram(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-d"), dir.filePath(QStringLiteral("x")), out}, &log), 0)
        << log.constData();
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("x/STAMP1_FILE_00.bmp"))), data(70000));

    // Two members of one name (ASCII case ignored) are refused, and the file stays as it was.
    EXPECT_FALSE(CabinetCreateFromMemory({members[0], {QStringLiteral("temp_lgd.INI"), QByteArray("x")}}, out, &error));
    EXPECT_FALSE(error.isEmpty());
    // Neither a second file nor a leftover of the refused save may be here. The folder "x" is not
    // listed.
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("doc.lgd")});
}

// Reading a whole cabinet file takes regular files only; a pipe would otherwise be waited on.
TEST(Cabinet, ReadingAFileRefusesFoldersAndPipes)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.cab"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QByteArray bytes;
    UnicodeString error;
    for (const QString& path : {pipe, dir.path(), dir.filePath(QStringLiteral("missing.cab"))}) {
        error.clear();
        EXPECT_FALSE(CabinetReadFile(path, &bytes, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    // A regular file read through the same call must succeed and come back byte for byte, so the
    // refusals above are due to the kind of path.
    ASSERT_TRUE(CabinetReadFile(cab("mszip.cab"), &bytes, &error));
    EXPECT_EQ(bytes, readFile(cab("mszip.cab")));
}

TEST(CabinetTools, MakecabReadsADirectiveFileAndExpandUnpacksIt)
{
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    // The spaces matter for the list below, which gives the first and third path bare and the
    // second in quotes. Both forms must be taken as one whole path.
    const QStringList files = makeSources(dir.filePath(QStringLiteral("sources with spaces")));
    // The document writer's list: bare full paths, CR LF, code page 932; plus the settings
    // another writer may give.
    const QByteArray directives = QByteArray(".Set CabinetNameTemplate=_lg.cab\r\n"
                                             ".Set DiskDirectoryTemplate=.\r\n"
                                             ".Set Cabinet=on\r\n.Set Compress=on\r\n"
                                             ".Set CompressionType=MSZIP\r\n.Set MaxDiskSize=0\r\n"
                                             "; a comment\r\n") +
                                  files[0].toUtf8() + "\r\n\"" + files[1].toUtf8() + "\"\r\n" +
                                  files[2].toUtf8() + "\r\n";
    QDir().mkpath(work);
    ASSERT_TRUE(writeFile(work + QStringLiteral("/TEMP_FILE_LIST.tmp"), directives));
    UnicodeString message;
    // The list's name and the "." inside it are relative to the working folder passed here, so the
    // cabinet is looked for in "work" and not where the test program runs.
    ASSERT_EQ(RunMakecabTool(QStringLiteral("/F TEMP_FILE_LIST.tmp"), work, &message), 0) << message.toStdString();
    const QString made = work + QStringLiteral("/_lg.cab");
    QByteArray text;
    ASSERT_EQ(runProgram(QStringLiteral("cabextract"), {QStringLiteral("-l"), made}, &text), 0);
    EXPECT_TRUE(text.contains("STAMP1_FILE_00.bmp")) << text.toStdString();

    // Defaults: disk1/1.cab under the working folder.
    ASSERT_TRUE(writeFile(work + QStringLiteral("/plain.txt"), files.join(QStringLiteral("\r\n")).toUtf8()));
    // This list has paths only, no settings and no line end after the last one. It is named by a
    // full path in quotes.
    ASSERT_EQ(RunMakecabTool(QStringLiteral("/F \"") + work + QStringLiteral("/plain.txt\""), work, &message), 0)
        << message.toStdString();
    EXPECT_EQ(runProgram(QStringLiteral("cabextract"), {QStringLiteral("-t"), work + QStringLiteral("/disk1/1.cab")}),
              0);

    // expand with the reader's command line, relative to the working folder.
    const QString x = dir.filePath(QStringLiteral("x"));
    QDir().mkpath(x);
    // Copied into the folder expand works in, since the command line gives a bare name. That is
    // why the cabinet itself appears in the listing below.
    QFile::copy(made, x + QStringLiteral("/_lg.cab"));
    ASSERT_EQ(RunExpandTool(QStringLiteral("_lg.cab . -F:*"), x, &message), 0) << message.toStdString();
    EXPECT_EQ(filesIn(x), (QStringList{QStringLiteral("LOGO_FILE_02.bmp"), QStringLiteral("STAMP1_FILE_00.bmp"),
                                       QStringLiteral("TEMP_LGD.ini"), QStringLiteral("_lg.cab")}));
    EXPECT_EQ(readFile(x + QStringLiteral("/STAMP1_FILE_00.bmp")), readFile(files[1]));

    // A file filter and a destination folder.
    const QString y = dir.filePath(QStringLiteral("y"));
    QDir().mkpath(y);
    // The filter is in capitals and the files end in ".bmp", so it has to match without regard to
    // case, and TEMP_LGD.ini must stay behind. Both paths are full, so an empty working folder is
    // enough.
    ASSERT_EQ(RunExpandTool(QStringLiteral("\"") + made + QStringLiteral("\" \"") + y + QStringLiteral("\" -F:*.BMP"),
                            QString(), &message),
              0)
        << message.toStdString();
    EXPECT_EQ(filesIn(y), (QStringList{QStringLiteral("LOGO_FILE_02.bmp"), QStringLiteral("STAMP1_FILE_00.bmp")}));
}

TEST(CabinetTools, ToolFailuresAreReported)
{
    QTemporaryDir dir;
    // The list itself can be read, but the one file it names was not created, so the failure comes
    // from the source.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("list.txt")), dir.filePath(QStringLiteral("gone.ini")).toUtf8()));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("empty.txt")), "; nothing\r\n"));
    // `makecab` picks the tool. The parameters are the command line without the program's name,
    // run in the temporary folder.
    struct Case {
        bool makecab;
        QString parameters;
    };
    const Case cases[] = {
        {true, QStringLiteral("/F list.txt")},    // a source that does not exist
        {true, QStringLiteral("/F missing.txt")},  // no directive file
        {true, QStringLiteral("/F empty.txt")},    // no source at all
        {true, QString()},                         // no /F
        {true, QStringLiteral("/V1 /F list.txt")},  // an option we do not know
        {false, QStringLiteral("missing.cab . -F:*")},
        {false, QString()},
        {false, QStringLiteral("a b c")},
    };
    for (const Case& c : cases) {
        UnicodeString message;
        const int code = c.makecab ? RunMakecabTool(c.parameters, dir.path(), &message)
                                   : RunExpandTool(c.parameters, dir.path(), &message);
        // Both tools must answer failure with 1 and a text. The message starts empty for each
        // case, so one left by an earlier case cannot satisfy the check.
        EXPECT_EQ(code, 1) << c.parameters.toStdString();
        EXPECT_FALSE(message.isEmpty()) << c.parameters.toStdString();
    }
}

// Quotes group words and are dropped, so a"b c"d gives the one argument ab cd, and "" on its own
// gives an empty one. A backslash before a quote makes it literal, while elsewhere, as in C:\a
// b\list.tmp, backslashes stay as they are. Inside quotes a doubled quote stands for one: "a ""q""
// b" gives a "q" b.
TEST(CabinetTools, SplitsCommandLinesAsWindowsProgramsDo)
{
    struct Case {
        QString line;
        QStringList args;
    };
    const Case cases[] = {
        {QStringLiteral("_lg.cab . -F:*"), {QStringLiteral("_lg.cab"), QStringLiteral("."), QStringLiteral("-F:*")}},
        {QStringLiteral("  /F   \"C:\\a b\\list.tmp\"  "), {QStringLiteral("/F"), QStringLiteral("C:\\a b\\list.tmp")}},
        {QStringLiteral("\"\" x"), {QString(), QStringLiteral("x")}},
        {QStringLiteral("say\\\"hi\\\" \"a \"\"q\"\" b\""), {QStringLiteral("say\"hi\""), QStringLiteral("a \"q\" b")}},
        {QStringLiteral("a\"b c\"d"), {QStringLiteral("ab cd")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line.toStdString();
}

} // namespace
