// String lists: the members the document model and the settings rely on.
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// Checks how a string list splits and joins text, looks up name=value entries, sorts, guards its
// indexes and owns objects, each test on lists of its own. The ownership tests attach objects that
// raise a shared int when constructed and lower it when destroyed, so the int tells how many are
// still alive. That int has to be declared before the list, because the list's destructor still
// reaches it through the objects it frees.
class Counted : public TObject {
public:
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() override { --*alive_; }

private:
    int* alive_;
};

TEST(TStringList, TextSplitsOnEveryLineBreak)
{
    TStringList list;
    list.SetText(QStringLiteral("a\r\nb\nc\rd\r\n\r\ne"));
    // A carriage return with its line feed is one break, so the lines are a, b, c, d, an empty one
    // and e. Text() then ends each line with CRLF, the last one too, though the input had no break
    // after e.
    ASSERT_EQ(list.Count(), 6);
    EXPECT_EQ(list[4], QString());
    EXPECT_EQ(list.Text(), QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\ne\r\n"));
    list.SetText(QString());
    EXPECT_EQ(list.Count(), 0);
}

TEST(TStringList, NamesAndValues)
{
    TStringList list;
    list.Add(QStringLiteral("PAPER_SIZE=A4P"));
    list.Add(QStringLiteral("ZOOM=Z100"));
    // Names are matched without regard to case.
    EXPECT_EQ(list.Values(QStringLiteral("zoom")), QStringLiteral("Z100"));
    EXPECT_EQ(list.Names(0), QStringLiteral("PAPER_SIZE"));
    list.SetValue(QStringLiteral("ZOOM"), QStringLiteral("Z60"));
    EXPECT_EQ(list[1], QStringLiteral("ZOOM=Z60"));
    // Setting an empty value removes the whole entry, so the count falls from 2 to 1.
    list.SetValue(QStringLiteral("PAPER_SIZE"), QString());
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("PAPER_SIZE")), -1);
}

TEST(TStringList, CommaTextRoundTrip)
{
    TStringList list;
    for (const char* s : {"plain", "two words", "", "a,b", "say \"hi\"", "株式会社"})
        list.Add(QString::fromUtf8(s));
    TStringList back;
    back.SetCommaText(list.CommaText());
    ASSERT_EQ(back.Count(), list.Count());
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(back[i], list[i]) << i;
}

TEST(TStringList, SortedListFindsAndRefusesDuplicates)
{
    TStringList list;
    list.SetSorted(true);
    for (const char* s : {"b", "A", "c", "a"})
        list.Add(QString::fromLatin1(s));
    EXPECT_EQ(list.Count(), 3);  // "a" equals "A" without case
    int index = -1;
    EXPECT_TRUE(list.Find(QStringLiteral("C"), &index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.Find(QStringLiteral("bb"), &index));
    // On a miss the index is the place for insertion: in A, b, c the text "bb" belongs before c,
    // at 2.
    EXPECT_EQ(index, 2);
    list.Duplicates = dupError;
    EXPECT_THROW(list.Add(QStringLiteral("B")), Exception);
}

TEST(TStringList, IndexOutOfBoundsRaises)
{
    TStringList list;
    list.Add(QStringLiteral("x"));
    EXPECT_THROW(list.Get(1), Exception);
    EXPECT_THROW(list.Get(-1), Exception);
    EXPECT_THROW(list.Delete(1), Exception);
    // An index equal to the count is valid for Insert, where it appends, but not for Get or
    // Delete.
    EXPECT_NO_THROW(list.Insert(1, QStringLiteral("y")));
}

TEST(TStringList, AddStringsOfItselfDoublesTheList)
{
    TStringList list;
    list.Add(QStringLiteral("a"));
    list.Add(QStringLiteral("b"));
    // The source grows while it is read, so the copying has to stop at the two entries present at
    // the start.
    list.AddStrings(list);
    EXPECT_EQ(list.Text(), QStringLiteral("a\r\nb\r\na\r\nb\r\n"));
}

TEST(TStringList, OwnedObjectsAreFreedOnceEach)
{
    int alive = 0;
    {
        TStringList list(true);
        list.AddObject(QStringLiteral("a"), new Counted(&alive));
        list.AddObject(QStringLiteral("b"), new Counted(&alive));
        list.AddObject(QStringLiteral("c"), new Counted(&alive));
        list.Delete(0);
        EXPECT_EQ(alive, 2);
        // The replaced object is freed as the new one comes in, so the count stays at 2.
        list.PutObject(0, new Counted(&alive));
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);
}

TEST(TStringList, AddObjectOnASortedListKeepsTheExistingEntry)
{
    int alive = 0;
    TStringList list(true);
    list.SetSorted(true);
    auto* first = new Counted(&alive);
    list.AddObject(QStringLiteral("a"), first);
    auto* second = new Counted(&alive);
    // The ignored duplicate yields the index of the entry already there, and the caller still owns
    // the object it passed.
    const int index = list.AddObject(QStringLiteral("A"), second);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.GetObject(0), first);
    EXPECT_EQ(list.Count(), 1);
    delete second;  // the list did not take it
}

} // namespace
