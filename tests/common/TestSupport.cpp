#include "TestSupport.h"

#include <QFile>
#include <QProcess>

namespace testsupport {

QString fixturePath(const QString& name)
{
    return QStringLiteral(LEDGRIN_SOURCE_DIR "/tests/fixtures/") + name;
}

QString sourcePath(const QString& name)
{
    return QStringLiteral(LEDGRIN_SOURCE_DIR "/") + name;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

int runProgram(const QString& program, const QStringList& args, QByteArray* out, const QString& workDir)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    p.waitForFinished(120000);
    if (out)
        *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace testsupport
