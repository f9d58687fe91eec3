// The input history: order, de-duplication, the pick list and the round trip through "INPUT".
#include "model/InputHistory.h"

#include "model/RegIni.h"
#include "platform/rtl/DateUtils.h"
#include "tests/common/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

using testsupport::ScopedRegistryFile;

QString u16(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// A history with a clock the test moves by hand; the real clock comes back afterwards.
class InputHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The function holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is gone.
        SetClockSource([this] { return now_; });
    }
    void TearDown() override { SetClockSource({}); }
    // The day is fixed, so only the time of day orders the entries: at(9, 0, 0) stands for the
    // stamp 20240131090000.
    void at(int hour, int minute, int second) { now_ = EncodeDate(2024, 1, 31) + EncodeTime(hour, minute, second, 0); }
    // Gives the pick list of one field. The list starts with a stale line to show that GetTexts
    // replaces its contents; if it only appended, the comparisons would fail.
    QStringList texts(const QString& key)
    {
        TStringList list;
        list.Add("stale line");
        history_.GetTexts(key, &list);
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << list[i];
        return out;
    }

    typInputHistory history_;
    TDateTime now_ = 0;
};

// In the stored values these two keys read "NameEdit" and "ItemEdit".
const QString Name = QString::fromUtf16(InputKeyName);
const QString Subject = QString::fromUtf16(InputKeySubject);

TEST_F(InputHistoryTest, PickListIsNewestFirstAndAReusedTextMovesUp)
{
    at(9, 0, 0);
    history_.AddEntry(Name, "B");
    at(9, 0, 1);
    history_.AddEntry(Name, "A");
    at(9, 0, 2);
    history_.AddEntry(Name, "C");
    history_.AddEntry(Name, "");  // nothing recorded
    EXPECT_EQ(texts(Name), QStringList({"C", "A", "B"}));

    at(10, 0, 0);
    history_.AddEntry(Name, "B");
    EXPECT_EQ(texts(Name), QStringList({"B", "C", "A"}));
    EXPECT_EQ(history_.GetCount(), 3) << "a reused text keeps one entry";
    // The index follows neither insertion nor time: B was entered first and used last, yet stands
    // between A and C. Only GetTexts orders by use.
    ASSERT_EQ(history_[1]->InputText, "B");
    // The entry carries the time of its latest use, not of its first.
    EXPECT_EQ(history_[1]->TimeStamp.toStdString(), "20240131100000");
}

TEST_F(InputHistoryTest, FieldsKeepSeparateListsAndTextsCompareExactly)
{
    at(9, 0, 0);
    history_.AddEntry(Name, u16(u"株式会社テスト"));
    at(9, 0, 1);
    history_.AddEntry(Subject, u16(u"株式会社テスト"));
    at(9, 0, 2);
    history_.AddEntry(Name, u16(u"ABC"));
    at(9, 0, 3);
    history_.AddEntry(Name, u16(u"abc"));
    at(9, 0, 4);
    // The fourth entry for this field: upper case, lower case and full-width forms count as
    // different texts.
    history_.AddEntry(Name, u16(u"ＡＢＣ"));
    EXPECT_EQ(texts(Name), QStringList({u16(u"ＡＢＣ"), "abc", "ABC", u16(u"株式会社テスト")}));
    EXPECT_EQ(texts(Subject), QStringList({u16(u"株式会社テスト")}));
    // An unknown field gives an empty list, with the stale line gone as well.
    EXPECT_TRUE(texts("Other").isEmpty());

    history_.DeleteEntry(Name, u16(u"株式会社テスト"));
    // Deleting a text that is not there, or an empty one, changes nothing.
    history_.DeleteEntry(Name, "missing");
    history_.DeleteEntry(Name, "");
    EXPECT_EQ(texts(Name), QStringList({u16(u"ＡＢＣ"), "abc", "ABC"}));
    EXPECT_EQ(texts(Subject), QStringList({u16(u"株式会社テスト")})) << "only the named field loses it";
}

TEST_F(InputHistoryTest, TextsOfOneSecondComeInDescendingTextOrder)
{
    // The clock stands still for all four, and a stamp goes no finer than the second, so the text
    // alone decides. They are entered out of order to show that insertion order plays no part.
    at(12, 30, 45);
    for (const char* t : {"b", "d", "a", "c"})
        history_.AddEntry(Name, t);
    EXPECT_EQ(texts(Name), QStringList({"d", "c", "b", "a"}));
}

