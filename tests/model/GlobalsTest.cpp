// The program-wide objects: their state before the first window, and their construction and
// destruction order, watched from a fresh copy of this test program.
#include "model/Globals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

// Links the two tests: the parent sets this variable for the process it starts, and the child test
// runs its checks only when it finds it.
const char* const ChildVariable = "LEDGRIN_GLOBALS_CHILD";

// Runs in the child only: a pristine process, where nothing has touched the globals yet.
TEST(GlobalsChild, StartStateThenExit)
{
    // Skipping returns from the test here, so an ordinary run neither checks globals that other
    // tests may have changed nor fills them.
    if (!std::getenv(ChildVariable))
        GTEST_SKIP() << "runs only inside GlobalsLifetime.ConstructedInOrderAndDestroyedInReverseAfterMain";
    EXPECT_EQ(ZipTable.GetCount(), 0);
    EXPECT_EQ(ZipTable.GrowBy, 1024);
    EXPECT_FALSE(ZipTable.Sorted);
    EXPECT_TRUE(Document.FileName.isEmpty());
    EXPECT_EQ(Document.Compos.GetCount(), 0);
    EXPECT_FALSE(Document.Modified);
    EXPECT_EQ(Document.Version, 0);
    for (const typDocData& d : Document.Data) {
        EXPECT_TRUE(d.CustomerName.isEmpty());
        EXPECT_EQ(d.Rows.GetCount(), 0);
    }
    for (const typCompanyInfo& c : CompanyInfo)
        EXPECT_TRUE(c.CompanyName.isEmpty() && c.TaxRatio.isEmpty());
    EXPECT_EQ(RecentFiles.GetCount(), 0);
    EXPECT_FALSE(IsFirstRun);
    EXPECT_FALSE(OptionSettings.IsRemain || OptionSettings.BackupFile || OptionSettings.SetToday);
    EXPECT_EQ(OptionSettings.RateType[0], 0);
    EXPECT_EQ(InputHistory.GetCount(), 0);
    EXPECT_TRUE(MessageBoxCaption().isEmpty());

    // Fill them, so that the teardown has something to free (the leak check sees the rest).
    ZipTable.Add(new typZipEntry{"1000001", "a", "b", "c"});
    Document.Compos.Add(new typDocCompo());
    Document.Data[0].Rows.Add(new typDocRow());
    RecentFiles.Add(new UnicodeString("/a.lgd"));
    InputHistory.AddEntry(QString::fromUtf16(InputKeyName), "x");
    SetMessageCaption("caption");
    // Goes to stderr among the trace lines and divides construction from destruction. The leading
    // "=" lets the parent pick it out.
    std::fprintf(stderr, "=main\n");
}

// Starts this same program again with only the child test, then compares the marked lines of its
// stderr with the expected order.
TEST(GlobalsLifetime, ConstructedInOrderAndDestroyedInReverseAfterMain)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ChildVariable, "1");
    env.insert(GlobalsTraceVariable, "1");
    child.setProcessEnvironment(env);
    // Keeps the test framework's report on stdout apart from the trace on stderr.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // On Linux this link leads to the running program, whatever the working directory or the name
    // it was started by.
    const QString self = QFile::symLinkTarget("/proc/self/exe");
    child.start(self, {"--gtest_filter=GlobalsChild.StartStateThenExit"});
    // The -1 means no time limit. A child that could not be started also gives false here.
    ASSERT_TRUE(child.waitForFinished(-1));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    // Checked before the exit code, which means something only after a normal exit. The globals
    // are destroyed after main, so a crash in their teardown shows up here.
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << err.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString() << err.toStdString();

    QStringList trace;
    // Lines without one of the three marks are ignored, so other output on stderr does not disturb
    // the comparison.
    for (const QString& line : err.split('\n')) {
        if (line.startsWith('+') || line.startsWith('-') || line.startsWith('='))
            trace << line;
    }
    // The seven names after "=main" are those before it in reverse order. A new global object that
    // is traced needs a line in both halves.
    const QStringList expected = {
        "+ZipTable", "+Document", "+CompanyInfo", "+RecentFiles", "+IsFirstRun", "+OptionSettings",
        "+InputHistory", "=main", "-InputHistory", "-OptionSettings",
        "-IsFirstRun", "-RecentFiles", "-CompanyInfo", "-Document", "-ZipTable",
    };
    EXPECT_EQ(trace, expected) << err.toStdString();
}

} // namespace
