// The libraries of work a start does not do (writing a PDF and cutting its fonts down, reading
// XML, reading and writing JPEG pictures) are loaded by the first work that needs them, not by the
// start: watched from a fresh copy of this test program, whose start nothing else has touched,
// with the real window offscreen and the PDF button pressed as a user presses it.
#include "MainWindowSupport.h"

#include "platform/graphics/FontSetup.h"
#include "platform/gui/ApplicationStyle.h"
#include "tests/common/PdfTools.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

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
