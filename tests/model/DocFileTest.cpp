// Document files as files: round trips through real cabinets, the written form as an
// independent tool sees it, files made by the gcab tool, broken files and failed saves.
#include "model/Catalogue.h"
#include "model/DocFile.h"
#include "model/DocFileMessages.h"
#include "model/Globals.h"
#include "model/NumberText.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Classes.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::fixturePath;
using testsupport::readFile;

// Gives each test its own temporary folder and a reset Document. Document is a global that
// outlives the test object, so without the reset a test would see the records, rows and pictures
// the previous one left.
class DocFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on paths
        // under a folder that does not exist.
        ASSERT_TRUE(dir_.isValid());
        clearDocument(Document);
    }

    // Brings a document back to a nameless, unmodified one without records. Takes the document as
    // a parameter, so a test can also call it halfway to prove that what it finds later came from
    // a load.
    static void clearDocument(typDocument& doc)
    {
        doc.ClearCompos();
        doc.ResetAllData();
        doc.FileName.clear();
        // Version goes to 0 too, so the version 2 that tests expect after a load must have been
        // set by that load.
        doc.PaperIndex = doc.KindIndex = doc.ZoomIndex = doc.Version = 0;
        doc.Modified = false;
    }

    // Only builds the name and creates nothing, which lets tests also use it for files that must
    // be missing.
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Unpacks a document file with cabextract; returns the folder.
    QString unpack(const QString& file)
    {
        // The counter gives x-1, x-2 and so on. A test that unpacks the same file name twice thus
        // never finds members of the first unpacking in the second folder.
        const QString out = path(QStringLiteral("x-%1").arg(++unpacked_));
        QByteArray log;
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one. After a failure the caller still gets the folder name, and
        // its own checks fail on the contents.
        EXPECT_EQ(testsupport::runProgram(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-d"), out, file}, &log), 0)
            << log.constData();
        return out;
    }

    // A picture of w × h pixels in one colour.
    static void paint(TBitmap* bmp, int w, int h, QRgb colour)
    {
        // The pixels of a new QImage are uninitialised until the fill, so the two belong together.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        bmp->SetImage(image);
    }

    // Fills every field of every kind and a few records, with texts that test the escapes.
    static void fillDocument(typDocument& doc)
    {
        // In turn: a line break, quotes with a comma, characters that force the UTF-8 form, and a
        // text that looks like ini sections. Written without escapes, the last would start a
        // second SETTING section with VERSION=0 and a made-up record section.
        const QString nasty[] = {QStringLiteral("二行\r\n目"), QStringLiteral("say \"hi\", ok"), QStringLiteral("🍣é€ⅰ"),
                                 QStringLiteral("x\r\n[SETTING]\r\nVERSION=0\r\n[A4P-BILL-Fake]")};
        // The texts rotate with the kind, so a field gets a different one in each. Number takes
        // nasty[0], [1], [2] for kinds 0, 1, 2, while CustomerName takes [1], [2], [3] and Subject
        // [2], [3], [0].
        for (int k = 0; k < 3; ++k) {
            typDocData& d = doc.Data[static_cast<std::size_t>(k)];
            const QString tag = QString::number(k);
            d.Year = 2020 + k;
            d.Month = k + 1;
            d.Day = NullIntValue;
            d.Number = QStringLiteral("No-") + tag + nasty[k % 4];
            d.CustomerName = QStringLiteral("株式会社") + nasty[(k + 1) % 4];
            d.Subject = nasty[(k + 2) % 4];
            // The amounts differ by kind (1234.56, 1235.56, 1236.56), so data read into the wrong
            // kind shows. They have two decimals because the file keeps no more.
            d.Money = 1234.56L + k;
            d.Subtotal = -1.23L;
            // Tax is null and Total is zero on purpose: the file must keep "no amount" and 0
            // apart.
            d.Tax = NullAmountValue;
            d.Total = 0;
            d.CustomerZipCode = QStringLiteral("100-000") + tag;
            d.CustomerAddress1 = nasty[k % 4] + QStringLiteral("1");
            d.CustomerAddress2 = QStringLiteral("line\r\nbreak");
            d.CustomerTEL = QStringLiteral("03,") + tag;
            d.CustomerFAX = QStringLiteral("\"fax\"");
            for (int i = 0; i < typDocData::LabelCount; ++i)
                d.Labels[static_cast<std::size_t>(i)] = QStringLiteral("L%1-%2").arg(i).arg(k) + (i % 5 == 0 ? nasty[i % 4] : QString());
            // One label is emptied after the loop, so an empty text between filled ones is covered
            // as well.
            d.Labels[3].clear();
            d.TaxRatio = QStringLiteral("8");
            d.Rows.Clear();
            // Kind 2 gets 100 rows and the others 3. Other tests use that count of 100 to
            // recognise that this document is still in place.
            const int rows = k == 2 ? 100 : 3;
            for (int r = 0; r < rows; ++r) {
                auto* row = new typDocRow;
                row->Item = nasty[r % 4];
                row->ItemName = nasty[(r + 1) % 4] + QStringLiteral(",\"x\"");
                // Only the second row has no quantity, so a null stands between real values in the
                // same column.
                row->Quantity = r == 1 ? NullAmountValue : 2.5L;
                row->UnitPrice = 1500;
                row->Amount = 3750;
                row->Unit = nasty[(r + 2) % 4];
                d.Rows.Add(row);
            }
            // The stamps are 5, 6 and 7 pixels wide for kinds 0, 1 and 2, so swapped pictures are
            // noticed. Stamp2 is never painted and only kind 1 gets a logo, which covers empty
            // pictures beside filled ones.
            paint(d.Stamp1, 5 + k, 3, qRgb(200, 0, 0));
            if (k == 1)
                paint(d.Logo, 40, 10, qRgb(0, 0, 255));
        }
        struct Rec {
            int paper, kind, type;
            const char* name;
        };
        // Paper, kind, type and name of each record. The last two share paper 3 and kind 1, so
        // only their names tell their sections apart.
        const Rec recs[] = {{2, 0, otNumEdit, "YearEdit"}, {11, 2, otLabel, "BillLabel"}, {3, 1, otGrid, "Grid"},
                            {3, 1, otCell, "D_00_03"}};
        int z = 0;
        for (const Rec& r : recs) {
            auto* c = new typDocCompo;
            c->PaperIndex = r.paper;
            c->KindIndex = r.kind;
            c->ObjectType = r.type;
            c->Name = QString::fromUtf8(r.name);
            c->Alignment = static_cast<std::uint8_t>(z % 3);
            c->Border = z % 2;
            // Visible is off only for the second record and Print only for the third. If the two
            // flags were swapped on the way, both records would come back wrong.
            c->Visible = z != 1;
            c->Print = z != 2;
            c->Left = 25.4L;
            c->Top = -3.25L;
            c->Width = 100;
            // The smallest value that six decimals can hold. With fewer decimals in the file it
            // would come back as zero.
            c->Height = 0.000001L;
            // The font is written as one comma-separated line, so a name with a comma and quotes
            // would shift the size, colour and style after it if it were not quoted.
            c->Font.Name = z == 1 ? QStringLiteral("Face, \"Q\" 🍣") : QStringLiteral("Century");
            c->Font.Size = 12 + z;
            c->Font.Color = 0xFF00 + z;
            c->Font.Bold = z == 0;
            c->Font.Italic = z == 1;
            c->Font.Underline = z == 2;
            c->Caption = nasty[z % 4];
            c->RowNum = 10 + z;
            c->ColNum = 6;
            c->Figures = 9;
            c->FigureLine = z == 3;
            // The order values fall (40, 39, 38, 37) while the list grows. A load that sorted the
            // records by ZOrder would reverse them and fail the comparison by position.
            c->ZOrder = 40 - z;
            doc.Compos.Add(c);
            ++z;
        }
        doc.PaperIndex = 3;
        doc.ZoomIndex = 1;
        doc.KindIndex = 1;
        doc.Version = 2;
        // Set so that a successful save has a flag to clear and a refused load or save has one to
        // keep.
        doc.Modified = true;
    }

    // Removed with its contents when the test object goes. GoogleTest makes a new object for each
    // test, so tests share no files.
    QTemporaryDir dir_;
    // What the data takes where a file holds none: no date, the company's tax ratio.
    typDocDataDefaults defaults_{false, QStringLiteral("10")};
    int unpacked_ = 0;
};

// Normalises what the file keeps of a text: its ends are trimmed by the ini reading.
QString stored(const QString& s)
{
    // Trimming takes spaces and line breaks from both ends and leaves those inside: " a\r\nb\r\n"
    // becomes "a\r\nb".
    return s.trimmed();
}

// Saves one document object and loads the file into another, so a value can only arrive through
// the file. The fields are then compared one by one, with the source as the expected side.
TEST_F(DocFileTest, EveryFieldOfEveryKindAndRecordRoundTrips)
{
    typDocument source;
    fillDocument(source);
    // None of the three is 0, the value SetUp leaves in the loading document, so an index that is
    // not read is noticed.
    source.PaperIndex = 3;
    source.ZoomIndex = 1;
    source.KindIndex = 1;
    const QString file = path(QStringLiteral("round trip.lgd"));
    typDocSaveFailure failure;
    ASSERT_TRUE(SaveDocFile(source, file, &failure)) << DocSaveFailureText(file, failure).toStdString();
    // A successful save takes over the target as the document's name and clears the modified flag;
    // the failed-save test below checks the opposite.
    EXPECT_EQ(source.FileName, file);
    EXPECT_FALSE(source.Modified);

    // Raised first, so that the cleared flag below is the work of the load.
    Document.Modified = true;
    ASSERT_TRUE(LoadDocFile(Document, file, defaults_));
    EXPECT_FALSE(Document.Modified);
    EXPECT_EQ(Document.FileName, file);
    EXPECT_EQ(Document.PaperIndex, 3);
    EXPECT_EQ(Document.ZoomIndex, 1);
    EXPECT_EQ(Document.KindIndex, 1);
    EXPECT_EQ(Document.Version, 2);

    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const typDocData& a = source.Data[k];
        const typDocData& b = Document.Data[k];
        EXPECT_EQ(b.Year, a.Year);
        EXPECT_EQ(b.Month, a.Month);
        EXPECT_TRUE(IsNullInt(b.Day));
        EXPECT_EQ(b.Number, a.Number);
        EXPECT_EQ(b.CustomerName, a.CustomerName);
        EXPECT_EQ(b.Subject, a.Subject);
        // Compared as formatted text: after the addition of k, the long double may differ in its
        // last bits from the one parsed back from the file. The subtotal below is narrowed to
        // double for the same reason.
        EXPECT_EQ(FormatNumber(b.Money, 2, 1, false), FormatNumber(a.Money, 2, 1, false));
        EXPECT_EQ(static_cast<double>(b.Subtotal), -1.23);
        EXPECT_TRUE(IsNullAmount(b.Tax));
        EXPECT_EQ(b.Total, 0);
        EXPECT_EQ(b.CustomerZipCode, a.CustomerZipCode);
        EXPECT_EQ(b.CustomerAddress1, a.CustomerAddress1);
        EXPECT_EQ(b.CustomerAddress2, a.CustomerAddress2);
        EXPECT_EQ(b.CustomerTEL, a.CustomerTEL);
        EXPECT_EQ(b.CustomerFAX, a.CustomerFAX);
        for (std::size_t i = 0; i < a.Labels.size(); ++i)
            EXPECT_EQ(b.Labels[i], stored(a.Labels[i])) << i;
        EXPECT_EQ(b.TaxRatio, a.TaxRatio);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the
        // source's count.
        ASSERT_EQ(b.Rows.GetCount(), a.Rows.GetCount());
        for (int r = 0; r < a.Rows.GetCount(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(b.Rows[r]->Item, a.Rows[r]->Item);
            EXPECT_EQ(b.Rows[r]->ItemName, a.Rows[r]->ItemName);
            EXPECT_EQ(b.Rows[r]->Unit, a.Rows[r]->Unit);
            // Nullness is compared first and the value only where there is one. The value 2.5 is
            // exact in binary, so it needs no rounding.
            EXPECT_EQ(IsNullAmount(b.Rows[r]->Quantity), IsNullAmount(a.Rows[r]->Quantity));
            if (!IsNullAmount(a.Rows[r]->Quantity)) {
                EXPECT_EQ(b.Rows[r]->Quantity, a.Rows[r]->Quantity);
            }
            EXPECT_EQ(b.Rows[r]->UnitPrice, a.Rows[r]->UnitPrice);
            EXPECT_EQ(b.Rows[r]->Amount, a.Rows[r]->Amount);
        }
        EXPECT_EQ(b.Stamp1->Image(), a.Stamp1->Image());
        // The source never had this stamp, so it must come back empty and not as a copy of Stamp1.
        EXPECT_TRUE(b.Stamp2->Empty());
        EXPECT_EQ(b.Logo->Empty(), a.Logo->Empty());
        EXPECT_EQ(b.Logo->Image(), a.Logo->Image());
    }

    ASSERT_EQ(Document.Compos.GetCount(), source.Compos.GetCount());
    for (int i = 0; i < source.Compos.GetCount(); ++i) {
        SCOPED_TRACE(i);
        const typDocCompo& a = *source.Compos[i];
        const typDocCompo& b = *Document.Compos[i];
        EXPECT_EQ(b.PaperIndex, a.PaperIndex);
        EXPECT_EQ(b.KindIndex, a.KindIndex);
        EXPECT_EQ(b.ObjectType, a.ObjectType);
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.Alignment, a.Alignment);
        EXPECT_EQ(b.Border, a.Border);
        EXPECT_EQ(b.Visible, a.Visible);
        EXPECT_EQ(b.Print, a.Print);
        // Positions are compared at the six decimals the file holds. A value such as 25.4 has no
        // exact binary form, whereas the width of 100 has one and is compared directly.
        EXPECT_EQ(SPrintf("%Lf", b.Left), SPrintf("%Lf", a.Left));
        EXPECT_EQ(SPrintf("%Lf", b.Top), SPrintf("%Lf", a.Top));
        EXPECT_EQ(b.Width, a.Width);
        EXPECT_EQ(SPrintf("%Lf", b.Height), SPrintf("%Lf", a.Height));
        EXPECT_EQ(b.Font.Name, a.Font.Name);
        EXPECT_EQ(b.Font.Size, a.Font.Size);
        EXPECT_EQ(b.Font.Color, a.Font.Color);
        EXPECT_EQ(b.Font.Bold, a.Font.Bold);
        EXPECT_EQ(b.Font.Italic, a.Font.Italic);
        EXPECT_EQ(b.Font.Underline, a.Font.Underline);
        EXPECT_EQ(b.Caption, a.Caption);
        EXPECT_EQ(b.RowNum, a.RowNum);
        EXPECT_EQ(b.ColNum, a.ColNum);
        EXPECT_EQ(b.Figures, a.Figures);
        EXPECT_EQ(b.FigureLine, a.FigureLine);
        EXPECT_EQ(b.ZOrder, a.ZOrder);
    }
}

