// Reading the free edition's history: entries from hand-written registry files (UTF-8 and a
// UTF-16 export), the amount and file-name rules, and an entry's data in a document.
#include "model/FreeHistory.h"

#include "platform/win/RegistryFormat.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Takes each fixture through the same two steps: ParseRegistryText turns the file's bytes into a
// tree, and ReadFreeHistory picks the entries out of it. The name is widened as Latin-1, so
// fixture names have to stay within that.
std::vector<typFreeHistEntry> readFixture(const char* name)
{
    const QString path = testsupport::fixturePath(QStringLiteral("registry/") + QString::fromLatin1(name));
    return ReadFreeHistory(ParseRegistryText(testsupport::readFile(path), path));
}

// Makes amounts comparable as text. An unset amount gives "none", so it cannot be mistaken for 0,
// and fifteen significant digits hide the binary rest of a fraction: 12345.5 gives "12345.5".
QString amountText(typNullAmount a)
{
    return IsNullAmount(a) ? QStringLiteral("none") : QString::number(double(a), 'g', 15);
}

} // namespace

TEST(FreeHistory, EntriesComeInRegistryOrderWithoutTheReservedSubkey)
{
    // Both files have to meet the same expectations, so the encoding of the export may not change
    // a single field.
    for (const char* file : {"free-history.reg", "free-history-utf16.reg"}) {
        SCOPED_TRACE(file);
        const std::vector<typFreeHistEntry> entries = readFixture(file);
        // An assertion that ends the test, because the entries are indexed below.
        ASSERT_EQ(entries.size(), 4u);
        EXPECT_EQ(entries[0].KeyName, QStringLiteral("0001"));
        EXPECT_EQ(entries[3].KeyName, QStringLiteral("0004"));

        const typFreeHistEntry& full = entries[0];
        EXPECT_EQ(full.Year, 2009);
        EXPECT_EQ(full.Month, 4);
        EXPECT_EQ(full.Day, 7);
        EXPECT_EQ(full.CustomerName, QStringLiteral("山田商店"));
        EXPECT_EQ(full.Subject, QStringLiteral("文具"));
        EXPECT_EQ(full.Number, QStringLiteral("No.15"));
        // The five columns are code, name, quantity, unit price and amount, here 12 times 80
        // giving 960. They stay text at this stage; FillDocumentFromEntry turns the last three
        // into numbers.
        EXPECT_EQ(full.Rows[0], (std::array<UnicodeString, 5>{"A-1", "Pencil", "12", "80", "960"}));
        // The comma in "Pen, red" must not split the name into two columns. Price and amount are
        // empty text here and become unset amounts in a document.
        EXPECT_EQ(full.Rows[1], (std::array<UnicodeString, 5>{"B-2", "Pen, red", "3", "", ""}));
        // Index 13 is the last of the fourteen rows. It exists even when the entry has nothing for
        // it, with five empty texts.
        EXPECT_EQ(full.Rows[13], (std::array<UnicodeString, 5>{}));

        // Without date and names; a value that is not text reads as missing.
        const typFreeHistEntry& bare = entries[1];
        // An entry without a date reads as 1 January 2008, not as zeros.
        EXPECT_EQ(bare.Year, 2008);
        EXPECT_EQ(bare.Month, 1);
        EXPECT_EQ(bare.Day, 1);
        EXPECT_EQ(bare.Total, QString());
        // The date is padded to eight digits, then customer and subject follow, each after a
        // hyphen. With both names empty the two hyphens remain.
        EXPECT_EQ(FreeHistFileName(bare), QStringLiteral("20080101--"));
    }
}

TEST(FreeHistory, TheReservedNameIsASettingAndAMissingKeyGivesNothing)
{
    // With "0002" reserved, that subkey drops out and the one normally left out appears, so the
    // count is again four.
    SetFreeHistoryReservedSubkey(QStringLiteral("0002"));
    const std::vector<typFreeHistEntry> entries = readFixture("free-history.reg");
    // The setting is shared by the whole process, so it is put back before the first ASSERT, which
    // could leave the test early and carry "0002" into later tests.
    SetFreeHistoryReservedSubkey(QStringLiteral("LedgrinLinkInterface"));
    ASSERT_EQ(entries.size(), 4u);
    // Index 1 shows that the order is not by name: sorted, this key would come after both "0001"
    // and "0004".
    EXPECT_EQ(entries[1].KeyName, QStringLiteral("LedgrinLinkInterface"));

    // Nothing can mean two things, a tree without the history key and a history key without
    // subkeys. Both give an empty list.
    EXPECT_TRUE(ReadFreeHistory(TRegistryTree()).empty());
    const QByteArray emptyKey = "Windows Registry Editor Version 5.00\n\n"
                                "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinFree\\history]\n";
    EXPECT_TRUE(ReadFreeHistory(ParseRegistryText(emptyKey, QStringLiteral("empty"))).empty());
}

