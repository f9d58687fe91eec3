#include "IniFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

// ASCII letters folded to lower case by table: one comparison per character rather than two,
// which counts when every character of every name read passes here.
constexpr std::array<char16_t, 128> kFoldAscii = [] {
    std::array<char16_t, 128> table{};
    for (char16_t c = 0; c < 128; ++c)
        table[c] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
    return table;
}();

char16_t foldAscii(char16_t c)
{
    return c < 128 ? kFoldAscii[c] : c;
}

// The ASCII-folded form of a name: it is built in a buffer that keeps its room between calls,
// so that looking a name up allocates nothing. A key stored from it shares the buffer; the next
// call then writes into a copy of its own (copy on write), so a stored key never changes.
const UnicodeString& lookupName(const UnicodeString& name)
{
    thread_local UnicodeString folded;
    folded.resize(name.size());
    const QChar* from = name.constData();
    QChar* to = folded.data();
    for (qsizetype i = 0; i < name.size(); ++i)
        to[i] = QChar(foldAscii(from[i].unicode()));
    return folded;
}

// Drops the characters up to U+0020 at both ends, as Trim does.
QStringView trimmed(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 0x20)
        --end;
    return s.sliced(begin, end - begin);
}

// A line as the text writes it: "name=value", or the value alone for a line without "=".
template <typename L>
UnicodeString lineText(const L& line)
{
    if (!line.hasName)
        return line.value.toString();
    UnicodeString text;
    text.reserve(line.name.size() + 1 + line.value.size());
    text += line.name;
    text += u'=';
    text += line.value;
    return text;
}

} // namespace

TMemIniFile::TMemIniFile(const UnicodeString& fileName) : fileName_(fileName)
{
    load();
}

void TMemIniFile::Rename(const UnicodeString& fileName, bool reload)
{
    fileName_ = fileName;
    if (reload)
        load();
}

void TMemIniFile::load()
{
    Clear();
    encoding_ = TTextEncoding::Ansi;
    if (fileName_.isEmpty())
        return;
    if (!QFileInfo(fileName_).isFile())
        return;
    SetText(DecodeTextFile(ReadFileBytes(fileName_, MaxIniFileBytes), &encoding_));
}

void TMemIniFile::Line::own(const UnicodeString& newName, const UnicodeString& newValue)
{
    ownName = newName;
    ownValue = newValue;
    name = ownName;
    value = ownValue;
}

void TMemIniFile::Section::reindex()
{
    // QHash::insert overwrites, so walk back to front to leave the first line of each key.
    index.clear();
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        const Line& line = lines[static_cast<size_t>(i)];
        if (line.hasName)
            index.insert(line.key, i);
    }
}

void TMemIniFile::reindexSections()
{
    lastSection_ = -1;
    sectionIndex_.clear();
    for (int i = 0; i < static_cast<int>(sections_.size()); ++i)
        sectionIndex_.insert(LowerCase(sections_[static_cast<size_t>(i)].name), i);
}

int TMemIniFile::sectionAt(const UnicodeString& section) const
{
    if (lastSection_ >= 0 && section == lastSectionName_)
        return lastSection_;
    const auto it = sectionIndex_.constFind(lookupName(section));
    if (it == sectionIndex_.constEnd())
        return -1;
    lastSectionName_ = section;
    lastSection_ = *it;
    return *it;
}

const TMemIniFile::Section* TMemIniFile::find(const UnicodeString& section) const
{
    const int at = sectionAt(section);
    return at < 0 ? nullptr : &sections_[static_cast<size_t>(at)];
}

TMemIniFile::Section& TMemIniFile::findOrAdd(const UnicodeString& section)
{
    const int at = sectionAt(section);
    if (at >= 0)
        return sections_[static_cast<size_t>(at)];
    sections_.push_back(Section{section, {}, {}});
    sectionIndex_.insert(LowerCase(section), static_cast<int>(sections_.size()) - 1);
    return sections_.back();
}

