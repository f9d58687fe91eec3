// Lines with "{expression}" parts merged with their values: text around them kept, several on a
// line, fields of the current record, errors that add nothing, and braces that are only text.
#include "report/controls/QRMerger.h"

#include <gtest/gtest.h>


namespace {

TStringList* Lines(std::initializer_list<const char*> texts)
{
    auto* list = new TStringList;
    for (const char* t : texts)
        list->Add(QString::fromUtf8(t));
    return list;
}

QStringList Texts(const TStringList* list)
{
    QStringList out;
    for (int i = 0; list && i < list->Count(); ++i)
        out << list->Get(i);
    return out;
}

// Prepares a merger of one line and merges it once.
QString MergeOne(const char* line)
{
    TQRMerger merger;
    merger.SetOrgLines(Lines({line}));
    merger.Prepare();
    merger.Merge();
    return Texts(merger.GetMergedLines()).value(0);
}

TEST(Merger, ValuesReplaceTheirBracesInPlace)
{
    TQRMerger merger;
    merger.SetOrgLines(Lines({"合計: {1+2} 円", "no braces", "{'a' + 'b'}{2.5 * 2}-{1 = 1}-{10 / 4}",
                              "{1} and {2}"}));
    merger.Prepare();
    EXPECT_TRUE(merger.Prepared());
    EXPECT_EQ(merger.GetMergedLines(), nullptr) << "no lines before the first merge";
    ASSERT_EQ(merger.Expressions().size(), 7u);
    EXPECT_EQ(merger.Expressions()[0]->Line, 0);
    EXPECT_EQ(merger.Expressions()[0]->Position, 5);
    EXPECT_EQ(merger.Expressions()[6]->Line, 3);
    EXPECT_EQ(merger.Expressions()[6]->Position, 6);  // in the line without its first expression

    merger.Merge();
    EXPECT_EQ(Texts(merger.GetMergedLines()),
              QStringList({"合計: 3 円", "no braces", "ab5-True-2.5", "1 and 2"}));
    // The original lines keep their expressions.
    EXPECT_EQ(merger.OrgLines()->Get(0), QStringLiteral("合計: {1+2} 円"));

    merger.UnPrepare();
    EXPECT_FALSE(merger.Prepared());
    EXPECT_EQ(merger.GetMergedLines(), nullptr);
    EXPECT_TRUE(merger.Expressions().empty());
}

TEST(Merger, FieldsGiveTheCurrentRecordOnEveryMerge)
{
    TQRMemDataSet items(QStringLiteral("Items"));
    items.AddField(QStringLiteral("Name"), fcWideString);
    items.AddField(QStringLiteral("Qty"), fcInteger);
    items.AddField(QStringLiteral("Price"), fcFloat);
    items.AddField(QStringLiteral("Day"), fcDate);
    items.AppendRecord({QStringLiteral("鉛筆"), 12, 80.5, QDate(2024, 5, 1)});
    items.AppendRecord({QStringLiteral("消しゴム"), 3, 1e20, QDate(2024, 12, 31)});
    TQRDataSetList sets{&items};
    {
        TQRMerger merger;
        merger.SetDataSets(&sets);
        merger.SetOrgLines(Lines({"{Name} x {Qty} @ {Items.Price}", "納品日 {Day}"}));
        merger.Prepare();
        items.First();
        merger.Merge();
        EXPECT_EQ(Texts(merger.GetMergedLines()), QStringList({"鉛筆 x 12 @ 80.5", "納品日 2024/05/01"}));
        items.Next();
        merger.Merge();
        EXPECT_EQ(Texts(merger.GetMergedLines()), QStringList({"消しゴム x 3 @ 1E20", "納品日 2024/12/31"}));
    }
    // The list stays the caller's: the merger did not free it.
    EXPECT_EQ(sets.size(), 1u);

    // The merger's own list can be filled instead.
    TQRMerger own;
    own.DataSets()->push_back(&items);
    own.SetOrgLines(Lines({"{Qty * 2}"}));
    own.Prepare();
    own.Merge();
    EXPECT_EQ(Texts(own.GetMergedLines()), QStringList({"6"}));
}

// A data set whose only field cannot be read.
class BrokenData : public TDataSet {
public:
    BrokenData() { SetName(QStringLiteral("Broken")); }
    int FieldCount() const override { return 1; }
    TField* Fields(int index) const override { return index == 0 ? const_cast<Field*>(&field_) : nullptr; }

private:
    class Field : public TField {
    public:
        UnicodeString FieldName() const override { return QStringLiteral("Bad"); }
        TQRFieldClass FieldClass() const override { return fcInteger; }
        bool IsNull() const override { return false; }
        UnicodeString AsString() const override { throw Exception(QStringLiteral("read failed")); }
        AnsiString AsAnsiString() const override { throw Exception(QStringLiteral("read failed")); }
        long long AsInteger() const override { throw Exception(QStringLiteral("read failed")); }
        double AsFloat() const override { throw Exception(QStringLiteral("read failed")); }
        bool AsBoolean() const override { throw Exception(QStringLiteral("read failed")); }
    };
    Field field_;
};

TEST(Merger, ErrorsInsertNothing)
{
    EXPECT_EQ(MergeOne("a{NoSuchName}b"), QStringLiteral("ab"));
    EXPECT_EQ(MergeOne("{1 +}x"), QStringLiteral("x"));
    EXPECT_EQ(MergeOne("[{'x' - 1}]"), QStringLiteral("[]"));
    EXPECT_EQ(MergeOne("{Sqrt(}{2}"), QStringLiteral("2"));

    BrokenData broken;
    TQRDataSetList sets{&broken};
    TQRMerger merger;
    merger.SetDataSets(&sets);
    merger.SetOrgLines(Lines({"<{Bad}> {3}"}));
    merger.Prepare();
    merger.Merge();
    EXPECT_EQ(Texts(merger.GetMergedLines()), QStringList({"<> 3"}));
}

// A "{" that opens no "{expression}" is text, and the search goes on behind it.
TEST(Merger, BracesWithoutAnExpressionStayAsText)
{
    const struct {
        const char* line;
        const char* merged;
    } cases[] = {
        {"", ""},
        {"{", "{"},
        {"}", "}"},
        {"a{b", "a{b"},             // no "}" after it
        {"a{}b", "a{}b"},           // an empty pair
        {"{}{}{", "{}{}{"},
        {"a}b{", "a}b{"},           // the "}" stands before it
        {"}{1}", "}1"},             // a "}" before does not spoil a pair after
        {"{}{1}", "{}1"},
        {"{1}}", "1}"},
        {"{1}{", "1{"},
        {"{2}{}{3}", "2{}3"},
        {"a{b{2}c", "ac"},          // the first "}" closes: "b{2" is an expression in error
        {"{{{{", "{{{{"},
        {"}}}}{}", "}}}}{}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MergeOne(c.line), QString::fromUtf8(c.merged)) << c.line;
}

TEST(Merger, LinesWithoutExpressionsAreCopiedAtTheFirstMergeOnly)
{
    TQRMerger merger;
    merger.SetOrgLines(Lines({"plain", "", "text"}));
    merger.Prepare();
    EXPECT_TRUE(merger.Prepared());
    EXPECT_TRUE(merger.Expressions().empty());
    merger.Merge();
    EXPECT_EQ(Texts(merger.GetMergedLines()), QStringList({"plain", "", "text"}));
    merger.SetOrgLines(Lines({"changed"}));
    merger.Merge();
    EXPECT_EQ(Texts(merger.GetMergedLines()), QStringList({"plain", "", "text"}));

    // A new run starts afresh.
    merger.UnPrepare();
    merger.Prepare();
    merger.Merge();
    EXPECT_EQ(Texts(merger.GetMergedLines()), QStringList({"changed"}));

    // Without lines the merger stays unprepared and merges to no lines.
    TQRMerger empty;
    empty.Prepare();
    EXPECT_FALSE(empty.Prepared());
    empty.Merge();
    ASSERT_NE(empty.GetMergedLines(), nullptr);
    EXPECT_EQ(empty.GetMergedLines()->Count(), 0);
    empty.SetOrgLines(Lines({"{1}"}));
    empty.Prepare();
    empty.Prepare();  // preparing again replaces the expressions
    empty.Merge();
    EXPECT_EQ(Texts(empty.GetMergedLines()), QStringList({"1"}));
}

} // namespace
