// Small helpers shared by the test programs.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <string>

// Failure messages show texts as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace testsupport {

// Absolute path of a file under tests/fixtures.
QString fixturePath(const QString& name);

// Absolute path of a file of the checkout, given relative to its top folder.
QString sourcePath(const QString& name);

// The folder LEDGRIN_SAVE_PICTURES names (a relative one taken from the folder the test program
// started in), made if missing: the drawing tests keep what they drew there, for a person to
// look at. Empty when the variable is not set.
QString picturesFolder();

// Whole contents of a file; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Writes bytes to a file, replacing it; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);

// The text in an encoding glibc's converters know ("UTF-7", "IBM037", "Windows-31J"); empty when
// they do not know it.
QByteArray encodedIn(const QString& text, const char* encoding);

// Runs `check` as the whole of a fresh process (a death test's), which ends with its answer:
// exit 0 when `check` says nothing, else exit 1 with what it says on the standard error.
[[noreturn]] void runAlone(const std::function<std::string()>& check);

// Bytes this process has read so far, as the kernel counts them (every read of every file); -1
// when the kernel does not tell. The look itself reads the kernel's count, about 150 bytes.
qint64 bytesReadSoFar();

// What `work` read, as the kernel counts the reads of this process, the look at the count left
// out: the bytes and the read calls (0 proves that `work` read nothing, where no other thread
// reads meanwhile). Both -1 when the kernel does not tell.
struct ReadCount {
    qint64 bytes = -1;
    qint64 calls = -1;
};
ReadCount readBy(const std::function<void()>& work);

// Runs a program to its end and returns its exit code (-1 when it could not start or crashed);
// its output goes to *out. It runs in the C locale, so that its messages read the same on every
// desktop.
int runProgram(const QString& program, const QStringList& args, QByteArray* out = nullptr,
               const QString& workDir = QString());

// Points $TMPDIR at a folder of the test for one scope.
class TmpDirScope {
public:
    explicit TmpDirScope(const QString& dir) : old_(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(dir)); }
    ~TmpDirScope() { old_.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", old_); }
    TmpDirScope(const TmpDirScope&) = delete;
    TmpDirScope& operator=(const TmpDirScope&) = delete;

private:
    QByteArray old_;
};

} // namespace testsupport
