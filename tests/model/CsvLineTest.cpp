// CSV line splitting: the quoting rules, in the ANSI and the UTF-16 form.
#include "model/CsvLine.h"
#include "model/TextConvert.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* what;
    std::u16string line;
    std::vector<std::u16string> fields;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.what;
}

class CsvRules : public ::testing::TestWithParam<SplitCase> {};

std::vector<std::u16string> wideFields(const std::u16string& line)
{
    std::vector<std::u16string> out;
    for (const QString& f : SplitCsvLine(FromU16(line)))
        out.push_back(ToU16(f));
    return out;
}

// The narrow form sees the same line in code page 932 and must give the same fields.
std::vector<std::u16string> narrowFields(const std::u16string& line)
{
    std::vector<std::u16string> out;
    for (const std::string& f : SplitCsvLineA(WideToAnsi(line)))
        out.push_back(AnsiToWide(f));
    return out;
}

TEST_P(CsvRules, BothFormsSplitAlike)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(wideFields(c.line), c.fields) << c.what;
    EXPECT_EQ(narrowFields(c.line), c.fields) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CsvRules,
    ::testing::Values(
        SplitCase{"empty line", u"", {}},
        SplitCase{"no separators", u"ＭＳ Ｐゴシック", {u"ＭＳ Ｐゴシック"}},
        SplitCase{"plain fields", u"ＭＳ 明朝,9,0,1,0,0", {u"ＭＳ 明朝", u"9", u"0", u"1", u"0", u"0"}},
        SplitCase{"comma at the end", u"a,", {u"a", u""}},
        SplitCase{"one comma", u",", {u"", u""}},
        SplitCase{"two commas in a row", u"a,,b", {u"a", u"", u"b"}},
        SplitCase{"quoted fields", u"\"作業\",\"x,y\",\"1\"", {u"作業", u"x,y", u"1"}},
        SplitCase{"space before an opening quote", u" \"a,b\",c", {u" a,b", u"c"}},
        SplitCase{"closing quote then space keeps quoting", u"\"a\" ,b\",c", {u"a ,b", u"c"}},
        SplitCase{"quote inside an unquoted field opens quoting", u"ab\"c,d\"e,f", {u"abc,de,f"}},
        SplitCase{"undoubled quote inside quotes is dropped", u"\"a\"b\",c", {u"ab", u"c"}},
        SplitCase{"empty quoted field", u"\"\",x", {u"", u"x"}},
        SplitCase{"doubled quote", u"\"say \"\"hi\"\"\",x", {u"say \"hi\"", u"x"}},
        SplitCase{"three quotes then a comma", u"\"a\"\"\",b", {u"a\"", u"b"}},
        SplitCase{"line ends while quoted", u"x,\"open, still", {u"x", u"open, still"}},
        SplitCase{"line end characters stay", u"a,b\r\n", {u"a", u"b\r\n"}},
        SplitCase{"blanks are not trimmed", u" a ,\tb ", {u" a ", u"\tb "}},
        SplitCase{"full-width comma and quote are ordinary", u"a，b＂c,d", {u"a，b＂c", u"d"}},
        SplitCase{"trail byte 0x5C is no special byte", u"\"ソ表\",\"能\"", {u"ソ表", u"能"}},
        SplitCase{"stored item row", u"\"作業\",\"保守作業\\r\\n4月分\",\"1\",\"10000\",\"10000\",\"式\"",
                  {u"作業", u"保守作業\\r\\n4月分", u"1", u"10000", u"10000", u"式"}}));

TEST(SplitCsvLine, CharacterOutsideTheCodePageSurvives)
{
    const auto fields = SplitCsvLine(QStringLiteral("\"NameEdit\",\"한국𠮷\",\"20240131123045\""));
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[1], QStringLiteral("한국𠮷"));
}

TEST(SplitCsvLine, LineEndsAtItsNul)
{
    EXPECT_EQ(SplitCsvLine(QString::fromUtf16(u"a,b\u0000,c", 6)).size(), 2u);
    EXPECT_EQ(SplitCsvLineA(std::string_view("a,b\0,c", 6)).size(), 2u);
    EXPECT_TRUE(SplitCsvLine(QString::fromUtf16(u"\u0000a", 2)).empty());
}

TEST(SplitCsvLine, LongFieldsAndManyFieldsHaveNoLimit)
{
    const QString big(10000, u'字');
    QString line = u'"' + big + QStringLiteral("\",");
    for (int i = 0; i < 3000; ++i)
        line += QString::number(i) + u',';
    const auto fields = SplitCsvLine(line);
    ASSERT_EQ(fields.size(), 3002u);
    EXPECT_EQ(fields[0], big);
    EXPECT_EQ(fields[2999], QStringLiteral("2998"));
    EXPECT_EQ(fields.back(), QString());

    const auto narrow = SplitCsvLineA(WideToAnsi(ToU16(line)));
    ASSERT_EQ(narrow.size(), 3002u);
    EXPECT_EQ(narrow[0].size(), 20000u);
}

} // namespace