// Builds a small document by hand, saves it and has cabextract unpack it, so the written form is
// judged without the program's own cabinet reader. The expected texts fix the order of keys, the
// escapes and the line ends.
TEST_F(DocFileTest, WrittenFileAsCabextractSeesIt)
{
    typDocument doc;
    auto* c = new typDocCompo;
    c->PaperIndex = 2;
    c->ObjectType = otNumEdit;
    c->Name = QStringLiteral("YearEdit");
    c->Alignment = 1;
    c->Left = 25.4L;
    c->Visible = c->Print = true;
    c->Figures = 7;
    c->ZOrder = 4;
    doc.Compos.Add(c);
    doc.Compos.Add(new typDocCompo);  // no name: no section
    doc.Data[0].Year = 2024;
    // Three decimals on purpose: the file must show 1234.56, so the amount is cut and not rounded
    // to 1234.57.
    doc.Data[0].Money = 1234.567L;
    auto* row = new typDocRow;
    row->Item = QStringLiteral("A\r\nB");
    row->ItemName = QStringLiteral("x,y");
    row->Quantity = 2;
    row->UnitPrice = 1500;
    row->Amount = 3000;
    row->Unit = QStringLiteral("個");
    doc.Data[0].Rows.Add(row);
    // The document's own paper and kind differ from the record's. The SETTING section must
    // therefore say B5L and ESTIMATED, while the record's section is named A4P-BILL.
    doc.PaperIndex = 11;
    doc.ZoomIndex = 0;
    doc.KindIndex = 2;

    const QString file = path(QStringLiteral("plain.lgd"));
    ASSERT_TRUE(SaveDocFile(doc, file));
    const QString out = unpack(file);
    QStringList members = QDir(out).entryList(QDir::Files);
    // Both lists are sorted because only the set of members matters here, not their order.
    // Equality then means that none is missing and none is extra.
    members.sort();
    QStringList want = DocFileMemberNames();
    want.sort();
    EXPECT_EQ(members, want);
    // An empty picture is written with zero bytes, not as a bitmap without pixels.
    EXPECT_EQ(readFile(out + QStringLiteral("/STAMP1_FILE_02.bmp")).size(), 0);

    const QByteArray bytes = readFile(out + QStringLiteral("/TEMP_LGD.ini"));
    ASSERT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));  // code page 932, no mark
    const QString text = DecodeTextFile(bytes);
    // Fixes the start of the text: CRLF line ends, a blank line between sections, and keys written
    // with nothing after the equals sign where the month and the day are not set.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[SETTING]\r\nPAPER_SIZE=B5L\r\nZOOM=Z200\r\nDOCKIND=ESTIMATED\r\nVERSION=2\r\n\r\n"
                                               "[BILL-DOCDATA]\r\nYearEdit=2024\r\nMonthEdit=\r\nDayEdit=\r\n")))
        << text.left(200).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nMoneyEdit=1234.56\r\n")));
    // The row's line break must appear as the characters \r\n inside the quotes, so that a row
    // stays on one line. Each field is quoted, which keeps the comma in "x,y" from splitting it.
    // The blank line right after D01 shows that no unused rows are written.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nTransferLabel2=\r\nTAXRATIO=\r\nD01=\"A\\r\\nB\",\"x,y\",\"2\",\"1500\",\"3000\",\"個\"\r\n\r\n"
                                             "[DELIVERED-DOCDATA]\r\n")));
    // Matched at the end of the text, so this also proves that the record without a name, added
    // after this one, left no section behind.
    EXPECT_TRUE(text.endsWith(QStringLiteral("[A4P-BILL-YearEdit]\r\nTYPE=NUMEDIT\r\nALIGNMENT=1\r\nBORDER=0\r\nLEFT=25.400000\r\n"
                                             "TOP=0.000000\r\nWIDTH=0.000000\r\nHEIGHT=0.000000\r\n"
                                             "FONT_INFO=ＭＳ Ｐゴシック,9,0,0,0,0\r\nCAPTION=\r\nVISIBLE=1\r\nPRINT=1\r\nZORDER=4\r\n"
                                             "FIGURES=7\r\nFIGURE_LINE=0\r\nROWNUM=0\r\nCOLNUM=0\r\n\r\n")));
    // indexOf gives -1 for a text it does not find, so a missing estimate section fails here too.
    EXPECT_LT(text.indexOf(QStringLiteral("[DELIVERED-DOCDATA]")), text.indexOf(QStringLiteral("[ESTIMATED-DOCDATA]")));

    // A character code page 932 lacks turns the text into UTF-8 with a mark.
    doc.Data[1].CustomerName = QStringLiteral("🍣");
    ASSERT_TRUE(SaveDocFile(doc, file));
    const QByteArray utf8 = readFile(unpack(file) + QStringLiteral("/TEMP_LGD.ini"));
    EXPECT_TRUE(utf8.startsWith("\xEF\xBB\xBF[SETTING]\r\n"));
    // Checked in raw bytes, without decoding, so that the encoding itself is tested: these four
    // bytes are the character's UTF-8 form.
    EXPECT_TRUE(utf8.contains("NameEdit=\xF0\x9F\x8D\xA3\r\n"));
}

