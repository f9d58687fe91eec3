// The class library's registry classes over our registry store: TRegistry works on keys and
// typed values; TRegistryIniFile shows one key as an ini file whose sections are its subkeys.
// Every operation reads the store as it is now and every change is written before the call
// returns (an ini file's write, section and value together, as one rewrite), so no object
// caches anything and two objects (or two programs) see each other's writes.
#pragma once

#include "RegistryFormat.h"

#include "platform/rtl/Classes.h"

#include <cstdint>

// Handle of an open key; only the predefined root keys are ever handed out.
using HKEY = struct HKEY__*;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t(0x80000002u));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t(0x80000003u));
inline HKEY const HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(std::uintptr_t(0x80000005u));

// Access rights of a key.
constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

// The class library's view of a value's type.
enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// A cursor on the registry: a root key, an open key below it and the access it was opened with.
class TRegistry : public TObject {
public:
    // Works under HKEY_CURRENT_USER with full access.
    TRegistry();
    // Works under HKEY_CURRENT_USER with the given access.
    explicit TRegistry(DWORD access);
    ~TRegistry() override;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // The root key that paths start from.
    HKEY RootKey() const { return rootKey_; }
    // Changes the root key and closes the open key.
    void SetRootKey(HKEY root);
    // The access that OpenKey asks for; a key opened without KEY_SET_VALUE refuses writes.
    DWORD Access = KEY_ALL_ACCESS;
    // The open key's path below the root ("" when none is open).
    UnicodeString CurrentPath() const { return currentPath_; }
    // True while a key is open.
    bool HasCurrentKey() const { return open_; }

    // Opens a key ("\" first: from the root, else below the open key); creates it when asked.
    bool OpenKey(const UnicodeString& key, bool canCreate);
    // Opens an existing key for reading only.
    bool OpenKeyReadOnly(const UnicodeString& key);
    // Closes the open key.
    void CloseKey();
    // Creates a key with any missing keys above it; false when it exists already.
    bool CreateKey(const UnicodeString& key);
    // Deletes a key with every key and value below it; false when it did not exist.
    bool DeleteKey(const UnicodeString& key);
    // True when the key exists.
    bool KeyExists(const UnicodeString& key);
    // True when the open key has subkeys.
    bool HasSubKeys();
    // The names of the open key's subkeys, in creation order.
    void GetKeyNames(TStrings* list);
    // The names of the open key's values, in creation order.
    void GetValueNames(TStrings* list);

    // True when the open key holds the value.
    bool ValueExists(const UnicodeString& name);
    // Removes a value; false when there was none.
    bool DeleteValue(const UnicodeString& name);
    // The value's type as the class library sees it; rdUnknown when missing or of another type.
    TRegDataType GetDataType(const UnicodeString& name);
    // The value's size in bytes; -1 when missing.
    int GetDataSize(const UnicodeString& name);
    // The registry type number of a value; REG_NONE when missing.
    DWORD GetRegType(const UnicodeString& name);

    // A text value (REG_SZ, or REG_EXPAND_SZ unexpanded) up to its first NUL; "" when missing.
    // Throws ERegistryException for a value of another type.
    UnicodeString ReadString(const UnicodeString& name);
    // Stores a REG_SZ value.
    void WriteString(const UnicodeString& name, const UnicodeString& value);
    // Stores a REG_EXPAND_SZ value.
    void WriteExpandString(const UnicodeString& name, const UnicodeString& value);
    // A REG_DWORD value; throws ERegistryException when it is missing or of another type.
    int ReadInteger(const UnicodeString& name);
    // Stores a REG_DWORD value.
    void WriteInteger(const UnicodeString& name, int value);
    // ReadInteger() != 0.
    bool ReadBool(const UnicodeString& name);
    // Stores 1 or 0 as REG_DWORD.
    void WriteBool(const UnicodeString& name, bool value);
    // Copies a REG_BINARY value into the buffer; returns its size. Throws ERegistryException when
    // it is missing, of another type or larger than the buffer.
    int ReadBinaryData(const UnicodeString& name, void* buffer, int bufferSize);
    // Stores a REG_BINARY value.
    void WriteBinaryData(const UnicodeString& name, const void* buffer, int bufferSize);

