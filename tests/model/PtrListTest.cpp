// The owned pointer lists: growth, insertion and removal at the edges, ownership, the exact
// heap sort and the range search over runs of equal keys.
#include "model/PtrList.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// An item that counts its live instances, so tests see every delete and every leak.
struct Probe {
    explicit Probe(int key, int tag = 0) : Key(key), Tag(tag) { ++Alive; }
    ~Probe() { --Alive; }
    // Without copies, Alive is an exact count of constructed and not yet destroyed probes, and a
    // list can only move pointers around.
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    int Key;
    // Not seen by the comparisons. It tells items with equal keys apart, mostly by the order in
    // which they were added.
    int Tag;
    static inline int Alive = 0;
    // The list's default ordering calls these two static functions of the item type. Precedes is
    // strict: of two equal keys neither comes before the other.
    static bool Precedes(const Probe& a, const Probe& b) { return a.Key < b.Key; }
    static bool Equals(const Probe& a, const Probe& b) { return a.Key == b.Key; }
};

// Newest first, as a list ordered by descending key.
struct Descending {
    // Passed as the second template argument in place of the item's own functions. Both must
    // describe the same order, or a search would not agree with the sort.
    static bool Precedes(const Probe& a, const Probe& b) { return a.Key > b.Key; }
    static bool Equals(const Probe& a, const Probe& b) { return a.Key == b.Key; }
};

using ProbeList = typSortedPtrList<Probe>;

// The counter is reset first, so a leak in one test does not fail the next. TearDown runs after
// the test body's lists and stack probes are gone, so anything but zero is an item never freed or
// freed twice.
class PtrListTest : public ::testing::Test {
protected:
    void SetUp() override { Probe::Alive = 0; }
    void TearDown() override { EXPECT_EQ(Probe::Alive, 0) << "items leaked or freed twice"; }
};

// A slot emptied without compacting reads as -999, a key that no test uses, so holes can be
// written into the expected lists.
std::vector<int> keys(const ProbeList& list)
{
    std::vector<int> out;
    for (const Probe* p : list)
        out.push_back(p ? p->Key : -999);
    return out;
}

// After a sort this gives the original positions: tags 1, 2, 0 mean that the item added first now
// comes last.
std::vector<int> tags(const ProbeList& list)
{
    std::vector<int> out;
    for (const Probe* p : list)
        out.push_back(p ? p->Tag : -999);
    return out;
}

// Numbers the tags from 0 again on each call. It uses plain Add, so a filled list counts as
// unsorted until it is sorted.
void fill(ProbeList& list, std::initializer_list<int> ks)
{
    int tag = 0;
    for (int k : ks)
        list.Add(new Probe(k, tag++));
}

// No storage exists before the first add; then it grows by GrowBy whenever it is full, so seven
// items with a step of 3 take 3, 6 and then 9 slots. A step of 0 is replaced by 1024 on the first
// growth.
TEST_F(PtrListTest, GrowsLinearlyByTheGrowStep)
{
    struct Case {
        std::int32_t growBy;
        int adds;
        std::int32_t capacity;
        std::int32_t growByAfter;
    };
    const Case cases[] = {
        {1024, 0, 0, 1024},    {1024, 1, 1024, 1024}, {1024, 1024, 1024, 1024},
        {1024, 1025, 2048, 1024}, {0, 1, 1024, 1024},  {3, 7, 9, 3},
    };
    for (const Case& c : cases) {
        ProbeList list;
        list.GrowBy = c.growBy;
        for (int i = 0; i < c.adds; ++i)
            ASSERT_EQ(list.Add(new Probe(i, i)), i);
        SCOPED_TRACE(testing::Message() << "growBy " << c.growBy << ", adds " << c.adds);
        EXPECT_EQ(list.GetCount(), c.adds);
        EXPECT_EQ(list.GetCapacity(), c.capacity);
        EXPECT_EQ(list.GrowBy, c.growByAfter);
        for (int i = 0; i < c.adds; ++i)
            ASSERT_EQ(list[i]->Tag, i);
        // GetSlot reaches past Count up to the capacity, and those slots must be null after every
        // growth.
        for (int i = c.adds; i < c.capacity; ++i)
            ASSERT_EQ(list.GetSlot(i), nullptr) << "unused slot " << i;
    }
}

TEST_F(PtrListTest, GrowthThatCannotBeCountedFailsWithoutChangingTheList)
{
    ProbeList list;
    // With a step of 1 the first item fills the storage, so the next add is forced to grow. One
    // slot plus INT32_MAX more cannot be held in a 32-bit count.
    list.GrowBy = 1;
    list.Add(new Probe(1));
    list.GrowBy = INT32_MAX;
    // Lives on the stack: a failed Add must not take ownership, or the list's destructor would
    // delete it.
    Probe extra(2);
    EXPECT_THROW(list.Add(&extra), std::bad_alloc);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetCapacity(), 1);
    EXPECT_EQ(list[0]->Key, 1);
}