// Reads a cabinet that the program's own writer did not make, so a mistake shared by writer and
// reader cannot hide.
TEST_F(DocFileTest, FileMadeByGcabOpens)
{
    Document.Data[1].Logo->SetSize(4, 4);  // must not survive: the member is unreadable
    ASSERT_TRUE(LoadDocFile(Document, fixturePath(QStringLiteral("lgd/current.lgd")), defaults_));
    EXPECT_EQ(Document.FileName, fixturePath(QStringLiteral("lgd/current.lgd")));
    EXPECT_EQ(Document.PaperIndex, 3);
    EXPECT_EQ(Document.KindIndex, 1);
    EXPECT_EQ(Document.ZoomIndex, 1);
    EXPECT_EQ(Document.Version, 2);
    ASSERT_EQ(Document.Compos.GetCount(), 4);
    const typDocCompo& year = *Document.Compos[0];
    EXPECT_EQ(year.Name, QStringLiteral("YearEdit"));
    EXPECT_EQ(year.Font.Name, QStringLiteral("Century"));
    EXPECT_EQ(year.ZOrder, 7);
    EXPECT_EQ(Document.Compos[3]->Name, QStringLiteral("TitleLabel"));
    EXPECT_EQ(Document.Compos[3]->Caption, QStringLiteral("件名"));

    const typDocData& bill = Document.Data[0];
    EXPECT_EQ(bill.CustomerName, QStringLiteral("株式会社テスト"));
    EXPECT_EQ(bill.TaxRatio, QStringLiteral("8"));
    ASSERT_EQ(bill.Rows.GetCount(), 3);
    // The row texts must come back with the line break, the quotes and the comma restored from
    // their escaped form.
    EXPECT_EQ(bill.Rows[0]->ItemName, QStringLiteral("保守作業\r\n4月分"));
    EXPECT_EQ(bill.Rows[2]->Item, QStringLiteral("部品\"A\""));
    EXPECT_EQ(bill.Rows[2]->ItemName, QStringLiteral("ねじ, 小"));
    EXPECT_EQ(bill.Rows[2]->Quantity, 1234.5L);
    const typDocData& delivered = Document.Data[1];
    EXPECT_EQ(delivered.Rows.GetCount(), 3);
    EXPECT_FALSE(delivered.Stamp1->Empty());
    // The load succeeds although this picture cannot be read. The logo set at the start must be
    // gone and not stay on from the previous document.
    EXPECT_TRUE(delivered.Logo->Empty());
    EXPECT_EQ(delivered.Labels[0], QString());
}

