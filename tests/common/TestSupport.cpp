#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <iconv.h>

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

qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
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
