// Reading and writing the data sections of a document's settings text.
#include "DocFileData.h"

#include "Catalogue.h"
#include "CsvLine.h"
#include "DocFile.h"
#include "DocFileMembers.h"
#include "DocFileText.h"
#include "NumberText.h"
#include "RowText.h"

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/win/CabinetTools.h"

#include <cmath>
#include <vector>

namespace {

// Label ids in the order the writer emits them: the common labels, then the five whose
// defaults depend on the kind.
constexpr int kLabelWriteOrder[LabelDefCount] = {1, 2, 3, 4, 7, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0, 6, 8, 21, 22};

// Default label texts by id, for BILL, DELIVERED and ESTIMATED.
struct LabelDefault {
    // Indexed by the same kind number as KindDefs and document.Data.
    const char16_t* text[KindDefCount];
};
// A row's position is its label id, the same index that picks the key name in CompoDefs. Moving or
// inserting a row gives other labels' defaults to the ids behind it.
const LabelDefault kLabelDefaults[LabelDefCount] = {
    {{u"請 求 書", u"納 品 書", u"見 積 書"}},
    {{u"年", u"年", u"年"}},
    {{u"月", u"月", u"月"}},
    {{u"日", u"日", u"日"}},
    {{u"No.", u"No.", u"No."}},
    {{u"様", u"様", u"様"}},
    {{u"下記の通りご請求申し上げます", u"下記の通り納品致しました", u"下記の通りお見積り申し上げます"}},
    {{u"件名", u"件名", u"件名"}},
    {{u"御請求金額", u"合計金額", u"合計金額"}},
    {{u"", u"", u""}},
    {{u"", u"", u""}},
    {{u"", u"", u""}},
    {{u"", u"", u""}},
    {{u"", u"", u""}},
    {{u"", u"", u""}},
    {{u"", u"", u""}},
    {{u"単位:円", u"単位:円", u"単位:円"}},
    {{u"小計", u"小計", u"小計"}},
    {{u"消費税", u"消費税", u"消費税"}},
    {{u"合計金額", u"合計金額", u"合計金額"}},
    {{u"備考", u"備考", u"備考"}},
    {{u"振込先:", u"", u""}},
    {{u"振込先:", u"", u""}},
};

// For the code BILL this gives "BILL-DOCDATA". The layout reader recognises the name part
// "DOCDATA" and passes the section over, so data and page objects can share one ini.
UnicodeString dataSection(int kind)
{
    return KindDefs[kind].Code + QStringLiteral("-DOCDATA");
}

// Two digits are a minimum width, not a limit: 1 gives "D01" and 100 gives "D100". Reading,
// counting and writing rows share this key.
UnicodeString rowKey(int n)
{
    return QStringLiteral("D%1").arg(n, 2, 10, QChar(u'0'));
}

// docAmount measures this very text to decide whether an amount can be kept, so saving and that
// check must go on using the same format.
UnicodeString amountText(typNullAmount amount)
{
    return FormatNumber(amount, 2, TruncateMode, true);
}

// An unset value is written as an empty text, never as the number that stands for unset.
UnicodeString dateText(typNullInt value)
{
    UnicodeString text;
    if (!IsNullInt(value))
        LongToStr(text, value);
    return text;
}

// The default is a text and takes the same conversion as a stored value.
typNullInt readDate(const TMemIniFile& ini, const UnicodeString& section, const UnicodeString& key,
                    const UnicodeString& def)
{
    typNullInt value = NullIntValue;
    StrToNullInt(value, ini.ReadString(section, key, def));
    return value;
}

// An amount of the document file. One so large that its saved text would be longer than the
// reader takes (a short text such as "1E234" reads that way) is unset at once: kept, it would be
// lost silently at the next save and open.
typNullAmount& docAmount(typNullAmount& result, const UnicodeString& text)
{
    StrToNullAmount(result, text);
    // Only values from 1e100 up, with at least 101 digits before the point, are formatted and
    // measured; smaller ones skip that cost. The null test comes first so that the marker for
    // unset is not measured as a number.
    if (!IsNullAmount(result) && std::fabs(result) >= 1e100L && amountText(result).size() > MaxAmountTextLength)
        result = NullAmountValue;
    return result;
}

typNullAmount readAmount(const TMemIniFile& ini, const UnicodeString& section, const UnicodeString& key)
{
    typNullAmount value = NullAmountValue;
    // docAmount returns a reference to the local value; returning by value here copies it before
    // the local goes away.
    return docAmount(value, ini.ReadString(section, key, UnicodeString()));
}

// The default is decoded just like a stored text, which applies to the label defaults and the tax
// ratio default too.
UnicodeString readText(const TMemIniFile& ini, const UnicodeString& section, const UnicodeString& key,
                       const UnicodeString& def = UnicodeString())
{
    return DecodeDocText(ini.ReadString(section, key, def));
}

// Any number other than the two stamps gives the logo. The pointer is the one the data holds, not
// a copy, so reading through it changes the document.
TBitmap* pictureOf(const typDocData& data, int picture)
{
    return picture == DocPictureStamp1 ? data.Stamp1 : picture == DocPictureStamp2 ? data.Stamp2 : data.Logo;
}

// One item row from its stored line; a line that is not five or six fields gives a blank row.
typDocRow* readRow(const UnicodeString& line)
{
    auto* row = new typDocRow;
    const std::vector<UnicodeString> fields = SplitCsvLine(line);
    // The unit is the last field, so a five-field line keeps the same positions for the rest:
    // "A1,Paper,2,50,100" sets quantity 2, unit price 50 and amount 100 and leaves Unit as
    // constructed.
    if (fields.size() == 5 || fields.size() == 6) {
        row->Item = DecodeDocText(fields[0]);
        row->ItemName = DecodeDocText(fields[1]);
        docAmount(row->Quantity, fields[2]);
        docAmount(row->UnitPrice, fields[3]);
        docAmount(row->Amount, fields[4]);
        if (fields.size() == 6)
            row->Unit = DecodeDocText(fields[5]);
    }
    // Even a malformed line yields a row, so the rows after it keep their positions. The caller
    // takes over the new object.
    return row;
}

// Each field is encoded first and quoted second, the reverse of readRow, which splits and then
// decodes. The five commas are written even for a blank row, so its line is not empty and does not
// end the list when read back.
UnicodeString rowLine(const typDocRow& row)
{
    return QuoteCsvField(EncodeDocText(row.Item)) + u',' + QuoteCsvField(EncodeDocText(row.ItemName)) + u','
           + QuoteCsvField(amountText(row.Quantity)) + u',' + QuoteCsvField(amountText(row.UnitPrice)) + u','
           + QuoteCsvField(amountText(row.Amount)) + u',' + QuoteCsvField(EncodeDocText(row.Unit));
}

} // namespace

