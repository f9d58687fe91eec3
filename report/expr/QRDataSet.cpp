/*
 * Gives report fields their default presentation and lookup by name, and keeps a table of QVariant
 * rows in memory. A memory field stores no value: its getters go through value(), which takes the
 * owner's row at current_ and the field's own column, so moving the cursor changes what existing
 * field objects return. Callers add fields, append rows, then loop with First, Next and Eof. The
 * data set owns its field objects and replaces them in RecreateFields.
 */
#include "report/expr/QRDataSet.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

#include <QVariant>

#include <algorithm>

namespace {

bool isIntegerClass(TQRFieldClass c)
{
    return c == fcInteger || c == fcSmallint || c == fcWord || c == fcLargeint || c == fcAutoInc;
}

bool isFloatClass(TQRFieldClass c)
{
    return c == fcBCD || c == fcFMTBCD || c == fcFloat || c == fcCurrency;
}

bool isDateClass(TQRFieldClass c)
{
    return c == fcDate || c == fcTime || c == fcDateTime || c == fcSQLTimeStamp;
}

} // namespace

// Null is tested first because the typed getters turn null into 0 or false, and a null integer
// would come out as a real 0. A class that matches no branch, such as fcMemo, ends up as text.
QVariant TField::AsVariant() const
{
    if (IsNull())
        return QVariant();
    const TQRFieldClass c = FieldClass();
    if (isIntegerClass(c))
        return QVariant(AsInteger());
    if (isFloatClass(c))
        return QVariant(AsFloat());
    if (isDateClass(c))
        return QVariant(AsDateTime());
    if (c == fcBoolean)
        return QVariant(AsBoolean());
    if (c == fcBlob || c == fcGraphic)
        return QVariant(AsBytes());
    return QVariant(AsString());
}

TAlignment TField::Alignment() const
{
    if (alignment_)
        return *alignment_;
    const TQRFieldClass c = FieldClass();
    return isIntegerClass(c) || isFloatClass(c) ? taRightJustify : taLeftJustify;
}

int TField::DisplayWidth() const
{
    // Zero counts as a width that was set; a negative one falls through to the defaults. An
    // fcString field of size 30 then gives 30, one of size 0 gives 20.
    if (displayWidth_ >= 0)
        return displayWidth_;
    switch (FieldClass()) {
    case fcString:
    case fcWideString:
        return size_ > 0 ? size_ : 20;
    case fcBoolean:
        return 5;
    default:
        return 10;
    }
}

void TField::AssignDisplay(const TField& other)
{
    // Copies the raw members instead of calling the getters, so an unset width (-1) or alignment
    // stays unset and goes on following the field class.
    displayLabel_ = other.displayLabel_;
    displayWidth_ = other.displayWidth_;
    size_ = other.size_;
    visible_ = other.visible_;
    alignment_ = other.alignment_;
}

TField* TDataSet::FieldByName(const UnicodeString& name) const
{
    if (TField* field = FindField(name))
        return field;
    const UnicodeString message = QStringLiteral("Field '%1' not found").arg(name);
    throw EDatabaseError(Name().isEmpty() ? message : Name() + QStringLiteral(": ") + message);
}

// Maps case by case because the two enums are ordered differently: fcInteger comes before
// fcSmallint, but ftInteger after ftSmallint, so a cast would not do.
TFieldType TField::DataType() const
{
    switch (FieldClass()) {
    case fcString: return ftString;
    case fcWideString: return ftWideString;
    case fcInteger: return ftInteger;
    case fcSmallint: return ftSmallint;
    case fcWord: return ftWord;
    case fcLargeint: return ftLargeint;
    case fcAutoInc: return ftAutoInc;
    case fcBCD: return ftBCD;
    case fcFMTBCD: return ftFMTBcd;
    case fcFloat: return ftFloat;
    case fcCurrency: return ftCurrency;
    case fcBoolean: return ftBoolean;
    case fcDate: return ftDate;
    case fcTime: return ftTime;
    case fcDateTime: return ftDateTime;
    case fcSQLTimeStamp: return ftTimeStamp;
    case fcMemo: return ftMemo;
    case fcBlob: return ftBlob;
    case fcGraphic: return ftGraphic;
    }
    return ftUnknown;
}

