// The document's records: construction, reset, the carry-over of one kind's data into another,
// and ownership of rows, records and pictures.
#include "model/Document.h"

#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Returns a row the caller must hand to an owning list; here each one goes straight into Rows.Add.
// Amount follows from the fixed unit price, so a quantity of 2 gives 200.
typDocRow* makeRow(const QString& item, long double quantity)
{
    auto* row = new typDocRow;
    row->Item = item;
    row->ItemName = item + "名";
    row->Quantity = quantity;
    row->Unit = "個";
    row->UnitPrice = 100;
    row->Amount = quantity * 100;
    return row;
}

// Any real picture will do: 2 by 3 filled pixels are enough to turn the bitmap's Empty() false,
// which is what the tests look at.
void giveImage(TBitmap* bitmap)
{
    QImage image(2, 3, QImage::Format_RGB32);
    image.fill(0xff0000);
    bitmap->SetImage(image);
}

// Fills every field of a data record with something recognisable.
void fill(typDocData& d, const QString& tag)
{
    // Numbers and dates are the same for every tag; only the text fields and rows tell two filled
    // records apart. A copy test therefore has to look at the text to know whose data it sees.
    d.Year = 2024;
    d.Month = 4;
    d.Day = 1;
    d.Number = tag + "-001";
    d.CustomerName = tag + "株式会社";
    d.Subject = tag + "保守";
    d.Money = 11000;
    d.Subtotal = 10000;
    d.Tax = 1000;
    d.Total = 11000;
    d.CustomerZipCode = tag + "100-0001";
    d.CustomerAddress1 = tag + "東京都";
    d.CustomerAddress2 = tag + "千代田";
    d.CustomerTEL = tag + "03";
    d.CustomerFAX = tag + "04";
    // Rows are appended, not replaced, so filling a fresh record leaves exactly two, with items
    // such as "sA" and "sB".
    d.Rows.Add(makeRow(tag + "A", 1));
    d.Rows.Add(makeRow(tag + "B", 2));
    for (int i = 0; i < typDocData::LabelCount; ++i)
        d.Labels[i] = tag + QString::number(i);
    giveImage(d.Stamp1);
    giveImage(d.Stamp2);
    giveImage(d.Logo);
    d.TaxRatio = tag + "10";
}

// The tax ratio is left out because Reset keeps it while a new record starts without one; each
// caller checks it for its own case.
void expectEmptyExceptTaxRatio(const typDocData& d)
{
    EXPECT_TRUE(IsNullInt(d.Year) && IsNullInt(d.Month) && IsNullInt(d.Day));
    EXPECT_TRUE(d.Number.isEmpty() && d.CustomerName.isEmpty() && d.Subject.isEmpty());
    EXPECT_TRUE(IsNullAmount(d.Money) && IsNullAmount(d.Subtotal) && IsNullAmount(d.Tax) && IsNullAmount(d.Total));
    EXPECT_TRUE(d.CustomerZipCode.isEmpty() && d.CustomerAddress1.isEmpty() && d.CustomerAddress2.isEmpty());
    EXPECT_TRUE(d.CustomerTEL.isEmpty() && d.CustomerFAX.isEmpty());
    EXPECT_EQ(d.Rows.GetCount(), 0);
    for (const QString& label : d.Labels)
        EXPECT_TRUE(label.isEmpty());
    // The pointers are checked first because the next line dereferences them. A failed ASSERT
    // leaves only this helper, and the calling test carries on.
    ASSERT_TRUE(d.Stamp1 && d.Stamp2 && d.Logo);
    EXPECT_TRUE(d.Stamp1->Empty() && d.Stamp2->Empty() && d.Logo->Empty());
}

TEST(DocData, StartsEmptyWithThreeDistinctBitmaps)
{
    typDocData d;
    expectEmptyExceptTaxRatio(d);
    EXPECT_TRUE(d.TaxRatio.isEmpty());
    EXPECT_NE(d.Stamp1, d.Stamp2);
    EXPECT_NE(d.Stamp2, d.Logo);
    // The capacity checks of 1024 in later tests rest on this growth step: a few rows need just
    // one block.
    EXPECT_EQ(d.Rows.GrowBy, 1024);
    EXPECT_TRUE(d.Rows.OwnsItems);
    EXPECT_FALSE(d.Rows.Sorted);
}

TEST(DocData, ResetEmptiesAllButTheTaxRatio)
{
    typDocData d;
    fill(d, "x");
    d.Reset();
    expectEmptyExceptTaxRatio(d);
    EXPECT_EQ(d.TaxRatio, "x10");
    // Two rows had brought the capacity to one growth step, and emptying the list must not give it
    // back.
    EXPECT_EQ(d.Rows.GetCapacity(), 1024) << "the row storage is kept";
}