bool LoadDocData(typDocument& document, const UnicodeString& iniPath, const typDocDataDefaults& defaults)
{
    if (iniPath.isEmpty()) {
        // Without a path every value comes from the defaults, and the null members leave the
        // document's pictures as they are.
        ReadDocData(document, TMemIniFile(), nullptr, defaults);
        return true;
    }
    const DocFolderMembers members(ExtractFilePath(iniPath));
    TMemIniFile ini;
    // Failing here, before ReadDocData runs, leaves the document unchanged.
    if (!ReadDocSettingsText(members, ExtractFileName(iniPath), ini))
        return false;
    ReadDocData(document, ini, &members, defaults);
    return true;
}

void ReadDocData(typDocument& document, const TMemIniFile& ini, const DocMembers* pictures,
                 const typDocDataDefaults& defaults)
{
    // Taken once, so year, month and day belong to the same day even if midnight passes while
    // reading.
    const TDateTime today = Date();
    const bool setToday = defaults.Today;
    const UnicodeString yearDef = setToday ? FormatDateTime(QStringLiteral("yyyy"), today) : UnicodeString();
    // "m" and "d" give no leading zero: March becomes "3".
    const UnicodeString monthDef = setToday ? FormatDateTime(QStringLiteral("m"), today) : UnicodeString();
    const UnicodeString dayDef = setToday ? FormatDateTime(QStringLiteral("d"), today) : UnicodeString();
    const UnicodeString taxRatioDef = Trim(defaults.TaxRatio);

    for (int kind = 0; kind < KindDefCount; ++kind) {
        typDocData& data = document.Data[static_cast<std::size_t>(kind)];
        const UnicodeString section = dataSection(kind);
        data.Year = readDate(ini, section, QStringLiteral("YearEdit"), yearDef);
        data.Month = readDate(ini, section, QStringLiteral("MonthEdit"), monthDef);
        data.Day = readDate(ini, section, QStringLiteral("DayEdit"), dayDef);
        data.Number = readText(ini, section, QStringLiteral("NoEdit"));
        data.CustomerName = readText(ini, section, QStringLiteral("NameEdit"));
        data.Subject = readText(ini, section, QStringLiteral("ItemEdit"));
        data.Money = readAmount(ini, section, QStringLiteral("MoneyEdit"));
        data.Subtotal = readAmount(ini, section, QStringLiteral("SubtotalEdit"));
        data.Tax = readAmount(ini, section, QStringLiteral("TaxEdit"));
        data.Total = readAmount(ini, section, QStringLiteral("TotalEdit"));
        data.CustomerZipCode = readText(ini, section, QStringLiteral("CustomerZipCodeEdit"));
        data.CustomerAddress1 = readText(ini, section, QStringLiteral("CustomerAddress1Edit"));
        data.CustomerAddress2 = readText(ini, section, QStringLiteral("CustomerAddress2Edit"));
        data.CustomerTEL = readText(ini, section, QStringLiteral("CustomerTELEdit"));
        data.CustomerFAX = readText(ini, section, QStringLiteral("CustomerFAXEdit"));
        // The order has no effect on reading; the array serves as a list that holds each label id
        // once.
        for (int id : kLabelWriteOrder) {
            data.Labels[static_cast<std::size_t>(id)] =
                readText(ini, section, CompoDefs[id].Name, QString::fromUtf16(kLabelDefaults[id].text[kind]));
        }
        if (pictures) {
            // Counting through the pictures needs their enum values to be consecutive, with the
            // logo last.
            for (int picture = DocPictureStamp1; picture <= DocPictureLogo; ++picture)
                ReadDocPicture(*pictures, DocPictureMemberName(static_cast<typDocPicture>(picture), kind),
                               pictureOf(data, picture));
        }
        data.TaxRatio = Trim(readText(ini, section, QStringLiteral("TAXRATIO"), taxRatioDef));

        // Emptied first, so reading into a document already in use replaces its rows instead of
        // adding to them.
        data.Rows.Clear();
        // Rows end at the first missing or blank key: with D01, D02 and D04 stored, two rows are
        // read. CountDocRows follows the same rule and has to change along with this loop.
        for (int n = 1;; ++n) {
            const UnicodeString line = Trim(ini.ReadString(section, rowKey(n), UnicodeString()));
            if (line.isEmpty())
                break;
            data.Rows.Add(readRow(line), true);
        }
    }
    // Done last, so a document just read counts as unchanged.
    document.Modified = false;
}

