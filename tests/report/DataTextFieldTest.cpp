// Field texts printed by real runs over records in memory and read back from the stored pages:
// masks by field class, null values, fields without a mask, memo and blob fields that fill and
// wrap lines, a missing field, fields made afresh, a data set that goes, right-to-left modes.
#include "RunSupport.h"
#include "StoredPageTexts.h"

#include "report/controls/QRDataText.h"

#include <gtest/gtest.h>

namespace {

// Lines measured at 6 pixels a character, so that breaking does not depend on a font.
class FixedAdvance : public TQRLineMeasure {
public:
    int LineWidth(const TQRCustomLabel&, const UnicodeString& Text) const override { return int(Text.size()) * 6; }
};

// A report over an in-memory data set with a 10 mm detail band for the field texts.
struct FieldReport : LoggedReport {
    std::unique_ptr<TQRMemDataSet> data = std::make_unique<TQRMemDataSet>(QStringLiteral("Items"));
    TQRCustomBand* detail;

    FieldReport()
    {
        report->SetDataSet(data.get());
        detail = report->CreateBand(rbDetail);
        detail->Size()->SetValue(TQRBandValue::Length, 10);
    }
    ~FieldReport()
    {
        data.reset();  // before the controls that watch it
    }
    // A field text at 10 mm from the band's left, 80 x 5 mm (not sized to its text).
    TQRDBText* text(const char* field, const QString& mask = QString())
    {
        auto* t = new TQRDBText(&form);
        t->SetParent(detail);
        t->SetAutoSize(false);
        t->Size()->SetValue(TQRSizeValue::Left, 10);
        t->Size()->SetValue(TQRSizeValue::Top, 1);
        t->Size()->SetValue(TQRSizeValue::Width, 80);
        t->Size()->SetValue(TQRSizeValue::Height, 5);
        t->SetDataSet(data.get());
        t->SetDataField(QString::fromLatin1(field));
        t->SetMask(mask);
        return t;
    }
    QStringList run()
    {
        report->Prepare();
        return PageTexts(report);
    }
};

} // namespace

TEST(DataTextField, MasksFormatNumbersAndDatesByTheFieldsClass)
{
    const QDateTime morning(QDate(2024, 5, 1), QTime(9, 5, 7));
    const struct {
        TQRFieldClass kind;
        QVariant value;
        const char16_t* mask;
        const char16_t* printed;
    } cases[] = {
        {fcInteger, 1234567, u"#,##0", u"1,234,567"},
        {fcSmallint, -5, u"000", u"-005"},
        {fcWord, 7, u"0.00", u"7.00"},
        {fcAutoInc, 42, u"'No.'000", u"No.042"},
        {fcFloat, 1234.5, u"#,##0.00", u"1,234.50"},
        {fcCurrency, 1234.5, u"#,##0", u"1,235"},  // halves away from zero
        {fcBCD, 0.125, u"0.00", u"0.13"},
        {fcDate, QDate(2024, 5, 1), u"yyyy年m月d日", u"2024年5月1日"},
        {fcDateTime, morning, u"yyyy/mm/dd hh:nn", u"2024/05/01 09:05"},
        {fcSQLTimeStamp, morning, u"hh:nn:ss", u"09:05:07"},
        {fcTime, QTime(9, 5), u"h:nn", u"9:05"},
        // Without a mask, and for text, the display text.
        {fcCurrency, 1234.5, u"", u"¥1,235"},
        {fcDate, QDate(2024, 5, 1), u"", u"2024/05/01"},
        {fcDateTime, morning, u"", u"2024/05/01 9:05:07"},
        {fcWideString, QStringLiteral("請求書"), u"#,##0", u"請求書"},
        {fcString, QByteArray("ABC"), u"0.00", u"ABC"},
        // Classes without a mask of their own print their display text.
        {fcBoolean, true, u"0.00", u"True"},
        {fcLargeint, 9000000000LL, u"#,##0", u"9000000000"},
        // A null value is not 0 nor the day 0.
        {fcInteger, QVariant(), u"#,##0", u""},
        {fcDate, QVariant(), u"yyyy/mm/dd", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.mask).toStdString() + " " + c.value.toString().toStdString());
        FieldReport r;
        r.data->AddField(QStringLiteral("F"), c.kind);
        r.data->AppendRecord({c.value});
        r.text("F", QString::fromUtf16(c.mask));
        const QStringList expected = *c.printed ? QStringList{QString::fromUtf16(c.printed)} : QStringList{};
        EXPECT_EQ(Words(r.run()), expected);
    }
}

TEST(DataTextField, EachRecordPrintsItsOwnTextAndAMissingFieldNothing)
{
    FieldReport r;
    r.data->AddField(QStringLiteral("Name"), fcWideString);
    r.data->AddField(QStringLiteral("Paid"), fcBoolean);
    r.data->AppendRecord({QStringLiteral("鉛筆"), true});
    r.data->AppendRecord({QStringLiteral("消しゴム"), false});
    r.data->AppendRecord({QVariant(), QVariant()});
    TQRDBText* name = r.text("NAME");  // names are found without regard to case
    TQRDBText* paid = r.text("Paid", QStringLiteral("#,##0"));
    paid->Size()->SetValue(TQRSizeValue::Left, 100);
    TQRDBText* missing = r.text("Nowhere");
    missing->Size()->SetValue(TQRSizeValue::Left, 150);
    TQRDBText* unbound = r.text("");
    unbound->SetDataSet(nullptr);
    unbound->Size()->SetValue(TQRSizeValue::Left, 120);
    EXPECT_EQ(name->GetCaption(), QStringLiteral("NAME")) << "the design caption is the field's name";

    // The last record's Boolean is null: it prints nothing, not the previous record's "False".
    EXPECT_EQ(Words(r.run()), (QStringList{"鉛筆", "True", "消しゴム", "False"}));
    EXPECT_FALSE(missing->FieldOK());
    EXPECT_EQ(missing->Field(), nullptr);

    // After the run the design captions come back and the fields are forgotten.
    EXPECT_EQ(name->GetCaption(), QStringLiteral("NAME"));
    EXPECT_EQ(name->Field(), nullptr);
    EXPECT_EQ(missing->GetCaption(), QStringLiteral("Nowhere"));
    EXPECT_EQ(unbound->GetCaption(), unbound->Name());
    EXPECT_EQ(unbound->DataField(), QString()) << "the run leaves the stored field name alone";
}