// Loads two older formats one after the other into the same document. Both must come out as
// version 2, with the records and rows in today's form.
TEST_F(DocFileTest, OldFormatsFromGcabAreUpgraded)
{
    ASSERT_TRUE(LoadDocFile(Document, fixturePath(QStringLiteral("lgd/v0.lgd")), defaults_));
    EXPECT_EQ(Document.Version, 2);
    EXPECT_EQ(Document.ZoomIndex, 1);
    // Six cell records are expected for each of the two papers, all under kind 0, since the old
    // section names carry no kind.
    for (int paper : {2, 10}) {  // A4P and B5P, legacy section names: kind BILL
        int cells = 0;
        for (const typDocCompo* c : Document.Compos)
            cells += c->PaperIndex == paper && c->KindIndex == 0 && c->Name.startsWith(QStringLiteral("D_00_"));
        EXPECT_EQ(cells, 6) << paper;
    }
    const typDocRow& row = *Document.Data[0].Rows[0];
    EXPECT_EQ(row.ItemName, QStringLiteral("保守"));
    EXPECT_EQ(row.Amount, 1000);
    EXPECT_TRUE(row.Unit.isEmpty());

    ASSERT_TRUE(LoadDocFile(Document, fixturePath(QStringLiteral("lgd/v1.lgd")), defaults_));
    EXPECT_EQ(Document.Version, 2);
    // The first file gave at least twelve records, so a count of 7 also shows that a load replaces
    // the records and does not add to them.
    EXPECT_EQ(Document.Compos.GetCount(), 7);
    EXPECT_EQ(Document.Compos[1]->Alignment, 2);  // D_00_00 centred
}

