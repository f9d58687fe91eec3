// Every writer of the runtime on a disk that is full, on files whose protection must survive a
// replacement, beside what killed writes left and where a pipe or a device stands: the old file
// stays byte for byte, no temporary is left, the reason is the system's own.
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileBatch.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/FileReplacement.h"
#include "platform/rtl/FileStamp.h"
#include "platform/rtl/ReplacedFile.h"

#include "tests/common/OtherUsers.h"
#include "tests/common/SmallDisk.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray OldBytes = "the contents before the save\r\n";

QStringList entriesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

struct Writer {
    const char* what;
    std::function<void(const QString& path)> write;
};

const Writer writers[] = {
    {"WriteFileAtomically", [](const QString& p) { WriteFileAtomically(p, QByteArray(3000, 'n')); }},
    {"SaveStringsToFile",
     [](const QString& p) {
         TStringList lines;
         lines.Add(QStringLiteral("請求書"));
         SaveStringsToFile(lines, p);
     }},
    {"TMemIniFile::UpdateFile",
     [](const QString& p) {
         TMemIniFile ini(p);
         ini.WriteString(QStringLiteral("HISTRY"), QStringLiteral("HISTRY_01"), QStringLiteral("x.lgd"));
         ini.UpdateFile();
     }},
    {"TFileBatch",
     [](const QString& p) {
         TFileBatch lot;
         lot.Add(p, QByteArray(3000, 'n'));
         lot.Commit();
     }},
    {"TReplacedFile",
     [](const QString& p) {
         TReplacedFile file(p);
         file.Write(QByteArray(3000, 'n'));
         file.Commit();
     }},
};

} // namespace

TEST(FileReplacement, AFullDiskFailsEveryWriterAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        testsupport::SmallDisk disk(dir.filePath(QString::fromLatin1(w.what)));
        SKIP_WITHOUT_SMALL_DISK(disk);
        const QString target = disk.path(QStringLiteral("settings.ini"));
        ASSERT_TRUE(testsupport::writeFile(target, OldBytes));
        ASSERT_TRUE(disk.fill());

        try {
            w.write(target);
            ADD_FAILURE() << "the write reported success";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message.contains(target)) << e.Message.toStdString();
            EXPECT_TRUE(e.Message.contains(testsupport::systemReason(ENOSPC))) << e.Message.toStdString();
        }
        EXPECT_EQ(testsupport::readFile(target), OldBytes);
        EXPECT_EQ(entriesIn(disk.path(QString())), (QStringList{QStringLiteral(".filler"), QStringLiteral("settings.ini")}));
    }
}

// The replacement keeps what protects the file: its mode, the file a link points to, and a
// read-only mark, which refuses the write even to a process that may write anything.
TEST(FileReplacement, TheFilesProtectionSurvivesTheWrite)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real/doc.ini"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("real")));
    struct Case {
        const char* what;
        mode_t mode;
        QString link;  // the name written to, a link to `real` when not empty
        bool refused;
    };
    const Case cases[] = {
        {"private", 0600, QString(), false},
        {"shared with the group", 0640, QString(), false},
        {"a relative link", 0644, QStringLiteral("real/doc.ini"), false},
        {"an absolute link", 0600, real, false},
        {"read-only", 0444, QString(), true},
        {"read-only through a link", 0444, QStringLiteral("real/doc.ini"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(real);
        ASSERT_TRUE(testsupport::writeFile(real, OldBytes));
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), c.mode), 0);
        QString written = real;
        if (!c.link.isEmpty()) {
            written = dir.filePath(QStringLiteral("link.ini"));
            QFile::remove(written);
            ASSERT_EQ(::symlink(QFile::encodeName(c.link).constData(), QFile::encodeName(written).constData()), 0);
        }

        if (c.refused) {
            try {
                WriteFileAtomically(written, "new");
                ADD_FAILURE() << "a read-only file was replaced";
            } catch (const EInOutError& e) {
                EXPECT_TRUE(e.Message.contains(testsupport::systemReason(EACCES))) << e.Message.toStdString();
            }
            EXPECT_EQ(testsupport::readFile(real), OldBytes);
        } else {
            WriteFileAtomically(written, "new");
            EXPECT_EQ(testsupport::readFile(real), QByteArray("new"));
        }
        EXPECT_EQ(testsupport::fileMode(real), c.mode);
        if (!c.link.isEmpty()) {
            EXPECT_TRUE(QFileInfo(written).isSymLink()) << "the link stays a link";
        }
        EXPECT_EQ(entriesIn(dir.filePath(QStringLiteral("real"))), QStringList{QStringLiteral("doc.ini")});
    }
}

