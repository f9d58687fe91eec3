// The roads by which a text reached the user with an English sentence in it, driven as a user
// drives them: the real window offscreen (the preview's tool buttons, the PDF and preview
// commands, the start), and the program and the merge command run as a terminal runs them. On a Japanese
// desktop no box or line holds a run of English words; on a plain one the system's reasons and
// the terminal's commands speak English. CTest runs these tests on both (tests/CMakeLists.txt).
#include "MainWindowSupport.h"
#include "ModalTestSupport.h"
#include "PicturePageSupport.h"
#include "PrintTestSupport.h"

#include "platform/gui/CommandLine.h"
#include "platform/gui/ToolBar.h"
#include "report/device/QRPrinter.h"
#include "report/preview/QRSearchDlg.h"
#include "report/preview/QRStandardPreview.h"
#include "tests/common/DesktopLanguage.h"
#include "tests/common/SmallDisk.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <sys/stat.h>
#include <functional>
#include <vector>

using apptest::MainWindow;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The first run of two or more words of ASCII letters in `text`, outside the names a message
// quotes (paths and keys in [], faces in フォント「」, printers in "") and the program's and the
// command's names; empty when there is none.
QString englishRun(QString text)
{
    static const QRegularExpression quoted(QStringLiteral("\\[[^\\]]*\\]|フォント「[^」]*」|\"[^\"]*\""));
    static const QRegularExpression names(QStringLiteral("ledgrin(-regmerge)?"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression run(QStringLiteral("[A-Za-z]+(?:[ \\t]+[A-Za-z]+)+"));
    text.remove(quoted).remove(names);
    const QRegularExpressionMatch m = run.match(text);
    return m.hasMatch() ? m.captured() : QString();
}

// One road: what it is, what the user does, and a text the user must read in what is said (the
// file it is about), if any.
struct Road {
    const char* what;
    std::function<QStringList()> run;
    QString names;
};

// Runs every road: each says something, names what it must, and on a Japanese desktop holds no
// English sentence.
void expectEveryRoadSaysItWithoutEnglish(const std::vector<Road>& roads)
{
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const QStringList texts = road.run();
        EXPECT_FALSE(texts.isEmpty()) << "nothing was said";
        if (!road.names.isEmpty()) {
            EXPECT_TRUE(texts.join(u'\n').contains(road.names)) << texts.join(u'\n').toStdString();
        }
        if (!testsupport::desktopIsJapanese())
            continue;
        for (const QString& text : texts)
            EXPECT_EQ(englishRun(text), QString()) << text.toStdString();
    }
}

// A tool button of the preview clicked where it lies on its bar.
void clickTool(TToolButton* button)
{
    QTest::mouseClick(button->Parent()->Widget(), Qt::LeftButton, {},
                      QPoint(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2));
}

std::int32_t readInt32(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::uint8_t(bytes[at + i]);
    return std::int32_t(v);
}

void putInt32(QByteArray& bytes, qsizetype at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(std::uint32_t(value) >> (8 * i) & 0xFF);
}

// The page file of one page `onePage` (as the preview saves it, pictures uncoded) with a second
// page whose records are sound but whose picture has no end: the record of page 1 again, its
// metafile's last record turned into another kind.
QByteArray withDamagedSecondPage(const QByteArray& onePage)
{
    const qsizetype start = 128;  // the header's size
    const std::int32_t end = readInt32(onePage, start + 4);
    QByteArray second = onePage.mid(start, end - start);
    putInt32(second, 0, 2);
    putInt32(second, 4, end + std::int32_t(second.size()));
    putInt32(second, second.size() - 4, end);
    putInt32(second, second.size() - 4 - 20, 77);  // the end-of-file record (20 bytes) is one no more
    QByteArray file = onePage.left(end) + second;
    putInt32(file, 8, 2);  // the header's page count
    return file;
}

// Runs a program of the build as a terminal on this desktop runs it (the test's own locale), with
// `environment` added and the names in `unset` taken out; its output, a line a text.
QStringList terminalLines(const QString& program, const QStringList& args, const QMap<QString, QString>& environment,
                          const QStringList& unset = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    for (const QString& name : unset)
        env.remove(name);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(testsupport::Patience))
        return {QStringLiteral("could not start ") + program};
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QString builtProgram(const char* name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/") + QString::fromLatin1(name);
}

} // namespace

// A page file whose second picture is damaged, loaded in the preview and then printed, copied and
// searched; and a start whose settings hold a value of another type than the program reads.
TEST(DesktopLanguageMessages, TheWindowsRoadsSayNoEnglishSentence)
{
    const QTemporaryDir files;
    const QString saved = files.filePath(QStringLiteral("page.VOR")), damaged = files.filePath(QStringLiteral("damaged.VOR"));
    const testsupport::ScopedRegistryFile startSettings;
    const std::vector<Road> roads = {
        {"a page file whose second picture is damaged, loaded, printed, copied and searched in the preview",
         [&] {
             MainWindow w;
             w.answers.push_back({saved});
             w.answers.push_back({damaged});
             const apptest::ScopedPdfPrinter printer(w.path(QStringLiteral("printed.pdf")));
             apptest::whileModal<TQRStandardPreview>([&] { w.click(w.form->PrintBtn); }, [&](TQRStandardPreview* preview) {
                 clickTool(preview->SaveReport);
                 EXPECT_TRUE(writeFile(damaged, withDamagedSecondPage(readFile(saved))));
                 clickTool(preview->LoadReport);
                 clickTool(preview->Print);
                 clickTool(preview->copybutton);
                 apptest::whileModal<TSearchDlg>([&] { clickTool(preview->FindButton); },
                                                 [](TSearchDlg* search) { search->Edit1->SetText(QStringLiteral("請求")); });
             });
             return w.boxTexts();
         },
         damaged},
        {"a start whose settings hold the company's name as a number",
         [&] {
             startSettings.seed("Windows Registry Editor Version 5.00\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\COMPANY_INFO_01]\r\n"
                                "\"COMPANYNAME\"=dword:00000001\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\SYSTEM_SETTING]\r\n\"IS_FIRST\"=\"0\"\r\n");
             const TMessageBoxScript boxes;
             SetCommandLineArguments({});
             Document.ClearCompos();
             Document.FileName.clear();
             {
                 TMainForm form(nullptr);
                 form.Show();
                 form.Close();
             }
             ResetCommandLineArguments();
             // The next test starts from an empty document and the options' defaults.
             Document.ClearCompos();
             Document.ResetAllData();
             Document.Modified = false;
             OptionSettings = typOptionSettings();
             QStringList texts;
             for (const auto& box : boxes.Boxes())
                 texts << box.Text;
             return texts;
         },
         startSettings.path()},
    };
    expectEveryRoadSaysItWithoutEnglish(roads);
}

