// The settings text of a document file read from an unpacked folder: the layout sections, the
// fonts, the data sections with their defaults and rows, and the upgrade of old versions.
#include "model/Catalogue.h"
#include "model/DocFile.h"
#include "model/DocFileText.h"
#include "model/Globals.h"
#include "model/NumberText.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/win/CabinetTools.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

class DocFileSectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        Document.ClearCompos();
        Document.ResetAllData();
        Document.FileName.clear();
        Document.Modified = true;
    }
    void TearDown() override { SetClockSource({}); }

    // Reads a settings text (given in UTF-8, stored as code page 932) as an unpacked document.
    bool loadIni(const QString& text)
    {
        const QString t = QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        EXPECT_TRUE(testsupport::writeFile(dir_.filePath(QStringLiteral("TEMP_LGD.ini")),
                                           EncodeTextFile(t, TTextEncoding::Ansi)));
        return LoadDocFolder(Document, QStringLiteral("/docs/x.lgd"), dir_.path(), defaults_);
    }

    std::vector<typDocCompo*> records() const { return {Document.Compos.begin(), Document.Compos.end()}; }

    typDocCompo* find(int paper, int kind, const QString& name) const
    {
        for (typDocCompo* c : Document.Compos)
            if (c->PaperIndex == paper && c->KindIndex == kind && c->Name == name)
                return c;
        return nullptr;
    }

    QTemporaryDir dir_;
    // What the data takes where a file holds none: no date, the company's tax ratio.
    typDocDataDefaults defaults_{false, QStringLiteral(" 10 ")};
};

TEST_F(DocFileSectionsTest, SettingsCodesAndTheirFallbacks)
{
    struct Case {
        const char* text;
        int paper, kind, zoom, version;
    };
    const Case cases[] = {
        {"[SETTING]\nPAPER_SIZE=B5L\nDOCKIND=ESTIMATED\nZOOM=Z100\nVERSION=3\n", 11, 2, 1, 3},
        {"[SETTING]\nPAPER_SIZE=a4l\nDOCKIND=bill\nZOOM=Z15\n", 2, 0, 5, 2},  // case counts; v0 → 2
        {"[OTHER]\nX=1\n", 2, 0, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(loadIni(QString::fromUtf8(c.text)));
        EXPECT_EQ(Document.PaperIndex, c.paper);
        EXPECT_EQ(Document.KindIndex, c.kind);
        EXPECT_EQ(Document.ZoomIndex, c.zoom);
        EXPECT_EQ(Document.Version, c.version);
        EXPECT_EQ(Document.FileName, QStringLiteral("/docs/x.lgd"));
    }
}

TEST_F(DocFileSectionsTest, SectionNamesGiveRecordsInFileOrder)
{
    ASSERT_TRUE(loadIni(QStringLiteral("[SETTING]\nVERSION=2\n"
                                       "[A4L-DELIVERED-Grid]\n[A4P-YearEdit]\n[A4P-FOO-NameEdit]\n"
                                       "[A4P - BILL-Grid]\n[-X]\n[BILL-DOCDATA]\n[A4P-BILL-DOCDATA]\n"
                                       "[A5P-BILL-docdata]\n[ZZZ-BILL-Foo]\n[A4P--Dash]\n")));
    struct Want {
        int paper, kind;
        const char* name;
    };
    const Want want[] = {{3, 1, "Grid"}, {2, 0, "YearEdit"}, {2, 0, "NameEdit"}, {2, 0, "Grid"},
                         {4, 0, "docdata"}, {2, 0, "Foo"}, {2, 0, "-Dash"}};
    const auto got = records();
    ASSERT_EQ(got.size(), std::size(want));
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i]->PaperIndex, want[i].paper);
        EXPECT_EQ(got[i]->KindIndex, want[i].kind);
        EXPECT_EQ(got[i]->Name, QString::fromUtf8(want[i].name));
    }
}