// Compares addresses, not names, so a field of the same name in another data set gives -1.
int TDataSet::IndexOfField(const TField* field) const
{
    for (int i = 0; field && i < FieldCount(); ++i) {
        if (Fields(i) == field)
            return i;
    }
    return -1;
}

TField* TDataSet::FindField(const UnicodeString& name) const
{
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (f && f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return nullptr;
}

// A field of a TQRMemDataSet: reads its column of the data set's current record.
class TQRMemField : public TField {
public:
    TQRMemField(const TQRMemDataSet* owner, int index, const UnicodeString& name, TQRFieldClass cls)
        : owner_(owner), index_(index), name_(name), class_(cls)
    {
    }
    UnicodeString FieldName() const override { return name_; }
    TQRFieldClass FieldClass() const override { return class_; }
    bool IsNull() const override { return !value().isValid() || value().isNull(); }
    // Text as the class library's field classes give it: dates and times in the fixed formats,
    // floats in general format, Booleans as "True" and "False".
    UnicodeString AsString() const override
    {
        if (IsNull())
            return UnicodeString();
        if (value().typeId() == QMetaType::QByteArray)
            return AnsiToUnicode(value().toByteArray());
        switch (class_) {
        case fcDate:
            return FormatDateTime(FormatSettings().ShortDateFormat, AsDateTime());
        case fcTime:
            return FormatDateTime(FormatSettings().LongTimeFormat, AsDateTime());
        case fcDateTime:
        case fcSQLTimeStamp:
            return FormatDateTime(QStringLiteral("c"), AsDateTime());
        case fcBCD:
        case fcFMTBCD:
        case fcFloat:
        case fcCurrency:
            return FloatToStr(AsFloat());
        case fcInteger:
        case fcSmallint:
        case fcWord:
        case fcLargeint:
        case fcAutoInc:
            return IntToStr(AsInteger());
        case fcBoolean:
            return AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return value().toString();
        }
    }
    // A currency field shows its amount as money ("¥1,235"); the others show AsString.
    UnicodeString DisplayText() const override
    {
        if (class_ == fcCurrency && !IsNull())
            return FloatToStrF(AsFloat(), ffCurrency, 15, FormatSettings().CurrencyDecimals);
        return AsString();
    }
    AnsiString AsAnsiString() const override
    {
        // Bytes are handed over as stored; a trip through UTF-16 and back could lose those the
        // code page cannot map.
        if (value().typeId() == QMetaType::QByteArray)
            return value().toByteArray();
        return UnicodeToAnsi(AsString());
    }
    long long AsInteger() const override { return IsNull() ? 0 : value().toLongLong(); }
    double AsFloat() const override { return IsNull() ? 0.0 : value().toDouble(); }
    bool AsBoolean() const override { return IsNull() ? false : value().toBool(); }
    TDateTime AsDateTime() const override
    {
        const QVariant v = value();
        if (v.typeId() == QMetaType::QDateTime)
            return DateTimeFromQDateTime(v.toDateTime());
        if (v.typeId() == QMetaType::QDate)
            return DateTimeFromQDateTime(QDateTime(v.toDate(), QTime(0, 0)));
        // A time alone is a fraction of a day: 06:00 is 21,600,000 ms, which gives 0.25.
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().msecsSinceStartOfDay() / 86400000.0;
        return IsNull() ? 0 : v.toDouble();
    }
    QByteArray AsBytes() const override
    {
        const QVariant v = value();
        return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : UnicodeToAnsi(AsString());
    }

private:
    QVariant value() const
    {
        const auto& records = owner_->records_;
        // On an empty data set current_ and the size are both 0, so this test yields an invalid
        // variant and the field reads as null.
        if (owner_->current_ < 0 || owner_->current_ >= static_cast<int>(records.size()))
            return QVariant();
        const auto& row = records[static_cast<size_t>(owner_->current_)];
        // A row shorter than the field list reads as null in the missing columns.
        return index_ < static_cast<int>(row.size()) ? row[static_cast<size_t>(index_)] : QVariant();
    }

    const TQRMemDataSet* owner_;
    int index_;
    UnicodeString name_;
    TQRFieldClass class_;
};

TQRMemDataSet::TQRMemDataSet(const UnicodeString& name, TComponent* owner) : TDataSet(owner)
{
    SetName(name);
}

TQRMemDataSet::~TQRMemDataSet()
{
    for (TField* f : fields_)
        delete f;
}

TField* TQRMemDataSet::Fields(int index) const
{
    return index >= 0 && index < FieldCount() ? fields_[static_cast<size_t>(index)] : nullptr;
}

int TQRMemDataSet::AddField(const UnicodeString& name, TQRFieldClass fieldClass)
{
    // FieldCount() is read before the vector grows, so the third field gets index 2, the same
    // number that is returned below.
    fields_.push_back(new TQRMemField(this, FieldCount(), name, fieldClass));
    return FieldCount() - 1;
}

void TQRMemDataSet::AppendRecord(const std::vector<QVariant>& values)
{
    records_.push_back(values);
}

void TQRMemDataSet::First()
{
    current_ = 0;
    eof_ = records_.empty();
}

// On the last record the cursor stays and eof_ is set: with 3 records, Next from 2 leaves current_
// at 2, so fields still read the last row after a loop.
void TQRMemDataSet::Next()
{
    if (current_ + 1 < RecordCount())
        ++current_;
    else
        eof_ = true;
}

void TQRMemDataSet::Prior()
{
    eof_ = false;
    if (current_ > 0)
        --current_;
}

void TQRMemDataSet::Last()
{
    current_ = std::max(0, RecordCount() - 1);
    eof_ = false;
}

// Pointers to the old fields are dead after this call. A holder takes IndexOfField beforehand and
// fetches the new object with Fields(index) afterwards; the indexes do not change.
void TQRMemDataSet::RecreateFields()
{
    std::vector<TField*> fresh;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* old = fields_[static_cast<size_t>(i)];
        fresh.push_back(new TQRMemField(this, i, old->FieldName(), old->FieldClass()));
        fresh.back()->AssignDisplay(*old);
    }
    for (TField* f : fields_)
        delete f;
    fields_ = std::move(fresh);
}

