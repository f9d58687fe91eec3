// What the data controls read of a field: its text in the fixed formats, its typed values and
// its place among the data set's fields.
#include "report/expr/QRDataSet.h"

#include <gtest/gtest.h>

namespace {

TEST(DataSetField, TextFollowsTheFieldClassAndTheFixedFormats)
{
    const QDateTime morning(QDate(2024, 5, 1), QTime(9, 5, 7));
    const struct {
        TQRFieldClass cls;
        QVariant value;
        const char* asString;
        const char* displayText;
    } cases[] = {
        {fcDate, QDate(2024, 5, 1), "2024/05/01", "2024/05/01"},
        {fcDate, morning, "2024/05/01", "2024/05/01"},  // a date field shows no time
        {fcTime, QTime(9, 5, 7), "9:05:07", "9:05:07"},
        {fcTime, QTime(0, 0), "0:00:00", "0:00:00"},
        {fcDateTime, morning, "2024/05/01 9:05:07", "2024/05/01 9:05:07"},
        {fcDateTime, QDate(2024, 5, 1), "2024/05/01", "2024/05/01"},  // midnight: no time
        {fcDateTime, 45413.5, "2024/05/01 12:00:00", "2024/05/01 12:00:00"},  // a day number
        {fcSQLTimeStamp, morning, "2024/05/01 9:05:07", "2024/05/01 9:05:07"},
        {fcFloat, 2.5, "2.5", "2.5"},
        {fcFloat, 0.1 + 0.2, "0.3", "0.3"},
        {fcFloat, 1e20, "1E20", "1E20"},
        {fcBCD, 12.75, "12.75", "12.75"},
        {fcCurrency, 1234.5, "1234.5", "¥1,235"},  // money shows as money
        {fcCurrency, -80, "-80", "-¥80"},
        {fcInteger, 42, "42", "42"},
        {fcBoolean, true, "True", "True"},
        {fcBoolean, false, "False", "False"},
        {fcWideString, QStringLiteral("株式会社"), "株式会社", "株式会社"},
        {fcMemo, QStringLiteral("一行目\r\n二行目"), "一行目\r\n二行目", "一行目\r\n二行目"},
        {fcDate, QVariant(), "", ""},
        {fcCurrency, QVariant(), "", ""},
    };
    for (const auto& c : cases) {
        TQRMemDataSet data(QStringLiteral("D"));
        data.AddField(QStringLiteral("F"), c.cls);
        data.AppendRecord({c.value});
        data.First();
        const TField* f = data.Fields(0);
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString)) << c.asString;
        EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.displayText)) << c.displayText;
    }
}

TEST(DataSetField, TypedValuesAndIndexes)
{
    TQRMemDataSet data(QStringLiteral("D"));
    data.AddField(QStringLiteral("Day"), fcDate);
    data.AddField(QStringLiteral("At"), fcTime);
    data.AddField(QStringLiteral("Qty"), fcInteger);
    data.AddField(QStringLiteral("Note"), fcMemo);
    data.AppendRecord({QDate(2024, 5, 1), QTime(18, 0), 7, QVariant()});
    data.First();

    EXPECT_EQ(data.Fields(0)->AsDateTime(), EncodeDate(2024, 5, 1));
    EXPECT_DOUBLE_EQ(data.Fields(1)->AsDateTime(), 0.75);
    EXPECT_EQ(data.Fields(0)->AsVariant(), QVariant(EncodeDate(2024, 5, 1)));
    EXPECT_EQ(data.Fields(2)->AsVariant(), QVariant(7LL));
    EXPECT_FALSE(data.Fields(3)->AsVariant().isValid());

    // Fields made afresh are other objects: their index is found again, an old one is no field.
    const TField* old = data.FindField(QStringLiteral("qty"));
    EXPECT_EQ(data.IndexOfField(old), 2);
    data.SetDefaultFields(true);
    data.RecreateFields();
    EXPECT_EQ(data.IndexOfField(data.FindField(QStringLiteral("QTY"))), 2);
    EXPECT_EQ(data.IndexOfField(nullptr), -1);
}

} // namespace