// A link to a file not yet there makes that file; a new file gets the mode the umask allows.
TEST(FileReplacement, ALinkToNothingMakesItsFileWithTheUsualMode)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_EQ(::symlink("made.ini", QFile::encodeName(link).constData()), 0);
    const mode_t mask = ::umask(022);
    WriteFileAtomically(link, "new");
    ::umask(mask);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("made.ini"))), QByteArray("new"));
    EXPECT_EQ(testsupport::fileMode(dir.filePath(QStringLiteral("made.ini"))), mode_t(0644));
}

namespace {

// A machine shared by two users, as the superuser lays it out for the test user: a sticky
// folder every user may write (as /tmp), a plain folder every user may write, the test user's
// home with private files, and what the other user planted in the shared folders.
struct SharedMachine {
    QTemporaryDir dir;
    QString home, shared, open;

    SharedMachine()
    {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        home = dir.filePath(QStringLiteral("home"));
        shared = dir.filePath(QStringLiteral("shared"));
        open = dir.filePath(QStringLiteral("open"));
        QDir().mkpath(shared);
        QDir().mkpath(open);
        ::chmod(QFile::encodeName(shared).constData(), 01777);
        ::chmod(QFile::encodeName(open).constData(), 0777);
    }
    // A file of `uid` with the mode and bytes given.
    static void file(const QString& path, uid_t uid, mode_t mode, const QByteArray& bytes)
    {
        ASSERT_TRUE(testsupport::writeFile(path, bytes));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        ASSERT_TRUE(testsupport::giveTo(path, uid));
    }
    // A link of `uid` at `path` to `to`.
    static void link(const QString& path, const QString& to, uid_t uid)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(path).constData()), 0);
        ASSERT_TRUE(testsupport::giveTo(path, uid));
    }
};

struct SharedCase {
    const char* what;
    const char* written;  // the name the writer is given, below the machine's folder
    const char* real;     // the file that would be written, below the machine's folder
    bool refused;
};

// The other user's link in the sticky folder is not followed, nor a link to a folder; a link of
// the user's own or of the folder's owner is, and so is any link in a folder without the sticky
// mark; another user's file that the user may not write is not taken over.
const SharedCase sharedCases[] = {
    {"another user's link in a sticky folder", "shared/planted.ini", "home/private.ini", true},
    {"another user's link to a folder in a sticky folder", "shared/folder/private2.ini", "home/private2.ini", true},
    {"the user's own link in a sticky folder", "shared/mine.ini", "home/linked.ini", false},
    {"the folder owner's link in a sticky folder", "shared/owners.ini", "home/owners.ini", false},
    {"another user's link in a folder without the sticky mark", "open/planted.ini", "home/open.ini", false},
    {"another user's file the user may not write", "open/theirs.ini", "open/theirs.ini", true},
};

const QByteArray Private = "the user's private settings\n";

