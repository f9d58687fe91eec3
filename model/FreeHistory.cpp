/*
 * Turns history entries kept in a registry tree into documents and finds file names for them.
 * ReadFreeHistory makes one entry per subkey and leaves the amounts as text; FillDocumentFromEntry
 * parses them with ReadFreeAmount and gives every document kind the same data. FreeHistFileName
 * builds a base name from an entry, and UniqueDocPath shortens such a name and numbers it until
 * the path is free. The reserved subkey name is shared by the whole program, so it has to be set
 * before the reading it should affect.
 */
#include "FreeHistory.h"

#include "CsvLine.h"
#include "HalfWidth.h"
#include "RowText.h"

#include "platform/rtl/SysUtils.h"
#include "platform/win/RegistryFormat.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The longest file name the file systems in use take, in bytes.
constexpr qsizetype NameLimit = 255;

// The one copy of the name, made on first use; the setter writes through this reference and the
// reader skips the subkey that bears it.
UnicodeString& reservedSubkey()
{
    static UnicodeString name = QStringLiteral("LedgrinLinkInterface");
    return name;
}

// A value's text; empty when it is missing or holds no text.
UnicodeString textValue(const TRegKeyNode& key, const char* name)
{
    const TRegValue* value = key.FindValue(QString::fromLatin1(name));
    if (!value || (value->Type != REG_SZ && value->Type != REG_EXPAND_SZ))
        return UnicodeString();
    return RegistryDataText(value->Data);
}

// The number is expected as decimal text. A missing value, one of a non-text registry type or text
// that is not wholly a number gives the fallback.
std::int32_t integerValue(const TRegKeyNode& key, const char* name, std::int32_t fallback)
{
    bool ok = false;
    const int value = textValue(key, name).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool isUnsafeInName(QChar c)
{
    return c.unicode() < 32 || c.unicode() == 127 || QStringView(u"/\\:*?\"<>|").contains(c);
}

// The name cut so that its UTF-8 form takes at most `bytes`, never inside a character.
UnicodeString cutToBytes(const UnicodeString& name, qsizetype bytes)
{
    UnicodeString out;
    qsizetype used = 0;
    for (qsizetype i = 0; i < name.size();) {
        // A surrogate pair is taken as one step of two units, so the cut never leaves half of it
        // behind.
        const qsizetype width = name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate() ? 2 : 1;
        const qsizetype size = name.mid(i, width).toUtf8().size();
        if (used + size > bytes)
            break;
        out += name.mid(i, width);
        used += size;
        i += width;
    }
    return out;
}

} // namespace

UnicodeString FreeHistoryReservedSubkey()
{
    return reservedSubkey();
}

void SetFreeHistoryReservedSubkey(const UnicodeString& name)
{
    reservedSubkey() = name;
}