TEST_F(DocFileSectionsTest, DigitBoxCountsAreBoundedToWhatThePageDraws)
{
    const struct {
        const char* stored;
        int read;
    } cases[] = {{"5000000", 99}, {"100", 99}, {"99", 99}, {"0", 0}, {"-3", 0}, {"-2147483648", 0}, {"12", 12}};
    for (const auto& c : cases) {
        ASSERT_TRUE(loadIni(QStringLiteral("[SETTING]\nVERSION=2\n[A4P-BILL-MoneyEdit]\nFIGURES=%1\n"
                                           "[A4P-BILL-D_00_05]\nTYPE=CELL\nFIGURES=%1\nFIGURE_LINE=1\n")
                                .arg(QLatin1String(c.stored))));
        EXPECT_EQ(find(2, 0, QStringLiteral("MoneyEdit"))->Figures, c.read) << c.stored;
        EXPECT_EQ(find(2, 0, QStringLiteral("D_00_05"))->Figures, c.read) << c.stored;
    }
}

TEST_F(DocFileSectionsTest, RecordKeysAndDefaults)
{
    ASSERT_TRUE(loadIni(QStringLiteral("[SETTING]\nVERSION=2\n"
                                       "[A4P-BILL-YearEdit]\nALIGNMENT=258\nTOP=12.5abc\nWIDTH=abc\nLEFT=25.400000\n"
                                       "VISIBLE=yes\nPRINT=0\nZORDER=7\nFIGURE_LINE=2\nROWNUM=0x10\n"
                                       "[A4P-BILL-D_00_01]\n"
                                       "[A4P-BILL-Other]\nTYPE=CELL\nHEIGHT=inf\nFIGURES=3\nCAPTION=a\\r\\nb\n")));
    typDocCompo* year = find(2, 0, QStringLiteral("YearEdit"));
    ASSERT_TRUE(year);
    EXPECT_EQ(year->ObjectType, otNumEdit);  // from the catalogue
    EXPECT_EQ(year->Alignment, 2);           // one byte of 258
    EXPECT_EQ(year->Top, 12.5L);
    EXPECT_EQ(year->Width, 0);
    EXPECT_EQ(static_cast<double>(year->Left), 25.4);
    EXPECT_TRUE(year->Visible);  // "yes" is no integer: the default
    EXPECT_FALSE(year->Print);
    EXPECT_EQ(year->ZOrder, 7);
    EXPECT_TRUE(year->FigureLine);
    EXPECT_EQ(year->RowNum, 16);
    EXPECT_EQ(year->Figures, 7);
    EXPECT_EQ(year->Font.Name, DefaultFontFace());

    typDocCompo* cell = find(2, 0, QStringLiteral("D_00_01"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->ObjectType, otUnknown);
    EXPECT_EQ(cell->ZOrder, 0);
    EXPECT_TRUE(cell->Visible);
    EXPECT_TRUE(cell->Print);
    EXPECT_FALSE(cell->Border);

    typDocCompo* other = find(2, 0, QStringLiteral("Other"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->ObjectType, otCell);
    EXPECT_EQ(other->Height, 0);  // not a plain finite number
    EXPECT_EQ(other->Figures, 3);
    EXPECT_EQ(other->Caption, QStringLiteral("a\r\nb"));
}

TEST_F(DocFileSectionsTest, FontInfoValues)
{
    struct Case {
        const char* value;
        const char* face;
        int size, color;
        bool bold, italic, underline;
    };
    const Case cases[] = {
        {"Century,12,255,1,0,1", "Century", 12, 255, true, false, true},
        {"Century", "Century", 9, 0, false, false, false},
        {"", "ＭＳ Ｐゴシック", 9, 0, false, false, false},
        {"Face ,  12,x,2,-1,0,99", "Face ", 12, 0, true, false, false},
        {"\"A,\"\"B\"\"\",10,0,0,0,0", "A,\"B\"", 10, 0, false, false, false},
        {"F,99999999999,-99999999999", "F", 2147483647, -2147483647 - 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TMemIniFile ini;
        ini.WriteString(QStringLiteral("S"), QStringLiteral("FONT_INFO"), QString::fromUtf8(c.value));
        const typFontInfo f = ReadFontInfo(ini, QStringLiteral("S"), QStringLiteral("FONT_INFO"));
        EXPECT_EQ(f.Name, QString::fromUtf8(c.face));
        EXPECT_EQ(f.Size, c.size);
        EXPECT_EQ(f.Color, c.color);
        EXPECT_EQ(f.Bold, c.bold);
        EXPECT_EQ(f.Italic, c.italic);
        EXPECT_EQ(f.Underline, c.underline);
    }
    // A missing key is the default font too.
    TMemIniFile ini;
    EXPECT_EQ(ReadFontInfo(ini, QStringLiteral("S"), QStringLiteral("FONT_INFO")).Name, DefaultFontFace());
}

TEST_F(DocFileSectionsTest, FontInfoWrittenAsBeforeAndQuotedOnlyWhenNeeded)
{
    struct Case {
        const char* face;
        const char* written;
    };
    const Case cases[] = {
        {"ＭＳ Ｐゴシック", "ＭＳ Ｐゴシック,9,0,0,0,0"},
        {"A,B", "\"A,B\",9,0,0,0,0"},
        {"Say \"hi\"", "\"Say \"\"hi\"\"\",9,0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        typFontInfo font;
        font.Name = QString::fromUtf8(c.face);
        TMemIniFile ini;
        WriteFontInfo(ini, QStringLiteral("S"), QStringLiteral("F"), font);
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("F"), QString()), QString::fromUtf8(c.written));
        EXPECT_EQ(ReadFontInfo(ini, QStringLiteral("S"), QStringLiteral("F")).Name, font.Name);
    }
    typFontInfo font;
    font.Size = 12;
    font.Color = 255;
    font.Bold = font.Underline = true;
    TMemIniFile ini;
    WriteFontInfo(ini, QStringLiteral("S"), QStringLiteral("F"), font);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("F"), QString()), QStringLiteral("ＭＳ Ｐゴシック,12,255,1,0,1"));
}

