// The catalogue tables. The texts are the program's own and must stay exactly as they are.
#include "Catalogue.h"

// Order is part of the data here. Rows 0 to 22 must stay the labels, because LabelDefCount (23)
// counts them from the top; input fields, pictures, the grid and lines follow. A row inserted in
// the middle would shift every later Id, so stored indexes would address the wrong object. Names
// must be unique: FindCompoDef fills its name table once with emplace, which keeps the first row
// of a repeated name and leaves the second unreachable. Labels show their placeholder in angle
// brackets, fields in square ones; pictures, grid and lines have none. Rows 43 to 47, the
// customer's details, start hidden.
typCompoDef CompoDefs[CompoDefCount] = {
    {0, QStringLiteral("BillLabel"), otLabel, DocAlignLeft, 0, QStringLiteral("請 求 書"), QStringLiteral("<書類種類名>"), QStringLiteral("書類種類名ラベル"), true},
    {1, QStringLiteral("YearLabel"), otLabel, DocAlignLeft, 0, QStringLiteral("年"), QStringLiteral("<年>"), QStringLiteral("年ラベル"), true},
    {2, QStringLiteral("MonthLabel"), otLabel, DocAlignLeft, 0, QStringLiteral("月"), QStringLiteral("<月>"), QStringLiteral("月ラベル"), true},
    {3, QStringLiteral("DayLabel"), otLabel, DocAlignLeft, 0, QStringLiteral("日"), QStringLiteral("<日>"), QStringLiteral("日ラベル"), true},
    {4, QStringLiteral("NumberLabel"), otLabel, DocAlignLeft, 0, QStringLiteral("No."), QStringLiteral("<書類番号>"), QStringLiteral("書類番号ラベル"), true},
    {5, QStringLiteral("HonorificTitleLabel"), otLabel, DocAlignLeft, 0, QStringLiteral("様"), QStringLiteral("<敬称>"), QStringLiteral("敬称ラベル"), true},
    {6, QStringLiteral("RequestLabel"), otLabel, DocAlignLeft, 0, QStringLiteral("下記の通りご請求申し上げます"), QStringLiteral("<用件>"), QStringLiteral("用件ラベル"), true},
    {7, QStringLiteral("TitleLabel"), otLabel, DocAlignLeft, 0, QStringLiteral("件名"), QStringLiteral("<件名>"), QStringLiteral("件名ラベル"), true},
    {8, QStringLiteral("ChargedAmountLabel"), otLabel, DocAlignLeft, 0, QStringLiteral("ご請求金額"), QStringLiteral("<金額>"), QStringLiteral("金額ラベル"), true},
    {9, QStringLiteral("CompanyNameLabel"), otLabel, DocAlignRight, 0, QString(), QStringLiteral("<会社名>"), QStringLiteral("会社名ラベル"), true},
    {10, QStringLiteral("PersonLabel"), otLabel, DocAlignRight, 0, QString(), QStringLiteral("<代表者>"), QStringLiteral("代表者ラベル"), true},
    {11, QStringLiteral("ZipCodeLabel"), otLabel, DocAlignRight, 0, QString(), QStringLiteral("<郵便番号>"), QStringLiteral("郵便番号ラベル"), true},
    {12, QStringLiteral("AddressLabel1"), otLabel, DocAlignRight, 0, QString(), QStringLiteral("<住所1>"), QStringLiteral("住所１ラベル"), true},
    {13, QStringLiteral("AddressLabel2"), otLabel, DocAlignRight, 0, QString(), QStringLiteral("<住所2>"), QStringLiteral("住所２ラベル"), true},
    {14, QStringLiteral("TELLabel"), otLabel, DocAlignRight, 0, QString(), QStringLiteral("<電話番号>"), QStringLiteral("電話番号ラベル"), true},
    {15, QStringLiteral("FAXLabel"), otLabel, DocAlignRight, 0, QString(), QStringLiteral("<FAX番号>"), QStringLiteral("ＦＡＸ番号ラベル"), true},
    {16, QStringLiteral("UnitLabel"), otLabel, DocAlignLeft, 0, QStringLiteral("単位:円"), QStringLiteral("<単位>"), QStringLiteral("単位ラベル"), true},
    {17, QStringLiteral("SubTotalLabel"), otLabel, DocAlignCenter, 1, QStringLiteral("小計"), QStringLiteral("<小計>"), QStringLiteral("小計ラベル"), true},
    {18, QStringLiteral("TaxLabel"), otLabel, DocAlignCenter, 1, QStringLiteral("消費税"), QStringLiteral("<消費税>"), QStringLiteral("消費税ラベル"), true},
    {19, QStringLiteral("TotalLabel"), otLabel, DocAlignCenter, 1, QStringLiteral("合計金額"), QStringLiteral("<合計金額>"), QStringLiteral("合計金額ラベル"), true},
    {20, QStringLiteral("NoteLabel"), otLabel, DocAlignLeft, 0, QStringLiteral("備考"), QStringLiteral("<備考>"), QStringLiteral("備考ラベル"), true},
    {21, QStringLiteral("TransferLabel1"), otLabel, DocAlignLeft, 0, QStringLiteral("振込先:"), QStringLiteral("<振込先1>"), QStringLiteral("振込先１ラベル"), true},
    {22, QStringLiteral("TransferLabel2"), otLabel, DocAlignLeft, 0, QStringLiteral("振込先:"), QStringLiteral("<振込先2>"), QStringLiteral("振込先２ラベル"), true},
    {23, QStringLiteral("YearEdit"), otNumEdit, DocAlignLeft, 0, QString(), QStringLiteral("[年]"), QStringLiteral("年入力"), true},
    {24, QStringLiteral("MonthEdit"), otNumEdit, DocAlignLeft, 0, QString(), QStringLiteral("[月]"), QStringLiteral("月入力"), true},
    {25, QStringLiteral("DayEdit"), otNumEdit, DocAlignLeft, 0, QString(), QStringLiteral("[日]"), QStringLiteral("日入力"), true},
    {26, QStringLiteral("NoEdit"), otEdit, DocAlignRight, 0, QString(), QStringLiteral("[書類番号]"), QStringLiteral("書類番号入力"), true},
    {27, QStringLiteral("NameEdit"), otEdit, DocAlignLeft, 0, QString(), QStringLiteral("[名前]"), QStringLiteral("名前入力"), true},
    {28, QStringLiteral("ItemEdit"), otEdit, DocAlignLeft, 0, QString(), QStringLiteral("[件名]"), QStringLiteral("件名入力"), true},
    {29, QStringLiteral("MoneyEdit"), otMoneyEdit, DocAlignRight, 0, QString(), QStringLiteral("[金額]"), QStringLiteral("金額入力"), true},
    {30, QStringLiteral("SubtotalEdit"), otMoneyEdit, DocAlignRight, 1, QString(), QStringLiteral("[小計]"), QStringLiteral("小計入力"), true},
    {31, QStringLiteral("TaxEdit"), otMoneyEdit, DocAlignRight, 1, QString(), QStringLiteral("[消費税]"), QStringLiteral("消費税入力"), true},
    {32, QStringLiteral("TotalEdit"), otMoneyEdit, DocAlignRight, 1, QString(), QStringLiteral("[合計金額]"), QStringLiteral("合計金額入力"), true},
    {33, QStringLiteral("StampImage1"), otImage, DocAlignCenter, 1, QString(), QString(), QStringLiteral("印影画像１"), true},
    {34, QStringLiteral("StampImage2"), otImage, DocAlignCenter, 1, QString(), QString(), QStringLiteral("印影画像２"), true},
    {35, QStringLiteral("LogoImage"), otImage, DocAlignCenter, 0, QString(), QString(), QStringLiteral("ロゴ画像"), true},
    {36, QStringLiteral("Grid"), otGrid, DocAlignLeft, 0, QString(), QString(), QStringLiteral("表入力"), true},
    {37, QStringLiteral("DayUnderShape"), otCLine, DocAlignLeft, 0, QString(), QString(), QStringLiteral("書類種類名下線"), true},
    {38, QStringLiteral("NumberShape"), otCLine, DocAlignLeft, 0, QString(), QString(), QStringLiteral("書類番号下線"), true},
    {39, QStringLiteral("ItemShape"), otCLine, DocAlignLeft, 0, QString(), QString(), QStringLiteral("件名下線"), true},
    {40, QStringLiteral("MoneyShape"), otCLine, DocAlignLeft, 0, QString(), QString(), QStringLiteral("金額下線"), true},
    {41, QStringLiteral("NoteShape"), otCLine, DocAlignLeft, 0, QString(), QString(), QStringLiteral("備考下線"), true},
    {42, QStringLiteral("NameUnderShape"), otCLine, DocAlignLeft, 0, QString(), QString(), QStringLiteral("名前下線"), true},
    {43, QStringLiteral("CustomerZipCodeEdit"), otEdit, DocAlignLeft, 0, QString(), QStringLiteral("[客先郵便番号]"), QStringLiteral("客先郵便番号"), false},
    {44, QStringLiteral("CustomerAddress1Edit"), otEdit, DocAlignLeft, 0, QString(), QStringLiteral("[客先住所1]"), QStringLiteral("客先住所１"), false},
    {45, QStringLiteral("CustomerAddress2Edit"), otEdit, DocAlignLeft, 0, QString(), QStringLiteral("[客先住所2]"), QStringLiteral("客先住所２"), false},
    {46, QStringLiteral("CustomerTELEdit"), otEdit, DocAlignLeft, 0, QString(), QStringLiteral("[客先電話番号]"), QStringLiteral("客先電話番号"), false},
    {47, QStringLiteral("CustomerFAXEdit"), otEdit, DocAlignLeft, 0, QString(), QStringLiteral("[客先FAX番号]"), QStringLiteral("客先FAX番号"), false},
};

