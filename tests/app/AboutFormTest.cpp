// The version box: the system and version texts, the loads read from fixture files, the
// timer's refresh, reopening, and the links.
#include "MainWindowSupport.h"
#include "ModalTestSupport.h"

#include "app/AboutForm.h"
#include "tests/common/TestSupport.h"
#include "app/ProductConfig.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/Timer.h"
#include "platform/win/RunningSystem.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/VersionInfo.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

using apptest::MainWindow;

namespace {

// The kernel's version without the distribution's build and flavour, as the version box shows it.
QString kernelVersion()
{
    // Keeps what stands before the first hyphen: 6.1.0-13-amd64 becomes 6.1.0.
    return QSysInfo::kernelVersion().section(u'-', 0, 0);
}

} // namespace

// Feeds made-up version records to OSVersionText, so the names can be checked on whatever system
// runs the test. Versions without a name, such as NT 10.0 or NT 4.1, must give an empty text.
TEST(AboutBox, SystemNamesByPlatformAndVersion)
{
    constexpr DWORD nt = VER_PLATFORM_WIN32_NT;
    constexpr DWORD w9x = VER_PLATFORM_WIN32_WINDOWS;
    // Only the low word of the build is shown: 0x0A280A28 gives 0x0A28, which is 2600, and
    // 0x040003B6 gives 0x03B6, which is 950. On NT the service pack stands between two spaces, so
    // an empty one leaves both. On Windows 95 a pack of "C" adds OSR2, but " C" with a leading
    // space does not.
    const struct {
        DWORD platform, major, minor, build;
        const char* pack;
        const char* text;
    } cases[] = {
        {nt, 10, 0, 19045, "", ""},
        {nt, 6, 1, 7601, "Service Pack 1", "Windows Vista Service Pack 1 (Build:7601)"},
        {nt, 6, 3, 9600, "", "Windows Vista  (Build:9600)"},
        {nt, 5, 1, 0x0A280A28, "", "Windows XP  (Build:2600)"},
        {nt, 5, 0, 2195, "Service Pack 4", "Windows 2000 Service Pack 4 (Build:2195)"},
        {nt, 5, 2, 3790, "", "Windows .NET Server  (Build:3790)"},
        {nt, 4, 0, 1381, "Service Pack 6", "Windows NT 4.0 Service Pack 6 (Build:1381)"},
        {nt, 4, 1, 1381, "", ""},
        {nt, 3, 51, 1057, "", "Windows NT 3.x  (Build:1057)"},
        {nt, 2, 0, 1, "", ""},
        {w9x, 4, 0, 0x040003B6, "C", "Windows 95 OSR2 (Build:950)"},
        {w9x, 4, 0, 950, " C", "Windows 95 (Build:950)"},
        {w9x, 4, 10, 2222, "A", "Windows 98 SE (Build:2222)"},
        {w9x, 4, 10, 1998, "", "Windows 98 (Build:1998)"},
        {w9x, 4, 90, 3000, "", "Windows ME (Build:3000)"},
        {VER_PLATFORM_WIN32s, 4, 0, 1, "", ""},
    };
    for (const auto& c : cases) {
        TOSVersionInfo info;
        info.dwPlatformId = c.platform;
        info.dwMajorVersion = c.major;
        info.dwMinorVersion = c.minor;
        info.dwBuildNumber = c.build;
        info.szCSDVersion = QString::fromLatin1(c.pack);
        EXPECT_EQ(TAboutBox::OSVersionText(info), QString::fromLatin1(c.text)) << c.major << "." << c.minor;
    }
}

