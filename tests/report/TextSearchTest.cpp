// Finding text on stored pages: pages written record by record (as files from elsewhere hold
// them) and a page drawn through the metafile canvas.
#include "platform/graphics/Metafile.h"
#include "platform/graphics/MetafileCanvas.h"
#include "platform/graphics/MetafileEnum.h"
#include "platform/rtl/CodePage.h"
#include "report/device/QRTextSearch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Writes the low byte first, as metafiles hold their numbers: 0x464D4520 becomes the bytes 20 45
// 4D 46. It overwrites four bytes that must already exist and does not grow the array.
void put32(QByteArray& b, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i) & 0xFF);
}

// A metafile image made of a header, the text records given and an end-of-file record.
class PageWriter {
public:
    // A 16-bit text record of `text`.
    PageWriter& Wide(const UnicodeString& text)
    {
        QByteArray data;
        for (QChar c : text) {
            data.append(char(c.unicode() & 0xFF));
            data.append(char(c.unicode() >> 8));
        }
        // The count is in 16-bit units, half the number of bytes appended. A narrow record counts
        // bytes instead, so a two-byte character counts as two there.
        return add(84, data, text.size());
    }
    // An 8-bit text record of code page 932 bytes.
    PageWriter& Narrow(const QByteArray& bytes) { return add(83, bytes, bytes.size()); }
    // A record of another kind (a rectangle).
    PageWriter& Rectangle()
    {
        // Type and size are enough here, as the rectangle's coordinates may stay zero: the search
        // has to step over the record by its size.
        QByteArray r(24, '\0');
        put32(r, 0, 43);
        put32(r, 4, 24);
        records_ += r;
        return *this;
    }
    // Builds a new image on each call and leaves the collected records as they are.
    TMetafile Finish() const
    {
        QByteArray header(88, '\0');
        put32(header, 0, 1);
        put32(header, 4, 88);
        put32(header, 32, 1000);  // frame right and bottom
        put32(header, 36, 1000);
        put32(header, 40, 0x464D4520);
        QByteArray eof(20, '\0');
        put32(eof, 0, 14);
        put32(eof, 4, 20);
        QByteArray all = header + records_ + eof;
        // The header holds the size of the whole file, which is known only once the parts are
        // joined.
        put32(all, 48, std::uint32_t(all.size()));
        TMetafile page;
        page.LoadFromBytes(all);
        return page;
    }

private:
    // Lays out a text record as 76 fixed bytes followed by the text. The character count is at 44,
    // and at 48 is the text's offset from the record's start, which is 76 as well.
    PageWriter& add(std::uint32_t type, const QByteArray& text, qsizetype chars)
    {
        QByteArray r(76, '\0');
        put32(r, 0, type);
        put32(r, 44, std::uint32_t(chars));
        put32(r, 48, 76);
        r += text;
        while (r.size() % 4)
            r.append('\0');
        // The size is written after the padding, because a reader finds the next record by it.
        // "abc" takes 6 bytes: 76 + 6 = 82, padded to 84, while the character count stays 3.
        put32(r, 4, std::uint32_t(r.size()));
        records_ += r;
        return *this;
    }
    QByteArray records_;
};

} // namespace

// The leading rectangle shows that other records are passed over. A match may begin inside a word
// and run across a space, and an empty search text finds nothing.
TEST(TextSearch, CaseOnlyCountsWhenAskedAndPartsOfWordsAreFound)
{
    const TMetafile page = PageWriter().Rectangle().Wide(QStringLiteral("TOTAL AMOUNT")).Finish();
    struct Case {
        const char* text;
        bool caseSensitive;
        bool found;
    };
    for (const Case& c : std::vector<Case>{{"total", false, true},
                                           {"total", true, false},
                                           {"TOTAL", true, true},
                                           {"AMOU", true, true},
                                           {"tal am", false, true},
                                           {"totals", false, false},
                                           {"", false, false}})
        EXPECT_EQ(StrInMetafile(QString::fromUtf8(c.text), page, c.caseSensitive), c.found) << c.text << " " << c.caseSensitive;
}

// Each record is searched by itself, so a text split over two of them is not found even when they
// stand next to each other.
TEST(TextSearch, JapaneseIsFoundInWideAndCodePageRecordsButNotAcrossRecords)
{
    const TMetafile page = PageWriter()
                               .Wide(QStringLiteral("請求書"))
                               .Narrow(UnicodeToAnsi(QStringLiteral("株式会社ＡＢＣ商事")))
                               .Wide(QStringLiteral("合計"))
                               .Wide(QStringLiteral("金額"))
                               .Finish();
    EXPECT_TRUE(StrInMetafile(QStringLiteral("請求"), page, true));
    EXPECT_TRUE(StrInMetafile(QStringLiteral("ＡＢＣ商事"), page, true)) << "8-bit records are code page 932";
    EXPECT_TRUE(StrInMetafile(QStringLiteral("ａｂｃ"), page, false)) << "full-width letters fold too";
    EXPECT_FALSE(StrInMetafile(QStringLiteral("合計金額"), page, false)) << "split over two records";
    // Characters that share low bytes with the text are no match (求 is U+6C42, "B" is 0x42).
    EXPECT_FALSE(StrInMetafile(QStringLiteral("B"), PageWriter().Wide(QStringLiteral("求")).Finish(), true));
}

TEST(TextSearch, TextRecordsThatClaimMoreThanTheyHoldAreSkipped)
{
    TMetafile page = PageWriter().Wide(QStringLiteral("abc")).Wide(QStringLiteral("found")).Finish();
    QByteArray bytes = page.Bytes();
    // The first text record follows the 88-byte header and has its count at 44. Doubled to bytes,
    // 0x40000000 becomes 0x80000000, more than a signed 32-bit number holds, so a bounds check
    // done in that type would go wrong.
    put32(bytes, 88 + 44, 0x40000000);  // the first record's character count
    page.LoadFromBytes(bytes);
    EXPECT_FALSE(StrInMetafile(QStringLiteral("abc"), page, true));
    EXPECT_TRUE(StrInMetafile(QStringLiteral("found"), page, true));

    int records = 0;
    // The comma expression counts the record and then returns true to go on. The damaged record
    // keeps its correct size, so the walk still reaches all four: header, two texts and end of
    // file.
    EXPECT_TRUE(EnumEnhMetaFile(page, [&](const TEnhMetaRecord&) { return ++records, true; }));
    EXPECT_EQ(records, 4);
    // The callback returns false at the first text record, and the enumeration passes that on as
    // its own result.
    EXPECT_FALSE(EnumEnhMetaFile(page, [](const TEnhMetaRecord& r) { return r.Type != 84; })) << "stops when told";
}

TEST(TextSearch, APageDrawnThroughTheCanvasIsSearched)
{
    TMetafile page;
    page.SetWidth(200);
    page.SetHeight(100);
    {
        // The canvas must be destroyed before the search, because the drawing is stored in the
        // metafile at that point; hence the block.
        TMetafileCanvas canvas(&page);
        canvas.TextOut(10, 10, QStringLiteral("納品書 No.123"));
    }
    EXPECT_TRUE(StrInMetafile(QStringLiteral("no.12"), page, false));
    EXPECT_TRUE(StrInMetafile(QStringLiteral("納品"), page, true));
    EXPECT_FALSE(StrInMetafile(QStringLiteral("請求"), page, true));
}