void layOut(SharedMachine& m)
{
    const QString base = m.dir.path() + u'/';
    QDir().mkpath(m.home);
    for (const char* name : {"private.ini", "private2.ini", "linked.ini", "owners.ini", "open.ini"})
        SharedMachine::file(m.home + u'/' + QLatin1String(name), testsupport::TestUser, 0600, Private);
    SharedMachine::link(base + QStringLiteral("shared/planted.ini"), base + QStringLiteral("home/private.ini"), testsupport::OtherUser);
    SharedMachine::link(base + QStringLiteral("shared/folder"), base + QStringLiteral("home"), testsupport::OtherUser);
    SharedMachine::link(base + QStringLiteral("shared/mine.ini"), base + QStringLiteral("home/linked.ini"), testsupport::TestUser);
    SharedMachine::link(base + QStringLiteral("shared/owners.ini"), base + QStringLiteral("home/owners.ini"), 0);
    SharedMachine::link(base + QStringLiteral("open/planted.ini"), base + QStringLiteral("home/open.ini"), testsupport::OtherUser);
    SharedMachine::file(base + QStringLiteral("open/theirs.ini"), testsupport::OtherUser, 0644, Private);
}

} // namespace

// As an ordinary user, every writer of the runtime writes through a link in a shared folder only
// where the kernel's rule for such links allows it, and leaves the file behind a refused one
// byte for byte.
TEST(FileReplacement, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed)
{
    const QString base = testsupport::asUserArgument();
    if (base.isEmpty()) {
        if (!testsupport::canActAsOtherUsers())
            GTEST_SKIP() << "only the superuser can lay out two users' files";
        SharedMachine m;
        layOut(m);
        ASSERT_EQ(testsupport::runCurrentTestAs(testsupport::TestUser, m.home, m.dir.path()), 0);
        for (const SharedCase& c : sharedCases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(testsupport::readFile(m.dir.filePath(QLatin1String(c.real))), Private) << "read back by the superuser";
        }
        return;
    }
    // The test user's own run.
    ASSERT_NE(::geteuid(), 0u);
    for (const SharedCase& c : sharedCases) {
        const QString written = base + u'/' + QLatin1String(c.written);
        const QString real = base + u'/' + QLatin1String(c.real);
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(c.what) + ", " + w.what);
            ASSERT_EQ(testsupport::readFile(real), Private);
            try {
                w.write(written);
                EXPECT_FALSE(c.refused) << "written through";
            } catch (const Exception& e) {
                EXPECT_TRUE(c.refused) << e.Message.toStdString();
                EXPECT_TRUE(e.Message.contains(written)) << e.Message.toStdString();
                const bool why = e.Message.contains(QStringLiteral("a link made by another user in a shared folder"))
                                 || e.Message.contains(testsupport::systemReason(EACCES));
                EXPECT_TRUE(why) << e.Message.toStdString();
            }
            if (c.refused) {
                EXPECT_EQ(testsupport::readFile(real), Private);
            } else {
                EXPECT_NE(testsupport::readFile(real), Private);
                ASSERT_TRUE(testsupport::writeFile(real, Private)) << "put back for the next writer";
            }
        }
        TFileRefusal refused;
        EXPECT_EQ(CanReplaceFile(QFile::encodeName(written).toStdString(), &refused), !c.refused) << RefusalSystemWords(refused);
    }
    for (const char* folder : {"shared", "open", "home"})
        for (const QString& name : entriesIn(base + u'/' + QLatin1String(folder)))
            EXPECT_FALSE(name.contains(QStringLiteral(".~"))) << "a temporary left behind: " << name.toStdString();
}

// A name at the file system's limit is replaced like any other: the temporary's name does not
// grow with it.
TEST(FileReplacement, ANameAtTheFileSystemsLimitIsReplaced)
{
    QTemporaryDir dir;
    const long limit = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
    ASSERT_GT(limit, 10);
    const QString japanese = QString(80, QChar(0x8ACB)) + QStringLiteral(".lgd");  // 84 characters, 244 bytes
    for (const QString& name : {japanese, QString(int(limit), u'a'), QString(int(limit) - 5, u'b') + QStringLiteral(".lgd")}) {
        SCOPED_TRACE(QFile::encodeName(name).size());
        ASSERT_LE(QFile::encodeName(name).size(), limit);
        const QString path = dir.filePath(name);
        ASSERT_TRUE(testsupport::writeFile(path, OldBytes));
        WriteFileAtomically(path, "new");
        EXPECT_EQ(testsupport::readFile(path), QByteArray("new"));
        EXPECT_EQ(entriesIn(dir.path()), QStringList{name});
        QFile::remove(path);
    }
}