// Replaces the program's version information with one case after another and reads the caption the
// box makes of it.
TEST(AboutBox, VersionTextsFromTheProgramFilesVersionInformation)
{
    MainWindow w;
    TAboutBox box(w.form.get());
    const struct {
        const char* fileVersion;  // nullptr: no FileVersion string
        const char* shown;
    } cases[] = {
        {"1.2.0.50", "Version 1.2.0 Build(50)"}, {"2.0", "Version 2 Build(0)"}, {"7", "Version 1.0"},
        {".5", "Version 1.0"},                   {"1.", "Version 1.0"},         {"", "Version 1.0"},
        {nullptr, "Version 1.0"},
    };
    for (const auto& c : cases) {
        TVersionResource resource;
        if (c.fileVersion)
            resource.FileVersion = QString::fromLatin1(c.fileVersion);
        SetProgramVersionResource(resource);
        box.GetVersionText();
        EXPECT_EQ(box.VerLbl->Caption(), QString::fromLatin1(c.shown)) << (c.fileVersion ? c.fileVersion : "(none)");
    }
    // Without a translation table the text stays; without any information it is the default.
    box.VerLbl->SetCaption(QStringLiteral("before"));
    TVersionResource noTable;
    noTable.Translation.reset();
    noTable.FileVersion = QStringLiteral("1.2.3.4");
    SetProgramVersionResource(noTable);
    box.GetVersionText();
    // The marker caption has survived, so the text was left alone and not reset to the default.
    EXPECT_EQ(box.VerLbl->Caption(), QStringLiteral("before"));
    SetProgramVersionMissing();
    box.GetVersionText();
    EXPECT_EQ(box.VerLbl->Caption(), QStringLiteral("Version 1.0"));
    // The replaced information is held outside the box, so it is put back before the real version
    // is compared, and later tests do not see the made-up one.
    ResetProgramVersionResource();
    box.GetVersionText();
    const QString build = BuildFileVersion();
    EXPECT_EQ(box.VerLbl->Caption(), QStringLiteral("Version %1 Build(%2)").arg(build.section(u'.', 0, 2), build.section(u'.', 3)));
}

// The box reads the version the build gave the program: the project's version and the build
// number, the count of commits that led to the checkout that was built.
TEST(AboutBox, ShowsTheProjectVersionAndTheBuildNumber)
{
    MainWindow w;
    // The expected version is read from the source tree's CMakeLists.txt at run time, so the test
    // needs no change when the project's version is raised.
    const QRegularExpressionMatch project =
        QRegularExpression(u"project\\(Ledgrin VERSION (\\d+\\.\\d+\\.\\d+)"_qs).match(QString::fromUtf8(testsupport::readFile(testsupport::sourcePath(u"CMakeLists.txt"_qs))));
    // Stops here if the pattern no longer fits, since the comparison below would otherwise work on
    // an empty capture.
    ASSERT_TRUE(project.hasMatch());
    TAboutBox box(w.form.get());
    box.GetVersionText();
    const QRegularExpressionMatch shown = QRegularExpression(u"^Version (\\d+\\.\\d+\\.\\d+) Build\\((\\d+)\\)$"_qs).match(box.VerLbl->Caption());
    ASSERT_TRUE(shown.hasMatch()) << box.VerLbl->Caption().toStdString();
    EXPECT_EQ(shown.captured(1), project.captured(1));
    QProcess git;
    git.start(u"git"_qs, {u"-C"_qs, testsupport::sourcePath(u"."_qs), u"rev-list"_qs, u"--count"_qs, u"HEAD"_qs});
    // Where git cannot be started or the tree is no repository, the count is not checked and the
    // test rests on the version alone.
    if (git.waitForFinished(-1) && git.exitCode() == 0) {
        // Commits made after the build only raise the count now.
        const int commits = QString::fromLatin1(git.readAllStandardOutput()).trimmed().toInt();
        EXPECT_GE(shown.captured(2).toInt(), 1);
        EXPECT_LE(shown.captured(2).toInt(), commits);
    }
}