// The return values tell the refusals apart: a null item gives -1 from Add and 0 from Insert, a
// bad index gives -1 from Insert and false from Delete. An index equal to Count is a valid place
// to insert, but nothing can be deleted or read there.
TEST_F(PtrListTest, NullItemsAndBadIndexesChangeNothing)
{
    ProbeList list;
    fill(list, {1, 2});
    list.Sorted = true;
    Probe outsider(9);  // refused items stay the caller's
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(list.Insert(2, nullptr), 0);
    EXPECT_EQ(list.Insert(1, nullptr), 0);
    EXPECT_EQ(list.Insert(3, &outsider), -1);
    EXPECT_EQ(list.Insert(-1, &outsider), -1);
    EXPECT_FALSE(list.Delete(2));
    EXPECT_FALSE(list.Delete(-1));
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_EQ(keys(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(list.GetCapacity(), 1024);
    EXPECT_TRUE(list.Sorted);
}

TEST_F(PtrListTest, InsertsAndDeletesAtTheEdges)
{
    struct Case {
        const char* what;
        std::vector<int> start;
        // Inserting always uses a new item with key 7. A hole keeps its slot, so Count stays 3
        // after deleting without compacting.
        int op;  // 0 insert, 1 delete compacting, 2 delete leaving a hole
        int index;
        std::vector<int> expected;  // -999 for an empty slot
    };
    const Case cases[] = {
        {"insert at the front", {1, 2, 3}, 0, 0, {7, 1, 2, 3}},
        {"insert in the middle", {1, 2, 3}, 0, 2, {1, 2, 7, 3}},
        {"insert at Count appends", {1, 2, 3}, 0, 3, {1, 2, 3, 7}},
        {"insert into an empty list", {}, 0, 0, {7}},
        {"delete the first", {1, 2, 3}, 1, 0, {2, 3}},
        {"delete the last", {1, 2, 3}, 1, 2, {1, 2}},
        {"delete the only item", {1}, 1, 0, {}},
        {"delete without compacting", {1, 2, 3}, 2, 1, {1, -999, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeList list;
        for (int k : c.start)
            list.Add(new Probe(k));
        // Set by hand even where the keys end up out of order: the flag is the caller's claim, and
        // the list does not check it.
        list.Sorted = true;
        if (c.op == 0) {
            EXPECT_EQ(list.Insert(c.index, new Probe(7), false), 1);
            EXPECT_TRUE(list.Sorted) << "insert without marking keeps Sorted";
        } else {
            EXPECT_TRUE(list.Delete(c.index, c.op == 1));
            EXPECT_EQ(list.Sorted, c.op == 1) << "only a hole clears Sorted";
        }
        EXPECT_EQ(keys(list), c.expected);
        // Holes own nothing, so they are taken off: {1, -999, 3} has three slots but only two live
        // items.
        EXPECT_EQ(Probe::Alive, static_cast<int>(c.expected.size()) - std::count(c.expected.begin(), c.expected.end(), -999));
        const std::int32_t n = list.GetCount();
        // Compacting must also clear the slot that becomes free, or the moved last pointer would
        // be left there a second time.
        EXPECT_EQ(list.GetSlot(n), nullptr) << "the slot after the last is null";
    }
}

TEST_F(PtrListTest, AddAndInsertClearSortedOnlyWhenAsked)
{
    ProbeList list;
    list.Sorted = true;
    // The last argument says whether the call marks the list as unsorted. Passing false is for
    // callers that know the order still holds.
    list.Add(new Probe(1), false);
    EXPECT_TRUE(list.Sorted);
    list.Insert(0, new Probe(2), true);
    EXPECT_FALSE(list.Sorted);
    list.Sorted = true;
    list.Add(new Probe(3));
    EXPECT_FALSE(list.Sorted) << "appending marks the list unsorted by default";
}

TEST_F(PtrListTest, ClearKeepsStorageAndSortedAndFreesOwnedItems)
{
    ProbeList list;
    // Three items with a step of 2 need two growths, which gives the capacity of 4 checked below.
    // An empty list is trivially in order, so Sorted may stay true.
    list.GrowBy = 2;
    fill(list, {5, 6, 7});
    list.EnsureSorted();
    list.Clear();
    EXPECT_EQ(Probe::Alive, 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCapacity(), 4);
    EXPECT_TRUE(list.Sorted);
    EXPECT_EQ(list.GetSlot(0), nullptr);
    fill(list, {1, 2, 3, 4});
    EXPECT_EQ(list.GetCapacity(), 4) << "refilling reuses the storage";
}

TEST_F(PtrListTest, ListThatOwnsNothingFreesNothing)
{
    Probe a(1), b(2), c(3);
    {
        // False means that the list does not own its items. Each way of dropping one is then tried
        // on stack objects: deleting with and without compacting, clearing, and destroying the
        // list with an item still inside.
        ProbeList view(false);
        view.Add(&a);
        view.Add(&b);
        view.Add(&c);
        view.Delete(0);
        view.Delete(0, false);
        view.Clear();
        view.Add(&a);
    }  // destroying the view must leave the stack items alone (ASan would see a bad free)
    EXPECT_EQ(Probe::Alive, 3);
}

TEST_F(PtrListTest, EnsureSortedDropsHolesThenSortsOnce)
{
    ProbeList list;
    fill(list, {4, 3, 2, 1});
    // The keys become 4, hole, 2, hole. Count still includes the holes, and EnsureSorted has to
    // remove them first, because the comparisons take references and cannot be given a null item.
    list.Delete(1, false);
    list.Delete(3, false);
    EXPECT_EQ(list.GetCount(), 4);
    list.EnsureSorted();
    EXPECT_EQ(keys(list), (std::vector<int>{2, 4}));
    EXPECT_EQ(list.GetSlot(2), nullptr);
    EXPECT_TRUE(list.Sorted);
    // A list already marked sorted is not sorted again.
    list.Insert(0, new Probe(9), false);
    // The 9 was put in front without marking the list, so Sorted is still true and the wrong order
    // stays. A caller that passes false wrongly gets no correction here.
    list.EnsureSorted();
    EXPECT_EQ(keys(list), (std::vector<int>{9, 2, 4}));
}

TEST_F(PtrListTest, SortOrdersAnyInput)
{
    // A fixed seed makes every run use the same keys. Six possible values over as many as 40 items
    // give many duplicates, and lengths 0 and 1 cover lists with nothing to sort.
    std::mt19937 random(7);
    for (int n = 0; n <= 40; ++n) {
        ProbeList list;
        std::vector<int> expected;
        for (int i = 0; i < n; ++i) {
            const int k = static_cast<int>(random() % 6);
            expected.push_back(k);
            list.Add(new Probe(k, i));
        }
        list.Sort();
        std::sort(expected.begin(), expected.end());
        // Only keys are compared, since std::sort promises no order among equals; the next test
        // pins that down for the list's own sort.
        ASSERT_EQ(keys(list), expected) << "n = " << n;
    }
}

TEST_F(PtrListTest, EqualKeysEndWhereTheHeapSortLeavesThem)
{
    // Which of several equal items a search returns first depends on these exact moves.
    ProbeList three;
    // Equal items do not move while the heap is built. Tag 0 then goes from the root to the last
    // slot, tag 2 takes the root and goes to the middle, and tag 1 remains in front. The sort is
    // therefore not stable.
    fill(three, {5, 5, 5});
    three.Sort();
    EXPECT_EQ(tags(three), (std::vector<int>{1, 2, 0}));

    // Of two equal children the left one moves up.
    ProbeList children;
    // The left 5, tag 1, rises to the root and is placed last. Had the right one risen, the tags
    // would end as 0, 1, 2.
    fill(children, {1, 5, 5});
    children.Sort();
    EXPECT_EQ(tags(children), (std::vector<int>{0, 2, 1}));

    ProbeList duplicates;
    fill(duplicates, {100, 100, 50});
    duplicates.EnsureSorted();
    EXPECT_EQ(tags(duplicates), (std::vector<int>{2, 1, 0}));
    Probe key(100);
    std::int32_t first = -5, last = -5;
    ASSERT_TRUE(duplicates.FindRange(&key, first, last));
    EXPECT_EQ(duplicates[first]->Tag, 1) << "the first of the run is the second one added";

    ProbeList two;
    fill(two, {2, 1});
    two.Sort();
    EXPECT_EQ(keys(two), (std::vector<int>{1, 2}));
}

// For a key that is present, the results are the first and last index of its run. For an absent
// key they are the neighbours around the gap: 4 gives 1 and 2, between the 3 and the first 5. The
// second number is thus the insertion index, from 0 before all items up to Count after them.
TEST_F(PtrListTest, FindRangeGivesRunsAndInsertionPoints)
{
    ProbeList list;
    fill(list, {1, 3, 5, 5, 5, 7, 9});
    list.EnsureSorted();
    struct Case {
        int key;
        bool found;
        std::int32_t first;
        std::int32_t last;
    };
    const Case cases[] = {
        {5, true, 2, 4},  {1, true, 0, 0},   {9, true, 6, 6},    {0, false, -1, 0},
        {10, false, 6, 7}, {4, false, 1, 2}, {6, false, 4, 5},   {2, false, 0, 1},
    };
    for (const Case& c : cases) {
        Probe key(c.key);
        std::int32_t first = -100, last = -100;
        EXPECT_EQ(list.FindRange(&key, first, last), c.found) << "key " << c.key;
        EXPECT_EQ(first, c.first) << "key " << c.key;
        EXPECT_EQ(last, c.last) << "key " << c.key;
    }

    ProbeList empty;
    Probe key(1);
    // An empty list leaves both results untouched, so a caller cannot take an insertion index from
    // them and has to treat this case by itself.
    std::int32_t first = 42, last = 43;
    EXPECT_FALSE(empty.FindRange(&key, first, last));
    EXPECT_EQ(first, 42);
    EXPECT_EQ(last, 43);
}

TEST_F(PtrListTest, FindRangeSpansTheWholeRunWhereverTheSearchLands)
{
    // Tries every position and length of a run in lists of one to nine items, 165 combinations, so
    // the binary search meets the run at its start, middle and end. Zeros stand before the run and
    // nines after it.
    for (int n = 1; n <= 9; ++n) {
        for (int start = 0; start < n; ++start) {
            for (int len = 1; start + len <= n; ++len) {
                ProbeList list;
                for (int i = 0; i < n; ++i)
                    list.Add(new Probe(i < start ? 0 : i < start + len ? 5 : 9));
                list.EnsureSorted();
                Probe key(5);
                std::int32_t first = -1, last = -1;
                ASSERT_TRUE(list.FindRange(&key, first, last));
                ASSERT_EQ(first, start) << n << " items, run " << start << "+" << len;
                ASSERT_EQ(last, start + len - 1) << n << " items, run " << start << "+" << len;
            }
        }
    }
}

// An insertion goes in front of the run of equal keys, so the newest of them comes first: the
// fives end with tags 4, 1, 0. Adding and then sorting would not promise this order.
TEST_F(PtrListTest, AddSortedGoesBeforeItsEquals)
{
    ProbeList list;
    EXPECT_EQ(list.AddSorted(new Probe(5, 0)), 0) << "the first item of an empty list";
    EXPECT_TRUE(list.Sorted);
    list.AddSorted(new Probe(5, 1));
    list.AddSorted(new Probe(9, 2));
    list.AddSorted(new Probe(1, 3));
    list.AddSorted(new Probe(5, 4));
    EXPECT_EQ(keys(list), (std::vector<int>{1, 5, 5, 5, 9}));
    EXPECT_EQ(tags(list), (std::vector<int>{3, 4, 1, 0, 2}));

    // Items appended with Add are sorted before the sorted insertion.
    list.Add(new Probe(0, 5));
    // The Add before this cleared Sorted. Without sorting first, the binary search would run over
    // an unordered list and could choose a wrong place.
    list.AddSorted(new Probe(2, 6));
    EXPECT_EQ(keys(list), (std::vector<int>{0, 1, 2, 5, 5, 5, 9}));
    EXPECT_TRUE(list.Sorted);
}

TEST_F(PtrListTest, DescendingOrderPutsTheLargestFirst)
{
    typSortedPtrList<Probe, Descending> view;
    for (int day : {1, 3, 2, 3})
        view.AddSorted(new Probe(day));
    std::vector<int> got;
    for (const Probe* p : view)
        got.push_back(p->Key);
    EXPECT_EQ(got, (std::vector<int>{3, 3, 2, 1}));
    Probe key(2);
    std::int32_t first = 0, last = 0;
    EXPECT_TRUE(view.FindRange(&key, first, last));
    EXPECT_EQ(first, 2);
    Probe late(4);
    // Before and after follow the ordering and not the size of the key: 4 is the largest, so it
    // belongs in front of everything and gives -1 and 0.
    EXPECT_FALSE(view.FindRange(&late, first, last));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, 0);
}

// Text keys order by UTF-16 code unit: capitals before small letters, a prefix first.
struct TextItem {
    UnicodeString Key;
    // Compares plain code unit values, independent of language settings, so the order is the same
    // on every system.
    static bool Precedes(const TextItem& a, const TextItem& b) { return CompareStr(a.Key, b.Key) < 0; }
    static bool Equals(const TextItem& a, const TextItem& b) { return CompareStr(a.Key, b.Key) == 0; }
};

TEST_F(PtrListTest, TextKeysSortByCodeUnit)
{
    typSortedPtrList<TextItem> list;
    // U+FF41, the full-width small a, sorts last because its code is far above that of "b"; a
    // language-aware comparison could place it next to "a".
    for (const char16_t* k : {u"b", u"B", u"a", u"ab", u"", u"\uFF41", u"A"})
        list.Add(new TextItem{QString::fromUtf16(k)});
    list.EnsureSorted();
    QStringList got;
    for (const TextItem* item : list)
        got << item->Key;
    EXPECT_EQ(got, (QStringList{"", "A", "B", "a", "ab", "b", QString::fromUtf16(u"\uFF41")}));
}

} // namespace