// The temporaries no writer holds go with the next replacement's clean-up, whatever process
// number their names carry; so do those of earlier versions, whose writers held nothing, when
// their process is gone. A temporary a writer holds, an earlier version's of a running process,
// other files' and files merely named alike stay.
TEST(FileReplacement, LeftoverTemporariesNoWriterHoldsAreRemoved)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("請求書.lgd"));
    ASSERT_TRUE(testsupport::writeFile(target, OldBytes));
    // A process that has ended: its number is free until the system hands it out again.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);

    // A replacement at work holds its temporary; one made now shows the naming.
    TFileReplacement mine(QFile::encodeName(target).toStdString());
    ASSERT_TRUE(mine.Open());
    ASSERT_TRUE(mine.Write("half", 4));
    const QStringList now = entriesIn(dir.path());
    ASSERT_EQ(now.size(), 2);
    const QString held = now.filter(QStringLiteral(".~")).value(0);
    ASSERT_TRUE(held.contains(u'_')) << held.toStdString();
    const QString base = held.left(held.lastIndexOf(u'_'));  // "<name>.~<hash>"
    const QString stem = base + u'_';
    const QString pid = QString::number(gone);
    const QString running = QString::number(::getppid());
    const QStringList leftovers = {
        stem + pid + QStringLiteral("-0"),
        stem + pid + QStringLiteral("-17"),
        stem + running + QStringLiteral("-2"),  // named after a running process, held by none
        base + u'-' + pid + QStringLiteral("-4"),                   // an earlier version's
        QStringLiteral("請求書.lgd.~") + pid + QStringLiteral("-3"),  // an older version's
    };
    const QStringList kept = {
        base + u'-' + running + QStringLiteral("-1"),                // an earlier version's, running
        QStringLiteral("見積書.lgd.~") + pid + QStringLiteral("-1"),  // another file's
        stem + pid + QStringLiteral("-x"),                          // not named so
        QStringLiteral("請求書.lgd.~keep"),
    };
    for (const QString& name : leftovers + kept)
        ASSERT_TRUE(testsupport::writeFile(dir.filePath(name), "left"));
    const QString linkName = stem + pid + QStringLiteral("-9");
    ASSERT_EQ(::symlink("請求書.lgd", QFile::encodeName(dir.filePath(linkName)).constData()), 0);

    EXPECT_EQ(RemoveLeftoverTemporaries(QFile::encodeName(target).toStdString()), int(leftovers.size()));
    QStringList expected = kept + QStringList{QFileInfo(target).fileName(), held, linkName};
    expected.sort();
    EXPECT_EQ(entriesIn(dir.path()), expected) << "only the temporaries no writer holds went";
    EXPECT_TRUE(mine.Commit()) << mine.Reason();
    EXPECT_EQ(testsupport::readFile(target), QByteArray("half"));
}

namespace {

// A second writer of a file, in a process of its own, kept mid-write: its temporary is written
// whole when it says so, and it renames it into place when told to go on, or it dies there.
class WriterElsewhere {
public:
    // Where the writer runs: here, or in a new process namespace (a container) under a number
    // there that this machine gives to another process or to none.
    enum class TWhere { ThisNamespace, OtherNamespace };

