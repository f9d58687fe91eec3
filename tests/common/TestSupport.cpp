#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

namespace testsupport {
namespace {

// Taken before any test moves into a folder of its own.
const QString startFolder = QDir::currentPath();

} // namespace

QString fixturePath(const QString& name)
{
    return QStringLiteral(LEDGRIN_SOURCE_DIR "/tests/fixtures/") + name;
}

QString sourcePath(const QString& name)
{
    return QStringLiteral(LEDGRIN_SOURCE_DIR "/") + name;
}

QString picturesFolder()
{
    const QString named = qEnvironmentVariable("LEDGRIN_SAVE_PICTURES");
    if (named.isEmpty())
        return {};
    const QString folder = QDir(startFolder).absoluteFilePath(named);
    QDir().mkpath(folder);
    return folder;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {

// The kernel's counts of this process's reads (rchar, syscr), read with one call of read(), whose
// own bytes go to *length; false when the kernel does not tell. The counts are those before that
// call: it adds its bytes and itself to them.
bool readCounts(qint64* bytes, qint64* calls, qint64* length = nullptr)
{
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    if (length)
        *length = n;
    *bytes = *calls = -1;
    for (const QByteArray& line : QByteArray(text, qsizetype(n)).split('\n')) {
        if (line.startsWith("rchar:"))
            *bytes = line.mid(6).trimmed().toLongLong();
        else if (line.startsWith("syscr:"))
            *calls = line.mid(6).trimmed().toLongLong();
    }
    return *bytes >= 0 && *calls >= 0;
}

} // namespace

void runAlone(const std::function<std::string()>& check)
{
    const std::string why = check();
    if (!why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::_Exit(1);
    }
    std::exit(0);
}

qint64 bytesReadSoFar()
{
    qint64 bytes = 0, calls = 0;
    return readCounts(&bytes, &calls) ? bytes : -1;
}

ReadCount readBy(const std::function<void()>& work)
{
    // The count after `work` holds the look before it, one call of the bytes it read, and what
    // `work` read.
    qint64 b1 = 0, c1 = 0, look = 0, b2 = 0, c2 = 0;
    if (!readCounts(&b1, &c1, &look))
        return {};
    work();
    if (!readCounts(&b2, &c2))
        return {};
    return {b2 - b1 - look, c2 - c1 - 1};
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray encodedIn(const QString& text, const char* encoding)
{
    const iconv_t cd = iconv_open(encoding, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    const QByteArray utf8 = text.toUtf8();
    QByteArray out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.constData());
    char* to = out.data();
    size_t inLeft = size_t(utf8.size()), outLeft = size_t(out.size());
    iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv(cd, nullptr, nullptr, &to, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - qsizetype(outLeft));
    return out;
}

int runProgram(const QString& program, const QStringList& args, QByteArray* out, const QString& workDir)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The tests read what the tools print: in the C locale's words, whatever the desktop's language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(environment);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForStarted(-1))
        return -1;
    p.waitForFinished(-1);
    if (out)
        *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace testsupport
