/*
 * Implements the list operations that need only a handful of virtual primitives, then the
 * in-memory list that supplies those primitives, then loading and saving lists as text files. Base
 * methods reach storage through calls such as Count, Get and InsertObject, so an override of Add
 * also changes what AddObject, SetText and SetCommaText do. In the in-memory list, sorted adds and
 * lookups go through Find, which relies on the order left by Sort. Loading runs bytes through
 * decoding into SetText; saving runs Text through encoding into an atomic file replacement.
 */
#include "Classes.h"

#include "SysUtils.h"

#include <algorithm>

// -- TStrings --------------------------------------------------------------------------------

int TStrings::Add(const UnicodeString& s)
{
    const int index = Count();
    InsertObject(index, s, nullptr);
    return index;
}

int TStrings::AddObject(const UnicodeString& s, TObject* object)
{
    // A sorted list that ignores a duplicate keeps the existing entry and its object.
    const int before = Count();
    // Add is virtual, so a sorted list may place the text anywhere; the object must go to the
    // returned index, not to the end.
    const int index = Add(s);
    if (Count() > before)
        PutObject(index, object);
    return index;
}

void TStrings::Insert(int index, const UnicodeString& s)
{
    InsertObject(index, s, nullptr);
}

void TStrings::AddStrings(const TStrings& other)
{
    // The count is taken first, so a list can add its own texts.
    const int count = other.Count();
    for (int i = 0; i < count; ++i)
        AddObject(other.Get(i), other.GetObject(i));
}

void TStrings::Assign(const TStrings& other)
{
    // Without this check, Clear would empty the source before it is copied.
    if (&other == this)
        return;
    Clear();
    AddStrings(other);
}

int TStrings::IndexOf(const UnicodeString& s) const
{
    for (int i = 0; i < Count(); ++i) {
        if (SameText(Get(i), s))
            return i;
    }
    return -1;
}

int TStrings::IndexOfName(const UnicodeString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const UnicodeString line = Get(i);
        // Only the first separator counts, so "a=b=c" has the name "a" and the value "b=c". A line
        // without a separator never matches, not even an empty name.
        const qsizetype eq = line.indexOf(NameValueSeparator);
        if (eq >= 0 && SameText(line.left(eq), name))
            return i;
    }
    return -1;
}

UnicodeString TStrings::Names(int index) const
{
    const UnicodeString line = Get(index);
    const qsizetype eq = line.indexOf(NameValueSeparator);
    return eq < 0 ? UnicodeString() : line.left(eq);
}

UnicodeString TStrings::ValueFromIndex(int index) const
{
    const UnicodeString line = Get(index);
    const qsizetype eq = line.indexOf(NameValueSeparator);
    return eq < 0 ? UnicodeString() : line.mid(eq + 1);
}

UnicodeString TStrings::Values(const UnicodeString& name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? UnicodeString() : ValueFromIndex(i);
}

void TStrings::SetValue(const UnicodeString& name, const UnicodeString& value)
{
    const int i = IndexOfName(name);
    // An empty value never creates a line: it deletes the first match, or does nothing when the
    // name is absent.
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const UnicodeString line = name + NameValueSeparator + value;
    if (i >= 0)
        Put(i, line);
    else
        Add(line);
}

UnicodeString TStrings::Text() const
{
    UnicodeString r;
    for (int i = 0; i < Count(); ++i) {
        r += Get(i);
        // The last line gets its ending too, so SetText can tell a list holding one empty text
        // from an empty list.
        r += QStringLiteral("\r\n");
    }
    return r;
}