// Stamps are painted first, so that the empty pictures at the end are the result of the load and
// not of the reset in SetUp.
TEST_F(DocFileTest, ZeroBytePicturesOpenAsEmpty)
{
    for (typDocData& d : Document.Data)
        paint(d.Stamp2, 3, 3, qRgb(1, 2, 3));
    ASSERT_TRUE(LoadDocFile(Document, fixturePath(QStringLiteral("lgd/empty-pictures.lgd")), defaults_));
    EXPECT_EQ(Document.Data[0].CustomerName, QStringLiteral("空の印影"));
    for (const typDocData& d : Document.Data)
        EXPECT_TRUE(d.Stamp1->Empty() && d.Stamp2->Empty() && d.Logo->Empty());
}

// Tries files that must be refused for different reasons, so a load has to leave the document
// alone whichever step fails. The expected values (paper 3, 4 records, 100 rows, ratio 8) are
// those of fillDocument.
TEST_F(DocFileTest, FilesThatCannotBeOpenedLeaveTheDocumentAsItWas)
{
    fillDocument(Document);
    Document.FileName = QStringLiteral("/old/name.lgd");
    QFile::copy(fixturePath(QStringLiteral("lgd/current.lgd")), path(QStringLiteral("dir.lgd")));
    QDir(dir_.path()).mkdir(QStringLiteral("folder.lgd"));
    const QString cases[] = {
        fixturePath(QStringLiteral("lgd/notcab.lgd")),
        fixturePath(QStringLiteral("lgd/noini.lgd")),
        fixturePath(QStringLiteral("lgd/truncated.lgd")),
        path(QStringLiteral("missing.lgd")),
        path(QStringLiteral("folder.lgd")),
    };
    // A QImage copy keeps its pixels even if the bitmap it came from changes later, so it can
    // serve as the picture from before the loads.
    const QImage stamp = Document.Data[0].Stamp1->Image();
    // The document is not refilled between the cases, so a change made by one of them also shows
    // in those that follow.
    for (const QString& file : cases) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(LoadDocFile(Document, file, defaults_));
        EXPECT_EQ(Document.FileName, QStringLiteral("/old/name.lgd"));
        EXPECT_TRUE(Document.Modified);
        EXPECT_EQ(Document.PaperIndex, 3);
        EXPECT_EQ(Document.Compos.GetCount(), 4);
        EXPECT_EQ(Document.Compos[0]->Name, QStringLiteral("YearEdit"));
        EXPECT_EQ(Document.Data[2].Rows.GetCount(), 100);
        EXPECT_EQ(Document.Data[0].TaxRatio, QStringLiteral("8"));
        EXPECT_EQ(Document.Data[0].Stamp1->Image(), stamp);
    }
}

