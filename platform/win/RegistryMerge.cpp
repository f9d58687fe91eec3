#include "RegistryMerge.h"

#include "RegistryStore.h"

#include <QFile>

namespace {

// Copies the values and subkeys of `from` into `to`; counts the values.
int mergeKey(TRegKeyNode& to, const TRegKeyNode& from)
{
    int values = 0;
    for (const TRegValue& value : from.Values) {
        to.SetValue(value.Name, value.Type, value.Data);
        ++values;
    }
    for (const TRegKeyNode& sub : from.SubKeys) {
        TRegKeyNode* target = to.FindSubKey(sub.Name);
        if (!target) {
            TRegKeyNode fresh;
            fresh.Name = sub.Name;
            to.SubKeys.push_back(std::move(fresh));
            target = &to.SubKeys.back();
        }
        values += mergeKey(*target, sub);
    }
    return values;
}

} // namespace

int MergeRegistryExport(const QByteArray& bytes, const UnicodeString& sourceName)
{
    const TRegistryTree incoming = ParseRegistryText(bytes, sourceName);
    int values = 0;
    RegistryStore::Modify([&](TRegistryTree& tree) {
        values = 0;
        for (const TRegKeyNode& root : incoming.Top().SubKeys)
            values += mergeKey(tree.CreateKey(QStringList{root.Name}), root);
    });
    return values;
}

int MergeRegistryFile(const UnicodeString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ERegistryException(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ERegistryException(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return MergeRegistryExport(bytes, path);
}
