#include "RegistryMerge.h"

#include "RegistryStore.h"

#include "platform/rtl/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace {

// The export that cannot be read, with the system's reason.
[[noreturn]] void cannotRead(const UnicodeString& path, int error)
{
    TRegistryFailure failure;
    failure.Fault = TRegistryFault::System;
    failure.Path = path;
    failure.Reason = QString::fromLocal8Bit(std::strerror(error));
    throw ERegistryException(QStringLiteral("%1: %2").arg(path, failure.Reason), failure);
}

} // namespace

int MergeRegistryExport(const QByteArray& bytes, const UnicodeString& sourceName, QStringList* leftOut,
                        std::vector<TRegistryKeyLeftOut>* keysLeftOut)
{
    const TRegistryTree incoming = ParseRegistryText(bytes, sourceName, leftOut, keysLeftOut);
    int values = 0;
    RegistryStore::Modify([&](TRegistryTree& tree) { values = MergeRegistryTree(tree, incoming); });
    return values;
}

int MergeRegistryFile(const UnicodeString& path, QStringList* leftOut, std::vector<TRegistryKeyLeftOut>* keysLeftOut)
{
    // Only a regular file: a named pipe or a device under the name is refused, never waited on.
    const TRegularFile file(QFile::encodeName(path).toStdString());
    if (file.NotAFile()) {
        TRegistryFailure failure;
        failure.Fault = TRegistryFault::NotAFile;
        failure.Path = path;
        throw ERegistryException(QStringLiteral("%1: not a regular file").arg(path), failure);
    }
    if (!file.Opened())
        cannotRead(path, file.Error());
    QByteArray bytes;
    if (!file.ReadAll(&bytes))
        cannotRead(path, errno);
    return MergeRegistryExport(bytes, path, leftOut, keysLeftOut);
}