// The bytes of a document file open from memory as the file does, under the name given, and
// what is refused from disk is refused from memory with the document untouched.
TEST_F(DocFileTest, DocumentBytesOpenFromMemory)
{
    const QByteArray current = readFile(fixturePath(QStringLiteral("lgd/current.lgd")));
    // No file needs to exist at this name: the content comes from the bytes, and the name is only
    // recorded as the document's.
    ASSERT_TRUE(LoadDocBytes(Document, QStringLiteral("/mail/attached.lgd"), current, defaults_));
    EXPECT_EQ(Document.FileName, QStringLiteral("/mail/attached.lgd"));
    EXPECT_EQ(Document.Data[0].CustomerName, QStringLiteral("株式会社テスト"));
    EXPECT_FALSE(Document.Data[1].Stamp1->Empty());

    // What the document packs in memory opens again to the same fields and pictures.
    fillDocument(Document);
    QByteArray packed;
    ASSERT_TRUE(PackDocFile(Document, &packed));
    // Taken from kind 1, the only kind with a logo, before the clearing below removes it.
    const QImage logo = Document.Data[1].Logo->Image();
    // Without this, the rows and the logo found after the load could be those already in memory.
    clearDocument(Document);
    ASSERT_TRUE(LoadDocBytes(Document, QStringLiteral("/x.lgd"), packed, defaults_));
    EXPECT_EQ(Document.Data[2].Rows.GetCount(), 100);
    EXPECT_EQ(Document.Data[1].Logo->Image(), logo);

    // The successful load has just set the name to /x.lgd. A distinct name shows whether a refused
    // load touches it.
    Document.FileName = QStringLiteral("/old/name.lgd");
    for (const char* name : {"lgd/notcab.lgd", "lgd/noini.lgd", "lgd/truncated.lgd"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(LoadDocBytes(Document, QStringLiteral("/new.lgd"), readFile(fixturePath(QString::fromUtf8(name))), defaults_));
        EXPECT_EQ(Document.FileName, QStringLiteral("/old/name.lgd"));
        EXPECT_EQ(Document.Data[2].Rows.GetCount(), 100);
    }
}

// A pipe is never waited on: not as the document file, not as a member of an unpacked document.
TEST_F(DocFileTest, PipesAreNotWaitedOn)
{
    const QString pipe = path(QStringLiteral("pipe.lgd"));
    // Opening a pipe for reading normally blocks until a writer comes, and none does here. A load
    // that waited would hang the test instead of failing an expectation.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    Document.FileName = QStringLiteral("/old/name.lgd");
    EXPECT_FALSE(LoadDocFile(Document, pipe, defaults_));
    EXPECT_EQ(Document.FileName, QStringLiteral("/old/name.lgd"));

    const QString folder = path(QStringLiteral("unpacked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/TEMP_LGD.ini"), "[BILL-DOCDATA]\r\nNameEdit=pipe\r\n"));
    // The pipe stands where the first stamp of kind 0 is expected, beside a valid ini. The folder
    // must still load, with that stamp taken as empty.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/STAMP1_FILE_00.bmp")).constData(), 0600), 0);
    // Painted first, so that the empty stamp below proves the load cleared it.
    paint(Document.Data[0].Stamp1, 2, 2, qRgb(1, 2, 3));
    ASSERT_TRUE(LoadDocFolder(Document, QStringLiteral("/x.lgd"), folder, defaults_));
    EXPECT_EQ(Document.Data[0].CustomerName, QStringLiteral("pipe"));
    EXPECT_TRUE(Document.Data[0].Stamp1->Empty());
    ASSERT_TRUE(LoadDocData(Document, folder + QStringLiteral("/TEMP_LGD.ini"), defaults_));
    EXPECT_TRUE(Document.Data[0].Stamp1->Empty());
}