void TStrings::SetText(const UnicodeString& text)
{
    Clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    // A break at the very end adds no extra empty line: "a\r\n\r\nb\r\n" gives "a", "" and "b".
    while (start < n) {
        qsizetype i = start;
        while (i < n && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        Add(text.mid(start, i - start));
        // CR followed by LF is consumed as one break, while LF followed by CR counts as two.
        if (i < n && text[i] == u'\r')
            ++i;
        if (i < n && text[i] == u'\n')
            ++i;
        start = i;
    }
}

UnicodeString TStrings::CommaText() const
{
    UnicodeString r;
    for (int i = 0; i < Count(); ++i) {
        UnicodeString s = Get(i);
        // An empty text is written as a pair of quotes; otherwise a list of one empty text would
        // read back as no fields.
        bool needsQuotes = s.isEmpty();
        for (QChar c : s) {
            // SetCommaText ends an unquoted field at a comma or at any character up to the space,
            // so texts containing these need quotes. Inner quotes are doubled: a"b becomes "a""b".
            if (c.unicode() <= 0x20 || c == u',' || c == u'"')
                needsQuotes = true;
        }
        if (needsQuotes)
            s = u'"' + StringReplaceAll(s, QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
        if (i > 0)
            r += u',';
        r += s;
    }
    return r;
}

void TStrings::SetCommaText(const UnicodeString& text)
{
    Clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Blanks separate fields just as commas do: a b,"c,d" gives "a", "b" and "c,d". Two commas in
    // a row give an empty field, but a comma at the end adds none.
    while (i < n) {
        while (i < n && text[i].unicode() <= 0x20)
            ++i;
        if (i >= n)
            break;
        UnicodeString field;
        if (text[i] == u'"') {
            ++i;
            // A quoted field without a closing quote runs to the end of the text.
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < n && text[i] != u',' && text[i].unicode() > 0x20)
                field += text[i++];
        }
        Add(field);
        while (i < n && text[i].unicode() <= 0x20)
            ++i;
        if (i < n && text[i] == u',')
            ++i;
    }
}

// -- TStringList -----------------------------------------------------------------------------

TStringList::~TStringList()
{
    if (ownsObjects_) {
        for (auto& item : items_)
            delete item.object;
    }
}

int TStringList::compare(const UnicodeString& a, const UnicodeString& b) const
{
    // Sorting and searching share this comparison. After CaseSensitive changes on a sorted list,
    // Sort must run again before Find can rely on the order.
    return CaseSensitive ? CompareStr(a, b) : CompareText(a, b);
}

void TStringList::checkIndex(int index, bool allowEnd) const
{
    // Insertion may name the position just past the last item. For other access to an empty list
    // the limit is -1, so every index throws.
    const int limit = allowEnd ? Count() : Count() - 1;
    if (index < 0 || index > limit)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TStringList::changed()
{
    if (OnChange)
        OnChange(this);
}

UnicodeString TStringList::Get(int index) const
{
    checkIndex(index);
    return items_[static_cast<size_t>(index)].text;
}

void TStringList::Put(int index, const UnicodeString& s)
{
    checkIndex(index);
    items_[static_cast<size_t>(index)].text = s;
    changed();
}

TObject* TStringList::GetObject(int index) const
{
    checkIndex(index);
    return items_[static_cast<size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object)
{
    checkIndex(index);
    auto& slot = items_[static_cast<size_t>(index)].object;
    // Storing the same pointer again must not free it, or the slot would keep a dangling object.
    if (ownsObjects_ && slot != object)
        delete slot;
    slot = object;
}

void TStringList::InsertObject(int index, const UnicodeString& s, TObject* object)
{
    checkIndex(index, true);
    items_.insert(items_.begin() + index, Item{s, object});
    changed();
}

int TStringList::Add(const UnicodeString& s)
{
    // An unsorted list appends without consulting Duplicates.
    if (!sorted_)
        return TStrings::Add(s);
    int index = 0;
    // Find sets the index whether or not it hits: to the existing entry on a duplicate, else to
    // the place that keeps the order. With dupAccept the new text goes in front of its equals.
    if (Find(s, &index)) {
        if (Duplicates == dupIgnore)
            return index;
        if (Duplicates == dupError)
            throw Exception(QStringLiteral("String list does not allow duplicates"));
    }
    InsertObject(index, s, nullptr);
    return index;
}

void TStringList::Delete(int index)
{
    checkIndex(index);
    if (ownsObjects_)
        delete items_[static_cast<size_t>(index)].object;
    items_.erase(items_.begin() + index);
    changed();
}

void TStringList::Clear()
{
    // Clearing an empty list raises no OnChange.
    if (items_.empty())
        return;
    if (ownsObjects_) {
        for (auto& item : items_)
            delete item.object;
    }
    items_.clear();
    changed();
}

int TStringList::IndexOf(const UnicodeString& s) const
{
    // Unlike the base version, this search honours CaseSensitive.
    if (!sorted_) {
        for (int i = 0; i < Count(); ++i) {
            if (compare(items_[static_cast<size_t>(i)].text, s) == 0)
                return i;
        }
        return -1;
    }
    int index = 0;
    return Find(s, &index) ? index : -1;
}

void TStringList::SetSorted(bool sorted)
{
    // Sorting comes before the flag is set, so an OnChange handler run by Sort still sees the list
    // as unsorted. Turning sorting off leaves the order as it is.
    if (sorted && !sorted_)
        Sort();
    sorted_ = sorted;
}

bool TStringList::Find(const UnicodeString& s, int* index) const
{
    int lo = 0, hi = Count() - 1;
    bool found = false;
    // Everything before lo compares less than s. In "a", "c", "e", a search for "d" moves lo to 2,
    // the insertion point.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = compare(items_[static_cast<size_t>(mid)].text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // When duplicates are accepted the search goes on to the left and ends at the
                // first equal text. Otherwise setting lo to mid, already above hi, ends the loop
                // at this hit.
                if (Duplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    *index = lo;
    return found;
}

void TStringList::Sort()
{
    // The stable sort keeps equal texts in their earlier order: "B", "a", "b" becomes "a", "B",
    // "b" when case is ignored. Objects move with their texts.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return compare(a.text, b.text) < 0; });
    changed();
}

// -- text files ------------------------------------------------------------------------------

#include "CodePage.h"
#include "FileReplacement.h"

#include <QFile>

UnicodeString DecodeTextFile(const QByteArray& bytes, TTextEncoding* found)
{
    TTextEncoding encoding = TTextEncoding::Ansi;
    UnicodeString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = TTextEncoding::Utf8;
        text = UnicodeString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = TTextEncoding::Utf16;
        // An odd last byte is dropped: 7 bytes give (7 - 2) / 2 = 2 units.
        const qsizetype units = (bytes.size() - 2) / 2;
        text.resize(units);
        for (qsizetype i = 0; i < units; ++i) {
            const auto lo = static_cast<unsigned char>(bytes[2 + 2 * i]);
            const auto hi = static_cast<unsigned char>(bytes[3 + 2 * i]);
            // The low byte comes first, so the bytes 42 30 become U+3042. The unsigned casts above
            // keep bytes from 0x80 up from being sign-extended.
            text[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
        }
    } else {
        text = AnsiToUnicode(bytes);
    }
    if (found)
        *found = encoding;
    return text;
}

QByteArray EncodeTextFile(const UnicodeString& text, TTextEncoding encoding)
{
    // The choice is settled before the switch, so only a concrete encoding reaches it.
    if (encoding == TTextEncoding::AnsiOrUtf8)
        encoding = IsAnsiRepresentable(text) ? TTextEncoding::Ansi : TTextEncoding::Utf8;
    switch (encoding) {
    case TTextEncoding::Utf8:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TTextEncoding::Utf16: {
        QByteArray out("\xFF\xFE");
        out.reserve(2 + 2 * text.size());
        for (QChar c : text) {
            out.append(static_cast<char>(c.unicode() & 0xFF));
            out.append(static_cast<char>(c.unicode() >> 8));
        }
        return out;
    }
    default:
        // Characters that code page 932 lacks are written as "?" here; AnsiOrUtf8 avoids that loss
        // by choosing UTF-8.
        return UnicodeToAnsi(text);
    }
}

void WriteFileAtomically(const UnicodeString& fileName, const QByteArray& bytes)
{
    std::string reason;
    if (!ReplaceFileContents(QFile::encodeName(fileName).toStdString(), bytes.constData(),
                             static_cast<size_t>(bytes.size()), &reason))
        throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, QString::fromLocal8Bit(reason)));
}

void LoadStringsFromFile(TStrings& strings, const UnicodeString& fileName)
{
    // Reading and decoding finish before SetText clears the list, so a failed read leaves its old
    // contents in place.
    strings.SetText(DecodeTextFile(ReadFileBytes(fileName, MaxTextFileBytes)));
}

void SaveStringsToFile(const TStrings& strings, const UnicodeString& fileName, TTextEncoding encoding)
{
    WriteFileAtomically(fileName, EncodeTextFile(strings.Text(), encoding));
}
