/*
 * Gives registry-style access to the keys and values of RegistryStore. A TRegistry holds no node,
 * only a root, a path and its flags: reads look the path up in a snapshot of the store, and
 * changes go through RegistryStore::Modify. TRegistryIniFile lays the ini-file model over it, with
 * the file name as a key, sections as its subkeys and idents as their values, and opens a
 * short-lived TRegistry for each operation. Updates are counted per object, so each BeginUpdate
 * needs one EndUpdate or EndUpdateInBackground; the destructor ends those left open.
 */
#include "Registry.h"

#include "RegistryStore.h"

#include <cstring>

namespace {

UnicodeString rootName(HKEY root)
{
    if (root == HKEY_CLASSES_ROOT)
        return QStringLiteral("HKEY_CLASSES_ROOT");
    if (root == HKEY_LOCAL_MACHINE)
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    if (root == HKEY_USERS)
        return QStringLiteral("HKEY_USERS");
    if (root == HKEY_CURRENT_CONFIG)
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    // Any other root, a null one included, counts as the current user's.
    return QStringLiteral("HKEY_CURRENT_USER");
}

// A value read as a type it is not of, under the key `key` of the settings file.
[[noreturn]] void invalidType(const QStringList& key, const UnicodeString& name)
{
    // The failure carries the settings file, the full key and the value name, so that a handler
    // can tell where the unfitting data lies; getFailed and setFailed carry only a message.
    TRegistryFailure failure;
    failure.Refusal = {TFileFault::Damaged};
    failure.Path = RegistryFilePath();
    failure.Key = key.join(u'\\');
    failure.Value = name;
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name), failure);
}

[[noreturn]] void getFailed(const UnicodeString& name)
{
    throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
}

