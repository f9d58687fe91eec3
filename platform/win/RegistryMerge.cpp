#include "RegistryMerge.h"

#include "RegistryStore.h"

#include <QFile>

int MergeRegistryExport(const QByteArray& bytes, const UnicodeString& sourceName, QStringList* leftOut)
{
    const TRegistryTree incoming = ParseRegistryText(bytes, sourceName, leftOut);
    int values = 0;
    RegistryStore::Modify([&](TRegistryTree& tree) { values = MergeRegistryTree(tree, incoming); });
    return values;
}

int MergeRegistryFile(const UnicodeString& path, QStringList* leftOut)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ERegistryException(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ERegistryException(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return MergeRegistryExport(bytes, path, leftOut);
}
