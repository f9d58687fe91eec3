// Points the registry at a fresh file for one test and restores the previous setting after it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class ScopedRegistryFile {
public:
    ScopedRegistryFile()
        : hadOld_(qEnvironmentVariableIsSet("LEDGRIN_REGISTRY_FILE")), old_(qgetenv("LEDGRIN_REGISTRY_FILE"))
    {
        qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(path()));
    }
    ~ScopedRegistryFile()
    {
        if (hadOld_)
            qputenv("LEDGRIN_REGISTRY_FILE", old_);
        else
            qunsetenv("LEDGRIN_REGISTRY_FILE");
    }
    ScopedRegistryFile(const ScopedRegistryFile&) = delete;
    ScopedRegistryFile& operator=(const ScopedRegistryFile&) = delete;

    // The registry file (it does not exist until something is written).
    QString path() const { return dir_.path() + QStringLiteral("/registry.reg"); }
    // The folder holding it.
    QString folder() const { return dir_.path(); }
    // The file's bytes; empty when it does not exist.
    QByteArray contents() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the file's bytes.
    void seed(const QByteArray& bytes) const
    {
        QFile f(path());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    // The file's text as UTF-8.
    QString text() const { return QString::fromUtf8(contents()); }

private:
    QTemporaryDir dir_;
    bool hadOld_;
    QByteArray old_;
};

} // namespace testsupport