// These rows carry no index of their own, so position alone ties a header to its column: moving a
// row moves its header and alignment to another column number. The quantity, unit price and amount
// columns (2, 4 and 5) are right-aligned so that their digits line up, the item name (1) is
// left-aligned, and the short entries in columns 0 and 3 are centred.
const typGridColDef GridColDefs[GridColDefCount] = {
    {QStringLiteral("項目"), DocAlignCenter},
    {QStringLiteral("品目名"), DocAlignLeft},
    {QStringLiteral("数量"), DocAlignRight},
    {QStringLiteral("単位"), DocAlignCenter},
    {QStringLiteral("単価"), DocAlignRight},
    {QStringLiteral("金額"), DocAlignRight},
};

// The order must follow typKindIndex, and KindTitles below must keep the same order, since both
// are addressed by kind index. FindKindDef compares codes exactly and falls back to row 0 without
// reporting it: "DELIVERED" gives row 1, while "delivered" or an empty code gives the BILL row.
// Renaming a code would therefore make documents stored under the old one read as bills.
const typKindDef KindDefs[KindDefCount] = {
    {kindBill, QStringLiteral("BILL")},
    {kindDelivered, QStringLiteral("DELIVERED")},
    {kindEstimated, QStringLiteral("ESTIMATED")},
};