TEST_F(InputHistoryTest, EveryTextSurvivesSaveAndLoad)
{
    ScopedRegistryFile file;
    // Commas, quotes and line breaks could be taken for the syntax of the stored line, and some
    // characters lie outside the code page. Each text has to come back exactly.
    const QStringList samples = {
        u16(u"株式会社テスト"),
        "a,b,,c",
        "  leading and trailing  ",
        "say \"hi\"",
        "\"",
        "\"\"",
        "ends with \"",
        "\",\"",
        "line\nbreak",
        u16(u"outside the code page: \U0001F600 ①"),
        QString(5000, QChar(u'長')),
    };
    int second = 0;
    for (const QString& s : samples) {
        at(8, 0, second++);
        // The counter has already moved on in the line above, so the first text goes to Name, the
        // second to Subject, and so on in turn.
        history_.AddEntry(second % 2 ? Name : Subject, s);
    }
    ASSERT_TRUE(history_.Save());

    // A second, empty object, so that whatever it holds can only have come from the saved values.
    typInputHistory loaded;
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(loaded.GetCount(), history_.GetCount());
    // The values are saved under newly made GUID names, so the order they are read in says
    // nothing. Sorting comes before the comparison by index.
    loaded.EnsureSorted();
    for (int i = 0; i < history_.GetCount(); ++i) {
        EXPECT_EQ(loaded[i]->FieldKey, history_[i]->FieldKey);
        EXPECT_EQ(loaded[i]->InputText, history_[i]->InputText);
        EXPECT_EQ(loaded[i]->TimeStamp, history_[i]->TimeStamp);
    }
}

TEST_F(InputHistoryTest, SavedValuesHaveNewGuidNamesAndTheFormerFormat)
{
    ScopedRegistryFile file;
    at(12, 30, 45);
    history_.AddEntry(Name, u16(u"株式会社テスト"));
    ASSERT_TRUE(history_.Save());
    TStringList first;
    LGRegIni().ReadSectionValues("INPUT", &first);
    ASSERT_EQ(first.Count(), 1);
    // Three quoted fields: the key, the text and the time of use as year, month, day, hour, minute
    // and second.
    EXPECT_EQ(first.ValueFromIndex(0), u16(u"\"NameEdit\",\"株式会社テスト\",\"20240131123045\""));
    const QRegularExpression guid("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
    EXPECT_TRUE(guid.match(first.Names(0)).hasMatch()) << first.Names(0).toStdString();

    ASSERT_TRUE(history_.Save());
    TStringList second;
    LGRegIni().ReadSectionValues("INPUT", &second);
    // Saving again replaces the section. The count stays at one while the name changes, so the
    // earlier value must be gone.
    ASSERT_EQ(second.Count(), 1);
    EXPECT_NE(second.Names(0), first.Names(0));

    history_.DeleteEntry(Name, u16(u"株式会社テスト"));
    ASSERT_TRUE(history_.Save());
    EXPECT_FALSE(LGRegIni().SectionExists("INPUT")) << "an empty history leaves no section";
}

TEST_F(InputHistoryTest, LoadSkipsMalformedAndForeignValuesAndKeepsTheRest)
{
    ScopedRegistryFile file;
    // B and E are not text, and C, D and G have fewer than three fields; these are skipped. A
    // fourth field, as in F, is ignored, and H shows that the quotes may be absent.
    file.seed("Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\INPUT]\n"
              "\"{A}\"=\"\\\"NameEdit\\\",\\\"good\\\",\\\"20240101000000\\\"\"\n"
              "\"{B}\"=dword:00000001\n"
              "\"{C}\"=\"\\\"NameEdit\\\",\\\"two fields\\\"\"\n"
              "\"{D}\"=\"no quotes or commas\"\n"
              "\"{E}\"=hex:01,02\n"
              "\"{F}\"=\"\\\"ItemEdit\\\",\\\"four\\\",\\\"20240102000000\\\",\\\"extra\\\"\"\n"
              "\"{G}\"=\"\"\n"
              "\"{H}\"=\"NameEdit,unquoted,20240103000000\"\n"
              // The same text twice (two files laid over each other): one entry, the later use.
              "\"{I}\"=\"\\\"NameEdit\\\",\\\"good\\\",\\\"20240104000000\\\"\"\n");
    ASSERT_TRUE(history_.Load());
    // "good" comes first through its second stamp, 4 January, which is later than the 3 January of
    // "unquoted". With the stamp of A, 1 January, it would come last.
    EXPECT_EQ(texts(Name), QStringList({"good", "unquoted"}));
    EXPECT_EQ(texts(Subject), QStringList({"four"}));
}

} // namespace