int CountDocRows(const TMemIniFile& ini, int kind, int atMost)
{
    const UnicodeString section = dataSection(kind);
    int n = 0;
    // The test is <= so that one row beyond the limit is still looked for. With atMost 9999, a
    // present D10000 makes the result 10000, which tells the caller the limit is passed, and the
    // loop stops there.
    while (n <= atMost && !Trim(ini.ReadString(section, rowKey(n + 1), UnicodeString())).isEmpty())
        ++n;
    return n;
}

// `pictures` must not be null. No keys are removed here, so `ini` should hold no rows of an
// earlier save: a leftover D03 would be read as the third row of a document that now has two.
void WriteDocData(TMemIniFile& ini, const typDocument& document, QList<CabinetMember>* pictures)
{
    for (int kind = 0; kind < KindDefCount; ++kind) {
        const typDocData& data = document.Data[static_cast<std::size_t>(kind)];
        const UnicodeString section = dataSection(kind);
        ini.WriteString(section, QStringLiteral("YearEdit"), dateText(data.Year));
        ini.WriteString(section, QStringLiteral("MonthEdit"), dateText(data.Month));
        ini.WriteString(section, QStringLiteral("DayEdit"), dateText(data.Day));
        ini.WriteString(section, QStringLiteral("NoEdit"), EncodeDocText(data.Number));
        ini.WriteString(section, QStringLiteral("NameEdit"), EncodeDocText(data.CustomerName));
        ini.WriteString(section, QStringLiteral("ItemEdit"), EncodeDocText(data.Subject));
        ini.WriteString(section, QStringLiteral("MoneyEdit"), amountText(data.Money));
        ini.WriteString(section, QStringLiteral("SubtotalEdit"), amountText(data.Subtotal));
        ini.WriteString(section, QStringLiteral("TaxEdit"), amountText(data.Tax));
        ini.WriteString(section, QStringLiteral("TotalEdit"), amountText(data.Total));
        ini.WriteString(section, QStringLiteral("CustomerZipCodeEdit"), EncodeDocText(data.CustomerZipCode));
        ini.WriteString(section, QStringLiteral("CustomerAddress1Edit"), EncodeDocText(data.CustomerAddress1));
        ini.WriteString(section, QStringLiteral("CustomerAddress2Edit"), EncodeDocText(data.CustomerAddress2));
        ini.WriteString(section, QStringLiteral("CustomerTELEdit"), EncodeDocText(data.CustomerTEL));
        ini.WriteString(section, QStringLiteral("CustomerFAXEdit"), EncodeDocText(data.CustomerFAX));
        for (int id : kLabelWriteOrder)
            ini.WriteString(section, CompoDefs[id].Name, EncodeDocText(data.Labels[static_cast<std::size_t>(id)]));
        for (int picture = DocPictureStamp1; picture <= DocPictureLogo; ++picture) {
            // Added without a test for emptiness, so each kind contributes three members; the
            // bitmap pointers must therefore be set.
            pictures->append(CabinetMember{DocPictureMemberName(static_cast<typDocPicture>(picture), kind),
                                           pictureOf(data, picture)->SaveToBytes()});
        }
        ini.WriteString(section, QStringLiteral("TAXRATIO"), EncodeDocText(data.TaxRatio));
        // The number advances only for rows actually written. A list of row, null, row is saved as
        // D01 and D02; a gap in the keys would make the reader stop early.
        int n = 0;
        for (const typDocRow* row : data.Rows) {
            if (row)
                ini.WriteString(section, rowKey(++n), rowLine(*row));
        }
    }
}
