// The registry as a tree of keys and typed values, and its text form: the registry's own
// export format ("Windows Registry Editor Version 5.00"), stored as UTF-8.
//
// File syntax, one item per line:
//   Windows Registry Editor Version 5.00      first line (a UTF-8 or UTF-16LE BOM may precede it)
//   [HKEY_CURRENT_USER\Software\Key]           a key; every key above it exists too
//   "Name"="text"                              REG_SZ; escapes \\ \" \n (LF) \r (CR)
//   @="text"                                   the key's default (unnamed) value
//   "Name"=dword:0000000c                      REG_DWORD, eight hex digits
//   "Name"=hex:01,02,ff                        REG_BINARY
//   "Name"=hex(2):25,00,41,00,00,00            REG_EXPAND_SZ as UTF-16LE bytes; hex(N) for type N
//   ; comment                                  ignored, as are blank lines
// A hex list continues onto the next line after a trailing "\". "[-Key]" and "Name"=- delete.
// Text that UTF-8 cannot carry (a lone surrogate, an embedded NUL) is written as hex(1).
#pragma once

#include "platform/rtl/FileRefusal.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WinTypes.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

// Which of the settings store's files or folders a failure is about.
enum class TRegistryPart {
    File,         // the settings file
    Lock,         // its lock file, "<file>.lock"
    LastVersion,  // the second name of the version the stores wrote last, "<file>.last"
    Folder,       // the folder that holds them
};

// The process that keeps the lock, as the kernel's table of locks names it.
struct TRegistryLockHolder {
    // Its process number; 0 when the table names none.
    qint64 Pid = 0;
    // Its program's name, when known.
    UnicodeString Program;
    // Its user: the name, else "uid N"; empty when not known.
    UnicodeString User;
};

// What a failure of the settings store is about, beside its English message: why, in the shape
// every road hands up (FileRefusal.h), and what only the store knows of it.
struct TRegistryFailure {
    // Why: the system's error (System, or as what the user can mend: NotPermitted, ReadOnlyPlace,
    // DiskFull, MarkedReadOnly), a file of another kind (NotOfKind: no export), a damaged one
    // (Damaged at Line, or at the value Value of Key read as a type it is not of), one too long
    // (TooLong, Size), a planted or foreign file (NotAFile, OthersFile, OtherNames, LinkRefused),
    // the lock kept (InUse, Holder); None when the thrower did not say (a key that cannot be made).
    TFileRefusal Refusal;
    // Which file or folder.
    TRegistryPart Part = TRegistryPart::File;
    // Its path.
    UnicodeString Path;
    // The other user whose file or folder it is (name, else "uid N"), for OthersFile and
    // NotPermitted; empty when it is the user's own.
    UnicodeString Owner;
    // For OthersFile: the other user whose folder holds it; empty when the folder is open to a
    // group or to everyone.
    UnicodeString FolderOwner;
    // For InUse.
    TRegistryLockHolder Holder;
    // For Damaged: the line, from 1; 0 where a value is of another type.
    int Line = 0;
    // For TooLong: the file's bytes (as many as were found when it grew while read).
    qint64 Size = 0;
    // For a value of another type: the key as the settings file names it, and the value's name.
    UnicodeString Key;
    UnicodeString Value;
};

// The class library's error of the registry: a failed read or write, or a damaged store.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
    // An error of the settings store, with what it is about.
    ERegistryException(const UnicodeString& message, TRegistryFailure failure)
        : Exception(message), Failure(std::move(failure))
    {
    }
    // What the failure is about; Refusal None when the thrower did not say.
    TRegistryFailure Failure;
};

// The settings could not be written (their lock could not be had, or the new file not put in
// place); the file stays as it was.
class ERegistryWriteError : public ERegistryException {
public:
    using ERegistryException::ERegistryException;
};

// What the settings file is called in the words of its refusals (FileRefusal.h).
inline constexpr TFileKind SettingsFileKind{"設定ファイル", "a settings file", "設定ファイルの書式", "the settings file's form"};

// Registry value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// One named value: its type and its raw bytes (texts as UTF-16LE with their terminator).
struct TRegValue {
    // The value's name; empty for the key's default value.
    UnicodeString Name;
    // One of the REG_ types (any number is kept).
    DWORD Type = REG_NONE;
    // The stored bytes.
    QByteArray Data;

    // Same name, type and bytes; bytes shared between two copies are not compared again.
    bool operator==(const TRegValue& o) const
    {
        const bool sameBytes = (Data.constData() == o.Data.constData() && Data.size() == o.Data.size()) || Data == o.Data;
        return Type == o.Type && sameBytes && Name == o.Name;
    }
};

// The limits of the desktop registry this store stands for: a key lies at most 512 levels deep
// (its root key counting as the first) and a key's name has at most 255 characters. A file or
// an export holding a key beyond them is read without it (see ParseRegistryText), and no key
// beyond them can be made.
constexpr int MaxRegistryKeyDepth = 512;
constexpr int MaxRegistryKeyNameLength = 255;

// The most bytes a settings file, or a registry export merged into one, may hold: 64 MB. The
// program's own settings take a few kilobytes (some hundred values); what makes a file large is
// the free edition's history merged from an export, some hundred bytes a document, so a hundred
// thousand documents take about 15 MB as the store writes them (UTF-8) and 30 MB in the system
// editor's UTF-16 export. A file beyond it is refused before a byte of it is read (see
// RegistryFileRead.h), and the store writes none beyond it, so that what it wrote it can read.
constexpr qint64 MaxRegistryFileBytes = 64LL * 1024 * 1024;