// A6 has no size of its own in the report engine: it is a custom size, already turned for the
// landscape row.
const typPaperDef PaperDefs[PaperDefCount] = {
    {0, QStringLiteral("A3P"), QStringLiteral("A3縦"), 8, 0, 0, 0},
    {1, QStringLiteral("A3L"), QStringLiteral("A3横"), 8, 1, 0, 0},
    {2, QStringLiteral("A4P"), QStringLiteral("A4縦"), 9, 0, 0, 0},
    {3, QStringLiteral("A4L"), QStringLiteral("A4横"), 9, 1, 0, 0},
    {4, QStringLiteral("A5P"), QStringLiteral("A5縦"), 11, 0, 0, 0},
    {5, QStringLiteral("A5L"), QStringLiteral("A5横"), 11, 1, 0, 0},
    {6, QStringLiteral("A6P"), QStringLiteral("A6縦"), 69, 0, 105, 148},
    {7, QStringLiteral("A6L"), QStringLiteral("A6横"), 69, 1, 148, 105},
    {8, QStringLiteral("B4P"), QStringLiteral("B4縦"), 12, 0, 0, 0},
    {9, QStringLiteral("B4L"), QStringLiteral("B4横"), 12, 1, 0, 0},
    {10, QStringLiteral("B5P"), QStringLiteral("B5縦"), 13, 0, 0, 0},
    {11, QStringLiteral("B5L"), QStringLiteral("B5横"), 13, 1, 0, 0},
};