TEST_F(DocFileSectionsTest, DataDefaultsOfANewDocument)
{
    Document.Data[0].Stamp1->SetSize(2, 2);
    ASSERT_TRUE(LoadDocFile(Document, QString(), defaults_));
    EXPECT_FALSE(Document.Modified);
    EXPECT_TRUE(Document.FileName.isEmpty());
    EXPECT_EQ(Document.Compos.GetCount(), 0);
    EXPECT_EQ(Document.PaperIndex, 2);
    EXPECT_EQ(Document.ZoomIndex, 5);
    EXPECT_EQ(Document.Version, 2);
    EXPECT_FALSE(Document.Data[0].Stamp1->Empty());  // pictures untouched for an empty path

    const char* titles[] = {"請 求 書", "納 品 書", "見 積 書"};
    const char* requests[] = {"下記の通りご請求申し上げます", "下記の通り納品致しました", "下記の通りお見積り申し上げます"};
    const char* charged[] = {"御請求金額", "合計金額", "合計金額"};
    const char* transfer[] = {"振込先:", "", ""};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const typDocData& d = Document.Data[static_cast<std::size_t>(k)];
        EXPECT_TRUE(IsNullInt(d.Year));
        EXPECT_TRUE(IsNullAmount(d.Money));
        EXPECT_EQ(d.Rows.GetCount(), 0);
        EXPECT_EQ(d.TaxRatio, QStringLiteral("10"));
        EXPECT_EQ(d.Labels[0], QString::fromUtf8(titles[k]));
        EXPECT_EQ(d.Labels[6], QString::fromUtf8(requests[k]));
        EXPECT_EQ(d.Labels[8], QString::fromUtf8(charged[k]));
        EXPECT_EQ(d.Labels[21], QString::fromUtf8(transfer[k]));
        EXPECT_EQ(d.Labels[22], QString::fromUtf8(transfer[k]));
        EXPECT_EQ(d.Labels[16], QStringLiteral("単位:円"));
        EXPECT_EQ(d.Labels[9], QString());
    }

    defaults_.Today = true;
    SetClockSource([] { return EncodeDate(2024, 3, 5) + 0.5; });
    ASSERT_TRUE(LoadDocData(Document, QString(), defaults_));
    for (const typDocData& d : Document.Data) {
        EXPECT_EQ(d.Year, 2024);
        EXPECT_EQ(d.Month, 3);
        EXPECT_EQ(d.Day, 5);
    }
}