    WriterElsewhere(const QString& target, const QByteArray& bytes, TWhere where, pid_t numberThere, bool dies)
    {
        int told[2], go[2];
        if (::pipe(told) != 0 || ::pipe(go) != 0)
            return;
        std::fflush(nullptr);
        process_ = ::fork();
        if (process_ == 0) {
            ::close(told[0]);
            ::close(go[1]);
            ::_exit(run(QFile::encodeName(target).toStdString(), bytes, where, numberThere, dies, told[1], go[0]));
        }
        ::close(told[1]);
        ::close(go[0]);
        told_ = told[0];
        go_ = go[1];
    }
    ~WriterElsewhere()
    {
        if (process_ > 0 && status_ < 0) {
            ::kill(process_, SIGKILL);
            ::waitpid(process_, nullptr, 0);
        }
        ::close(told_);
        ::close(go_);
    }

    // True once the writer's temporary is written whole; false when it could not write it.
    bool Written()
    {
        char c = 0;
        return ::read(told_, &c, 1) == 1;
    }
    // Lets the writer rename its temporary into place and gives its exit status: 0 when it did.
    int Finish()
    {
        (void)!::write(go_, "g", 1);
        return Wait();
    }
    // Waits for the writer's end and gives its exit status: 77 when no new process namespace can
    // be made here.
    int Wait()
    {
        int status = 0;
        if (::waitpid(process_, &status, 0) != process_)
            return -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

private:
    static int run(const std::string& target, const QByteArray& bytes, TWhere where, pid_t numberThere, bool dies,
                   int told, int go)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (where == TWhere::OtherNamespace) {
            if (::unshare(CLONE_NEWPID) != 0)
                return 77;
            // The first process made now is the namespace's first, number 1; it makes the
            // writer under the number asked for and waits for it.
            if (const pid_t first = ::fork(); first != 0)
                return waitFor(first);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (numberThere != 1) {
                QFile last(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
                if (!last.open(QIODevice::WriteOnly) || last.write(QByteArray::number(numberThere - 1)) <= 0)
                    return 78;
                last.close();
                if (const pid_t writer = ::fork(); writer != 0)
                    return waitFor(writer);
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            }
            if (::getpid() != numberThere)
                return 79;
        }
        TFileReplacement file(target);
        if (!file.Open() || !file.Write(bytes.constData(), size_t(bytes.size())) || !file.Finish())
            return 1;
        if (::write(told, "w", 1) != 1)
            return 1;
        if (dies)
            ::_exit(0);  // as if killed there: nothing cleans up after it
        char c = 0;
        if (::read(go, &c, 1) != 1)
            return 1;
        return file.Commit() ? 0 : 2;
    }
    static int waitFor(pid_t child)
    {
        int status = 0;
        if (::waitpid(child, &status, 0) != child)
            return 1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    pid_t process_ = -1;
    int status_ = -1;
    int told_ = -1;
    int go_ = -1;
};

// A process number that no process of this machine's namespace has now, far from those handed
// out last.
pid_t numberFreeHere()
{
    long max = 32768;
    if (FILE* f = std::fopen("/proc/sys/kernel/pid_max", "r")) {
        if (std::fscanf(f, "%ld", &max) != 1)
            max = 32768;
        std::fclose(f);
    }
    for (pid_t n = pid_t(max - 2); n > 300; --n)
        if (::kill(n, 0) != 0 && errno == ESRCH && (n + 1 >= max || (::kill(n + 1, 0) != 0 && errno == ESRCH)))
            return n;
    return 0;
}

} // namespace

// A writer of the same file elsewhere holds its temporary while it writes: a write here, whose
// clean-up would read the temporary's process number as one of this machine's, leaves it, and
// that writer's save then succeeds; one that died half-way there leaves a temporary that the
// next write here removes, though its number is a running process's here. In another process
// namespace (a container's, or a save from another machine) a number means another process or
// none.
TEST(FileReplacement, AWriterElsewhereKeepsItsTemporaryAndADeadOnesGoes)
{
    using TWhere = WriterElsewhere::TWhere;
    const pid_t freeHere = numberFreeHere();
    ASSERT_GT(freeHere, 1);
    struct Case {
        const char* what;
        TWhere where;
        pid_t numberThere;
        bool dies;
    };
    const Case cases[] = {
        {"a second writer on this machine", TWhere::ThisNamespace, 0, false},
        {"a writer in a container under a number free here", TWhere::OtherNamespace, freeHere, false},
        {"a writer in a container under a number running here", TWhere::OtherNamespace, 1, false},
        {"a writer that died in a container under a number running here", TWhere::OtherNamespace, 1, true},
        {"a writer that died on this machine", TWhere::ThisNamespace, 0, true},
    };
    bool noNamespace = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("請求書.lgd"));
        ASSERT_TRUE(testsupport::writeFile(target, OldBytes));
        WriterElsewhere writer(target, "their save", c.where, c.numberThere, c.dies);
        if (!writer.Written()) {
            const int status = writer.Wait();
            noNamespace = noNamespace || status == 77;
            if (status == 77)
                continue;
            FAIL() << "the writer elsewhere wrote nothing: " << status;
        }
        ASSERT_EQ(entriesIn(dir.path()).size(), 2);
        if (c.dies) {
            ASSERT_EQ(writer.Wait(), 0);
        }