TEST(DataTextField, MemoAndBlobFieldsFillTheLinesAndWrapLikeAMemo)
{
    FixedAdvance sixPixels;
    FieldReport r;
    r.data->AddField(QStringLiteral("Note"), fcMemo);
    r.data->AddField(QStringLiteral("Raw"), fcBlob);
    // The control is 80 mm = 302 pixels wide: 50 characters of 6 pixels fit on a line.
    const QString longLine = QString(30, u'a') + u' ' + QString(30, u'b');
    r.data->AppendRecord({QStringLiteral("first\r\n") + longLine, QByteArray("\x83\x81\x83\x82\r\nline 2")});
    TQRDBText* note = r.text("Note");
    note->SetAutoStretch(true);
    note->SetLineMeasure(&sixPixels);
    r.detail->Size()->SetValue(TQRBandValue::Length, 40);
    TQRDBText* raw = r.text("Raw");
    raw->Size()->SetValue(TQRSizeValue::Top, 30);
    raw->SetAutoStretch(true);

    const QStringList texts = r.run();
    EXPECT_EQ(Words(texts),
              (QStringList{"first", QString(30, u'a') + u' ', QString(30, u'b'), "メモ", "line 2"}));
    ASSERT_EQ(texts.size(), 5);
    // One line under the other, the band growing for the memo's third line.
    const int line = Y(texts[1]) - Y(texts[0]);
    EXPECT_GT(line, 0);
    EXPECT_EQ(Y(texts[2]) - Y(texts[1]), line);
    EXPECT_EQ(Y(texts[4]) - Y(texts[3]), line);
    EXPECT_TRUE(note->IsMemo());

    // The height asked for is the current record's lines.
    note->Prepare();
    r.data->First();
    Extended height = 0;
    note->GetExpandedHeight(height);
    EXPECT_EQ(note->FormattedLines()->Count(), 3);
    EXPECT_EQ(height, 3 * MulDiv(r.report->TextHeight(note->Font(), QStringLiteral("W")), note->Zoom(), 100));
    note->UnPrepare();
}

TEST(DataTextField, FieldsMadeAfreshAreFoundAgainByTheirIndex)
{
    FieldReport r;
    r.data->AddField(QStringLiteral("Name"), fcWideString);
    r.data->AppendRecord({QStringLiteral("one")});
    r.data->AppendRecord({QStringLiteral("two")});
    r.data->SetDefaultFields(true);
    r.text("Name");
    // The data set reopens before every record: the field Prepare found is freed each time.
    r.detail->BeforePrint = [&](TQRCustomBand*, bool&) { r.data->RecreateFields(); };
    EXPECT_EQ(Words(r.run()), (QStringList{"one", "two"}));
}

TEST(DataTextField, ADataSetThatGoesLeavesTheControlUnbound)
{
    FieldReport r;
    r.data->AddField(QStringLiteral("Name"), fcWideString);
    r.data->AppendRecord({QStringLiteral("one")});
    TQRDBText* name = r.text("Name");
    name->Prepare();
    ASSERT_TRUE(name->FieldOK());
    r.data.reset();
    EXPECT_EQ(name->DataSet(), nullptr);
    EXPECT_FALSE(name->FieldOK());
    UnicodeString text = QStringLiteral("left over");
    name->GetFieldString(text);
    EXPECT_EQ(text, QString());
    name->UnPrepare();
}

TEST(DataTextField, RightToLeftModesNeverMirrorTheText)
{
    // Where the text of a field printed with the mode and alignment starts.
    const auto printedX = [](TBiDiMode bidi, TAlignment alignment) {
        FieldReport r;
        r.data->AddField(QStringLiteral("Name"), fcWideString);  // a text field: the kind that would mirror
        r.data->AppendRecord({QStringLiteral("abc")});
        TQRDBText* text = r.text("Name");
        text->SetAlignment(alignment);
        text->SetBiDiMode(bidi);
        const QStringList texts = r.run();
        text->Prepare();
        EXPECT_FALSE(text->UseRightToLeftAlignment());
        EXPECT_FALSE(text->UseRightToLeftReading());
        text->UnPrepare();
        return texts.size() == 1 ? texts[0].section(u',', 0, 0).toInt() : -1;
    };
    const int left = printedX(bdLeftToRight, taLeftJustify);
    const int right = printedX(bdLeftToRight, taRightJustify);
    // A page keeps a text by its left end: the right-aligned one ends at the edge 80 mm further.
    EXPECT_GT(right - left, QRRound(700 * 96 / 254.0L));
    for (const TBiDiMode mode : {bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly}) {
        SCOPED_TRACE(int(mode));
        EXPECT_EQ(printedX(mode, taLeftJustify), left);
        EXPECT_EQ(printedX(mode, taRightJustify), right);
    }
}
