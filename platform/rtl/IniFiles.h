// The class library's in-memory ini file: the whole text is held in memory, read and changed by
// section and key, and written back in one piece.
#pragma once

#include "Classes.h"
#include "SysUtils.h"

#include <QHash>

#include <vector>

// Most bytes of an ini file a store reads: thousands of sections of long texts.
inline constexpr qint64 MaxIniFileBytes = qint64(1) << 24;

// An ini text held in memory.
//
// Text rules, as the class library's store has them:
// - the file is code page 932 unless it starts with a UTF-8 or UTF-16LE byte-order mark;
// - characters up to U+0020 are dropped at both ends of every line and on both sides of the
//   first "=" of a key line; empty lines and lines starting with ";" are skipped, as are lines
//   before the first section;
// - section and key names match without regard to ASCII case; the first of two equal keys wins,
//   and the keys of a repeated section join the first section of that name;
// - a key present with an empty value reads as empty: only a missing key gives the default;
// - sections and keys keep the order in which they were first read or written; the text is
//   written with CR LF line ends and one empty line after every section.
class TMemIniFile : public TObject {
public:
    // A store over a file; a missing file (or a folder) gives an empty store. Throws
    // EInOutError when the file exists but cannot be read, or is longer than MaxIniFileBytes
    // (then unread).
    explicit TMemIniFile(const UnicodeString& fileName = UnicodeString());
    TMemIniFile(const TMemIniFile&) = delete;
    TMemIniFile& operator=(const TMemIniFile&) = delete;

    // The file the store reads from and writes to ("" for a store without file).
    const UnicodeString& FileName() const { return fileName_; }
    // Points the store at another file; with reload, the store is replaced by that file's text.
    void Rename(const UnicodeString& fileName, bool reload);
    // The encoding UpdateFile writes: code page 932 unless the file read had a byte-order mark.
    TTextEncoding Encoding() const { return encoding_; }
    // Chooses the encoding UpdateFile writes.
    void SetEncoding(TTextEncoding encoding) { encoding_ = encoding; }

    // True when the section exists.
    bool SectionExists(const UnicodeString& section) const;
    // True when the key exists in the section.
    bool ValueExists(const UnicodeString& section, const UnicodeString& key) const;
    // The stored text of a key; `def` only when the key or the section is missing.
    UnicodeString ReadString(const UnicodeString& section, const UnicodeString& key,
                             const UnicodeString& def) const;
    // A decimal (or "0x"/"$" hexadecimal) integer; `def` when missing or not an integer.
    int ReadInteger(const UnicodeString& section, const UnicodeString& key, int def) const;
    // An integer taken as a flag (non-zero is true); `def` when missing or not an integer.
    bool ReadBool(const UnicodeString& section, const UnicodeString& key, bool def) const;
    // A number with "." as decimal point; `def` when missing or not a number.
    long double ReadFloat(const UnicodeString& section, const UnicodeString& key, long double def) const;
    // Sets a key's text, creating the section and the key at the end when they are new.
    void WriteString(const UnicodeString& section, const UnicodeString& key, const UnicodeString& value);
    // Writes an integer as decimal text.
    void WriteInteger(const UnicodeString& section, const UnicodeString& key, int value);
    // Writes a flag as "1" or "0".
    void WriteBool(const UnicodeString& section, const UnicodeString& key, bool value);
    // Writes a number with "." as decimal point.
    void WriteFloat(const UnicodeString& section, const UnicodeString& key, long double value);

    // Replaces `strings` by the section names, in text order.
    void ReadSections(TStrings* strings) const;
    // Replaces `strings` by the key names of a section, in text order.
    void ReadSection(const UnicodeString& section, TStrings* strings) const;
    // Replaces `strings` by the "key=value" lines of a section, in text order.
    void ReadSectionValues(const UnicodeString& section, TStrings* strings) const;
    // Removes a section and its keys; nothing happens when it is missing.
    void EraseSection(const UnicodeString& section);
    // Removes a key; nothing happens when it is missing.
    void DeleteKey(const UnicodeString& section, const UnicodeString& key);
    // Removes everything.
    void Clear();

    // The whole store as ini lines (section headers, key lines, an empty line after each section).
    void GetStrings(TStrings* strings) const;
    // Replaces the store by the ini lines given, with the reading rules above.
    void SetStrings(const TStrings* strings);
    // Replaces the store by an ini text.
    void SetText(const UnicodeString& text);
    // The ini text that UpdateFile writes, CR LF line ends.
    UnicodeString Text() const;
    // Writes the store to its file in its encoding, through a file beside it renamed over it;
    // throws EInOutError on failure (the old file is then left as it was). Without a file name
    // nothing is written.
    void UpdateFile() const;

private:
    // A line of a section. Its texts are views: into the text the store was set from (see
    // SetText), so that reading a settings text builds no string per line, or into the line's
    // own strings when it was written or came from a string list. A string is built only when
    // a value is read.
    struct Line {
        QStringView name;  // key name; empty for a line without "="
        QStringView value;
        QStringView key;   // the name folded (ASCII), as the section's index holds it
        UnicodeString ownName;
        UnicodeString ownValue;
        UnicodeString ownKey;
        bool hasName = false;
        // Points the line at strings of its own.
        void own(const UnicodeString& newName, const UnicodeString& newValue);
    };
    struct Section {
        UnicodeString name;
        std::vector<Line> lines;
        QHash<QStringView, int> index;  // Line::key -> first line of that key
        void reindex();
    };
    int sectionAt(const UnicodeString& section) const;  // -1 when missing
    const Section* find(const UnicodeString& section) const;
    Section& findOrAdd(const UnicodeString& section);
    const Line* findLine(const UnicodeString& section, const UnicodeString& key) const;
    void reindexSections();
    void load();
    // Reads one trimmed ini line into the store; `current` is the section lines go to. With
    // `folded`, the line lies in text_ and its key is folded into folded_ at the same place;
    // without, the line gets strings of its own.
    void readLine(QStringView line, Section*& current, QChar* folded);

    UnicodeString fileName_;
    TTextEncoding encoding_ = TTextEncoding::Ansi;
    // The text last set and a copy of it with the key names folded; the lines read from it
    // point into both, so neither changes while they are held.
    UnicodeString text_;
    UnicodeString folded_;
    std::vector<Section> sections_;
    QHash<UnicodeString, int> sectionIndex_;  // section name in lower case (ASCII) -> index into sections_
    // The section found last, by its name as asked: readers ask for many keys of one section in
    // a row, and comparing a name is cheaper than folding and hashing it again.
    mutable UnicodeString lastSectionName_;
    mutable int lastSection_ = -1;
};