TEST_F(DocFileTest, MemberNamesNeverLeadOutOfTheWorkFolder)
{
    // Three levels deep, so that a name climbing out of b still lands inside the test's folder,
    // where it can be looked for: one step up is tmp/a, two are tmp and three the test folder
    // itself.
    const QString tmp = path(QStringLiteral("tmp/a/b"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    bool opened = false;
    {
        // Limited to the load by the braces. The result is kept in a variable so that the checks
        // run after the scope has ended.
        testsupport::TmpDirScope scope(tmp);
        opened = LoadDocFile(Document, fixturePath(QStringLiteral("lgd/dotdot.lgd")), defaults_);
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(Document.Data[0].CustomerName, QStringLiteral("dotdot"));
    // Nothing anywhere under the test folder: the members are read in memory, no folder is made.
    QStringList left;
    for (const QFileInfo& fi : QDir(path(QStringLiteral("tmp"))).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        left << fi.fileName();
    EXPECT_TRUE(left.isEmpty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("evil.bmp"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("tmp/evil.bmp"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("tmp/a/evil.bmp"))));
    // QDir::isEmpty counts folders as well as files, so a work folder left behind would also fail
    // this.
    EXPECT_TRUE(QDir(tmp).isEmpty());
}

TEST_F(DocFileTest, RelativePathsAreTakenFromTheCurrentFolder)
{
    // The current folder belongs to the whole process. It is put back before the first check on
    // the results, because a failing ASSERT would return early and leave later tests in a folder
    // that is about to be deleted.
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    typDocument doc;
    const bool saved = SaveDocFile(doc, QStringLiteral("rel.lgd"));
    Document.Modified = true;
    const bool loaded = LoadDocFile(Document, QStringLiteral("./rel.lgd"), defaults_);
    QDir::setCurrent(old);
    ASSERT_TRUE(saved && loaded);
    // Both spellings, rel.lgd and ./rel.lgd, must be stored as the same absolute path; a relative
    // name would mean another file once the current folder changes.
    EXPECT_EQ(doc.FileName, path(QStringLiteral("rel.lgd")));
    EXPECT_EQ(Document.FileName, path(QStringLiteral("rel.lgd")));
}

// Runs saves that must fail at different points and checks after each that the name and the flag
// are unchanged. A cleared flag would pass unsaved changes off as saved.
TEST_F(DocFileTest, FailedSavesKeepTheOldFileTheNameAndTheFlag)
{
    fillDocument(Document);
    const QString target = path(QStringLiteral("keep.lgd"));
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("lgd/current.lgd")), target));
    ASSERT_TRUE(testsupport::writeFile(path(QStringLiteral("plain-file")), "x"));
    QDir(dir_.path()).mkdir(QStringLiteral("a-folder.lgd"));
    Document.FileName = target;
    Document.Modified = true;
    const QByteArray before = readFile(target);

    // In order: a folder that does not exist, a plain file used as a folder, a target that is
    // itself a folder, and an empty name.
    std::vector<QString> targets = {path(QStringLiteral("no/such/folder/x.lgd")), path(QStringLiteral("plain-file/x.lgd")),
                                    path(QStringLiteral("a-folder.lgd")), QString()};
    QString readOnly = path(QStringLiteral("ro"));
    if (geteuid() != 0) {  // permissions do not stop the superuser
        QDir(dir_.path()).mkdir(QStringLiteral("ro"));
        // Copied before the permissions change, since no file can be added to the folder
        // afterwards. Read and execute rights still let the test read the copy back.
        ASSERT_TRUE(QFile::copy(target, readOnly + QStringLiteral("/keep.lgd")));
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
        targets.push_back(readOnly + QStringLiteral("/keep.lgd"));
    }
    for (const QString& t : targets) {
        SCOPED_TRACE(t.toStdString());
        typDocSaveFailure failure;
        EXPECT_FALSE(SaveDocFile(Document, t, &failure));
        EXPECT_TRUE(failure.Refusal) << "a reason is given";
        EXPECT_EQ(Document.FileName, target);
        EXPECT_TRUE(Document.Modified);
    }
    EXPECT_EQ(readFile(target), before);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("a-folder.lgd"))).isDir());
    if (geteuid() != 0) {
        EXPECT_EQ(readFile(readOnly + QStringLiteral("/keep.lgd")), before);
        // Write permission comes back so that the temporary folder can be removed with its
        // contents; deleting a file needs write access to the folder that holds it.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// Follows one document through a first save, a save over itself and a save under another name. A
// backup belongs to the file the document already has, not to whatever file the save replaces.
TEST_F(DocFileTest, BackupCopiesTheDocumentsOwnFile)
{
    const QString a = path(QStringLiteral("a.lgd"));
    const QString b = path(QStringLiteral("b.lgd"));

    // Never saved: nothing to back up.
    ASSERT_TRUE(SaveDocFile(Document, a, nullptr, DocBackup::Make));
    EXPECT_FALSE(QFile::exists(a + QStringLiteral(".bak")));
    const QByteArray first = readFile(a);

    // Saving over its own file keeps the previous content.
    Document.Data[0].CustomerName = QStringLiteral("second");
    ASSERT_TRUE(SaveDocFile(Document, a, nullptr, DocBackup::Make));
    EXPECT_EQ(readFile(a + QStringLiteral(".bak")), first);
    const QByteArray second = readFile(a);
    // Shows that the two versions really differ; otherwise the backup check above could not tell
    // the old content from the new.
    EXPECT_NE(second, first);

    // Save as leaves the file it goes from as it is, and so its backup, which keeps the older
    // version; the target it replaces gets none.
    ASSERT_TRUE(testsupport::writeFile(b, "old b"));
    ASSERT_TRUE(SaveDocFile(Document, b, nullptr, DocBackup::Make));
    EXPECT_EQ(readFile(a), second);
    EXPECT_EQ(readFile(a + QStringLiteral(".bak")), first);
    EXPECT_FALSE(QFile::exists(b + QStringLiteral(".bak")));
    EXPECT_EQ(Document.FileName, b);

    // Another document, without a file of its own, backs up nothing.
    typDocument other;
    // The new document has no file name yet, so a backup request has nothing to copy, and the file
    // of the other document must not be taken instead.
    ASSERT_TRUE(SaveDocFile(other, path(QStringLiteral("other.lgd")), nullptr, DocBackup::Make));
    EXPECT_FALSE(QFile::exists(b + QStringLiteral(".bak")));

    // The document's own file is now b, so this is a save over itself, the case that makes a
    // backup when asked to. Only Skip accounts for its absence.
    ASSERT_TRUE(SaveDocFile(Document, b, nullptr, DocBackup::Skip));
    EXPECT_FALSE(QFile::exists(b + QStringLiteral(".bak")));
}

// A backup that cannot be made (a folder stands at its name) stops a save over the document's
// own file, by any of its names, and says which file and why; a save to another file leaves the
// document's file alone and goes on without it.
TEST_F(DocFileTest, OnlyASaveOverTheFileItselfStopsForItsBackup)
{
    const QString a = path(QStringLiteral("a.lgd"));
    ASSERT_TRUE(SaveDocFile(Document, a));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("a.lgd.bak")));
    // The link's target is relative and so resolves in the folder of the link, which makes
    // also-a.lgd a second name for a.lgd.
    ASSERT_EQ(::symlink("a.lgd", QFile::encodeName(path(QStringLiteral("also-a.lgd"))).constData()), 0);
    const QByteArray before = readFile(a);
    Document.Data[0].CustomerName = QStringLiteral("changed");
    Document.Modified = true;

    // The save through the link must be recognised as one over the document's own file, although
    // the two paths differ as text.
    for (const QString& same : {a, path(QStringLiteral("also-a.lgd"))}) {
        SCOPED_TRACE(same.toStdString());
        typDocSaveFailure failure;
        EXPECT_FALSE(SaveDocFile(Document, same, &failure, DocBackup::Make));
        EXPECT_EQ(failure.Part, DocSavePart::Backup);
        // The backup is named after the document's own name, so the save through the link also
        // reports a.lgd.bak and not also-a.lgd.bak.
        EXPECT_EQ(failure.File, a + QStringLiteral(".bak"));
        EXPECT_EQ(failure.Refusal, TFileRefusal::OfError(EISDIR));
        EXPECT_EQ(QString::fromStdString(RefusalSystemWords(failure.Refusal)), QString::fromLocal8Bit(std::strerror(EISDIR)));
        EXPECT_EQ(readFile(a), before);
        EXPECT_EQ(Document.FileName, a);
        EXPECT_TRUE(Document.Modified);
    }

    const QString b = path(QStringLiteral("b.lgd"));
    // The folder still stands at a.lgd.bak, so this succeeds only because a save to another file
    // does not need that backup.
    ASSERT_TRUE(SaveDocFile(Document, b, nullptr, DocBackup::Make));
    EXPECT_EQ(readFile(a), before);
    EXPECT_TRUE(QFileInfo(a + QStringLiteral(".bak")).isDir());
    EXPECT_EQ(Document.FileName, b);
    typDocument back;
    // Read into a fresh document, so the changed name found there must have come from the file b.
    ASSERT_TRUE(LoadDocFile(back, b, defaults_));
    EXPECT_EQ(back.Data[0].CustomerName, QStringLiteral("changed"));
}

} // namespace