TEST_F(DocFileSectionsTest, DataOfAMissingSettingsFileChangesNothing)
{
    Document.Data[1].CustomerName = QStringLiteral("keep");
    EXPECT_FALSE(LoadDocData(Document, dir_.filePath(QStringLiteral("missing.ini")), defaults_));
    EXPECT_TRUE(Document.Modified);
    EXPECT_EQ(Document.Data[1].CustomerName, QStringLiteral("keep"));
}

TEST_F(DocFileSectionsTest, DataKeysPresentEmptyOrMissing)
{
    defaults_.Today = true;
    SetClockSource([] { return EncodeDate(2023, 12, 31); });
    ASSERT_TRUE(loadIni(QStringLiteral("[SETTING]\nVERSION=2\n"
                                       "[DELIVERED-DOCDATA]\nYearEdit=\nMonthEdit=4\nBillLabel=\nMoneyEdit=1,234.5\n"
                                       "SubtotalEdit=abc\nTaxEdit=1e999\nTAXRATIO= 8 \n")));
    const typDocData& d = Document.Data[1];
    EXPECT_TRUE(IsNullInt(d.Year));  // present and empty: no default
    EXPECT_EQ(d.Month, 4);
    EXPECT_EQ(d.Day, 31);            // missing: today
    EXPECT_EQ(d.Labels[0], QString());
    EXPECT_EQ(d.Labels[6], QStringLiteral("下記の通り納品致しました"));
    EXPECT_EQ(d.Money, 1234.5L);
    EXPECT_EQ(d.Subtotal, 0);
    EXPECT_TRUE(IsNullAmount(d.Tax));
    EXPECT_EQ(d.TaxRatio, QStringLiteral("8"));
    EXPECT_EQ(Document.Data[0].Year, 2023);  // a missing section: every default
    EXPECT_EQ(Document.Data[0].TaxRatio, QStringLiteral("10"));
}

TEST_F(DocFileSectionsTest, RowsStopAtTheFirstGapAndKeepMalformedOnesBlank)
{
    QString rows = QStringLiteral("[SETTING]\nVERSION=2\n[BILL-DOCDATA]\n");
    for (int n = 1; n <= 100; ++n)
        rows += QStringLiteral("D%1=\"i%2\",\"n\",\"%2\",\"1\",\"1\",\"u\"\n").arg(n, 2, 10, QChar(u'0')).arg(n);
    rows += QStringLiteral("[ESTIMATED-DOCDATA]\n"
                           "D01=\"a\\r\\nb\",\"x\",\"1\",\"2\",\"3\",\"c\\r\\nd\"\n"
                           "D02=\"\",\"\",\"\",\"\",\"\",\"\"\n"
                           "D03=\"five\",\"fields\",\"2\",\"500\",\"1000\"\n"
                           "D04=\"a\",\"b\",\"c\",\"d\"\n"
                           "D05=\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\"\n"
                           "D06=   \n"
                           "D07=\"never\",\"read\",\"1\",\"1\",\"1\",\"\"\n");
    ASSERT_TRUE(loadIni(rows));
    const typDocData& bill = Document.Data[0];
    ASSERT_EQ(bill.Rows.GetCount(), 100);
    EXPECT_EQ(bill.Rows[99]->Item, QStringLiteral("i100"));

    const typDocData& est = Document.Data[2];
    ASSERT_EQ(est.Rows.GetCount(), 5);
    EXPECT_EQ(est.Rows[0]->Item, QStringLiteral("a\r\nb"));
    EXPECT_EQ(est.Rows[0]->Unit, QStringLiteral("c\r\nd"));
    EXPECT_EQ(est.Rows[0]->Amount, 3);
    EXPECT_TRUE(IsNullAmount(est.Rows[1]->Quantity));
    EXPECT_EQ(est.Rows[2]->Unit, QString());
    EXPECT_EQ(est.Rows[2]->Amount, 1000);
    for (int i : {3, 4}) {
        EXPECT_TRUE(est.Rows[i]->Item.isEmpty());
        EXPECT_TRUE(IsNullAmount(est.Rows[i]->Quantity));
    }

    // A second load replaces every row.
    ASSERT_TRUE(loadIni(QStringLiteral("[BILL-DOCDATA]\nD01=\"only\",\"\",\"\",\"\",\"\",\"\"\n")));
    EXPECT_EQ(Document.Data[0].Rows.GetCount(), 1);
    EXPECT_EQ(Document.Data[2].Rows.GetCount(), 0);
}