        std::string reason;
        ASSERT_TRUE(ReplaceFileContents(QFile::encodeName(target).toStdString(), "our save", 8, &reason)) << reason;
        EXPECT_EQ(entriesIn(dir.path()).size(), c.dies ? 1 : 2) << entriesIn(dir.path()).join(u' ').toStdString();

        if (!c.dies) {
            EXPECT_EQ(writer.Finish(), 0) << "the writer elsewhere could not put its save in place";
            EXPECT_EQ(testsupport::readFile(target), QByteArray("their save"));
        } else {
            EXPECT_EQ(testsupport::readFile(target), QByteArray("our save"));
        }
        EXPECT_EQ(entriesIn(dir.path()), QStringList{QStringLiteral("請求書.lgd")});
    }
    if (noNamespace)
        GTEST_SKIP() << "only the superuser can make a process namespace: the writers there were left out";
}

// A write of the file killed half-way (a PDF cut off by kill -9) left its complete temporary:
// the next write of that file that succeeds, by any writer, removes it, and only it.
TEST(FileReplacement, EveryWriterRemovesWhatAKilledWriteOfItsFileLeft)
{
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out.pdf"));
        ASSERT_TRUE(testsupport::writeFile(target, OldBytes));
        const QString other = dir.filePath(QStringLiteral("other.pdf"));
        const pid_t writer = ::fork();
        if (writer == 0) {
            TFileReplacement killed(QFile::encodeName(target).toStdString());
            TFileReplacement otherKilled(QFile::encodeName(other).toStdString());
            if (killed.Open() && killed.Write("whole", 5) && killed.Finish() && otherKilled.Open())
                ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(entriesIn(dir.path()).size(), 3);

        w.write(target);

        const QStringList left = entriesIn(dir.path());
        ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString();
        EXPECT_TRUE(left[0].startsWith(QStringLiteral("other.pdf.~"))) << "another file's temporary stays";
        EXPECT_EQ(left[1], QStringLiteral("out.pdf"));
    }
}