// The PDF button and the preview of a page larger than the memory a run keeps its pages in, with
// the temporary folder full: the run stops and says so.
TEST(DesktopLanguageMessages, RunsWithTheTemporaryFolderFullSayNoEnglishSentence)
{
    {
        const QTemporaryDir probe;
        const testsupport::SmallDisk disk(probe.filePath(QStringLiteral("tmp")));
        SKIP_WITHOUT_SMALL_DISK(disk);
    }
    const QTemporaryDir files;
    const QString pdf = files.filePath(QStringLiteral("page.pdf"));
    const auto withFullTemporaryFolder = [](const std::function<void(MainWindow&)>& command) {
        return [command]() -> QStringList {
            MainWindow w;
            // A picture of 3 MB makes the page more than the run keeps in memory.
            apptest::choosePicture(w, "LogoImage", apptest::CrossedPicture(1000, 1000, Qt::red), QStringLiteral("logo.bmp"));
            const testsupport::SmallDisk disk(w.path(QStringLiteral("tmp")));
            EXPECT_TRUE(disk.fill());
            const testsupport::TmpDirScope temporary(w.path(QStringLiteral("tmp")));
            command(w);
            return w.boxTexts();
        };
    };
    const std::vector<Road> roads = {
        {"the PDF button", withFullTemporaryFolder([&pdf](MainWindow& w) {
             w.answers.push_back({pdf});
             w.click(w.form->PDFBtn);
         }),
         pdf},
        {"the preview", withFullTemporaryFolder([](MainWindow& w) { w.click(w.form->PrintBtn); }), QString()},
    };
    expectEveryRoadSaysItWithoutEnglish(roads);
}

// The merge command on a damaged export, a missing one, one with a key too deep for the registry,
// one too large, with a settings file it cannot write, and a merge that works; and the program started where
// there is no display, or where the display named does not answer.
TEST(DesktopLanguageMessages, TheTerminalsCommandsSayNoEnglishSentence)
{
    const QString merge = builtProgram("ledgrin-regmerge"), program = builtProgram("ledgrin");
    ASSERT_TRUE(QFileInfo::exists(merge) && QFileInfo::exists(program));
    const QTemporaryDir dir;
    const auto file = [&dir](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    };
    const QByteArray header = "Windows Registry Editor Version 5.00\r\n\r\n";
    const QString damaged = file("damaged.reg", header + "[HKEY_CURRENT_USER\\Software\\M]\r\n\"a\"=\r\n");
    const QString missing = dir.filePath(QStringLiteral("missing.reg"));
    const QString pipe = dir.filePath(QStringLiteral("pipe.reg"));
    EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QByteArray deep = header + "[HKEY_CURRENT_USER";
    for (int level = 0; level < 600; ++level)
        deep += "\\k";
    const QString tooDeep = file("deep.reg", deep + "]\r\n\"a\"=\"b\"\r\n");
    const QString good = file("good.reg", header + "[HKEY_CURRENT_USER\\Software\\M]\r\n\"a\"=\"b\"\r\n");
    const QString huge = file("huge.reg", QByteArray());
    EXPECT_EQ(::truncate(QFile::encodeName(huge).constData(), qint64(3) << 30), 0);
    // The settings file's folder is a file: nothing can be written there.
    const QString blocked = file("blocked", QByteArray()) + QStringLiteral("/settings.reg");
    const QString settings = dir.filePath(QStringLiteral("settings.reg"));
    const auto merging = [&merge](const QString& settingsFile, const QStringList& args) {
        return [merge, settingsFile, args] {
            return terminalLines(merge, args, {{QStringLiteral("LEDGRIN_REGISTRY_FILE"), settingsFile}});
        };
    };
    const std::vector<Road> roads = {
        {"a damaged export", merging(settings, {damaged}), damaged},
        {"a missing export", merging(settings, {missing}), missing},
        {"a named pipe in the export's place", merging(settings, {pipe}), pipe},
        {"an export with a key too deep", merging(settings, {tooDeep}), tooDeep},
        {"an export larger than a settings file may hold", merging(settings, {huge}), huge},
        {"a settings file in a folder that is a file", merging(blocked, {good}), blocked},
        {"a merge that works", merging(settings, {good}), good},
        {"no file named", merging(settings, {}), settings},
        {"the program without a display",
         [&program] {
             return terminalLines(program, {}, {},
                                  {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")});
         },
         QStringLiteral("DISPLAY")},
        {"the program with a display no X server answers at",
         [&program] {
             return terminalLines(program, {}, {{QStringLiteral("DISPLAY"), QStringLiteral(":64999")}},
                                  {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")});
         },
         QStringLiteral(":64999")},
    };
    expectEveryRoadSaysItWithoutEnglish(roads);
}
