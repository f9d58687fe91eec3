// A document's place swapped again and again by another program, between the document, a named
// pipe, a device node and links to a device and to a terminal, while the program checks, saves
// and opens the document: nothing but a regular file is ever opened there.
#include "model/DocFile.h"
#include "platform/rtl/FileStamp.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What the rounds saw, handed from the process that ran them.
struct SwappedPlaceRounds {
    int opened = 0;        // the document opened, with its data
    int openRefused = 0;   // the open refused what stood there
    int saved = 0;         // the save written
    int saveRefused = 0;   // the save refused what stood there (or what its backup would copy)
    int notAFile = 0;      // the check found no regular file
    int wrongAnswers = 0;  // an answer nothing that stood there gives
    bool terminal = false; // the process got a controlling terminal
};

// Runs rounds of the check before a save, the save with its backup and the open on the document
// at `place`, in a process of its own that leads a session without a terminal (where opening a
// terminal without O_NOCTTY would make it the process's own): `rounds` of them, and more until
// both the document and something else were met there often, which a busy machine may delay.
SwappedPlaceRounds runSwappedPlaceRounds(const QString& place, const QByteArray& saved, const QString& customer,
                                         int rounds)
{
    constexpr int MostRounds = 50000;
    constexpr int Often = 50;
    int results[2];
    if (::pipe(results) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t runner = ::fork();
    if (runner == 0) {
        ::close(results[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        SwappedPlaceRounds seen;
        if (::setsid() < 0)
            ::_exit(1);
        for (int round = 0; round < MostRounds && (round < rounds || seen.opened < Often || seen.notAFile < Often);
             ++round) {
            typDocument document;
            document.Data[0].CustomerName = customer;
            document.FileName = place;
            document.FileStamp = TFileStamp::OfBytes(saved);
            // Every file put there holds this one document: another document is never seen.
            TFileRefusal unread;
            const bool changed = DocFileChanged(document, &unread);
            seen.notAFile += unread.Fault == TFileFault::NotAFile;
            seen.wrongAnswers += changed && unread.Fault != TFileFault::TooLong;

            typDocSaveFailure failure;
            if (SaveDocFile(document, place, &failure, DocBackup::Make)) {
                ++seen.saved;
            } else {
                // Refused for what stands there, not for the document, the memory or another user.
                const TFileFault fault = failure.Refusal.Fault;
                const bool refused = failure.Part != DocSavePart::Folder && fault != TFileFault::BeyondLimits
                                     && fault != TFileFault::NoMemory && fault != TFileFault::OwnerOnly;
                seen.saveRefused += refused;
                seen.wrongAnswers += !refused;
            }

            typDocument opened;
            if (LoadDocFile(opened, place, {})) {
                ++seen.opened;
                seen.wrongAnswers += opened.Data[0].CustomerName != customer;
            } else {
                ++seen.openRefused;
            }
        }
        const int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
        seen.terminal = tty >= 0;
        const bool told = ::write(results[1], &seen, sizeof seen) == ssize_t(sizeof seen);
        ::_exit(told ? 0 : 1);
    }
    ::close(results[1]);
    SwappedPlaceRounds seen;
    const bool read = ::read(results[0], &seen, sizeof seen) == ssize_t(sizeof seen);
    ::close(results[0]);
    int status = 0;
    ::waitpid(runner, &status, 0);
    EXPECT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return seen;
}

// Puts `document` and each of `others` in turn at `place`, the document between any two others,
// as another program does, until it is killed: a hard link made beside and renamed over the
// place, so that each is always the same file.
pid_t startSwappingPlace(const QString& place, const QString& document, const QStringList& others)
{
    std::vector<std::string> from;
    for (const QString& other : others) {
        from.push_back(QFile::encodeName(document).toStdString());
        from.push_back(QFile::encodeName(other).toStdString());
    }
    const std::string to = QFile::encodeName(place).toStdString();
    const std::string beside = to + ".swap";
    std::fflush(nullptr);
    const pid_t swapper = ::fork();
    if (swapper == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) {
            for (const std::string& thing : from) {
                ::unlink(beside.c_str());
                if (::link(thing.c_str(), beside.c_str()) == 0)
                    ::rename(beside.c_str(), to.c_str());
            }
        }
    }
    return swapper;
}

} // namespace

// Another program puts, again and again, the document, a named pipe, a device node and links to
// a device and to a terminal in the document's place while the program checks, saves and opens
// it. None of them but the document is ever opened: no device is set going and nothing is read
// from one, no pipe is waited on, no terminal becomes the program's; and every answer is one
// that what stood there gives (a refusal, or the document with its data).
TEST(DocFileSwappedPlace, NothingButTheDocumentIsEverOpenedInItsPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString customer = QStringLiteral("株式会社入れ替え");
    const QString document = dir.filePath(QStringLiteral("document.lgd"));
    {
        typDocument made;
        made.Data[0].CustomerName = customer;
        ASSERT_TRUE(SaveDocFile(made, document));
    }
    const QByteArray saved = testsupport::readFile(document);
    ASSERT_FALSE(saved.isEmpty());

    // A terminal of the test's own: nothing else opens it.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));

    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    const QString node = dir.filePath(QStringLiteral("zero"));
    const QString toTerminal = dir.filePath(QStringLiteral("terminal-link"));
    const QString toNode = dir.filePath(QStringLiteral("zero-link"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(terminal).constData(), QFile::encodeName(toTerminal).constData()), 0);
    QStringList others{pipe, toTerminal};
    // Only the superuser makes device nodes: a node of the zero device, and a link to it.
    const bool device = ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0;
    if (device) {
        ASSERT_EQ(::symlink("zero", QFile::encodeName(toNode).constData()), 0);
        others << node << toNode;
    }

    // The system reports every opening of the pipe, the terminal and the device, and every read.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    std::map<int, QString> watched;
    for (const QString& target : device ? QStringList{pipe, terminal, node} : QStringList{pipe, terminal}) {
        const int wd = ::inotify_add_watch(watch, QFile::encodeName(target).constData(), IN_OPEN | IN_ACCESS);
        ASSERT_GE(wd, 0) << target.toStdString();
        watched[wd] = target;
    }

    const QString place = dir.filePath(QStringLiteral("請求書.lgd"));
    const pid_t swapper = startSwappingPlace(place, document, others);
    ASSERT_GT(swapper, 0);
    struct stat there {};
    while (::lstat(QFile::encodeName(place).constData(), &there) != 0)
        ::usleep(1000);
    const SwappedPlaceRounds seen = runSwappedPlaceRounds(place, saved, customer, 1000);
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);

    std::map<QString, int> opens, reads;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            opens[watched[event->wd]] += (event->mask & IN_OPEN) != 0;
            reads[watched[event->wd]] += (event->mask & IN_ACCESS) != 0;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    for (const auto& [wd, target] : watched) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(opens[target], 0) << "opened in the document's place";
        EXPECT_EQ(reads[target], 0) << "read in the document's place";
    }
    ::close(master);

    EXPECT_FALSE(seen.terminal) << "a terminal became the program's own";
    EXPECT_EQ(seen.wrongAnswers, 0);
    // Both came round while the rounds ran: the document and what is no document.
    EXPECT_GT(seen.opened, 0);
    EXPECT_GT(seen.openRefused, 0);
    EXPECT_GT(seen.saved + seen.saveRefused, 0);
    EXPECT_GT(seen.notAFile, 0);
}