TEST(DocData, CopyFromCarriesDataAndRowsButKeepsTheTargetsOwnParts)
{
    typDocData source;
    fill(source, "s");
    typDocData target;
    fill(target, "t");
    // The target now holds three rows against the source's two, so a count of 2 after the copy
    // proves the old rows were replaced, not added to or partly overwritten.
    target.Rows.Add(makeRow("t3", 3));
    // Remembered so the test can tell that the target still has the very same bitmap object, not
    // just an equal picture.
    TBitmap* const targetStamp = target.Stamp1;

    target.CopyFrom(source);

    EXPECT_EQ(target.Year, 2024);
    EXPECT_EQ(target.Number, "s-001");
    EXPECT_EQ(target.CustomerName, "s株式会社");
    EXPECT_EQ(target.Subject, "s保守");
    EXPECT_EQ(target.Total, 11000);
    EXPECT_EQ(target.CustomerZipCode, "s100-0001");
    EXPECT_EQ(target.CustomerFAX, "s04");
    // Labels, pictures and tax ratio belong to the kind.
    EXPECT_EQ(target.Labels[0], "t0");
    EXPECT_EQ(target.Labels[22], "t22");
    EXPECT_EQ(target.TaxRatio, "t10");
    EXPECT_EQ(target.Stamp1, targetStamp);
    EXPECT_FALSE(target.Stamp1->Empty());

    // The rows are new copies of the source's rows.
    ASSERT_EQ(target.Rows.GetCount(), 2);
    // Both lists own their rows, so a shared pointer would be deleted twice. Hence the addresses
    // must differ while every field agrees.
    for (int i = 0; i < 2; ++i) {
        const typDocRow* from = source.Rows[i];
        const typDocRow* to = target.Rows[i];
        EXPECT_NE(from, to);
        EXPECT_EQ(to->Item, from->Item);
        EXPECT_EQ(to->ItemName, from->ItemName);
        EXPECT_EQ(to->Quantity, from->Quantity);
        EXPECT_EQ(to->Unit, from->Unit);
        EXPECT_EQ(to->UnitPrice, from->UnitPrice);
        EXPECT_EQ(to->Amount, from->Amount);
    }
    target.Rows[0]->Item = "changed";
    EXPECT_EQ(source.Rows[0]->Item, "sA") << "the source is untouched";

    // An empty source must also overwrite: rows go and the year becomes null, yet the labels still
    // stay with the target.
    typDocData empty;
    target.CopyFrom(empty);
    EXPECT_EQ(target.Rows.GetCount(), 0);
    EXPECT_TRUE(IsNullInt(target.Year));
    EXPECT_EQ(target.Labels[5], "t5");
}

// Guards against a copy that clears the target's rows before reading the source's, which would
// lose both when they are the same object.
TEST(DocData, CopyFromItselfLosesNothing)
{
    typDocData d;
    fill(d, "s");
    d.CopyFrom(d);
    ASSERT_EQ(d.Rows.GetCount(), 2);
    EXPECT_EQ(d.Rows[1]->Item, "sB");
}

TEST(DocCompo, EveryFieldStartsDefinedAndCopiesWhole)
{
    typDocCompo c;
    EXPECT_EQ(c.PaperIndex, 0);
    EXPECT_EQ(c.KindIndex, 0);
    EXPECT_EQ(c.ObjectType, 0);
    EXPECT_TRUE(c.Name.isEmpty());
    EXPECT_EQ(c.Alignment, 0);
    EXPECT_FALSE(c.Border || c.Visible || c.Print || c.FigureLine);
    EXPECT_EQ(c.Left + c.Top + c.Width + c.Height, 0);
    EXPECT_EQ(c.Font.Name, QString::fromUtf8("ＭＳ Ｐゴシック"));
    EXPECT_EQ(c.Font.Size, 9);
    EXPECT_EQ(c.Font.Color, 0);
    EXPECT_FALSE(c.Font.Bold || c.Font.Italic || c.Font.Underline);
    EXPECT_TRUE(c.Caption.isEmpty());
    EXPECT_EQ(c.RowNum, 0);
    EXPECT_EQ(c.ColNum, 0);
    EXPECT_EQ(c.Figures, 0);
    EXPECT_EQ(c.ZOrder, 0);

    // Each value differs from the default checked above, so a field the copy constructor missed
    // would show up.
    c.PaperIndex = 3;
    c.KindIndex = 2;
    c.ObjectType = 9;
    c.Name = "D_00_05";
    c.Alignment = 2;
    c.Border = c.Visible = c.Print = c.FigureLine = true;
    // The L suffix matters here and in the comparison below: a plain 25.4 is rounded to double
    // first and differs from 25.4L where long double is wider.
    c.Left = 25.4L;
    c.Height = 1.5L;
    c.Font.Name = "ＭＳ 明朝";
    c.Font.Bold = true;
    c.Caption = "金額";
    c.RowNum = 10;
    c.ColNum = 6;
    c.Figures = 7;
    c.ZOrder = 12;
    const typDocCompo copy(c);
    EXPECT_EQ(copy.PaperIndex, 3);
    EXPECT_EQ(copy.KindIndex, 2);
    EXPECT_EQ(copy.ObjectType, 9);
    EXPECT_EQ(copy.Name, "D_00_05");
    EXPECT_EQ(copy.Alignment, 2);
    EXPECT_TRUE(copy.Border && copy.Visible && copy.Print && copy.FigureLine);
    EXPECT_EQ(copy.Left, 25.4L);
    EXPECT_EQ(copy.Height, 1.5L);
    EXPECT_EQ(copy.Font.Name, "ＭＳ 明朝");
    EXPECT_TRUE(copy.Font.Bold);
    EXPECT_EQ(copy.Caption, "金額");
    EXPECT_EQ(copy.RowNum, 10);
    EXPECT_EQ(copy.ColNum, 6);
    EXPECT_EQ(copy.Figures, 7);
    EXPECT_EQ(copy.ZOrder, 12);
}