TEST(FreeHistory, AmountsAreReadAsNumbersWhateverMarksTheyCarry)
{
    // Marks and digits may be half or full width. Reading stops at a second point, so "1.2.3"
    // gives 1.2, and a text without any digit, such as "-", gives an unset amount rather than 0.
    const struct {
        const char16_t* stored;
        const char* value;
    } cases[] = {
        {u"12,345.5", "12345.5"},  {u"¥1,000", "1000"},   {u"￥１，０００", "1000"}, {u"\\2,500", "2500"},
        {u" 3 000 ", "3000"},      {u"-500", "-500"},     {u"－５００", "-500"},    {u"$7.25", "7.25"},
        {u"1.2.3", "1.2"},         {u"", "none"},         {u"円", "none"},          {u"-", "none"},
        {u".5", "0.5"},            {u"１２円", "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(amountText(ReadFreeAmount(QString::fromUtf16(c.stored))), QString::fromLatin1(c.value))
            << QString::fromUtf16(c.stored).toStdString();
    // The model's limit of an amount text holds here too.
    EXPECT_TRUE(IsNullAmount(ReadFreeAmount(QString(130, u'1'))));
}

TEST(FreeHistory, FileNamesAreSafeUniqueAndFitTheFileSystem)
{
    typFreeHistEntry entry;
    entry.Year = 2009;
    entry.Month = 4;
    entry.Day = 7;
    // Both slashes, the colon and the control character each become one underscore, which gives
    // "a_b_c_d_".
    entry.CustomerName = QStringLiteral("a/b\\c:d\x01");
    // The dots stay, and the six marks after them become six underscores.
    entry.Subject = QStringLiteral("..*?\"<>|");
    EXPECT_EQ(FreeHistFileName(entry), QStringLiteral("20090407-a_b_c_d_-..______"));

    QTemporaryDir dir;
    const QString first = UniqueDocPath(dir.path(), QStringLiteral("x"));
    EXPECT_EQ(first, dir.filePath(QStringLiteral("x.lgd")));
    // UniqueDocPath only chooses a path, so the test has to create the files itself before the
    // next call can find the names taken. Numbering starts at 2; with "x.lgd" and "x-2.lgd"
    // present the next is "x-3.lgd".
    testsupport::writeFile(first, "1");
    testsupport::writeFile(dir.filePath(QStringLiteral("x-2.lgd")), "2");
    EXPECT_EQ(UniqueDocPath(dir.path(), QStringLiteral("x")), dir.filePath(QStringLiteral("x-3.lgd")));

    // A name too long is cut between characters, suffix and extension kept.
    const QString longName = QString(200, QChar(u'請'));
    const QString cut = QFileInfo(UniqueDocPath(dir.path(), longName)).fileName();
    EXPECT_LE(cut.toUtf8().size(), 255);
    EXPECT_TRUE(cut.endsWith(QStringLiteral(".lgd")));
    // The character takes three bytes in UTF-8: 83 of them and ".lgd" make 253 bytes, while 84
    // would make 256 and pass the limit of 255.
    EXPECT_EQ(cut, QString(83, QChar(u'請')) + QStringLiteral(".lgd"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(cut), "x"));
    const QString second = QFileInfo(UniqueDocPath(dir.path(), longName)).fileName();
    // With the longer ending the sum is 249 + 6 = 255, which just fits, so no further character is
    // lost.
    EXPECT_EQ(second, QString(83, QChar(u'請')) + QStringLiteral("-2.lgd"));
    // Each emoji is four bytes in UTF-8 and two units in UTF-16. Beside ".lgd" there is room for
    // 251 bytes, that is 100 letters and 37 emoji with three bytes over, so the limit falls inside
    // a character.
    const QString emoji = QString(100, QChar(u'a')) + QString::fromUtf16(u"😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀");
    const QString emojiCut = QFileInfo(UniqueDocPath(dir.path(), emoji)).fileName();
    EXPECT_LE(emojiCut.toUtf8().size(), 255);
    EXPECT_FALSE(emojiCut.contains(QChar::ReplacementCharacter));
    // Without the four units of ".lgd" the text must end in the second half of a pair; a first
    // half there would mean that an emoji was cut in two.
    EXPECT_TRUE(emojiCut.chopped(4).back().isLowSurrogate());
}

TEST(FreeHistory, AnEntryFillsEveryKindWithFourteenRows)
{
    typDocument document;
    // These two fields have no counterpart in an entry. They are set beforehand to show at the end
    // that filling leaves them as they were.
    document.Data[1].TaxRatio = QStringLiteral("8");
    document.Data[2].CustomerAddress1 = QStringLiteral("kept");
    const std::vector<typFreeHistEntry> entries = readFixture("free-history.reg");
    FillDocumentFromEntry(document, entries[0]);
    for (const typDocData& data : document.Data) {
        EXPECT_EQ(data.Year, 2009);
        EXPECT_EQ(data.Number, QStringLiteral("No.15"));
        EXPECT_EQ(amountText(data.Money), QStringLiteral("12345.5"));
        EXPECT_EQ(amountText(data.Subtotal), QStringLiteral("11431"));
        EXPECT_EQ(amountText(data.Total), QStringLiteral("1000"));
        ASSERT_EQ(data.Rows.GetCount(), 14);
        const typDocRow* row = data.Rows[0];
        EXPECT_EQ(row->Item, QStringLiteral("A-1"));
        EXPECT_EQ(row->ItemName, QStringLiteral("Pencil"));
        EXPECT_EQ(amountText(row->Quantity), QStringLiteral("12"));
        // An entry has no column for the unit, so the field stays empty and the price does not
        // slip into it.
        EXPECT_EQ(row->Unit, QString());
        EXPECT_EQ(amountText(row->UnitPrice), QStringLiteral("80"));
        EXPECT_EQ(amountText(row->Amount), QStringLiteral("960"));
        EXPECT_EQ(amountText(data.Rows[1]->UnitPrice), QStringLiteral("none"));
        EXPECT_EQ(amountText(data.Rows[1]->Amount), QStringLiteral("none"));
    }
    EXPECT_EQ(document.Data[1].TaxRatio, QStringLiteral("8"));
    EXPECT_EQ(document.Data[2].CustomerAddress1, QStringLiteral("kept"));
}
