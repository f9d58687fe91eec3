// The catalogue tables: indexes equal positions, the texts are the program's exact texts, and
// the defaults that new records take from the rows.
#include "model/Catalogue.h"

#include <gtest/gtest.h>

namespace {

// Code can use an index directly as a table position only while this holds, so a row inserted in
// the middle means renumbering the rows after it.
TEST(Catalogue, EveryIndexEqualsItsPosition)
{
    for (int i = 0; i < CompoDefCount; ++i)
        EXPECT_EQ(CompoDefs[i].Id, i);
    for (int i = 0; i < KindDefCount; ++i)
        EXPECT_EQ(KindDefs[i].Index, i);
    for (int i = 0; i < PaperDefCount; ++i)
        EXPECT_EQ(PaperDefs[i].Index, i);
    for (int i = 0; i < CompoTypeDefCount; ++i)
        EXPECT_EQ(CompoTypeDefs[i].Index, i);
    for (int i = 0; i < ZoomDefCount; ++i)
        EXPECT_EQ(ZoomDefs[i].Index, i);
}

TEST(Catalogue, TextsAreExactToTheByte)
{
    // The expected text is given as bytes, so the check does not depend on how the compiler reads
    // the source. Some literals are split, as in "\x80" "1>", because a hex escape takes in every
    // hex digit that follows, and the F of FAX is one too.
    struct Case {
        QString text;
        QByteArray utf8;
    };
    // ASCII spaces, colons and digits where they stand; full-width digits and letters only in
    // the display names that carry them.
    const Case cases[] = {
        {CompoDefs[0].Caption, "\xe8\xab\x8b \xe6\xb1\x82 \xe6\x9b\xb8"},  // 請 求 書
        {CompoDefs[16].Caption, "\xe5\x8d\x98\xe4\xbd\x8d:\xe5\x86\x86"},  // 単位:円
        {CompoDefs[4].Caption, "No."},
        {CompoDefs[12].Placeholder, "<\xe4\xbd\x8f\xe6\x89\x80" "1>"},     // <住所1>
        {CompoDefs[12].DisplayName, "\xe4\xbd\x8f\xe6\x89\x80\xef\xbc\x91\xe3\x83\xa9\xe3\x83\x99\xe3\x83\xab"},  // 住所１ラベル
        {CompoDefs[15].DisplayName, "\xef\xbc\xa6\xef\xbc\xa1\xef\xbc\xb8\xe7\x95\xaa\xe5\x8f\xb7\xe3\x83\xa9\xe3\x83\x99\xe3\x83\xab"},  // ＦＡＸ番号ラベル
        {CompoDefs[47].Placeholder, "[\xe5\xae\xa2\xe5\x85\x88" "FAX\xe7\x95\xaa\xe5\x8f\xb7]"},  // [客先FAX番号]
        {CompoDefs[21].Caption, "\xe6\x8c\xaf\xe8\xbe\xbc\xe5\x85\x88:"},  // 振込先:
    };
    // Hex with spaces makes a failure show exactly which byte differs, even where two characters
    // look alike.
    for (const Case& c : cases)
        EXPECT_EQ(c.text.toUtf8().toHex(' '), c.utf8.toHex(' '));

    EXPECT_EQ(CompoDefs[6].Caption, "下記の通りご請求申し上げます");
    EXPECT_EQ(CompoDefs[8].Caption, "ご請求金額");
    EXPECT_EQ(CompoDefs[35].DisplayName, "ロゴ画像");
    EXPECT_EQ(CompoDefs[36].Name, "Grid");
    EXPECT_EQ(CompoDefs[36].DisplayName, "表入力");
    EXPECT_EQ(KindTitles[1], "納 品 書");
    EXPECT_EQ(KindTitles[2], "見 積 書");
}

TEST(Catalogue, RowsGiveTheDefaultsOfNewRecords)
{
    for (const typCompoDef& row : CompoDefs) {
        SCOPED_TRACE(row.Name.toStdString());
        // Customer fields fill the end of the table: row 43 is the first, so 42 starts shown and
        // 43 hidden.
        const bool customerField = row.Id >= 43;
        EXPECT_EQ(row.Shown, !customerField) << "only the customer fields start hidden";
        EXPECT_NE(row.ObjectType, otVLine);
        EXPECT_NE(row.ObjectType, otCell);
        // Comparing two conditions checks both directions: each row below LabelDefCount is a
        // label, and no later row is one. A new label therefore has to go in ahead of the other
        // types.
        EXPECT_EQ(row.ObjectType == otLabel, row.Id < LabelDefCount);
        if (row.ObjectType != otLabel) {
            EXPECT_TRUE(row.Caption.isEmpty());
        }
        // The rule works both ways: labels and the three edit types need a placeholder, and other
        // types must have none.
        const bool hasPlaceholder = row.ObjectType == otLabel || row.ObjectType == otEdit ||
                                    row.ObjectType == otNumEdit || row.ObjectType == otMoneyEdit;
        EXPECT_EQ(!row.Placeholder.isEmpty(), hasPlaceholder);
        EXPECT_FALSE(row.DisplayName.isEmpty());
    }
    for (int id : {17, 18, 19}) {
        EXPECT_EQ(CompoDefs[id].ObjectType, otLabel);
        EXPECT_EQ(CompoDefs[id].Alignment, DocAlignCenter);
        EXPECT_EQ(CompoDefs[id].Border, 1);
    }
    // The names the document data keys on.
    EXPECT_EQ(CompoDefs[22].Name, "TransferLabel2");
    EXPECT_EQ(CompoDefs[23].Name, "YearEdit");
    EXPECT_EQ(CompoDefs[32].Name, "TotalEdit");
    EXPECT_EQ(CompoDefs[33].Name, "StampImage1");
    EXPECT_EQ(CompoDefs[43].Name, "CustomerZipCodeEdit");
    EXPECT_EQ(CompoDefs[29].ObjectType, otMoneyEdit);
    EXPECT_EQ(CompoDefs[26].Alignment, DocAlignRight);
}

TEST(Catalogue, GridColumnsCarryTheirHeadersAndAlignments)
{
    const char* headers[] = {"項目", "品目名", "数量", "単位", "単価", "金額"};
    const std::uint8_t alignments[] = {DocAlignCenter, DocAlignLeft, DocAlignRight,
                                       DocAlignCenter, DocAlignRight, DocAlignRight};
    // The loop runs to the table's count, so both arrays above need an entry for every column, in
    // table order.
    for (int i = 0; i < GridColDefCount; ++i) {
        EXPECT_EQ(GridColDefs[i].Header, QString::fromUtf8(headers[i]));
        EXPECT_EQ(GridColDefs[i].Alignment, alignments[i]);
    }
}

TEST(Catalogue, PapersAlternatePortraitAndLandscapeAndOnlyA6IsCustom)
{
    for (const typPaperDef& p : PaperDefs) {
        SCOPED_TRACE(p.Code.toStdString());
        // Even rows are portrait and odd rows landscape. Row 7, for example, has orientation 7 % 2
        // = 1, a code that does not end in P, and a display text ending in 横.
        EXPECT_EQ(p.Orientation, p.Index % 2);
        EXPECT_EQ(p.Code.endsWith('P'), p.Index % 2 == 0);
        EXPECT_EQ(p.DisplayText.endsWith(QString::fromUtf8(p.Index % 2 ? "横" : "縦")), true);
        // Only the A6 rows carry measurements of their own; the others leave width and length at 0
        // and rely on the paper size number.
        if (p.Code.startsWith("A6")) {
            EXPECT_EQ(p.PaperSize, 69);
        } else {
            EXPECT_EQ(p.Width, 0);
            EXPECT_EQ(p.Length, 0);
        }
    }
    EXPECT_EQ(PaperDefs[6].Width, 105);
    EXPECT_EQ(PaperDefs[6].Length, 148);
    // Landscape swaps the two measurements, 105 x 148 becoming 148 x 105, in addition to setting
    // the orientation.
    EXPECT_EQ(PaperDefs[7].Width, 148);
    EXPECT_EQ(PaperDefs[7].Length, 105);
    // The named index constants are checked against the rows they point to, so reordering a table
    // without updating them fails here.
    EXPECT_EQ(PaperDefs[PaperIndexA4P].Code, "A4P");
    EXPECT_EQ(PaperDefs[PaperIndexA4P].PaperSize, 9);
    EXPECT_EQ(PaperDefs[11].PaperSize, 13);
    EXPECT_EQ(ZoomDefs[ZoomIndex100].Percent, 100);
    EXPECT_EQ(ZoomDefs[0].Percent, 200);
    EXPECT_EQ(ZoomDefs[10].Code, "Z10");
}

} // namespace
