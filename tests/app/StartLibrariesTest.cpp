// The libraries of work a start does not do (writing a PDF and cutting its fonts down, reading
// XML, reading and writing JPEG pictures) are loaded by the first work that needs them, not by the
// start: watched from a fresh copy of this test program, whose start nothing else has touched,
// with the real window offscreen and the PDF button pressed as a user presses it. A library
// missing is named when the work needs it: the copy runs in a private mount namespace where an
// empty file or another library stands in the library's place.
#include "MainWindowSupport.h"

#include "pdf/PdfFontSubset.h"
#include "platform/graphics/FontSetup.h"
#include "platform/gui/ApplicationStyle.h"
#include "tests/common/PdfTools.h"
#include "tests/pdf/PdfReaders.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <link.h>

namespace {

const char* const ChildVariable = "LEDGRIN_START_LIBRARIES_CHILD";

// True when a library whose file name starts with `name` is loaded in this process.
bool loaded(const char* name)
{
    struct Search {
        const char* name;
        bool found;
    } search{name, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const char* path = info->dlpi_name ? info->dlpi_name : "";
            const char* slash = std::strrchr(path, '/');
            const char* file = slash ? slash + 1 : path;
            s->found = s->found || std::strncmp(file, s->name, std::strlen(s->name)) == 0;
            return 0;
        },
        &search);
    return search.found;
}

// Runs in the child only: a process whose start is the window's.
TEST(StartLibrariesChild, ShowTheWindowThenPressPdf)
{
    if (!std::getenv(ChildVariable))
        GTEST_SKIP() << "runs only inside StartLibraries.TheStartLoadsNoneAndThePdfButtonLoadsThePdfOnes";
    // The application as the program sets it up: its style reads no picture file on the road to
    // the first window, which would load every image format plugin of Qt, JPEG's with libjpeg.
    QApplication::setStyle(new TApplicationStyle(QApplication::style()));
    UseFormFaceForTheApplication();
    apptest::MainWindow w;
    for (const char* library : {"libhpdf", "libharfbuzz-subset", "libxml2", "libjpeg"})
        EXPECT_FALSE(loaded(library)) << library << " was loaded by the start";
    const QString file = w.pdf(QStringLiteral("invoice.pdf"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(loaded("libhpdf"));
    EXPECT_TRUE(loaded("libharfbuzz-subset"));
    if (testsupport::PdfToolsAvailable()) {
        QString title = testsupport::PdfPageText(file, 1);
        title.remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(title.contains(QStringLiteral("請求書"))) << title.toStdString();
    }
}

} // namespace

TEST(StartLibraries, TheStartLoadsNoneAndThePdfButtonLoadsThePdfOnes)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ChildVariable, "1");
    child.setProcessEnvironment(env);
    child.start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=StartLibrariesChild.*"});
    ASSERT_TRUE(child.waitForFinished(-1));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

namespace {

const char* const MissingSubsetterVariable = "LEDGRIN_MISSING_SUBSETTER_SAYS";

// The file the loader opens for a library's name, or empty.
QString libraryPath(const char* name)
{
    void* handle = ::dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    link_map* map = nullptr;
    const QString path = handle && ::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map ? QFile::decodeName(map->l_name) : QString();
    if (handle)
        ::dlclose(handle);
    return QFileInfo(path).canonicalFilePath();
}

// Runs in the child only, where the subsetter is hidden: the PDF still comes out, its faces not
// embedded, and the one message names the library, says the faces are not embedded and names
// the character the code page the PDF then uses lacks.
TEST(StartLibrariesChild, PressPdfWithoutTheSubsetter)
{
    const QString says = qEnvironmentVariable(MissingSubsetterVariable);
    if (says.isEmpty())
        GTEST_SKIP() << "runs only inside StartLibraries.AMissingSubsetterIsNamedWithWhatThePdfLacks";
    apptest::MainWindow w;
    w.field("NameEdit")->SetText(QString::fromUtf16(u"\U00020BB7野商店"));
    const QString file = w.pdf(QStringLiteral("invoice.pdf"));
    ASSERT_TRUE(QFileInfo::exists(file));
    const QStringList rows = pdfreaders::FontRows(file);
    ASSERT_FALSE(rows.isEmpty());
    for (const QString& row : rows)
        EXPECT_TRUE(row.endsWith(QStringLiteral(" no no no"))) << row.toStdString();
    ASSERT_EQ(w.boxTexts().size(), 1) << w.boxTexts().join(u'\n').toStdString();
    const QString message = w.boxTexts().at(0);
    for (const QString& part : {QStringLiteral("は、%1ため、PDFに埋め込めず、その文字はPDFに含まれないフォントで書かれ").arg(says),
                                QStringLiteral("「?」として書かれています。\nU+20BB7（名前）")})
        EXPECT_TRUE(message.contains(part)) << part.toStdString() << " is not in:\n" << message.toStdString();
}

} // namespace

// HarfBuzz's subsetter hidden by an empty file, and by another library that lacks its functions,
// in a mount namespace of the child's own: the PDF button writes the file and names the library
// and what the file lacks.
TEST(StartLibraries, AMissingSubsetterIsNamedWithWhatThePdfLacks)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "unshare (util-linux) or the PDF readers are not installed";
    const QString subsetter = libraryPath(SubsetLibraryFile()), other = libraryPath("libz.so.1");
    ASSERT_FALSE(subsetter.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.so"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString says = QStringLiteral("フォント分割ライブラリ「%1」を読み込めない").arg(QString::fromLatin1(SubsetLibraryFile()));
    const struct {
        QString standIn;
        QString says;
    } cases[] = {{empty, says}, {other, says}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.standIn.toStdString());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(MissingSubsetterVariable), c.says);
        child.setProcessEnvironment(env);
        // The stand-in is mounted over the library in the child's namespace only.
        child.start(QStringLiteral("unshare"),
                    {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"),
                     QStringLiteral("-c"), QStringLiteral("mount --bind \"$1\" \"$2\" || exit 77; shift 2; exec \"$@\""), QStringLiteral("sh"),
                     c.standIn, subsetter, QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                     QStringLiteral("--gtest_filter=StartLibrariesChild.PressPdfWithoutTheSubsetter")});
        ASSERT_TRUE(child.waitForFinished(-1));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString err = QString::fromUtf8(child.readAllStandardError());
        if (child.exitCode() == 77 || err.contains(QStringLiteral("unshare failed")))
            GTEST_SKIP() << "no private mount namespace here: " << err.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << err.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
    EXPECT_GT(QFileInfo(subsetter).size(), 0) << "the library outside the namespace is as it was";
}
