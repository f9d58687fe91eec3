#include "ZipTable.h"

#include "CsvLine.h"
#include "HalfWidth.h"

#include "platform/rtl/Background.h"
#include "platform/rtl/BoundedFile.h"
#include "platform/rtl/CodePage.h"
#include "platform/win/ProgramPath.h"

#include <QStringView>

#include <algorithm>
#include <climits>
#include <cstring>
#include <future>
#include <vector>

namespace {

// Splits one line (without its line end) and appends its entry when it has four fields.
class ZipLineReader {
public:
    explicit ZipLineReader(typZipTable& table) : table_(table), step_(table.GrowBy > 0 ? table.GrowBy : 1024) {}
    ~ZipLineReader() { table_.GrowBy = step_; }
    ZipLineReader(const ZipLineReader&) = delete;
    ZipLineReader& operator=(const ZipLineReader&) = delete;

    void Line(const char* start, const char* end)
    {
        if (end > start && end[-1] == '\r')
            --end;
        // A NUL ends a line, as it does for the common splitter.
        if (const void* nul = std::memchr(start, '\0', static_cast<size_t>(end - start)))
            end = static_cast<const char*>(nul);
        const int length = static_cast<int>(end - start);
        if (length == 0)
            return;
        const bool split = std::memchr(start, '"', static_cast<size_t>(length)) ? splitQuoted(start, length)
                                                                                : splitPlain(start, end);
        if (!split)
            return;
        // The storage doubles instead of growing 1024 slots at a time: a cold load spent most
        // of its time touching fresh memory for ever larger arrays.
        if (table_.GetCount() == table_.GetCapacity()) {
            const std::int32_t cap = table_.GetCapacity();
            table_.GrowBy = cap > step_ && cap < INT32_MAX / 2 ? (cap + step_ - 1) / step_ * step_ : step_;
        }
        if (inOrder_ && table_.GetCount() > 0 && CompareStr(fields_[0], lastCode_) < 0)
            inOrder_ = false;
        lastCode_ = fields_[0];
        table_.Add(new typZipEntry{fields_[0], fields_[1], fields_[2], fields_[3]});
    }

    // Whether every line so far came in the table's order, so that no sort is needed.
    bool InOrder() const { return inOrder_; }

private:
    // Lines without quotes (the shipped table's) are cut at the commas as bytes: a comma is
    // never the second byte of a character, so converting field by field gives what converting
    // the line would. Each field is converted straight into its text.
    bool splitPlain(const char* start, const char* end)
    {
        const char* bounds[5];
        int n = 0;
        bounds[0] = start;
        for (const char* p = start; p < end; ++p) {
            if (*p == ',') {
                if (++n == 4)
                    return false;
                bounds[n] = p + 1;
            }
        }
        if (n != 3)
            return false;
        bounds[4] = end + 1;
        for (int k = 0; k < 4; ++k) {
            const char* from = bounds[k];
            const size_t size = static_cast<size_t>(bounds[k + 1] - 1 - from);
            // Neighbouring lines mostly share prefecture and city: share their text too.
            std::string& last = lastBytes_[k];
            if ((k == 1 || k == 2) && last.size() == size && std::memcmp(last.data(), from, size) == 0)
                continue;
            fields_[k] = AnsiToUnicode(from, static_cast<int>(size));
            if (k == 1 || k == 2)
                last.assign(from, size);
        }
        return true;
    }

    // Lines with quotes go through the common splitter.
    bool splitQuoted(const char* start, int length)
    {
        const std::vector<UnicodeString> fields = SplitCsvLine(AnsiToUnicode(start, length));
        if (fields.size() != 4)
            return false;
        for (int k = 0; k < 4; ++k) {
            fields_[k] = fields[static_cast<size_t>(k)];
            lastBytes_[k].clear();
        }
        return true;
    }

    typZipTable& table_;
    const std::int32_t step_;
    UnicodeString fields_[4];
    std::string lastBytes_[4];
    UnicodeString lastCode_;
    bool inOrder_ = true;
};

} // namespace

namespace {

// The read running in the background, if any.
std::future<bool>& pendingZipLoad()
{
    static std::future<bool> pending;
    return pending;
}

} // namespace

void StartLoadZipTable()
{
    WaitForZipTable();
    // The folder is read here: the program's path is settled on this thread.
    const UnicodeString path = GetProgramFolder() + QString::fromLatin1(ZipTableFileName);
    pendingZipLoad() = RunInBackground([path] {
        try {
            return LoadZipTableFile(ZipTable, path);
        } catch (...) {
            return false;  // a table that could not be read is an empty one
        }
    });
}

void WaitForZipTable()
{
    std::future<bool>& pending = pendingZipLoad();
    if (pending.valid())
        pending.get();
}

bool LoadZipTable()
{
    WaitForZipTable();
    return LoadZipTableFile(ZipTable, GetProgramFolder() + QString::fromLatin1(ZipTableFileName));
}

bool LoadZipTableFile(typZipTable& table, const UnicodeString& path)
{
    if (path.isEmpty())
        return false;
    // A pipe or a device in the table's place is never opened, and a file longer than any table
    // is not read at all.
    TBoundedFile file(NativePath(path), MaxZipTableBytes);
    if (!file.Opened() || file.TooLong())
        return false;
    ClearZipTable(table);
    ZipLineReader reader(table);
    // Read in blocks; a line is gathered across blocks up to the longest a table has.
    std::vector<char> block(256 * 1024);
    std::string carry;
    bool overlong = false;  // within a line too long to be one of the table's, until its end
    for (;;) {
        const long long got = file.ReadNext(block.data(), (long long)(block.size()));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const char* p = block.data();
        const char* const end = p + got;
        while (p < end) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* const lineEnd = lf ? lf : end;
            if (overlong || carry.size() + size_t(lineEnd - p) > MaxZipLineBytes) {
                overlong = lf == nullptr;
                carry.clear();
            } else if (!lf) {
                carry.append(p, end);
            } else if (carry.empty()) {
                reader.Line(p, lf);
            } else {
                carry.append(p, lf);
                reader.Line(carry.data(), carry.data() + carry.size());
                carry.clear();
            }
            if (!lf)
                break;
            p = lf + 1;
        }
    }
    if (!carry.empty())
        reader.Line(carry.data(), carry.data() + carry.size());
    // The shipped file is written in order: checking that while reading spares the first lookup
    // a sort of the whole table. A file put together by hand is still sorted when first searched.
    table.Sorted = reader.InOrder();
    return true;
}

bool LookupZipCode(const UnicodeString& code, UnicodeString& part1, UnicodeString& part2, UnicodeString& part3)
{
    WaitForZipTable();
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
