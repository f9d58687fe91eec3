// Construction, reset and copy of the document's data records.
#include "Document.h"

#include "platform/graphics/Bitmap.h"

#include <memory>
#include <utility>

// The three pointers start as null, so RenewBitmaps can delete them as old bitmaps here without
// harm.
typDocData::typDocData()
{
    RenewBitmaps();
}

typDocData::~typDocData()
{
    delete Stamp1;
    delete Stamp2;
    delete Logo;
}

void typDocData::RenewBitmaps()
{
    // All three are made before any is swapped in, so a failed allocation leaves the record
    // as it was and a half-built record frees what it had.
    auto stamp1 = std::make_unique<TBitmap>();
    auto stamp2 = std::make_unique<TBitmap>();
    auto logo = std::make_unique<TBitmap>();
    // From here the new bitmaps are only handed over. Each old one is deleted just before its
    // pointer is replaced, so a TBitmap pointer kept from before this call dangles.
    delete Stamp1;
    Stamp1 = stamp1.release();
    delete Stamp2;
    Stamp2 = stamp2.release();
    delete Logo;
    Logo = logo.release();
}

// The bitmaps are renewed last, so if allocating them throws, the fields and rows are already
// empty while the old pictures remain.
void typDocData::Reset()
{
    Year = NullIntValue;
    Month = NullIntValue;
    Day = NullIntValue;
    Number.clear();
    CustomerName.clear();
    Subject.clear();
    Money = NullAmountValue;
    Subtotal = NullAmountValue;
    Tax = NullAmountValue;
    Total = NullAmountValue;
    CustomerZipCode.clear();
    CustomerAddress1.clear();
    CustomerAddress2.clear();
    CustomerTEL.clear();
    CustomerFAX.clear();
    Rows.Clear();
    for (UnicodeString& label : Labels)
        label.clear();
    // The tax ratio stays: reading the document data after a reset sets it for every kind.
    RenewBitmaps();
}

// Pictures change hands by pointer: a TBitmap taken from this record beforehand belongs to the
// other one afterwards. A new field must be added here too, or it stays behind when documents are
// exchanged.
void typDocData::Swap(typDocData& other) noexcept
{
    std::swap(Year, other.Year);
    std::swap(Month, other.Month);
    std::swap(Day, other.Day);
    Number.swap(other.Number);
    CustomerName.swap(other.CustomerName);
    Subject.swap(other.Subject);
    std::swap(Money, other.Money);
    std::swap(Subtotal, other.Subtotal);
    std::swap(Tax, other.Tax);
    std::swap(Total, other.Total);
    CustomerZipCode.swap(other.CustomerZipCode);
    CustomerAddress1.swap(other.CustomerAddress1);
    CustomerAddress2.swap(other.CustomerAddress2);
    CustomerTEL.swap(other.CustomerTEL);
    CustomerFAX.swap(other.CustomerFAX);
    Rows.Swap(other.Rows);
    Labels.swap(other.Labels);
    std::swap(Stamp1, other.Stamp1);
    std::swap(Stamp2, other.Stamp2);
    std::swap(Logo, other.Logo);
    TaxRatio.swap(other.TaxRatio);
}

void typDocData::CopyFrom(const typDocData& source)
{
    // Copying a record onto itself would clear the rows it is about to copy.
    if (&source == this)
        return;
    Year = source.Year;
    Month = source.Month;
    Day = source.Day;
    Number = source.Number;
    CustomerName = source.CustomerName;
    Subject = source.Subject;
    Money = source.Money;
    Subtotal = source.Subtotal;
    Tax = source.Tax;
    Total = source.Total;
    CustomerZipCode = source.CustomerZipCode;
    CustomerAddress1 = source.CustomerAddress1;
    CustomerAddress2 = source.CustomerAddress2;
    CustomerTEL = source.CustomerTEL;
    CustomerFAX = source.CustomerFAX;
    Rows.Clear();
    for (const typDocRow* row : source.Rows) {
        // Null entries are skipped, so the copy can have fewer rows than its source.
        if (!row)
            continue;
        auto copy = std::make_unique<typDocRow>(*row);
        Rows.Add(copy.get(), true);
        // Ownership is given up only after Add has returned; if Add throws, the unique_ptr still
        // frees the new row.
        copy.release();
    }
}

// The list owns the records, so any typDocCompoRef still pointing at one dangles after this.
void typDocument::ClearCompos()
{
    Compos.Clear();
}

// Only the data records are emptied; page objects, file name, indexes and the Modified flag keep
// their values.
void typDocument::ResetAllData()
{
    for (typDocData& data : Data)
        data.Reset();
}

void typDocument::Swap(typDocument& other) noexcept
{
    FileName.swap(other.FileName);
    std::swap(PaperIndex, other.PaperIndex);
    std::swap(ZoomIndex, other.ZoomIndex);
    std::swap(KindIndex, other.KindIndex);
    Compos.Swap(other.Compos);
    // Kind by kind through typDocData::Swap, because the records can be neither copied nor moved.
    // A reference from CurrentData() stays valid but now shows the other document's data.
    for (std::size_t kind = 0; kind < Data.size(); ++kind)
        Data[kind].Swap(other.Data[kind]);
    std::swap(Modified, other.Modified);
    std::swap(Version, other.Version);
    std::swap(FileStamp, other.FileStamp);
    std::swap(BackupHoldsOtherSave, other.BackupHoldsOtherSave);
}
