// Merging registry editor exports into the registry file, and refusing damaged ones whole.
#include "platform/win/RegistryMerge.h"
#include "platform/win/RegistryStore.h"

#include "tests/common/RegistryTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Merges exports through the library call and through the ledgrin-regmerge program, then looks at
// the result either as a store snapshot or as the raw bytes of the settings file. Each test works
// on a ScopedRegistryFile, seeded where existing content matters. The failure cases compare the
// file's bytes before and after, because a refused export must leave no partial merge behind.
const QStringList HistoryPath = {QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software"), QStringLiteral("Brindlecove"),
                                 QStringLiteral("LedgrinFree"), QStringLiteral("history")};

} // namespace

TEST(RegistryMerge, AnExportInEitherEncodingJoinsWhatTheFileHolds)
{
    for (const char* name : {"free-history.reg", "free-history-utf16.reg"}) {
        SCOPED_TRACE(name);
        // Made anew on each pass, so the second encoding is merged into the seed and not into the
        // result of the first.
        testsupport::ScopedRegistryFile registry;
        registry.seed("Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\SETTING]\n\"IS_REMAIN\"=\"1\"\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinFree\\history\\0001]\n\"NoEdit\"=\"old\"\n\"Kept\"=\"yes\"\n");
        // NoEdit under 0001 already exists and is replaced, while Kept is not in the export and
        // must survive.
        EXPECT_EQ(MergeRegistryFile(testsupport::fixturePath(QStringLiteral("registry/") + QString::fromLatin1(name))), 25);

        const auto tree = RegistryStore::Snapshot();
        const TRegKeyNode* history = tree->FindKey(HistoryPath);
        ASSERT_NE(history, nullptr);
        // Five keys although 0001 was there beforehand: the export's 0001 joins the existing key
        // instead of adding a second one.
        ASSERT_EQ(history->SubKeys().size(), 5u);
        const TRegKeyNode& first = history->SubKeys()[0];
        EXPECT_EQ(RegistryDataText(first.FindValue(QStringLiteral("NoEdit"))->Data), QStringLiteral("No.15"));
        EXPECT_EQ(RegistryDataText(first.FindValue(QStringLiteral("Kept"))->Data), QStringLiteral("yes"));
        EXPECT_EQ(RegistryDataText(first.FindValue(QStringLiteral("NameEdit"))->Data), QStringLiteral("山田商店"));
        EXPECT_NE(tree->FindKey({QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software"), QStringLiteral("Brindlecove"),
                                 QStringLiteral("LedgrinPro"), QStringLiteral("SETTING")}),
                  nullptr);
    }
}

TEST(RegistryMerge, ADamagedExportIsNamedWithItsLineAndWritesNothing)
{
    testsupport::ScopedRegistryFile registry;
    const QByteArray before = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\A]\n\"x\"=\"1\"\n";
    registry.seed(before);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.reg"));
    testsupport::writeFile(path, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\B]\n\"y\"=\"2\"\n\"z\"=oops\n");
    try {
        MergeRegistryFile(path);
        // FAIL returns from the test at once, so the checks after the catch block run only when
        // the merge threw.
        FAIL() << "a damaged export was merged";
    } catch (const ERegistryException& e) {
        EXPECT_TRUE(e.Message.contains(path)) << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains(QStringLiteral("line 5"))) << e.Message.toStdString();
    }
    // Compares bytes, not parsed keys, so even a rewrite with the same meaning would show.
    EXPECT_EQ(registry.contents(), before);

    EXPECT_THROW(MergeRegistryFile(dir.filePath(QStringLiteral("missing.reg"))), ERegistryException);
    EXPECT_EQ(registry.contents(), before);
}

TEST(RegistryMerge, TheCommandReportsEachFile)
{
    testsupport::ScopedRegistryFile registry;
    const QString command = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/ledgrin-regmerge");
    // The program is a separate build target, so its absence skips the test instead of failing it.
    if (!QFileInfo::exists(command))
        GTEST_SKIP() << "ledgrin-regmerge is not built";
    QByteArray out;
    EXPECT_EQ(testsupport::runProgram(command, {testsupport::fixturePath(QStringLiteral("registry/free-history-utf16.reg"))}, &out), 0);
    EXPECT_TRUE(out.contains("25 values merged")) << out.toStdString();
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.reg"));
    testsupport::writeFile(broken, "REGEDIT4\n");
    // Taken after the successful merge, so the comparisons below also show that the 25 merged
    // values survive both refusals.
    const QByteArray before = registry.contents();
    EXPECT_EQ(testsupport::runProgram(command, {broken}, &out), 1);
    EXPECT_TRUE(out.contains(broken.toUtf8())) << out.toStdString();
    EXPECT_EQ(registry.contents(), before);
    // An export larger than a settings file may hold (a sparse file of 3 GB) is refused at once.
    const QString huge = dir.filePath(QStringLiteral("huge.reg"));
    testsupport::writeFile(huge, QByteArray());
    // Extends the empty file to 3 * 2^30 = 3221225472 bytes without writing data, so it takes up
    // almost no disk space where sparse files are supported. The shift is done in qint64 because
    // the result does not fit a 32-bit int.
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), qint64(3) << 30), 0);
    EXPECT_EQ(testsupport::runProgram(command, {huge}, &out), 1);
    // Checks the whole output, not a part of it, so any further line from the program fails the
    // test. The limit it names, 67108864 bytes, is 64 MiB.
    EXPECT_EQ(out, QStringLiteral("ledgrin-regmerge: Registry file '%1' is too large: 3221225472 bytes, more than the 67108864 a "
                                  "settings file may hold\n")
                       .arg(huge)
                       .toUtf8());
    EXPECT_EQ(registry.contents(), before);
}
