// The little of data access that expressions need: a data set with a name and fields looked up
// by name, each field with its class and typed value. `TQRMemDataSet` keeps its records in memory.
#pragma once

#include "platform/gui/Component.h"
#include "platform/gui/Control.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/System.h"

#include <QVariant>

#include <optional>

#include <vector>

// The class of a field, as the expression language tells fields apart.
enum TQRFieldClass {
    fcString,      // single-byte text in the ANSI code page
    fcWideString,  // UTF-16 text
    fcInteger,
    fcSmallint,
    fcWord,
    fcLargeint,
    fcAutoInc,     // an integer field filled by the database
    fcBCD,
    fcFMTBCD,
    fcFloat,
    fcCurrency,
    fcBoolean,
    fcDate,
    fcTime,
    fcDateTime,
    fcSQLTimeStamp,
    fcMemo,
    fcBlob,
    fcGraphic,
};

// The data types of fields, in the class library's order: code compares positions (a type after
// ftDateTime other than ftAutoInc is text-like for right-to-left alignment).
enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime,
    ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle,
    ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet,
    ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd
};

// A data-access fault: a field that a data set does not have, and the like.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// One column of a data set, read at the data set's current record.
class TField : public TObject {
public:
    // The column's name.
    virtual UnicodeString FieldName() const = 0;
    // What kind of value the column holds.
    virtual TQRFieldClass FieldClass() const = 0;
    // True when the current record holds no value.
    virtual bool IsNull() const = 0;
    // The value as UTF-16 text (the display text for dates).
    virtual UnicodeString AsString() const = 0;
    // The value as ANSI bytes (single-byte text fields).
    virtual AnsiString AsAnsiString() const = 0;
    // The value as an integer (0 when null).
    virtual long long AsInteger() const = 0;
    // The value as a float (0 when null).
    virtual double AsFloat() const = 0;
    // The value as a Boolean (false when null).
    virtual bool AsBoolean() const = 0;
    // The text a user sees for the value (dates and times in the program's fixed formats).
    virtual UnicodeString DisplayText() const { return AsString(); }
    // The value as a date and time (0 when null or not a date).
    virtual TDateTime AsDateTime() const { return 0; }
    // The bytes of a memo, blob or picture field (a blob holds a BMP or JPEG file's bytes).
    virtual QByteArray AsBytes() const { return AsAnsiString(); }
    // The value as a variant of its class's kind (a long long, double, bool, TDateTime as a double,
    // bytes for blobs, text otherwise); an invalid variant when null.
    virtual QVariant AsVariant() const;
    // Where the value sits in a column: the one set, else numbers on the right and everything
    // else on the left.
    virtual TAlignment Alignment() const;
    void SetAlignment(TAlignment value) { alignment_ = value; }
    // The column's caption for people; empty means the field name.
    UnicodeString DisplayLabel() const { return displayLabel_; }
    void SetDisplayLabel(const UnicodeString& value) { displayLabel_ = value; }
    // DisplayLabel, or the field name when there is none.
    UnicodeString DisplayName() const { return displayLabel_.isEmpty() ? FieldName() : displayLabel_; }
    // Characters a column of the field needs: the width set, else a text field's size (20 when
    // it has none), 5 for a Boolean and 10 for every other kind.
    int DisplayWidth() const;
    void SetDisplayWidth(int value) { displayWidth_ = value; }
    // The declared length of a text field in characters (0: none declared).
    int Size() const { return size_; }
    void SetSize(int value) { size_ = value; }
    // False keeps the field out of lists that show "all fields".
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }
    // Copies the display attributes of another field (a data set that makes its fields afresh).
    void AssignDisplay(const TField& other);
    // The class library's data type of the field's class.
    TFieldType DataType() const;
    // True for memo, blob and picture fields.
    bool IsBlob() const
    {
        const TQRFieldClass c = FieldClass();
        return c == fcMemo || c == fcBlob || c == fcGraphic;
    }

private:
    UnicodeString displayLabel_;
    int displayWidth_ = -1;  // -1: none set
    int size_ = 0;
    bool visible_ = true;
    std::optional<TAlignment> alignment_;
};