// One key: its name as written (case kept), its values and subkeys in creation order.
// Names of keys and values compare without regard to case; a key with more than a few subkeys
// or values finds them through an index of their folded names, so that a key of a hundred
// thousand subkeys is read and searched in time linear in their number.
class TRegKeyNode {
public:
    TRegKeyNode() = default;
    explicit TRegKeyNode(const UnicodeString& name) : Name(name) {}

    // The key's own name (one path element).
    UnicodeString Name;

    // Values in creation order.
    const std::vector<TRegValue>& Values() const { return values_; }
    // Subkeys in creation order.
    const std::vector<TRegKeyNode>& SubKeys() const { return subKeys_; }

    // The subkey of that name, or null.
    TRegKeyNode* FindSubKey(const UnicodeString& name);
    const TRegKeyNode* FindSubKey(const UnicodeString& name) const;
    // The subkey of that name, made (with that name) when missing.
    TRegKeyNode& AddSubKey(const UnicodeString& name);
    // Appends a key whose name no subkey has yet.
    TRegKeyNode& AppendSubKey(TRegKeyNode key);
    // Removes a subkey with everything below it; false when there was none.
    bool RemoveSubKey(const UnicodeString& name);

    // The value of that name, or null.
    TRegValue* FindValue(const UnicodeString& name);
    const TRegValue* FindValue(const UnicodeString& name) const;
    // Sets a value, keeping its place when it exists; the stored name keeps its first case.
    void SetValue(const UnicodeString& name, DWORD type, const QByteArray& data);
    // Removes a value; false when there was none.
    bool RemoveValue(const UnicodeString& name);

    // Same names, values and subkeys in the same order, compared without recursion.
    bool operator==(const TRegKeyNode& other) const;

private:
    // Positions by folded name; kept only past a few entries, where a scan would cost more.
    using NameIndex = QHash<UnicodeString, qsizetype>;

    std::vector<TRegValue> values_;
    std::vector<TRegKeyNode> subKeys_;
    NameIndex subIndex_;
    NameIndex valueIndex_;
};

// The whole registry: the top-level keys are the root keys ("HKEY_CURRENT_USER" ...).
class TRegistryTree {
public:
    // The key at a path of names starting with a root key's name, or null.
    TRegKeyNode* FindKey(const QStringList& path);
    const TRegKeyNode* FindKey(const QStringList& path) const;
    // The key at a path, created with every missing key above it. Throws ERegistryException for
    // a path deeper than MaxRegistryKeyDepth or a name longer than MaxRegistryKeyNameLength.
    TRegKeyNode& CreateKey(const QStringList& path);
    // Deletes a key with everything below it; false when it did not exist. Root keys stay.
    bool DeleteKey(const QStringList& path);
    // The invisible node above the root keys.
    const TRegKeyNode& Top() const { return top_; }

    bool operator==(const TRegistryTree&) const = default;

private:
    TRegKeyNode top_;
};

// Why a key path is beyond the limits above ("" when it is within them).
UnicodeString RegistryKeyBeyondLimits(const QStringList& path);

// A key of a file read that the registry could not hold, and was left out with all below it.
struct TRegistryKeyLeftOut {
    // The limit it passes.
    enum class TLimit { Depth, NameLength };

    // Its line in the file, from 1.
    int Line = 0;
    // Its path as a message shows it (a long one cut short).
    UnicodeString Key;
    // Which limit.
    TLimit Limit = TLimit::Depth;
    // How far: the levels it lies deep, or the characters of its name too long.
    int Measure = 0;

    // The line the store's English messages give: "line 9: [<key>] lies 513 levels deep, ...".
    UnicodeString Text() const;
};

// Copies the keys and values of `from` into `into`: keys are made, values set (replacing values
// of the same name), nothing else touched. Returns the number of values copied. Both trees are
// walked without recursion.
int MergeRegistryTree(TRegistryTree& into, const TRegistryTree& from);

// The names of the root keys the store knows.
bool IsRegistryRootName(const UnicodeString& name);
// Splits a key path at "\" into names; empty names are dropped.
QStringList SplitRegistryPath(const UnicodeString& path);

// The first line of the text form.
inline constexpr char RegistryTextHeader[] = "Windows Registry Editor Version 5.00";

// Reads the text form. Empty input is an empty registry. Throws ERegistryException, naming
// `sourceName` and the line, for a file in another format or with a damaged line; a text that
// does not begin with the header is refused from its first characters. A key beyond the limits
// above is left out with its values and everything below it, the rest read as usual; each one
// left out adds a line to *leftOut (when given) naming it and why, and itself to *keysLeftOut
// (when given).
TRegistryTree ParseRegistryText(const QByteArray& bytes, const UnicodeString& sourceName,
                                 QStringList* leftOut = nullptr, std::vector<TRegistryKeyLeftOut>* keysLeftOut = nullptr);

// Where the text form's bytes come from: puts at most `room` bytes at `into` and returns how many,
// 0 at the end; throws ERegistryException when they cannot be had.
using TRegistryByteSource = std::function<qsizetype(char* into, qsizetype room)>;

// The same for bytes read chunk by chunk as the reading goes: only the line being read is held
// as text, so memory follows the tree read, and nothing is read past a header that is not there.
TRegistryTree ParseRegistryText(const TRegistryByteSource& read, const UnicodeString& sourceName,
                                 QStringList* leftOut = nullptr, std::vector<TRegistryKeyLeftOut>* keysLeftOut = nullptr);
// Writes the text form as UTF-8 with LF line ends, walking the tree without recursion.
QByteArray FormatRegistryText(const TRegistryTree& tree);

// UTF-16LE bytes of a text with its NUL terminator, as REG_SZ holds it.
QByteArray RegistryTextData(const UnicodeString& text);
// The text of REG_SZ bytes, up to the first NUL.
UnicodeString RegistryDataText(const QByteArray& data);