// Each row must sit at the position of its typObjectType value, as "GRID" does at 8. Row 0 has to
// remain UNKNOWN because FindCompoTypeDef returns it for a code it does not find, so a caller gets
// a valid row and never a null pointer. UNKNOWN, VLINE and CELL have no object in CompoDefs; they
// are types that only a record can hold, so their absence there is no reason to drop them here.
const typCompoTypeDef CompoTypeDefs[CompoTypeDefCount] = {
    {otUnknown, QStringLiteral("UNKNOWN")},
    {otLabel, QStringLiteral("LABEL")},
    {otEdit, QStringLiteral("EDIT")},
    {otNumEdit, QStringLiteral("NUMEDIT")},
    {otMoneyEdit, QStringLiteral("MONEYEDIT")},
    {otImage, QStringLiteral("IMAGE")},
    {otVLine, QStringLiteral("VLINE")},
    {otCLine, QStringLiteral("CLINE")},
    {otGrid, QStringLiteral("GRID")},
    {otCell, QStringLiteral("CELL")},
};

// PaperIndexA4P has its counterparts here: ZoomIndex100 and ZoomIndex60 name rows 1 and 5 by
// number, so a step inserted above them, say 150 after 200, would turn the start zoom into 150 and
// the fallback into 70 unless both constants move too. Take the zoom from Percent rather than
// working it out from the index: rows 1 to 10 fall evenly by 10, but row 0 jumps to 200. A code
// without a row, such as "Z150", yields row 5.
const typZoomDef ZoomDefs[ZoomDefCount] = {
    {0, QStringLiteral("Z200"), 200},
    {1, QStringLiteral("Z100"), 100},
    {2, QStringLiteral("Z90"), 90},
    {3, QStringLiteral("Z80"), 80},
    {4, QStringLiteral("Z70"), 70},
    {5, QStringLiteral("Z60"), 60},
    {6, QStringLiteral("Z50"), 50},
    {7, QStringLiteral("Z40"), 40},
    {8, QStringLiteral("Z30"), 30},
    {9, QStringLiteral("Z20"), 20},
    {10, QStringLiteral("Z10"), 10},
};

// FindCompoDef copies one of these into the caption of CompoDefs row 0 whenever BillLabel is
// looked up: kind 2 gives the third title, and a kind outside the table, such as 7, gives the
// first. The first title equals the caption row 0 is initialised with, so a bill reads the same
// before and after that lookup. A fourth kind needs a row here and in KindDefs, and also a change
// to the condition in FindCompoDef, which names the accepted kinds one by one.
const UnicodeString KindTitles[KindDefCount] = {
    QStringLiteral("請 求 書"),
    QStringLiteral("納 品 書"),
    QStringLiteral("見 積 書"),
};