const TMemIniFile::Line* TMemIniFile::findLine(const UnicodeString& section, const UnicodeString& key) const
{
    const Section* s = find(section);
    if (!s)
        return nullptr;
    const auto it = s->index.constFind(QStringView(lookupName(key)));
    return it == s->index.constEnd() ? nullptr : &s->lines[static_cast<size_t>(*it)];
}

bool TMemIniFile::SectionExists(const UnicodeString& section) const
{
    return find(section) != nullptr;
}

bool TMemIniFile::ValueExists(const UnicodeString& section, const UnicodeString& key) const
{
    return findLine(section, key) != nullptr;
}

UnicodeString TMemIniFile::ReadString(const UnicodeString& section, const UnicodeString& key,
                                      const UnicodeString& def) const
{
    const Line* line = findLine(section, key);
    return line ? line->value.toString() : def;
}

int TMemIniFile::ReadInteger(const UnicodeString& section, const UnicodeString& key, int def) const
{
    const Line* line = findLine(section, key);
    return line ? StrToIntDef(line->value.toString(), def) : def;
}

bool TMemIniFile::ReadBool(const UnicodeString& section, const UnicodeString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

long double TMemIniFile::ReadFloat(const UnicodeString& section, const UnicodeString& key,
                                   long double def) const
{
    const Line* line = findLine(section, key);
    long double v = def;
    if (line && TryStrToFloat(line->value.toString(), &v))
        return v;
    return def;
}

void TMemIniFile::WriteString(const UnicodeString& section, const UnicodeString& key, const UnicodeString& value)
{
    Section& s = findOrAdd(section);
    const auto it = s.index.constFind(QStringView(lookupName(key)));
    if (it != s.index.constEnd()) {
        s.lines[static_cast<size_t>(*it)].own(key, value);  // the folded key stays as it was
        return;
    }
    Line line;
    line.own(key, value);
    line.ownKey = lookupName(key);  // shared with the lookup buffer until that is reused
    line.key = line.ownKey;
    line.hasName = true;
    s.lines.push_back(std::move(line));
    s.index.insert(s.lines.back().key, static_cast<int>(s.lines.size()) - 1);
}

void TMemIniFile::WriteInteger(const UnicodeString& section, const UnicodeString& key, int value)
{
    WriteString(section, key, IntToStr(value));
}

void TMemIniFile::WriteBool(const UnicodeString& section, const UnicodeString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TMemIniFile::WriteFloat(const UnicodeString& section, const UnicodeString& key, long double value)
{
    WriteString(section, key, FloatToStr(value));
}

void TMemIniFile::ReadSections(TStrings* strings) const
{
    strings->Clear();
    for (const Section& s : sections_)
        strings->Add(s.name);
}

void TMemIniFile::ReadSection(const UnicodeString& section, TStrings* strings) const
{
    strings->Clear();
    if (const Section* s = find(section)) {
        for (const Line& line : s->lines) {
            if (line.hasName)
                strings->Add(line.name.toString());
        }
    }
}

void TMemIniFile::ReadSectionValues(const UnicodeString& section, TStrings* strings) const
{
    strings->Clear();
    if (const Section* s = find(section)) {
        for (const Line& line : s->lines)
            strings->Add(lineText(line));
    }
}

void TMemIniFile::EraseSection(const UnicodeString& section)
{
    const auto it = sectionIndex_.constFind(LowerCase(section));
    if (it == sectionIndex_.constEnd())
        return;
    sections_.erase(sections_.begin() + *it);
    reindexSections();
}

void TMemIniFile::DeleteKey(const UnicodeString& section, const UnicodeString& key)
{
    const auto sit = sectionIndex_.constFind(LowerCase(section));
    if (sit == sectionIndex_.constEnd())
        return;
    Section& s = sections_[static_cast<size_t>(*sit)];
    const auto it = s.index.constFind(QStringView(lookupName(key)));
    if (it == s.index.constEnd())
        return;
    s.lines.erase(s.lines.begin() + *it);
    s.reindex();
}

void TMemIniFile::Clear()
{
    lastSection_ = -1;
    sections_.clear();
    sectionIndex_.clear();
    // Only now that no line points into them.
    text_.clear();
    folded_.clear();
}

void TMemIniFile::GetStrings(TStrings* strings) const
{
    strings->Clear();
    for (const Section& s : sections_) {
        strings->Add(u'[' + s.name + u']');
        for (const Line& line : s.lines)
            strings->Add(lineText(line));
        strings->Add(UnicodeString());
    }
}

void TMemIniFile::SetStrings(const TStrings* strings)
{
    Clear();
    Section* current = nullptr;
    for (int i = 0; i < strings->Count(); ++i) {
        const UnicodeString line = strings->Get(i);
        readLine(trimmed(line), current, nullptr);
    }
}

void TMemIniFile::readLine(QStringView s, Section*& current, QChar* folded)
{
    if (s.isEmpty() || s[0] == u';')
        return;
    if (s[0] == u'[' && s[s.size() - 1] == u']' && s.size() >= 2) {
        current = &findOrAdd(trimmed(s.sliced(1, s.size() - 2)).toString());
        return;
    }
    if (!current)
        return;
    const qsizetype eq = s.indexOf(u'=');
    Line line;
    if (eq < 0) {
        line.value = s;
    } else {
        line.name = trimmed(s.first(eq));
        line.value = trimmed(s.sliced(eq + 1));
        line.hasName = true;
    }
    if (!folded) {
        line.own(line.name.toString(), line.value.toString());
        if (line.hasName) {
            line.ownKey = lookupName(line.ownName);  // shared with the lookup buffer until that is reused
            line.key = line.ownKey;
        }
    } else if (line.hasName) {
        // The name folded in place in the copy of the text: no string of its own.
        QChar* to = folded + (line.name.data() - text_.constData());
        for (qsizetype i = 0; i < line.name.size(); ++i)
            to[i] = QChar(foldAscii(line.name[i].unicode()));
        line.key = QStringView(to, line.name.size());
    }
    current->lines.push_back(std::move(line));
    const Line& added = current->lines.back();
    if (added.hasName && !current->index.contains(added.key))
        current->index.insert(added.key, static_cast<int>(current->lines.size()) - 1);
}

void TMemIniFile::SetText(const UnicodeString& text)
{
    // Split here rather than through a string list: a settings text has thousands of lines.
    // The line ends are found with the string class's search, which is far quicker than a loop
    // over the characters; each search result is kept until the text is read past it, so that a
    // text of lone CRs (or lone LFs) is still searched once, not once per line.
    Clear();
    text_ = text;
    folded_ = text;
    QChar* folded = folded_.data();  // detached once here; nothing changes folded_ after this
    Section* current = nullptr;
    const QStringView all(text_);
    qsizetype start = 0;
    const qsizetype n = all.size();
    qsizetype nextCr = -1;
    qsizetype nextLf = -1;
    while (start < n) {
        if (nextCr < start) {
            nextCr = all.indexOf(u'\r', start);
            if (nextCr < 0)
                nextCr = n;
        }
        if (nextLf < start) {
            nextLf = all.indexOf(u'\n', start);
            if (nextLf < 0)
                nextLf = n;
        }
        qsizetype i = std::min(nextCr, nextLf);
        readLine(trimmed(all.sliced(start, i - start)), current, folded);
        if (i < n && all[i] == u'\r')
            ++i;
        if (i < n && all[i] == u'\n')
            ++i;
        start = i;
    }
}

UnicodeString TMemIniFile::Text() const
{
    // Built in one piece rather than through a string list, which would copy every line twice.
    qsizetype size = 0;
    for (const Section& s : sections_) {
        size += s.name.size() + 6;
        for (const Line& line : s.lines)
            size += line.name.size() + line.value.size() + 3;
    }
    UnicodeString text;
    text.reserve(size);
    for (const Section& s : sections_) {
        text += u'[';
        text += s.name;
        text += u"]\r\n";
        for (const Line& line : s.lines) {
            if (line.hasName) {
                text += line.name;
                text += u'=';
            }
            text += line.value;
            text += u"\r\n";
        }
        text += u"\r\n";
    }
    return text;
}

void TMemIniFile::UpdateFile() const
{
    if (fileName_.isEmpty())
        return;
    WriteFileAtomically(fileName_, EncodeTextFile(Text(), encoding_));
}
