// The registry as a tree of keys and values: finding, making and removing keys and values, and
// merging one tree into another, each walk without recursion.
#include "RegistryFormat.h"

#include "RegistryKeyLimits.h"

#include <utility>

namespace {

bool sameName(const UnicodeString& a, const UnicodeString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Entries past which a key keeps an index of its subkeys' or values' names.
constexpr size_t IndexFrom = 8;

// The hash compares exact strings, so stored names and the name looked for are both folded first:
// "Run" and "RUN" both become "run".
UnicodeString folded(const UnicodeString& name)
{
    return name.toCaseFolded();
}

// The position of the entry named `name` in `items`, through the index when there is one.
template <typename Item>
qsizetype findIn(const std::vector<Item>& items, const QHash<UnicodeString, qsizetype>& index, const UnicodeString& name)
{
    // The same test of the size decides here whether the index is read and in the two functions
    // below whether it is filled; the three must agree, or names would be looked up in an index
    // that lacks them.
    if (items.size() > IndexFrom)
        return index.value(folded(name), -1);
    for (size_t i = 0; i < items.size(); ++i)
        if (sameName(items[i].Name, name))
            return qsizetype(i);
    return -1;
}

// Brings the index up to date after the last entry was appended.
template <typename Item>
void indexAppended(const std::vector<Item>& items, QHash<UnicodeString, qsizetype>& index)
{
    if (items.size() <= IndexFrom)
        return;
    // The ninth entry finds the index empty, so all nine go in; the tenth and later ones add only
    // themselves, since appending leaves earlier positions as they were.
    if (index.isEmpty()) {
        index.reserve(qsizetype(items.size()) * 2);
        for (size_t i = 0; i < items.size(); ++i)
            index.insert(folded(items[i].Name), qsizetype(i));
        return;
    }
    index.insert(folded(items.back().Name), qsizetype(items.size() - 1));
}

// Removes entry `at` and builds the index again: the positions after it moved.
template <typename Item>
void eraseAt(std::vector<Item>& items, QHash<UnicodeString, qsizetype>& index, qsizetype at)
{
    items.erase(items.begin() + at);
    // Going from nine entries to eight leaves the index empty, which is what makes the next append
    // fill it again from the start.
    index.clear();
    if (items.size() > IndexFrom) {
        index.reserve(qsizetype(items.size()) * 2);
        for (size_t i = 0; i < items.size(); ++i)
            index.insert(folded(items[i].Name), qsizetype(i));
    }
}

} // namespace

// The pointer leads into the key's own vector, so it holds only until a subkey is added to or
// removed from this key.
TRegKeyNode* TRegKeyNode::FindSubKey(const UnicodeString& name)
{
    const qsizetype at = findIn(subKeys_, subIndex_, name);
    return at < 0 ? nullptr : &subKeys_[size_t(at)];
}

const TRegKeyNode* TRegKeyNode::FindSubKey(const UnicodeString& name) const
{
    return const_cast<TRegKeyNode*>(this)->FindSubKey(name);
}

// A key that is already there is returned with its own spelling, values and subkeys untouched.
TRegKeyNode& TRegKeyNode::AddSubKey(const UnicodeString& name)
{
    if (TRegKeyNode* existing = FindSubKey(name))
        return *existing;
    return AppendSubKey(TRegKeyNode(name));
}

// Does not look for a key of the same name: the caller must know there is none, as AddSubKey does.
// The append may move the sibling keys, so pointers to them taken earlier must be looked up again.
TRegKeyNode& TRegKeyNode::AppendSubKey(TRegKeyNode key)
{
    subKeys_.push_back(std::move(key));
    indexAppended(subKeys_, subIndex_);
    return subKeys_.back();
}

bool TRegKeyNode::RemoveSubKey(const UnicodeString& name)
{
    const qsizetype at = findIn(subKeys_, subIndex_, name);
    if (at < 0)
        return false;
    eraseAt(subKeys_, subIndex_, at);
    return true;
}

TRegValue* TRegKeyNode::FindValue(const UnicodeString& name)
{
    const qsizetype at = findIn(values_, valueIndex_, name);
    return at < 0 ? nullptr : &values_[size_t(at)];
}

const TRegValue* TRegKeyNode::FindValue(const UnicodeString& name) const
{
    return const_cast<TRegKeyNode*>(this)->FindValue(name);
}

void TRegKeyNode::SetValue(const UnicodeString& name, DWORD type, const QByteArray& data)
{
    // A value already there keeps its place and the spelling of its name; only the type and data
    // are replaced.
    if (TRegValue* v = FindValue(name)) {
        v->Type = type;
        v->Data = data;
        return;
    }
    values_.push_back(TRegValue{name, type, data});
    indexAppended(values_, valueIndex_);
}

bool TRegKeyNode::RemoveValue(const UnicodeString& name)
{
    const qsizetype at = findIn(values_, valueIndex_, name);
    if (at < 0)
        return false;
    eraseAt(values_, valueIndex_, at);
    return true;
}

// Compares pairs of nodes from a work list instead of recursing, so deep trees do not use up the
// call stack. Order counts, and so does the case of key names, unlike in the lookups: the same
// subkeys in another order make the trees unequal.
bool TRegKeyNode::operator==(const TRegKeyNode& other) const
{
    std::vector<std::pair<const TRegKeyNode*, const TRegKeyNode*>> work{{this, &other}};
    while (!work.empty()) {
        const auto [a, b] = work.back();
        work.pop_back();
        if (a == b)
            continue;
        if (a->Name != b->Name || a->values_ != b->values_ || a->subKeys_.size() != b->subKeys_.size())
            return false;
        for (size_t i = 0; i < a->subKeys_.size(); ++i)
            work.emplace_back(&a->subKeys_[i], &b->subKeys_[i]);
    }
    return true;
}

// An empty path gives the top node, which holds the root keys.
TRegKeyNode* TRegistryTree::FindKey(const QStringList& path)
{
    TRegKeyNode* node = &top_;
    for (const QString& name : path) {
        node = node->FindSubKey(name);
        if (!node)
            return nullptr;
    }
    return node;
}

const TRegKeyNode* TRegistryTree::FindKey(const QStringList& path) const
{
    return const_cast<TRegistryTree*>(this)->FindKey(path);
}

TRegKeyNode& TRegistryTree::CreateKey(const QStringList& path)
{
    // The whole path is checked before the first key is made, so a refused path leaves the tree as
    // it was.
    if (const UnicodeString why = RegistryKeyBeyondLimits(path); !why.isEmpty())
        throw ERegistryException(QStringLiteral("Cannot create the key '%1': %2").arg(ShownRegistryPath(path.join(u'\\')), why));
    TRegKeyNode* node = &top_;
    for (qsizetype i = 0; i < path.size(); ++i) {
        // Root keys are named as the system names them, whatever case the caller used.
        node = &node->AddSubKey(i == 0 ? path[i].toUpper() : path[i]);
    }
    return *node;
}

bool TRegistryTree::DeleteKey(const QStringList& path)
{
    // A path of one name is a root key, which is not deleted here; an empty path is turned down
    // too.
    if (path.size() < 2)
        return false;
    TRegKeyNode* parent = FindKey(path.mid(0, path.size() - 1));
    return parent && parent->RemoveSubKey(path.last());
}

// Adds to the target and removes nothing from it: values of the same name are overwritten, others
// stay. The result counts every value set, including those that replaced an equal one.
int MergeRegistryTree(TRegistryTree& into, const TRegistryTree& from)
{
    int values = 0;
    std::vector<std::pair<TRegKeyNode*, const TRegKeyNode*>> work;
    for (const TRegKeyNode& root : from.Top().SubKeys())
        work.emplace_back(&into.CreateKey({root.Name}), &root);
    while (!work.empty()) {
        auto [to, source] = work.back();
        work.pop_back();
        for (const TRegValue& value : source->Values()) {
            to->SetValue(value.Name, value.Type, value.Data);
            ++values;
        }
        // Every subkey is made before any is gone into: making one may move the others.
        for (const TRegKeyNode& sub : source->SubKeys())
            to->AddSubKey(sub.Name);
        for (const TRegKeyNode& sub : source->SubKeys())
            work.emplace_back(to->FindSubKey(sub.Name), &sub);
    }
    return values;
}

// Only the full names match, in any case: "hkey_users" is a root, "HKCU" is not.
bool IsRegistryRootName(const UnicodeString& name)
{
    static const char* const roots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                        "HKEY_USERS", "HKEY_CURRENT_CONFIG"};
    for (const char* r : roots)
        if (name.compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Empty parts are dropped, so "A\\B\" with a doubled and a trailing backslash gives just A and B;
// a caller that must refuse such paths has to check before splitting.
QStringList SplitRegistryPath(const UnicodeString& path)
{
    return path.split(u'\\', Qt::SkipEmptyParts);
}

QByteArray RegistryTextData(const UnicodeString& text)
{
    // The zero fill supplies the closing NUL, as the loop writes only the text's own units: "A"
    // gives the four bytes 41 00 00 00.
    QByteArray data(static_cast<qsizetype>((text.size() + 1) * 2), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        data[2 * i] = static_cast<char>(u & 0xFF);
        data[2 * i + 1] = static_cast<char>(u >> 8);
    }
    return data;
}

UnicodeString RegistryDataText(const QByteArray& data)
{
    UnicodeString out;
    // Stops at the first NUL or at the end of the data, so a missing terminator does no harm; an
    // odd last byte is ignored: of five bytes, two units are read.
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        // The casts to unsigned char keep a byte of 0x80 or more from being sign-extended where
        // char is signed, which would set the unit's high bits.
        const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                                 (static_cast<unsigned char>(data[i + 1]) << 8));
        if (u == 0)
            break;
        out += QChar(u);
    }
    return out;
}