// An amount read from a short text but too large to be saved readably ("1E234" is written out
// in 235 digits, more than the reader takes) is unset on reading, so that saving and opening
// again keeps the document as it was; a large amount that can be written back stays.
TEST_F(DocFileSectionsTest, AmountsThatCouldNotBeReadBackAreUnset)
{
    ASSERT_TRUE(loadIni(QStringLiteral("[SETTING]\nVERSION=2\n[BILL-DOCDATA]\nMoneyEdit=1E200\nTotalEdit=1E120\n"
                                       "D01=\"a\",\"b\",\"1,E234.5\",\"-1E150\",\"1E100\",\"u\"\n")));
    const typDocData& bill = Document.Data[0];
    EXPECT_TRUE(IsNullAmount(bill.Money));
    EXPECT_EQ(bill.Total, Extended(1e120));
    ASSERT_EQ(bill.Rows.GetCount(), 1);
    EXPECT_TRUE(IsNullAmount(bill.Rows[0]->Quantity));
    EXPECT_TRUE(IsNullAmount(bill.Rows[0]->UnitPrice));
    EXPECT_EQ(bill.Rows[0]->Amount, Extended(1e100));

    QList<CabinetMember> members;
    ASSERT_TRUE(PackDocMembers(Document, &members));
    QByteArray cabinet;
    UnicodeString error;
    ASSERT_TRUE(CabinetPack(members, &cabinet, &error));
    ASSERT_TRUE(LoadDocBytes(Document, QStringLiteral("/docs/x.lgd"), cabinet, defaults_));
    EXPECT_EQ(Document.Data[0].Total, Extended(1e120));
    EXPECT_EQ(Document.Data[0].Rows[0]->Amount, Extended(1e100));
}

// Sections that would be saved as one (an unknown paper code reads as A4P, names differing in
// ASCII case only) give one record, the first; saving and opening again gives it back alone.
TEST_F(DocFileSectionsTest, SectionsSavedAsOneGiveTheFirstRecordOnly)
{
    ASSERT_TRUE(loadIni(QStringLiteral("[SETTING]\nVERSION=2\n"
                                       "[A4P-BILL-Grid]\nTYPE=GRID\nLEFT=1\n"
                                       "[R0P-BILL-Grid]\nTYPE=GRID\nLEFT=2\n"
                                       "[A4P-BILL-GrId]\nLEFT=3\n"
                                       "[A4P-BILL-Other]\nTYPE=TEXT\nLEFT=4\n")));
    const auto check = [this] {
        const std::vector<typDocCompo*> got = records();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0]->Name, QStringLiteral("Grid"));
        EXPECT_EQ(got[0]->Left, 1);
        EXPECT_EQ(got[1]->Name, QStringLiteral("Other"));
    };
    check();
    QList<CabinetMember> members;
    ASSERT_TRUE(PackDocMembers(Document, &members));
    QByteArray cabinet;
    UnicodeString error;
    ASSERT_TRUE(CabinetPack(members, &cabinet, &error));
    ASSERT_TRUE(LoadDocBytes(Document, QStringLiteral("/docs/x.lgd"), cabinet, defaults_));
    check();
}