[[noreturn]] void setFailed(const UnicodeString& name)
{
    throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

// Lays the number out with its lowest byte first, whatever the processor's own order: 300 (0x12C)
// becomes 2C 01 00 00. TRegistry::ReadInteger reverses this.
QByteArray dwordData(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

} // namespace

// -- TRegistry -------------------------------------------------------------------------------

TRegistry::TRegistry() = default;

TRegistry::TRegistry(DWORD access) : Access(access) {}

TRegistry::~TRegistry()
{
    // Ends updates left open, for instance when an exception skipped EndUpdate. EndUpdate lowers
    // updates_ before it calls the store, so the loop finishes even when each call throws.
    while (updates_ > 0) {
        try {
            EndUpdate();
        } catch (const ERegistryException&) {
            // A destructor cannot report; the store keeps what it had before the update.
        }
    }
}

void TRegistry::SetRootKey(HKEY root)
{
    // The open path belongs to the old root and must not be carried over to the new one.
    CloseKey();
    rootKey_ = root;
}

QStringList TRegistry::rootPath() const
{
    return QStringList{rootName(rootKey_)};
}

// With no key open currentPath_ is empty, so this is the root itself, and value calls then work on
// the root key.
QStringList TRegistry::currentKeyPath() const
{
    return rootPath() + SplitRegistryPath(currentPath_);
}

// A leading backslash, or having no key open, makes the key count from the root; otherwise it
// counts from the open key. With "Software\App" open, "Main" means "Software\App\Main" but "\Main"
// lies directly under the root.
QStringList TRegistry::resolve(const UnicodeString& key) const
{
    if (key.startsWith(u'\\') || !open_)
        return rootPath() + SplitRegistryPath(key);
    return currentKeyPath() + SplitRegistryPath(key);
}

// On failure the key that was open before stays open, because the state changes only after the
// lookup or creation has succeeded.
bool TRegistry::OpenKey(const UnicodeString& key, bool canCreate)
{
    const QStringList path = resolve(key);
    try {
        // A key that exists is opened without a change of the store, which would copy the tree.
        if (!RegistryStore::Snapshot()->FindKey(path)) {
            if (!canCreate || !(Access & KEY_CREATE_SUB_KEY))
                return false;
            RegistryStore::Modify([&](TRegistryTree& tree) { tree.CreateKey(path); });
        }
    } catch (const ERegistryException&) {
        return false;  // the class library reports a key it cannot open by the result only
    }
    open_ = true;
    canWrite_ = (Access & KEY_SET_VALUE) != 0;
    // Drops the root name, which currentKeyPath puts back: HKEY_CURRENT_USER, Software, App is
    // kept as "Software\App".
    currentPath_ = path.mid(1).join(u'\\');
    return true;
}

// Differs from OpenKey in that it never creates the key and bars value changes through this object
// whatever Access allows.
bool TRegistry::OpenKeyReadOnly(const UnicodeString& key)
{
    const QStringList path = resolve(key);
    try {
        if (!RegistryStore::Snapshot()->FindKey(path))
            return false;
    } catch (const ERegistryException&) {
        return false;
    }
    open_ = true;
    canWrite_ = false;
    currentPath_ = path.mid(1).join(u'\\');
    return true;
}

void TRegistry::CloseKey()
{
    open_ = false;
    // With no key open, putValue and DeleteValue are not held back by the rights of the key just
    // closed.
    canWrite_ = true;
    currentPath_.clear();
}

// True only when this call made the key; an existing one gives false. Unlike OpenKey, it lets a
// store failure reach the caller and does not open the key.
bool TRegistry::CreateKey(const UnicodeString& key)
{
    const QStringList path = resolve(key);
    if (RegistryStore::Snapshot()->FindKey(path))
        return false;
    bool created = false;
    RegistryStore::Modify([&](TRegistryTree& tree) {
        // Looked up again inside the change, since another writer may have created the key after
        // the snapshot was taken.
        created = tree.FindKey(path) == nullptr;
        tree.CreateKey(path);
    });
    return created;
}

bool TRegistry::DeleteKey(const UnicodeString& key)
{
    const QStringList path = resolve(key);
    bool deleted = false;
    RegistryStore::Modify([&](TRegistryTree& tree) { deleted = tree.DeleteKey(path); });
    return deleted;
}

bool TRegistry::KeyExists(const UnicodeString& key)
{
    return RegistryStore::Snapshot()->FindKey(resolve(key)) != nullptr;
}

bool TRegistry::HasSubKeys()
{
    const TRegKeyNode* node = RegistryStore::Snapshot()->FindKey(currentKeyPath());
    return node && !node->SubKeys().empty();
}

void TRegistry::GetKeyNames(TStrings* list)
{
    list->Clear();
    // The local keeps the snapshot alive while the loop walks a node that lies inside it.
    auto snapshot = RegistryStore::Snapshot();
    if (const TRegKeyNode* node = snapshot->FindKey(currentKeyPath()))
        for (const TRegKeyNode& k : node->SubKeys())
            list->Add(k.Name);
}

void TRegistry::GetValueNames(TStrings* list)
{
    list->Clear();
    auto snapshot = RegistryStore::Snapshot();
    if (const TRegKeyNode* node = snapshot->FindKey(currentKeyPath()))
        for (const TRegValue& v : node->Values())
            list->Add(v.Name);
}

// The result points into `tree`, so callers keep their snapshot in a local for as long as they use
// it. Null means that either the key or the value is missing.
const TRegValue* TRegistry::findValue(const TRegistryTree& tree, const UnicodeString& name) const
{
    const TRegKeyNode* node = tree.FindKey(currentKeyPath());
    return node ? node->FindValue(name) : nullptr;
}

bool TRegistry::ValueExists(const UnicodeString& name)
{
    auto snapshot = RegistryStore::Snapshot();
    return findValue(*snapshot, name) != nullptr;
}

bool TRegistry::DeleteValue(const UnicodeString& name)
{
    // A key opened read-only answers false here, the same as a missing value, whereas putValue
    // raises.
    if (!canWrite_)
        return false;
    const QStringList path = currentKeyPath();
    bool removed = false;
    RegistryStore::Modify([&](TRegistryTree& tree) {
        if (TRegKeyNode* node = tree.FindKey(path))
            removed = node->RemoveValue(name);
    });
    return removed;
}

DWORD TRegistry::GetRegType(const UnicodeString& name)
{
    auto snapshot = RegistryStore::Snapshot();
    const TRegValue* v = findValue(*snapshot, name);
    return v ? v->Type : REG_NONE;
}

TRegDataType TRegistry::GetDataType(const UnicodeString& name)
{
    auto snapshot = RegistryStore::Snapshot();
    const TRegValue* v = findValue(*snapshot, name);
    if (!v)
        return rdUnknown;
    switch (v->Type) {
    case REG_SZ:
        return rdString;
    case REG_EXPAND_SZ:
        return rdExpandString;
    case REG_DWORD:
        return rdInteger;
    case REG_BINARY:
        return rdBinary;
    default:
        return rdUnknown;
    }
}

// Size in bytes of the stored data; -1 tells a missing value from an empty one, which gives 0.
int TRegistry::GetDataSize(const UnicodeString& name)
{
    auto snapshot = RegistryStore::Snapshot();
    const TRegValue* v = findValue(*snapshot, name);
    return v ? static_cast<int>(v->Data.size()) : -1;
}

UnicodeString TRegistry::ReadString(const UnicodeString& name)
{
    auto snapshot = RegistryStore::Snapshot();
    const TRegValue* v = findValue(*snapshot, name);
    // Tested before the type, so a missing value or one without data reads as an empty string
    // whatever its type; only data of a non-text type raises.
    if (!v || v->Data.isEmpty())
        return UnicodeString();
    if (v->Type != REG_SZ && v->Type != REG_EXPAND_SZ)
        invalidType(currentKeyPath(), name);
    return RegistryDataText(v->Data);
}

void TRegistry::putValue(const UnicodeString& name, DWORD type, const QByteArray& data)
{
    if (!canWrite_)
        setFailed(name);
    const QStringList path = currentKeyPath();
    // CreateKey supplies the node to write to, so a key deleted since it was opened is made anew.
    RegistryStore::Modify([&](TRegistryTree& tree) { tree.CreateKey(path).SetValue(name, type, data); });
}

void TRegistry::WriteString(const UnicodeString& name, const UnicodeString& value)
{
    putValue(name, REG_SZ, RegistryTextData(value));
}

void TRegistry::WriteExpandString(const UnicodeString& name, const UnicodeString& value)
{
    putValue(name, REG_EXPAND_SZ, RegistryTextData(value));
}

// Unlike ReadString, raises when the value is missing, so callers that want a default must test
// ValueExists first.
int TRegistry::ReadInteger(const UnicodeString& name)
{
    auto snapshot = RegistryStore::Snapshot();
    const TRegValue* v = findValue(*snapshot, name);
    if (!v)
        getFailed(name);
    if (v->Type != REG_DWORD || v->Data.size() != 4)
        invalidType(currentKeyPath(), name);
    quint32 d = 0;
    // Starts at the highest byte, which is stored last: 2C 01 00 00 builds up 0, 0, 1 and then
    // 0x12C, which is 300. The cast brings negative numbers back, FF FF FF FF being -1.
    for (int i = 3; i >= 0; --i)
        d = (d << 8) | static_cast<unsigned char>(v->Data[i]);
    return static_cast<int>(d);
}

void TRegistry::WriteInteger(const UnicodeString& name, int value)
{
    putValue(name, REG_DWORD, dwordData(static_cast<quint32>(value)));
}

bool TRegistry::ReadBool(const UnicodeString& name)
{
    return ReadInteger(name) != 0;
}

void TRegistry::WriteBool(const UnicodeString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

int TRegistry::ReadBinaryData(const UnicodeString& name, void* buffer, int bufferSize)
{
    auto snapshot = RegistryStore::Snapshot();
    const TRegValue* v = findValue(*snapshot, name);
    if (!v)
        getFailed(name);
    if (v->Type != REG_BINARY)
        invalidType(currentKeyPath(), name);
    // Data that does not fit raises and leaves the buffer untouched; nothing is copied in part.
    if (v->Data.size() > bufferSize)
        getFailed(name);
    if (!v->Data.isEmpty())
        std::memcpy(buffer, v->Data.constData(), static_cast<size_t>(v->Data.size()));
    return static_cast<int>(v->Data.size());
}

void TRegistry::WriteBinaryData(const UnicodeString& name, const void* buffer, int bufferSize)
{
    putValue(name, REG_BINARY, QByteArray(static_cast<const char*>(buffer), bufferSize));
}

void TRegistry::BeginUpdate()
{
    // The store goes first: if it throws, updates_ does not count an update that never began.
    RegistryStore::BeginUpdate();
    ++updates_;
}

void TRegistry::EndUpdate()
{
    // An unmatched call does nothing, so this object cannot end an update that another one began
    // in the store.
    if (updates_ <= 0)
        return;
    --updates_;
    RegistryStore::EndUpdate();
}

void TRegistry::EndUpdateInBackground()
{
    if (updates_ <= 0)
        return;
    --updates_;
    RegistryStore::EndUpdateInBackground();
}

// -- TRegistryIniFile ------------------------------------------------------------------------

TRegistryIniFile::TRegistryIniFile(const UnicodeString& fileName, DWORD access)
    : fileName_(fileName), reg_(access)
{
    // The result is not checked, so construction succeeds even if the key cannot be opened. Later
    // calls use reg_ only for its Access and reach their keys through openSection.
    reg_.OpenKey(fileName_, true);
}

TRegistryIniFile::~TRegistryIniFile() = default;

// Points `reg` at a section and takes over this object's access rights. The path starts with a
// backslash so that it counts from the root: file "Software\App" and section "Main" give
// "\Software\App\Main". An empty section means the file's own key, whose subkeys are the sections.
bool TRegistryIniFile::openSection(TRegistry& reg, const UnicodeString& section, bool create)
{
    reg.Access = reg_.Access;
    const UnicodeString path = u'\\' + fileName_ + (section.isEmpty() ? UnicodeString() : u'\\' + section);
    // KeyExists and CreateKey raise for a damaged store, where OpenKey would only answer false.
    if (create)
        reg.CreateKey(path);
    else if (!reg.KeyExists(path))
        return false;
    return reg.OpenKey(path, false);
}

bool TRegistryIniFile::SectionExists(const UnicodeString& section)
{
    TRegistry reg;
    return openSection(reg, section, false);
}

bool TRegistryIniFile::ValueExists(const UnicodeString& section, const UnicodeString& ident)
{
    TRegistry reg;
    return openSection(reg, section, false) && reg.ValueExists(ident);
}

UnicodeString TRegistryIniFile::ReadString(const UnicodeString& section, const UnicodeString& ident,
                                           const UnicodeString& defaultValue)
{
    // The default stands in for a missing section or value only; a value holding data of a
    // non-text type raises.
    TRegistry reg;
    if (!openSection(reg, section, false) || !reg.ValueExists(ident))
        return defaultValue;
    return reg.ReadString(ident);
}

void TRegistryIniFile::WriteString(const UnicodeString& section, const UnicodeString& ident,
                                   const UnicodeString& value)
{
    TRegistry reg;
    // The section and its value are one change of the store, written once.
    reg.BeginUpdate();
    // If this or the write throws, the destructor of `reg` ends the update.
    if (!openSection(reg, section, true))
        setFailed(ident);
    reg.WriteString(ident, value);
    reg.EndUpdate();
}

int TRegistryIniFile::ReadInteger(const UnicodeString& section, const UnicodeString& ident, int defaultValue)
{
    TRegistry reg;
    if (!openSection(reg, section, false) || !reg.ValueExists(ident))
        return defaultValue;
    // Numbers stored as text are accepted, and text that is no number gives the default. Types
    // other than REG_SZ go to TRegistry::ReadInteger, which raises unless the value is a four-byte
    // REG_DWORD.
    if (reg.GetDataType(ident) == rdString)
        return StrToIntDef(reg.ReadString(ident), defaultValue);
    return reg.ReadInteger(ident);
}

void TRegistryIniFile::WriteInteger(const UnicodeString& section, const UnicodeString& ident, int value)
{
    TRegistry reg;
    // Groups the creation of the section with the write, as in WriteString.
    reg.BeginUpdate();
    if (!openSection(reg, section, true))
        setFailed(ident);
    // A setting once stored as text stays text.
    if (reg.ValueExists(ident) && reg.GetDataType(ident) == rdString)
        reg.WriteString(ident, IntToStr(value));
    else
        reg.WriteInteger(ident, value);
    reg.EndUpdate();
}

bool TRegistryIniFile::ReadBool(const UnicodeString& section, const UnicodeString& ident, bool defaultValue)
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TRegistryIniFile::WriteBool(const UnicodeString& section, const UnicodeString& ident, bool value)
{
    // Stored as text, which ReadBool understands because ReadInteger converts strings: true is
    // written as "1" and read back as 1. A number other than 0 also reads as true.
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TRegistryIniFile::ReadSection(const UnicodeString& section, TStrings* strings)
{
    TRegistry reg;
    if (!openSection(reg, section, false))
        return;
    // GetValueNames clears the list it fills, so the names go through a local one and the caller's
    // strings are added to, not replaced.
    TStringList names;
    reg.GetValueNames(&names);
    strings->AddStrings(names);
}

void TRegistryIniFile::ReadSections(TStrings* strings)
{
    TRegistry reg;
    if (!openSection(reg, UnicodeString(), false))
        return;
    TStringList names;
    reg.GetKeyNames(&names);
    strings->AddStrings(names);
}

void TRegistryIniFile::ReadSectionValues(const UnicodeString& section, TStrings* strings)
{
    TStringList names;
    ReadSection(section, &names);
    // Each value is read by a call of its own, which opens the section again.
    for (int i = 0; i < names.Count(); ++i)
        strings->SetValue(names[i], ReadString(section, names[i], UnicodeString()));
}

void TRegistryIniFile::EraseSection(const UnicodeString& section)
{
    TRegistry reg;
    // Works by path without opening the section; whether there was anything to delete is not
    // reported.
    reg.DeleteKey(u'\\' + fileName_ + u'\\' + section);
}

void TRegistryIniFile::DeleteKey(const UnicodeString& section, const UnicodeString& ident)
{
    TRegistry reg;
    // A missing section is left missing, and without the right to set values DeleteValue leaves
    // the value in place.
    if (openSection(reg, section, false))
        reg.DeleteValue(ident);
}
