// Opening only regular files: what each kind of thing under a name gives, through /proc and,
// where the system has none mounted, by opening the name itself.
#include "platform/rtl/BoundedFile.h"
#include "platform/rtl/RegularFile.h"

#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct RegularFileCase {
    const char* what;
    const char* name;
    int flags;
    bool opened;
    bool notAFile;
    int error;
};

// A folder holding a file, a named pipe, a folder and links to the file and to the pipe.
const RegularFileCase regularFileCases[] = {
    {"a file", "file", O_RDONLY, true, false, 0},
    {"a link to the file", "file-link", O_RDONLY, true, false, 0},
    {"a link to the file, links refused", "file-link", O_RDONLY | O_NOFOLLOW, false, false, ELOOP},
    {"a named pipe, for reading", "pipe", O_RDONLY, false, true, 0},
    {"a named pipe, for writing", "pipe", O_WRONLY, false, true, 0},
    {"a link to the named pipe", "pipe-link", O_RDONLY, false, true, 0},
    {"a folder", "folder", O_RDONLY, false, true, 0},
    {"nothing", "missing", O_RDONLY, false, false, ENOENT},
    {"nothing, made new", "made", O_RDWR | O_CREAT, true, false, 0},
    {"the file, opened to be made", "file", O_RDWR | O_CREAT, true, false, 0},
    {"a named pipe, opened to be made", "pipe", O_RDWR | O_CREAT, false, true, 0},
};

// Checks every case in `folder`; the number of cases that gave what they should, with what
// went wrong on stderr (the check also runs in a process of its own).
int checkRegularFileCases(const std::string& folder)
{
    int right = 0;
    for (const RegularFileCase& c : regularFileCases) {
        const TRegularFile file(AT_FDCWD, folder + '/' + c.name, c.flags, 0600);
        std::string bytes;
        TBoundedFile through(file.Descriptor(), TBoundedFile::Unbounded);
        const bool read = !file.Opened() || (c.flags & O_CREAT) || (through.ReadAll(&bytes) && bytes == "the bytes");
        if (file.Opened() == c.opened && file.NotAFile() == c.notAFile && file.Error() == c.error && read)
            ++right;
        else
            std::fprintf(stderr, "%s: opened %d, not a file %d, error %d, read %d\n", c.what, file.Opened(),
                         file.NotAFile(), file.Error(), read);
    }
    return right;
}

} // namespace

// Each kind of thing under the name gives its answer at once, nothing but a regular file being
// opened; the same where /proc is not mounted (a bare container), as only the superuser can
// show, in a mount namespace of its own.
TEST(RegularFile, OnlyARegularFileIsOpenedWithOrWithoutProc)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("file")), "the bytes"));
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((folder + "/folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("file", (folder + "/file-link").c_str()), 0);
    ASSERT_EQ(::symlink("pipe", (folder + "/pipe-link").c_str()), 0);
    const int cases = int(std::size(regularFileCases));

    EXPECT_EQ(checkRegularFileCases(folder), cases);
    ASSERT_EQ(::unlink((folder + "/made").c_str()), 0) << "the new file was made";

    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::umount2("/proc", MNT_DETACH) != 0)
            ::_exit(77);
        if (::access("/proc/self/fd", F_OK) == 0)
            ::_exit(78);
        ::_exit(checkRegularFileCases(folder) == cases ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "only the superuser can unmount /proc for a process";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