// A record type derived for the test, to see that the list destroys records virtually.
struct CountedCompo : typDocCompo {
    // The counter is borrowed and must outlive the record, since the destructor writes to it.
    explicit CountedCompo(int* destroyed) : destroyed_(destroyed) {}
    ~CountedCompo() override { ++*destroyed_; }
    int* destroyed_;
};

TEST(Document, StartsEmptyAndClearsItsRecords)
{
    // Declared outside the inner block so that it is still alive when the document's destructor
    // adds the last count.
    int destroyed = 0;
    {
        typDocument doc;
        EXPECT_TRUE(doc.FileName.isEmpty());
        EXPECT_EQ(doc.PaperIndex + doc.ZoomIndex + doc.KindIndex + doc.Version, 0);
        EXPECT_FALSE(doc.Modified);
        EXPECT_EQ(doc.Compos.GetCount(), 0);
        EXPECT_TRUE(doc.Compos.OwnsItems);
        doc.ClearCompos();  // nothing to clear
        for (int i = 0; i < 3; ++i)
            doc.Compos.Add(new CountedCompo(&destroyed));
        doc.ClearCompos();
        EXPECT_EQ(destroyed, 3);
        EXPECT_EQ(doc.Compos.GetCapacity(), 1024);
        // Left in the list on purpose: three records went with ClearCompos, and this one goes with
        // the document, making four.
        doc.Compos.Add(new CountedCompo(&destroyed));
    }
    EXPECT_EQ(destroyed, 4) << "the document destroys the records it still holds";
}

TEST(Document, ResetAllDataResetsEveryKindAndLeavesTheFlagAlone)
{
    typDocument doc;
    for (int k = 0; k < typDocument::KindCount; ++k)
        fill(doc.Data[k], QString::number(k));
    // Set to true beforehand, since a reset that cleared the flag would otherwise go unnoticed.
    doc.Modified = true;
    doc.KindIndex = 1;
    EXPECT_EQ(&doc.CurrentData(), &doc.Data[1]);
    doc.ResetAllData();
    for (const typDocData& d : doc.Data) {
        expectEmptyExceptTaxRatio(d);
        EXPECT_FALSE(d.TaxRatio.isEmpty());
    }
    EXPECT_TRUE(doc.Modified);
}

TEST(Document, StackingListOwnsReferencesNotRecords)
{
    typDocument doc;
    // Deliberately out of order, so that sorted and insertion order can be told apart.
    const int order[] = {3, 1, 2};
    for (int z : order) {
        auto* c = new typDocCompo;
        c->ZOrder = z;
        doc.Compos.Add(c);
    }
    {
        // The inner block ends the list's life before the document's, so the last check runs after
        // the references are gone.
        typSortedPtrList<typDocCompoRef> stack;
        for (typDocCompo* c : doc.Compos)
            stack.Add(new typDocCompoRef{c});
        // Sorting is asked for before reading by index; stacking orders 3, 1, 2 then read as 1, 2,
        // 3.
        stack.EnsureSorted();
        ASSERT_EQ(stack.GetCount(), 3);
        EXPECT_EQ(stack[0]->Compo->ZOrder, 1);
        EXPECT_EQ(stack[2]->Compo->ZOrder, 3);
    }
    // Reads a record after the stacking list is destroyed. The value 3 also shows that the
    // document's own list kept its insertion order.
    EXPECT_EQ(doc.Compos[0]->ZOrder, 3) << "the records outlive the stacking list";
}

} // namespace