QVariant TQRMemDataSet::GetBookmark() const
{
    // The end flag is saved with the row number, so returning after a finished loop restores Eof
    // too.
    return QVariantList{current_, eof_};
}

void TQRMemDataSet::GotoBookmark(const QVariant& bookmark)
{
    const QVariantList mark = bookmark.toList();
    if (mark.size() != 2)
        return;
    current_ = mark[0].toInt();
    eof_ = mark[1].toBool();
}

// Tests the row number, not the record's identity: with 5 records, once record 2 is deleted, a
// bookmark on 2 stays valid and leads to the former record 3, while one on 4 is no longer valid.
bool TQRMemDataSet::BookmarkValid(const QVariant& bookmark) const
{
    const QVariantList mark = bookmark.toList();
    return mark.size() == 2 && mark[0].toInt() >= 0 && mark[0].toInt() < RecordCount();
}

// A variant that holds no list counts as -1 and sorts before record 0.
int TQRMemDataSet::CompareBookmarks(const QVariant& a, const QVariant& b) const
{
    // The past-the-end flag is where the cursor stands, not which record it is on.
    const int left = a.toList().value(0, -1).toInt();
    const int right = b.toList().value(0, -1).toInt();
    return left < right ? -1 : left > right ? 1 : 0;
}

void TQRMemDataSet::DeleteRecord(int index)
{
    if (index < 0 || index >= RecordCount())
        return;
    records_.erase(records_.begin() + index);
    // With 3 records and the cursor on 2, deleting record 2 moves the cursor to 1; when no record
    // is left, it rests at 0.
    if (current_ >= RecordCount())
        current_ = std::max(0, RecordCount() - 1);
}

void TDataSource::SetDataSet(TDataSet* Value)
{
    SetReference(FDataSet, Value);
}

void TDataSource::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Drops the pointer when the data set goes, so DataSet() answers nullptr instead of a dead
    // address.
    if (operation == opRemove && component == FDataSet)
        FDataSet = nullptr;
}