    // Makes the following changes one write of the store (see RegistryStore::BeginUpdate).
    void BeginUpdate();
    // Ends what BeginUpdate began; also done when the object is freed.
    void EndUpdate();
    // Ends it with the write left to a thread of its own (RegistryStore::EndUpdateInBackground);
    // RegistryStore::FinishBackgroundUpdate, on this thread, tells how it went.
    void EndUpdateInBackground();

private:
    QStringList rootPath() const;
    QStringList resolve(const UnicodeString& key) const;
    QStringList currentKeyPath() const;
    const TRegValue* findValue(const TRegistryTree& tree, const UnicodeString& name) const;
    void putValue(const UnicodeString& name, DWORD type, const QByteArray& data);

    HKEY rootKey_ = HKEY_CURRENT_USER;
    bool open_ = false;
    bool canWrite_ = true;
    UnicodeString currentPath_;
    int updates_ = 0;
};

// One registry key under HKEY_CURRENT_USER seen as an ini file: a section is a subkey of the
// key and an ident is a value in it. Reads never create anything; writes create the subkey.
class TRegistryIniFile : public TObject {
public:
    // Opens (creating when missing) the key `fileName` below HKEY_CURRENT_USER. A store that
    // cannot be written reports nothing here; its operations raise ERegistryException.
    explicit TRegistryIniFile(const UnicodeString& fileName, DWORD access = KEY_ALL_ACCESS);
    ~TRegistryIniFile() override;

    // The key's path below the root.
    UnicodeString FileName() const { return fileName_; }
    // The registry cursor behind the ini file.
    TRegistry* RegIniFile() { return &reg_; }

    // True when the section's subkey exists.
    virtual bool SectionExists(const UnicodeString& section);
    // True when the section holds the value.
    virtual bool ValueExists(const UnicodeString& section, const UnicodeString& ident);
    // The value's text; the default when the section or the value is missing.
    virtual UnicodeString ReadString(const UnicodeString& section, const UnicodeString& ident,
                                     const UnicodeString& defaultValue);
    // Stores REG_SZ text, creating the section.
    virtual void WriteString(const UnicodeString& section, const UnicodeString& ident, const UnicodeString& value);
    // A REG_DWORD as is; REG_SZ text as an integer (decimal, or hex after "$" or "0x"), the
    // default when the text is no integer; the default when missing.
    virtual int ReadInteger(const UnicodeString& section, const UnicodeString& ident, int defaultValue);
    // Stores REG_DWORD, or decimal text when the value exists as REG_SZ already.
    virtual void WriteInteger(const UnicodeString& section, const UnicodeString& ident, int value);
    // ReadInteger with the default 1 or 0, true when the result is not 0.
    virtual bool ReadBool(const UnicodeString& section, const UnicodeString& ident, bool defaultValue);
    // Stores the text "1" or "0".
    virtual void WriteBool(const UnicodeString& section, const UnicodeString& ident, bool value);
    // Adds the names of the section's values to the list.
    virtual void ReadSection(const UnicodeString& section, TStrings* strings);
    // Adds the names of all sections to the list.
    virtual void ReadSections(TStrings* strings);
    // Sets "name=text" in the list for every value of the section (an empty text sets no line);
    // the list is not cleared first.
    virtual void ReadSectionValues(const UnicodeString& section, TStrings* strings);
    // Deletes the section with everything below it; nothing when it is missing.
    virtual void EraseSection(const UnicodeString& section);
    // Deletes one value; nothing when it is missing.
    virtual void DeleteKey(const UnicodeString& section, const UnicodeString& ident);
    // Writes are immediate: nothing to do.
    virtual void UpdateFile() {}

private:
    // Opens the section's subkey below the file's key; false when it is missing.
    bool openSection(TRegistry& reg, const UnicodeString& section, bool create);

    UnicodeString fileName_;
    TRegistry reg_;
};
