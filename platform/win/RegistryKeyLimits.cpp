/*
 * Tests a split key path against the depth and name-length limits and puts the outcome into words.
 * RegistryKeyPastLimits alone decides; the record of a key left out and the text of
 * RegistryKeyBeyondLimits both build on it, so they agree.
 */
#include "RegistryKeyLimits.h"

#include <algorithm>

namespace {

// Which limit a key passes, and by how much, in the store's English words.
QString limitWords(const TRegistryKeyLeftOut& key)
{
    if (key.Limit == TRegistryKeyLeftOut::TLimit::Depth)
        return QStringLiteral("lies %1 levels deep, more than the %2 a key may").arg(key.Measure).arg(MaxRegistryKeyDepth);
    return QStringLiteral("has a name of %1 characters, more than the %2 a key's name may")
        .arg(key.Measure)
        .arg(MaxRegistryKeyNameLength);
}

} // namespace

QString ShownRegistryPath(const QString& path)
{
    // A path of 121 characters becomes its first 60, the ellipsis and its last 40: 101 in all.
    return path.size() <= 120 ? path : path.left(60) + QStringLiteral("…") + path.right(40);
}

std::optional<TRegistryKeyLeftOut> RegistryKeyPastLimits(const QStringList& names, const QString& path)
{
    TRegistryKeyLeftOut key;
    // Depth is tested first, so a path past both limits is reported as too deep.
    if (names.size() > MaxRegistryKeyDepth) {
        key.Limit = TRegistryKeyLeftOut::TLimit::Depth;
        key.Measure = int(names.size());
    } else {
        // The root key's name is not measured; std::min keeps the start inside an empty list.
        const auto tooLong = std::find_if(names.begin() + std::min<qsizetype>(1, names.size()), names.end(),
                                          [](const QString& name) { return name.size() > MaxRegistryKeyNameLength; });
        if (tooLong == names.end())
            return std::nullopt;
        key.Limit = TRegistryKeyLeftOut::TLimit::NameLength;
        key.Measure = int(tooLong->size());
    }
    key.Key = ShownRegistryPath(path);
    return key;
}

UnicodeString TRegistryKeyLeftOut::Text() const
{
    // Key and words go in together, so a "%3" inside a key's name stays as it is.
    return QStringLiteral("line %1: [%2] %3").arg(Line).arg(Key, limitWords(*this));
}

UnicodeString RegistryKeyBeyondLimits(const QStringList& path)
{
    const std::optional<TRegistryKeyLeftOut> passed = RegistryKeyPastLimits(path, QString());
    return passed ? limitWords(*passed) : UnicodeString();
}