// A named pipe, a device node or a link to one where a file is to be written or compared: each
// is refused as no regular file, without being opened (a pipe would wait for a writer for good),
// and is still there afterwards.
TEST(FileReplacement, APipeOrADeviceInTheFilesPlaceIsRefusedUnopened)
{
    QTemporaryDir dir;
    const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
    const QByteArray node = QFile::encodeName(dir.filePath(QStringLiteral("node")));
    const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("link")));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0644), 0);
    const bool device = ::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    ASSERT_EQ(::symlink("node", link.constData()), 0);
    for (const QByteArray& path : device ? QList<QByteArray>{pipe, node, link} : QList<QByteArray>{pipe}) {
        SCOPED_TRACE(path.constData());
        TFileRefusal refused;
        EXPECT_FALSE(CanReplaceFile(path.toStdString(), &refused));
        EXPECT_EQ(refused, TFileRefusal{TFileFault::NotAFile});
        EXPECT_EQ(RefusalSystemWords(refused), "Not a regular file: a named pipe, a device or a socket stands there");
        std::string reason;
        EXPECT_FALSE(ReplaceFileContents(path.toStdString(), "new", 3, &reason));
        EXPECT_EQ(reason, "Not a regular file: a named pipe, a device or a socket stands there");
        TFileRefusal unread;
        EXPECT_FALSE(TFileStamp::OfBytes("new").ChangedAt(QFile::decodeName(path), &unread));
        EXPECT_EQ(unread.Fault, TFileFault::NotAFile);
    }
    struct stat st {};
    EXPECT_TRUE(::stat(pipe.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(!device || (::stat(node.constData(), &st) == 0 && S_ISCHR(st.st_mode)));
    EXPECT_EQ(entriesIn(dir.path()).size(), device ? 3 : 2) << "a temporary left behind";
}

// The replacement's own reasons stand in the messages beside the system's, so they come in the
// system's language: Japanese wherever strerror speaks Japanese, English in the plain locale.
TEST(FileReplacement, ItsOwnReasonsComeInTheLanguageOfTheSystemsReasons)
{
    QTemporaryDir dir;
    const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0644), 0);
    const std::string before = std::setlocale(LC_MESSAGES, nullptr);
    const QByteArray language = qgetenv("LANGUAGE");
    qunsetenv("LANGUAGE");
    struct Case {
        const char* locale;
        const char* reason;
    };
    for (const Case& c : {Case{"ja_JP.UTF-8", "通常のファイルではありません（名前付きパイプ、デバイスまたはソケットがあります）"},
                          Case{"C", "Not a regular file: a named pipe, a device or a socket stands there"}}) {
        SCOPED_TRACE(c.locale);
        ASSERT_NE(std::setlocale(LC_MESSAGES, c.locale), nullptr);
        TFileRefusal refused;
        EXPECT_FALSE(CanReplaceFile(pipe.toStdString(), &refused));
        EXPECT_EQ(RefusalSystemWords(refused), c.reason);
        TFileReplacement file(pipe.toStdString());
        EXPECT_FALSE(file.Open());
        EXPECT_EQ(file.Reason(), c.reason);
        EXPECT_EQ(file.Refusal(), TFileRefusal{TFileFault::NotAFile}) << "the rule's own refusal, not an error of the system";
    }
    std::setlocale(LC_MESSAGES, before.c_str());
    if (!language.isNull())
        qputenv("LANGUAGE", language);
}

// A file 1,100 folders deep is replaced, and its place found, within the desktop's usual limit
// of 1,024 open files, as `cp` writes it there: the walk holds no descriptor for each folder.
TEST(FileReplacement, AFileThousandsOfFoldersDeepIsReplacedWithinTheUsualLimitOfOpenFiles)
{
    QTemporaryDir dir;
    QString deep = dir.path();
    for (int level = 0; level < 1100; ++level)
        deep += QStringLiteral("/d");
    ASSERT_TRUE(QDir().mkpath(deep));
    const std::string target = QFile::encodeName(deep + QStringLiteral("/請求書.lgd")).toStdString();
    const std::string upAndDown = QFile::encodeName(deep + QStringLiteral("/../../d/d/./請求書.lgd")).toStdString();
    ASSERT_TRUE(testsupport::writeFile(QFile::decodeName(target.c_str()), OldBytes));
    fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit usual{1024, 1024};
        if (::setrlimit(RLIMIT_NOFILE, &usual) != 0)
            ::_exit(2);
        std::string reason;
        if (!ReplaceFileContents(target, "new", 3, &reason)) {
            std::fprintf(stderr, "%s\n", reason.c_str());
            ::_exit(1);
        }
        TFilePlace place;
        ::_exit(place.Find(upAndDown, true) && place.Path() == target ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(testsupport::readFile(QFile::decodeName(target.c_str())), QByteArray("new"));
}
