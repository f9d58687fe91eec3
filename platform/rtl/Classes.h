// The class library's string lists.
#pragma once

#include "System.h"

#include <functional>
#include <vector>

// Event without arguments beyond the sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// How a sorted string list treats an added duplicate.
enum TDuplicates { dupIgnore, dupAccept, dupError };

// An ordered list of texts, each with an optional associated object (not owned unless told).
class TStrings : public TObject {
public:
    // Number of texts.
    virtual int Count() const = 0;
    // The text at `index`; throws for an index out of range.
    virtual UnicodeString Get(int index) const = 0;
    // Replaces the text at `index`.
    virtual void Put(int index, const UnicodeString& s) = 0;
    // The object at `index`.
    virtual TObject* GetObject(int index) const = 0;
    // Sets the object at `index`.
    virtual void PutObject(int index, TObject* object) = 0;
    // Inserts a text (and object) before `index`.
    virtual void InsertObject(int index, const UnicodeString& s, TObject* object) = 0;
    // Removes the text at `index`.
    virtual void Delete(int index) = 0;
    // Removes all texts.
    virtual void Clear() = 0;

    // Appends a text; returns its index.
    virtual int Add(const UnicodeString& s);
    // Appends a text with an object; returns its index.
    int AddObject(const UnicodeString& s, TObject* object);
    // Inserts a text before `index`.
    void Insert(int index, const UnicodeString& s);
    // Appends every text of another list.
    void AddStrings(const TStrings& other);
    // Replaces the contents by those of another list.
    void Assign(const TStrings& other);
    // Index of the first text equal to `s` (case-insensitive, as the class library does), or -1.
    virtual int IndexOf(const UnicodeString& s) const;
    // Index of the first "name=value" line whose name is `name` (case-insensitive), or -1.
    int IndexOfName(const UnicodeString& name) const;
    // The name part of the line at `index` ("" when it has no "=").
    UnicodeString Names(int index) const;
    // The value part of the line at `index`.
    UnicodeString ValueFromIndex(int index) const;
    // The value of the first line named `name`, or "".
    UnicodeString Values(const UnicodeString& name) const;
    // Sets the value of the line named `name`, adding it; an empty value removes the line.
    void SetValue(const UnicodeString& name, const UnicodeString& value);
    // All texts joined, each followed by CR LF.
    UnicodeString Text() const;
    // Replaces the contents by the lines of `text` (CR LF, LF or CR separated).
    void SetText(const UnicodeString& text);
    // The texts as comma-separated values, quoted where needed.
    UnicodeString CommaText() const;
    // Replaces the contents by the comma-separated values of `text`.
    void SetCommaText(const UnicodeString& text);
    // The text at `index` (same as Get).
    UnicodeString operator[](int index) const { return Get(index); }

protected:
    // Separator between a name and its value.
    static constexpr char16_t NameValueSeparator = u'=';
};

// A string list held in memory, optionally sorted, optionally owning its objects.
class TStringList : public TStrings {
public:
    TStringList() = default;
    // A list that frees its objects when they are removed or the list is freed.
    explicit TStringList(bool ownsObjects) : ownsObjects_(ownsObjects) {}
    ~TStringList() override;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    int Count() const override { return static_cast<int>(items_.size()); }
    UnicodeString Get(int index) const override;
    void Put(int index, const UnicodeString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void InsertObject(int index, const UnicodeString& s, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const UnicodeString& s) override;
    int IndexOf(const UnicodeString& s) const override;

    // Whether the list keeps its texts sorted (case-insensitive, as the class library does).
    bool Sorted() const { return sorted_; }
    // Turns sorting on (sorting the texts) or off.
    void SetSorted(bool sorted);
    // What a sorted list does with a duplicate.
    TDuplicates Duplicates = dupIgnore;
    // Whether texts compare case-sensitively in sorting and searching.
    bool CaseSensitive = false;
    // Binary search in a sorted list; *index receives the hit or the insertion point.
    bool Find(const UnicodeString& s, int* index) const;
    // Sorts the texts.
    void Sort();
    // Raised after the contents changed.
    TNotifyEvent OnChange;

private:
    struct Item {
        UnicodeString text;
        TObject* object = nullptr;
    };
    int compare(const UnicodeString& a, const UnicodeString& b) const;
    void checkIndex(int index, bool allowEnd = false) const;
    void changed();

    std::vector<Item> items_;
    bool sorted_ = false;
    bool ownsObjects_ = false;
};

// -- text files ------------------------------------------------------------------------------

// How a text file is encoded on disk.
enum class TTextEncoding {
    Ansi,        // code page 932, no byte-order mark
    Utf8,        // UTF-8 with a byte-order mark
    Utf16,       // UTF-16LE with a byte-order mark
    AnsiOrUtf8,  // code page 932 when every character exists there, else UTF-8 with a mark
};

// Decodes a text file: a UTF-8 or UTF-16 byte-order mark selects that encoding (and is dropped),
// anything else is code page 932. *found receives the encoding seen (Ansi without a mark).
UnicodeString DecodeTextFile(const QByteArray& bytes, TTextEncoding* found = nullptr);
// Encodes text for a file in the given encoding, with its byte-order mark where it has one.
QByteArray EncodeTextFile(const UnicodeString& text, TTextEncoding encoding);
// Replaces a file by the bytes through a temporary file beside it that is checked, synced and
// renamed over it (see FileReplacement.h): the old file's mode is kept, a symbolic link is
// written through, a read-only file is refused. Throws EInOutError with the system's reason on
// failure, the old file then left as it was.
void WriteFileAtomically(const UnicodeString& fileName, const QByteArray& bytes);
// Most bytes of a text file read as lines: far more than any list of lines the program reads.
inline constexpr qint64 MaxTextFileBytes = qint64(1) << 24;
// Replaces the contents of a list by the lines of a text file (see DecodeTextFile); throws
// EInOutError when the file cannot be read or is longer than MaxTextFileBytes.
void LoadStringsFromFile(TStrings& strings, const UnicodeString& fileName);
// Writes a list as a text file, every line ended by CR LF; throws EInOutError on failure.
void SaveStringsToFile(const TStrings& strings, const UnicodeString& fileName,
                       TTextEncoding encoding = TTextEncoding::Ansi);