// A measure finer than the reader takes back (long double arithmetic gives such values) is
// written as it will be read, so a second save writes the same text.
TEST_F(DocFileSectionsTest, MeasuresSaveAsTheyReadBack)
{
    auto* compo = new typDocCompo;
    compo->Name = QStringLiteral("Free1");  // a name of no known object: its type stays as written
    compo->Left = 444444444444444439.0L;
    compo->Top = 0.1L + 0.2L;
    Document.Compos.Add(compo, true);
    QList<CabinetMember> first;
    ASSERT_TRUE(PackDocMembers(Document, &first));
    QByteArray cabinet;
    UnicodeString error;
    ASSERT_TRUE(CabinetPack(first, &cabinet, &error));
    ASSERT_TRUE(LoadDocBytes(Document, QStringLiteral("/docs/x.lgd"), cabinet, defaults_));
    QList<CabinetMember> second;
    ASSERT_TRUE(PackDocMembers(Document, &second));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(second[0].bytes.toStdString(), first[0].bytes.toStdString());
    EXPECT_TRUE(first[0].bytes.contains("TOP=0.300000"));
}

TEST_F(DocFileSectionsTest, PictureMembersMissingOrUnreadableBecomeEmpty)
{
    for (typDocData& d : Document.Data) {
        d.Stamp1->SetSize(3, 3);
        d.Stamp2->SetSize(3, 3);
        d.Logo->SetSize(3, 3);
    }
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("bmp/info-24.bmp")),
                            dir_.filePath(QStringLiteral("STAMP2_FILE_01.bmp"))));
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("bmp/bad-signature.bmp")),
                            dir_.filePath(QStringLiteral("LOGO_FILE_01.bmp"))));
    ASSERT_TRUE(testsupport::writeFile(dir_.filePath(QStringLiteral("STAMP1_FILE_01.bmp")), QByteArray()));
    ASSERT_TRUE(loadIni(QStringLiteral("[SETTING]\nVERSION=2\n")));
    for (int k = 0; k < 3; ++k) {
        const typDocData& d = Document.Data[static_cast<std::size_t>(k)];
        EXPECT_TRUE(d.Stamp1->Empty());
        EXPECT_EQ(d.Stamp2->Empty(), k != 1);
        EXPECT_TRUE(d.Logo->Empty());
    }
}

