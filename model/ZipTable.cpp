#include "ZipTable.h"

#include "CodePage.h"
#include "CsvLine.h"
#include "HalfWidth.h"
#include "ProgramPath.h"

#include <QFile>

#include <cstring>
#include <string_view>

namespace {

UnicodeString ansiField(const std::string& field)
{
    return AnsiToUnicode(field.data(), static_cast<int>(field.size()));
}

} // namespace

bool LoadZipTable()
{
    return LoadZipTableFile(ZipTable, GetProgramFolder() + QString::fromLatin1(ZipTableFileName));
}

bool LoadZipTableFile(typZipTable& table, const UnicodeString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    // The whole file is read before the table changes, so a read error leaves it as it was,
    // and whole lines are split however long they are.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    ClearZipTable(table);

    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* lineEnd = lf ? lf : end;
        std::string_view line(p, static_cast<size_t>(lineEnd - p));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        p = lf ? lf + 1 : end;

        const std::vector<std::string> fields = SplitCsvLineA(line);
        if (fields.size() != 4)
            continue;
        auto* entry = new typZipEntry{ansiField(fields[0]), ansiField(fields[1]), ansiField(fields[2]),
                                      ansiField(fields[3])};
        table.Add(entry);
    }
    return true;
}

bool LookupZipCode(const UnicodeString& code, UnicodeString& part1, UnicodeString& part2, UnicodeString& part3)
{
    return LookupZipCode(ZipTable, code, part1, part2, part3);
}

bool LookupZipCode(typZipTable& table, const UnicodeString& code, UnicodeString& part1, UnicodeString& part2,
                   UnicodeString& part3)
{
    if (table.GetCount() == 0)
        return false;
    table.EnsureSorted();
    typZipEntry key;
    key.Code = code;
    std::int32_t first = 0;
    std::int32_t last = 0;
    if (!table.FindRange(&key, first, last))
        return false;
    const typZipEntry* found = table.GetItem(first);
    if (!found)
        return false;
    part1 = found->Part1;
    part2 = found->Part2;
    part3 = found->Part3;
    return true;
}

void ClearZipTable(typZipTable& table)
{
    table.Clear();
}

UnicodeString ZipCodeDigits(const UnicodeString& text)
{
    const UnicodeString halfWidth = ToHalfWidthText(Trim(text));
    UnicodeString digits;
    for (const QChar c : halfWidth) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}