// Points the box at small files in place of the system's own, then opens it twice. The second
// round must repeat the first exactly, which shows that closing leaves no old figures behind.
TEST(AboutBox, LoadsFromTheSystemFilesRefreshedWhileOpenAndTheProcessorShownAgainOnReopening)
{
    MainWindow w;
    const QString meminfo = w.path(QStringLiteral("meminfo"));
    const QString stat = w.path(QStringLiteral("stat"));
    testsupport::writeFile(meminfo, "MemTotal: 1000 kB\nMemAvailable: 250 kB\n");
    // These are the starting counters: 200 busy and 800 idle, 1000 in all. A load can only be
    // worked out from the difference to a later reading.
    testsupport::writeFile(stat, "cpu  100 0 100 800 0 0 0 0\n");
    SetMemInfoPath(meminfo);
    SetProcStatPath(stat);
    const QString osRelease = w.path(QStringLiteral("os-release"));
    testsupport::writeFile(osRelease, "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    SetOsReleasePath(osRelease);
    TAboutBox box(w.form.get());
    // The processor line is hidden until the box is shown, and is hidden again after it closes.
    EXPECT_FALSE(box.CPULbl->Visible());
    for (int showing = 0; showing < 2; ++showing) {
        apptest::RunModal(box, [&] {
            // The version reported has no Windows name, so the line names the system it runs on.
            EXPECT_EQ(box.OSLbl->Caption(), QStringLiteral("Debian GNU/Linux 12 (Kernel:%1)").arg(kernelVersion()));
            EXPECT_LE(box.OSLbl->Left() + box.OSLbl->Width(), box.Panel1->ClientWidth()) << "the line shows whole";
            EXPECT_TRUE(box.Timer->Enabled());
            EXPECT_EQ(box.Timer->Interval(), 500u);
            EXPECT_TRUE(box.CPULbl->Visible());
            EXPECT_TRUE(box.CPUProgressBar->Visible());
            EXPECT_EQ(box.CPULbl->Caption(), QStringLiteral("CPU使用率"));
            // The first tick covers the time since the box was shown.
            testsupport::writeFile(stat, "cpu  150 0 150 1100 0 0 0 0\n");
            // The handler is called directly, so the check need not wait for the 500 ms interval.
            // The total has grown from 1000 to 1400 and the idle part from 800 to 1100, so 100 of
            // 400 were busy, which is 25%. Memory has 250 of 1000 kB available, so 75% is in use.
            box.Timer->OnTimer(box.Timer);
            EXPECT_EQ(box.MemoryLbl->Caption(), QStringLiteral("メモリ使用率 75%"));
            EXPECT_EQ(box.MemoryProgressBar->Position(), 75);
            EXPECT_EQ(box.CPULbl->Caption(), QStringLiteral("CPU使用率 25%"));
            EXPECT_EQ(box.CPUProgressBar->Position(), 25);
            // A counter that cannot be read leaves the display as it was.
            testsupport::writeFile(stat, "nothing\n");
            testsupport::writeFile(meminfo, "MemTotal: 1000 kB\nMemAvailable: 500 kB\n");
            // The two readings are independent: memory moves to 50% although the processor line
            // cannot be parsed.
            box.Timer->OnTimer(box.Timer);
            EXPECT_EQ(box.MemoryLbl->Caption(), QStringLiteral("メモリ使用率 50%"));
            EXPECT_EQ(box.CPULbl->Caption(), QStringLiteral("CPU使用率 25%"));
            // The starting figures are written back so that the second showing begins from the
            // same counters and arrives at 25% and 75% again.
            testsupport::writeFile(stat, "cpu  100 0 100 800 0 0 0 0\n");
            testsupport::writeFile(meminfo, "MemTotal: 1000 kB\nMemAvailable: 250 kB\n");
            // Return on the OK button closes the box. Without it the modal run would not end.
            QTest::keyClick(box.OKButton->Widget(), Qt::Key_Return);
        });
        EXPECT_FALSE(box.Timer->Enabled());
        EXPECT_FALSE(box.CPULbl->Visible());
        EXPECT_FALSE(box.CPUProgressBar->Visible());
        EXPECT_TRUE(box.MemoryLbl->Visible());
    }
    // The paths are held outside the box, so they are set again here and later tests do not read
    // this test's files.
    SetMemInfoPath(QString());
    SetProcStatPath(QString());
    SetOsReleasePath(QString());
}

// Checks how the name is put together from the release file, and what is shown when there is none.
TEST(AboutBox, TheRunningSystemsNameFromItsReleaseFile)
{
    QTemporaryDir dir;
    // NAME and VERSION_ID together win over PRETTY_NAME, even when that comes first: the Ubuntu
    // case gives 22.04 and not 22.04.3 LTS. Values may stand in double quotes, single quotes or
    // none, and an escaped quote loses its backslash. A file with none of the keys gives an empty
    // name, just as a missing file does.
    const struct {
        const char* file;  // nullptr: no file
        const char* name;
    } cases[] = {
        {"PRETTY_NAME=\"Ubuntu 22.04.3 LTS\"\nNAME=\"Ubuntu\"\nVERSION_ID=\"22.04\"\nVERSION=\"22.04.3 LTS (Jammy Jellyfish)\"\n",
         "Ubuntu 22.04"},
        {"# a comment\nNAME='Fedora Linux'\nVERSION_ID=39\n", "Fedora Linux 39"},
        {"NAME=\"Arch Linux\"\nPRETTY_NAME=\"Arch Linux\"\n", "Arch Linux"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" OS\"\n", "Say \"hi\" OS"},
        {"garbage without keys\n", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("os-release"));
        // The cases share one path, so the last file has to go first. Otherwise the case without a
        // file would read the one before it.
        QFile::remove(path);
        if (c.file)
            testsupport::writeFile(path, c.file);
        EXPECT_EQ(DistributionName(path), QString::fromUtf8(c.name)) << (c.file ? c.file : "(no file)");
    }
    // Without a distribution the kernel names the system.
    SetOsReleasePath(dir.filePath(QStringLiteral("missing")));
    EXPECT_EQ(RunningSystemText(), QStringLiteral("Linux (Kernel:%1)").arg(kernelVersion()));
    SetOsReleasePath(QString());
}

TEST(AboutBox, ThePictureAreaShowsTheProgramsIcon)
{
    MainWindow w;
    TAboutBox box(w.form.get());
    apptest::RunModal(box, [&] {
        // The icon's Left and Top count from its parent, so the parent's widget is grabbed and the
        // icon's area is then looked up in that picture.
        const QImage shown = box.ProgramIcon->Parent()->Widget()->grab().toImage();
        const QRect area(box.ProgramIcon->Left(), box.ProgramIcon->Top(), box.ProgramIcon->Width(), box.ProgramIcon->Height());
        // The icon's sheet is white and its seal vermilion, on the area's pale ground.
        int white = 0, seal = 0;
        // QRect's bottom and right are the last row and column inside the area, hence the
        // comparisons with "less or equal".
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                white += c == Qt::white;
                // The seal is matched by a range and not by one exact colour, so shades of it
                // count too.
                seal += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        // At least about a twelfth of the area must be white: an area of 48 by 48 has 2304 pixels,
        // so more than 192 of them.
        EXPECT_GT(white, area.width() * area.height() / 12);
        EXPECT_GT(seal, 50);
        QTest::keyClick(box.OKButton->Widget(), Qt::Key_Return);
    });
}

TEST(AboutBox, TheLinksOpenTheMakersPagesAndTheMenuShowsTheBox)
{
    MainWindow w;
    SetHomePageAddress(QStringLiteral("https://maker.example"));
    TAboutBox box(w.form.get());
    // The address changes after the box is made, yet the links below are still expected at the
    // first one, so the box must have taken it when it was built.
    SetHomePageAddress(QStringLiteral("https://www.brindlecove.co.jp/"));
    EXPECT_EQ(box.URLLabel->Cursor(), crHandPoint);
    EXPECT_EQ(box.URLLabel->Font()->Color(), clBlue);
    EXPECT_TRUE(box.Label6->Font()->Style().Contains(fsUnderline));
    apptest::RunModal(box, [&] {
        for (TLabel* link : {box.URLLabel, box.Label6}) {
            // The click goes to the parent's widget, in its coordinates, at the middle of the
            // label.
            const QPoint centre(link->Left() + link->Width() / 2, link->Top() + link->Height() / 2);
            QTest::mouseClick(link->Parent()->Widget(), Qt::LeftButton, Qt::NoModifier, centre);
        }
        w.desktopOpens = false;
        box.URLLabelClick(box.URLLabel);  // a failure is not reported
    });
    // The first address had no closing slash, and the box is expected to add it. URLLabel opens
    // the start page and Label6 the Ledgrin page below it. The third entry is the failed attempt,
    // which is recorded as well.
    EXPECT_EQ(w.opened, (QStringList{QStringLiteral("https://maker.example/"), QStringLiteral("https://maker.example/Ledgrin/"),
                                     QStringLiteral("https://maker.example/")}));
    EXPECT_TRUE(w.boxTexts().isEmpty());

    bool shown = false;
    // Queued before the menu is chosen, because that call returns only after the box has closed.
    // The timer fires inside the box's own message loop, notes whether this very box is visible
    // and closes it through its modal result.
    QTimer::singleShot(0, [&] {
        shown = box.Visible();
        box.SetModalResult(mrOk);
    });
    w.chooseMenu({QStringLiteral("ヘルプ(&H)"), QStringLiteral("バージョン情報(&A)")});
    EXPECT_TRUE(shown);
}