TEST_F(DocFileSectionsTest, UpgradeFromVersionZeroInsertsTheUnitColumnInEveryGroup)
{
    QString text = QStringLiteral("[SETTING]\nPAPER_SIZE=A4P\nDOCKIND=BILL\n");
    for (const char* group : {"A4P", "B5L-ESTIMATED"}) {
        text += QStringLiteral("[%1-Grid]\nCOLNUM=5\n").arg(QString::fromUtf8(group));
        for (int c = 0; c < 5; ++c)
            text += QStringLiteral("[%1-D_00_0%2]\nTYPE=CELL\nLEFT=%3\nWIDTH=%4\nCAPTION=h%2\nFIGURE_LINE=1\nZORDER=%2\n")
                        .arg(QString::fromUtf8(group))
                        .arg(c)
                        .arg(10 + 30 * c)
                        .arg(20 + c);
    }
    // A group without a grid is passed over; it must not crash the upgrade.
    text += QStringLiteral("[A5P-BILL-D_00_02]\nWIDTH=5\n");
    ASSERT_TRUE(loadIni(text));
    EXPECT_EQ(Document.Version, 2);
    EXPECT_EQ(Document.Compos.GetCount(), 2 * 7 + 1);
    const int alignments[] = {2, 0, 1, 2, 1, 1};
    for (const auto& [paper, kind] : {std::pair{2, 0}, std::pair{11, 2}}) {
        SCOPED_TRACE(paper);
        EXPECT_EQ(find(paper, kind, QStringLiteral("Grid"))->ColNum, 6);
        typDocCompo* c3 = find(paper, kind, QStringLiteral("D_00_03"));
        typDocCompo* c4 = find(paper, kind, QStringLiteral("D_00_04"));
        typDocCompo* c5 = find(paper, kind, QStringLiteral("D_00_05"));
        ASSERT_TRUE(c3 && c4 && c5);
        // w = width of the quantity column (22).
        EXPECT_EQ(c3->Caption, QStringLiteral("単位"));
        EXPECT_FALSE(c3->FigureLine);
        EXPECT_EQ(c3->Left, 70 + 22);
        EXPECT_EQ(c3->Width, 22);
        EXPECT_EQ(c4->Caption, QStringLiteral("h3"));
        EXPECT_EQ(c4->Left, 100 + 22);
        EXPECT_EQ(c4->ZOrder, 3);
        EXPECT_EQ(c5->Caption, QStringLiteral("h4"));
        EXPECT_EQ(c5->Left, 130 + 22);
        EXPECT_EQ(c5->Width, 24);
        EXPECT_TRUE(c5->FigureLine);
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(find(paper, kind, QStringLiteral("D_00_0%1").arg(c))->Alignment, alignments[c]);
    }
}

TEST_F(DocFileSectionsTest, UpgradeFromVersionOneRealignsOnlyAndLaterVersionsStay)
{
    QString cells;
    for (int c = 0; c < 6; ++c)
        cells += QStringLiteral("[A4P-BILL-D_00_0%1]\nALIGNMENT=0\nLEFT=%2\n").arg(c).arg(10 * c);
    ASSERT_TRUE(loadIni(QStringLiteral("[SETTING]\nVERSION=1\n[A4P-BILL-Grid]\nCOLNUM=6\n") + cells));
    EXPECT_EQ(Document.Version, 2);
    EXPECT_EQ(Document.Compos.GetCount(), 7);
    EXPECT_EQ(find(2, 0, QStringLiteral("D_00_00"))->Alignment, 2);
    EXPECT_EQ(find(2, 0, QStringLiteral("D_00_05"))->Alignment, 1);
    EXPECT_EQ(find(2, 0, QStringLiteral("D_00_05"))->Left, 50);

    ASSERT_TRUE(loadIni(QStringLiteral("[SETTING]\nVERSION=3\n[A4P-BILL-Grid]\nCOLNUM=5\n") + cells));
    EXPECT_EQ(Document.Version, 3);
    EXPECT_EQ(find(2, 0, QStringLiteral("D_00_00"))->Alignment, 0);
    EXPECT_EQ(find(2, 0, QStringLiteral("Grid"))->ColNum, 5);
}

} // namespace

namespace {

TEST(DocFileTextTest, LineBreaksBecomeTheEscapeAndComeBackAsCrLf)
{
    struct Case {
        const char16_t* text;
        const char16_t* written;
        const char16_t* readBack;
    };
    const Case cases[] = {
        {u"plain, \"as is\"", u"plain, \"as is\"", u"plain, \"as is\""},
        {u"a\r\nb", u"a\\r\\nb", u"a\r\nb"},
        {u"a\nb\rc", u"a\\r\\nb\\r\\nc", u"a\r\nb\r\nc"},  // lone breaks are stored as CR LF
        {u"a\\r\\nb", u"a\\r\\nb", u"a\r\nb"},              // the escape has no escape of its own
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(EncodeDocText(text), QString::fromUtf16(c.written));
        EXPECT_EQ(DecodeDocText(EncodeDocText(text)), QString::fromUtf16(c.readBack));
    }
    EXPECT_EQ(QuoteCsvField(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

} // namespace