std::vector<typFreeHistEntry> ReadFreeHistory(const TRegistryTree& registry)
{
    std::vector<typFreeHistEntry> entries;
    const TRegKeyNode* history =
        registry.FindKey(QStringList{QStringLiteral("HKEY_CURRENT_USER")} + SplitRegistryPath(QString::fromUtf16(FreeHistoryKey)));
    // Without the history key there is nothing to read, and the result is an empty list rather
    // than an error.
    if (!history)
        return entries;
    for (const TRegKeyNode& key : history->SubKeys()) {
        // Key names compare as the registry compares them.
        if (key.Name.compare(FreeHistoryReservedSubkey(), Qt::CaseInsensitive) == 0)
            continue;
        typFreeHistEntry entry;
        entry.KeyName = key.Name;
        entry.Year = integerValue(key, "YearEdit", 2008);
        entry.Month = integerValue(key, "MonthEdit", 1);
        entry.Day = integerValue(key, "DayEdit", 1);
        entry.CustomerName = textValue(key, "NameEdit");
        entry.Subject = textValue(key, "ItemEdit");
        entry.Number = textValue(key, "NoEdit");
        entry.Money = textValue(key, "MoneyEdit");
        entry.Subtotal = textValue(key, "SubtotalEdit");
        entry.Tax = textValue(key, "TaxEdit");
        entry.Total = textValue(key, "TotalEdit");
        for (int r = 0; r < FreeHistoryRowCount; ++r) {
            // Row values are named with two digits counted from one: r = 0 reads D01, r = 9 reads
            // D10.
            const UnicodeString line = textValue(key, QStringLiteral("D%1").arg(r + 1, 2, 10, QChar(u'0')).toLatin1().constData());
            const std::vector<UnicodeString> fields = SplitCsvLine(line.left(FreeHistoryRowLength));
            // Fields beyond the row's count are ignored, and those the line lacks keep the entry's
            // initial value.
            for (size_t f = 0; f < FreeHistoryRowFields && f < fields.size(); ++f)
                entry.Rows[size_t(r)][f] = fields[f];
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Strips marks and blanks, then reads the longest leading number and ignores what follows:
// "¥1,200円" becomes "1200円" and gives 1200.
typNullAmount ReadFreeAmount(const UnicodeString& text)
{
    UnicodeString plain;
    for (QChar c : text) {
        // Room for two units and the closing zero, since one character may turn into two.
        char16_t half[3];
        ToHalfWidthChar(c.unicode(), half);
        for (const char16_t* h = half; *h; ++h) {
            const char16_t ch = *h;
            // Currency marks (yen, the backslash that stands for it, dollar), separators and blanks.
            if (ch == u'\\' || ch == u'¥' || ch == u'￥' || ch == u'$' || ch == u',' || QChar(ch).isSpace())
                continue;
            // The typographic minus becomes a plain hyphen, the only minus the sign test below
            // knows.
            plain += ch == u'−' ? u'-' : QChar(ch);
        }
    }
    qsizetype i = 0;
    if (i < plain.size() && (plain[i] == u'-' || plain[i] == u'+'))
        ++i;
    const qsizetype digitsFrom = i;
    bool point = false;
    bool digit = false;
    for (; i < plain.size(); ++i) {
        if (plain[i] >= u'0' && plain[i] <= u'9')
            digit = true;
        else if (plain[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    // A lone sign, a lone point or no text at all is an unset amount, not zero. A second point
    // ends the number, so "1.2.3" reads as 1.2.
    if (!digit || i == digitsFrom)
        return NullAmountValue;
    typNullAmount value = NullAmountValue;
    return StrToNullAmount(value, plain.left(i));
}

UnicodeString FreeHistFileName(const typFreeHistEntry& entry)
{
    UnicodeString name = QString::asprintf("%04d%02d%02d-", int(entry.Year), int(entry.Month), int(entry.Day)) +
                         entry.CustomerName + u'-' + entry.Subject;
    // Done on the joined name, so a slash in the customer or subject cannot turn into a folder. 5
    // January 2008 with customer A/B and subject C gives "20080105-A_B-C".
    for (QChar& c : name)
        if (isUnsafeInName(c))
            c = u'_';
    return name;
}

UnicodeString UniqueDocPath(const UnicodeString& folder, const UnicodeString& baseName)
{
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const UnicodeString suffix = (n == 1 ? UnicodeString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".lgd");
        // The suffix is paid for first, so numbering never pushes the name over the limit: ".lgd"
        // leaves 251 bytes, room for 83 characters of three bytes, and "-10.lgd" leaves 248, room
        // for 82.
        const UnicodeString name = cutToBytes(baseName, NameLimit - suffix.toUtf8().size()) + suffix;
        const UnicodeString path = dir.filePath(name);
        // exists() follows links and reports a link with no target as absent, so links are tested
        // separately to keep their names from being taken.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

// Fields the entry does not carry, such as addresses, labels, pictures and the tax ratio, stay as
// they were in the document.
void FillDocumentFromEntry(typDocument& document, const typFreeHistEntry& entry)
{
    for (typDocData& data : document.Data) {
        data.Year = entry.Year;
        data.Month = entry.Month;
        data.Day = entry.Day;
        data.Number = entry.Number;
        data.CustomerName = entry.CustomerName;
        data.Subject = entry.Subject;
        data.Money = ReadFreeAmount(entry.Money);
        data.Subtotal = ReadFreeAmount(entry.Subtotal);
        data.Tax = ReadFreeAmount(entry.Tax);
        data.Total = ReadFreeAmount(entry.Total);
        data.Rows.Clear();
        for (const auto& fields : entry.Rows) {
            // Each kind gets its own row objects because each list owns its rows. Blank entry rows
            // are added too, so row positions are kept.
            auto* row = new typDocRow;
            row->Item = fields[0];
            row->ItemName = fields[1];
            row->Quantity = ReadFreeAmount(fields[2]);
            row->UnitPrice = ReadFreeAmount(fields[3]);
            row->Amount = ReadFreeAmount(fields[4]);
            data.Rows.Add(row);
        }
    }
}
