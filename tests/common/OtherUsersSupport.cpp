/*
 * Runs the current GoogleTest test a second time, in a child process under a given user id, and
 * reduces how that child ended to one number. The parent prepares the home folder and environment,
 * forks and waits; the child drops its rights and executes the same program, filtered to the same
 * test, which reads its text through asUserArgument.
 */
#include "OtherUsers.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

const char* const ArgumentVariable = "LEDGRIN_TEST_AS_USER";

// The leak checker's options for a process run as `uid` in `home`: a suppressions file it names
// is copied there, for the checkout may be closed to that user, and a checker that cannot read
// its suppressions fails the process.
std::string leakOptionsFor(const QString& home, uid_t uid)
{
    QString options = qEnvironmentVariable("LSAN_OPTIONS");
    const QString key = QStringLiteral("suppressions=");
    const qsizetype at = options.indexOf(key);
    if (at < 0)
        return "LSAN_OPTIONS=" + options.toStdString();
    // In "suppressions=/a/b.supp:verbosity=1" the path starts at 13 and the colon is at 22, so 9
    // characters are replaced; without a colon it runs to the end.
    const qsizetype from = at + key.size();
    const qsizetype end = options.indexOf(u':', from);
    const qsizetype length = (end < 0 ? options.size() : end) - from;
    const QString copy = home + QStringLiteral("/lsan.supp");
    // QFile::copy does not overwrite, so a copy left in the same home has to go first.
    QFile::remove(copy);
    if (QFile::copy(options.mid(from, length), copy)) {
        ::chmod(QFile::encodeName(copy).constData(), 0644);
        giveTo(copy, uid);
        options.replace(from, length, copy);
    }
    return "LSAN_OPTIONS=" + options.toStdString();
}

} // namespace

bool canActAsOtherUsers()
{
    return ::geteuid() == 0;
}

QString asUserArgument()
{
    return qEnvironmentVariable(ArgumentVariable);
}

bool giveTo(const QString& path, uid_t uid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, static_cast<gid_t>(uid)) == 0;
}

int runCurrentTestAs(uid_t uid, const QString& home, const QString& argument)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + '.' + test->name();
    // Parents come before their subfolders, and each is given away by itself because mkpath
    // creates them as this process's user.
    for (const char* sub : {"", "/.config", "/.cache", "/tmp", "/tmp/runtime"}) {
        const QString folder = home + QString::fromLatin1(sub);
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        giveTo(folder, uid);
    }
    const QByteArray nativeHome = QFile::encodeName(home);
    // Everything the new process needs is prepared before the fork, which then only execs.
    const std::string variables[] = {
        std::string(ArgumentVariable) + '=' + argument.toStdString(),
        "HOME=" + nativeHome.toStdString(),
        "XDG_CONFIG_HOME=" + nativeHome.toStdString() + "/.config",
        "XDG_CACHE_HOME=" + nativeHome.toStdString() + "/.cache",
        "TMPDIR=" + nativeHome.toStdString() + "/tmp",
        "LEDGRIN_REGISTRY_FILE=" + nativeHome.toStdString() + "/.config/registry.reg",
        "XDG_RUNTIME_DIR=" + nativeHome.toStdString() + "/tmp/runtime",
        leakOptionsFor(home, uid),
    };
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // putenv keeps the pointer, not a copy: the strings must stay alive until the exec.
        for (const std::string& v : variables)
            ::putenv(const_cast<char*>(v.c_str()));
        const gid_t gid = static_cast<gid_t>(uid);
        const bool other = uid != ::geteuid();
        // The groups change before the user id, because an ordinary user may no longer change
        // them. The chdir comes last, so it is the new user who must be able to enter the home.
        if ((other && (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0))
            || ::chdir(nativeHome.constData()) != 0)
            ::_exit(126);
        char* const args[] = {const_cast<char*>("test"), const_cast<char*>(filter.c_str()), nullptr};
        ::execv("/proc/self/exe", args);
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A child ended by SIGABRT (6) gives 134; 126 and 127 are the child's own exits when it could
    // not switch user, enter the home or start the program.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace testsupport