// A named set of records with fields. Its name is the component name that expressions use as a
// prefix ("Customers.Name"); the controls that refer to it are told when it goes.
class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner = nullptr) : TComponent(owner) {}
    // Number of fields.
    virtual int FieldCount() const = 0;
    // The field at an index.
    virtual TField* Fields(int index) const = 0;
    // The field of a name, compared without regard to letter case; nullptr when absent.
    virtual TField* FindField(const UnicodeString& name) const;
    // The field of a name; raises EDatabaseError naming the field (and the data set) when absent.
    TField* FieldByName(const UnicodeString& name) const;
    // The index of a field of this data set, -1 when it is not one of them.
    int IndexOfField(const TField* field) const;
    // True when the fields are made afresh whenever the data set opens, so that a reference to a
    // field object must be renewed by its index.
    virtual bool DefaultFields() const { return false; }

    // True while the data set is open (only an open one gives records).
    virtual bool Active() const { return true; }
    // Moves to the first, next, previous or last record.
    virtual void First() {}
    virtual void Next() {}
    virtual void Prior() {}
    virtual void Last() {}
    // True once Next tried to go past the last record, or when there is none.
    virtual bool Eof() const { return true; }
    // Number of records.
    virtual int RecordCount() const { return 0; }
    // The place of the current record, to come back to with GotoBookmark; an invalid variant
    // when the data set cannot return to a record.
    virtual QVariant GetBookmark() const { return QVariant(); }
    // Returns to the place GetBookmark gave.
    virtual void GotoBookmark(const QVariant& bookmark) { (void)bookmark; }
    // True when the bookmark still leads to a record of the data set.
    virtual bool BookmarkValid(const QVariant& bookmark) const { return bookmark.isValid(); }
    // Orders two bookmarks: negative when a comes first, 0 for the same record, positive after.
    virtual int CompareBookmarks(const QVariant& a, const QVariant& b) const { return a == b ? 0 : 1; }
};

// Connects data-aware controls to a data set; one that is freed clears itself.
class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner = nullptr) : TComponent(owner) {}
    // The data set (not owned).
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSet* FDataSet = nullptr;
};

// The data sets an expression searches for field names, in order.
using TQRDataSetList = std::vector<TDataSet*>;

// A data set whose records are kept in memory: rows of QVariant values, one per field.
class TQRMemDataSet : public TDataSet {
public:
    // A data set of the component name given, owned by `owner`.
    explicit TQRMemDataSet(const UnicodeString& name, TComponent* owner = nullptr);
    ~TQRMemDataSet() override;
    TQRMemDataSet(const TQRMemDataSet&) = delete;
    TQRMemDataSet& operator=(const TQRMemDataSet&) = delete;

    int FieldCount() const override { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const override;
    bool DefaultFields() const override { return defaultFields_; }

    // Adds a field; returns its index.
    int AddField(const UnicodeString& name, TQRFieldClass fieldClass);
    // Appends a record; values are given in field order (an invalid QVariant is null).
    void AppendRecord(const std::vector<QVariant>& values);
    int RecordCount() const override { return static_cast<int>(records_.size()); }
    bool Active() const override { return active_; }
    // Opens (true) or closes the data set.
    void SetActive(bool value) { active_ = value; }
    void First() override;
    void Next() override;
    void Prior() override;
    void Last() override;
    bool Eof() const override { return eof_ || records_.empty(); }
    // Moves to a record (0-based).
    void SetRecNo(int index)
    {
        current_ = index;
        eof_ = false;
    }
    // The current record (0-based).
    int RecNo() const { return current_; }
    // The current record and whether the data set is past its end.
    QVariant GetBookmark() const override;
    void GotoBookmark(const QVariant& bookmark) override;
    // A bookmark is valid while its record number is below RecordCount.
    bool BookmarkValid(const QVariant& bookmark) const override;
    // Orders bookmarks by record number.
    int CompareBookmarks(const QVariant& a, const QVariant& b) const override;
    // Removes a record (0-based); the records after it move up one.
    void DeleteRecord(int index);
    // Whether the data set reports its fields as made afresh on opening.
    void SetDefaultFields(bool value) { defaultFields_ = value; }
    // Frees and re-creates the field objects, as a data set does when it reopens.
    void RecreateFields();

private:
    friend class TQRMemField;
    std::vector<TField*> fields_;
    std::vector<std::vector<QVariant>> records_;
    int current_ = 0;
    bool eof_ = false;
    bool active_ = true;
    bool defaultFields_ = false;
};
