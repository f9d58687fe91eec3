// The registry's limits and its large trees: keys deeper than 512 levels or with names longer
// than 255 characters are left out and named, the rest read or merged; trees at the limit are
// read, compared, copied and written without recursion; keys of many siblings are found by
// name whatever their case, before and after removals.
#include "platform/win/RegistryMerge.h"
#include "platform/win/RegistryStore.h"

#include "tests/common/RegistryTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds registry text and key paths at, just past and far past the depth and name limits, and
// sends them through three routes: parsing text directly, merging an export, and the store reading
// its own file. keyLine makes the text that goes in and keyPath the list that looks up what came
// out, so the two must count levels alike. Parsing and merging report dropped keys through a list
// the caller passes, the store through one that is taken from it. The last test needs no text: it
// fills a single node with 2000 subkeys and values and checks lookups across removals.
const QByteArray Header = "Windows Registry Editor Version 5.00\n\n";

// A key line `levels` deep (the root counting), each name below the root `name`.
QByteArray keyLine(int levels, const QByteArray& name = "k")
{
    QByteArray path = "HKEY_CURRENT_USER";
    // Starts at 1 because the root is already the first level: 3 levels give
    // [HKEY_CURRENT_USER\k\k], and 1 gives the root alone.
    for (int i = 1; i < levels; ++i)
        path += '\\' + name;
    return '[' + path + "]\n";
}

// The same path as keyLine writes, as the list FindKey and CreateKey take: keyPath(3) is the root
// followed by two names.
QStringList keyPath(int levels, const QString& name = QStringLiteral("k"))
{
    QStringList path{QStringLiteral("HKEY_CURRENT_USER")};
    for (int i = 1; i < levels; ++i)
        path << name;
    return path;
}

} // namespace

TEST(RegistryLimits, KeysBeyondTheLimitsAreLeftOutAndNamedTheRestIsRead)
{
    const QByteArray text = Header + "[HKEY_CURRENT_USER\\Before]\n\"a\"=\"1\"\n\n" + keyLine(MaxRegistryKeyDepth)
                            + "\"deepest\"=\"kept\"\n\n" + keyLine(MaxRegistryKeyDepth + 1) + "\"v\"=\"gone\"\n\n"
                            + keyLine(40000) + "\"v\"=\"gone\"\n\n" + keyLine(3, QByteArray(255, 'n')) + "\"v\"=\"kept\"\n\n"
                            + keyLine(3, QByteArray(256, 'n')) + "\"v\"=\"gone\"\n\n"
                            + "[HKEY_CURRENT_USER\\After]\n\"b\"=dword:00000002\n";
    QStringList leftOut;
    const TRegistryTree tree = ParseRegistryText(text, QStringLiteral("limits.reg"), &leftOut);

    // Fatal on a wrong count, since the checks below index the list.
    ASSERT_EQ(leftOut.size(), 3);
    EXPECT_TRUE(leftOut[0].startsWith(QStringLiteral("line 9: [HKEY_CURRENT_USER\\k\\k"))) << leftOut[0].toStdString();
    EXPECT_TRUE(leftOut[0].endsWith(QStringLiteral("lies 513 levels deep, more than the 512 a key may"))) << leftOut[0].toStdString();
    EXPECT_TRUE(leftOut[1].endsWith(QStringLiteral("lies 40000 levels deep, more than the 512 a key may")));
    EXPECT_LT(leftOut[1].size(), 300) << "a long path is cut short in the message";
    EXPECT_TRUE(leftOut[2].endsWith(QStringLiteral("has a name of 256 characters, more than the 255 a key's name may")));

    const TRegKeyNode* deepest = tree.FindKey(keyPath(MaxRegistryKeyDepth));
    ASSERT_NE(deepest, nullptr);
    // The 513-level key shares all its first 512 levels with this one, so a child here would mean
    // that part of the refused key had been attached.
    EXPECT_TRUE(deepest->SubKeys().empty());
    EXPECT_NE(deepest->FindValue(QStringLiteral("deepest")), nullptr);
    EXPECT_NE(tree.FindKey(keyPath(3, QString(255, u'n'))), nullptr);
    // Looks for the first of the two long names, not the last, so a parent made before the key was
    // refused would be found too.
    EXPECT_EQ(tree.FindKey(keyPath(2, QString(256, u'n'))), nullptr) << "nothing of a left-out key is made";
    EXPECT_NE(tree.FindKey({QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Before")}), nullptr);
    EXPECT_NE(tree.FindKey({QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("After")}), nullptr);

    // The tree at the limit goes round: written, read again, compared and copied.
    const QByteArray written = FormatRegistryText(tree);
    QStringList again;
    const TRegistryTree back = ParseRegistryText(written, QStringLiteral("written.reg"), &again);
    EXPECT_TRUE(again.isEmpty());
    EXPECT_EQ(back, tree);
    TRegistryTree copy = back;
    // Changes only a value at the 512th level, from "kept" to "x", so the comparison sees a
    // difference only if it goes all the way down. It also shows that the copy shares no data with
    // the tree it came from.
    copy.CreateKey(keyPath(MaxRegistryKeyDepth)).SetValue(QStringLiteral("deepest"), REG_SZ, RegistryTextData(QStringLiteral("x")));
    EXPECT_FALSE(copy == tree);

    // Nothing beyond the limits can be made either.
    EXPECT_THROW(copy.CreateKey(keyPath(MaxRegistryKeyDepth + 1)), ERegistryException);
    EXPECT_THROW(copy.CreateKey(keyPath(2, QString(256, u'x'))), ERegistryException);
}

TEST(RegistryLimits, AMergeLeavesOutWhatTheRegistryCannotHoldAndMergesTheRest)
{
    testsupport::ScopedRegistryFile registry;
    const QByteArray text = Header + keyLine(32000) + "\"v\"=\"gone\"\n\n" + "[HKEY_CURRENT_USER\\Software\\Kept]\n\"a\"=\"1\"\n";
    QStringList leftOut;
    // The answer counts merged values: "a" is counted, while "v" under the 32000-level key is not.
    EXPECT_EQ(MergeRegistryExport(text, QStringLiteral("deep.reg"), &leftOut), 1);
    ASSERT_EQ(leftOut.size(), 1);
    EXPECT_TRUE(leftOut[0].startsWith(QStringLiteral("line 3: ")));
    const auto tree = RegistryStore::Snapshot();
    EXPECT_NE(tree->FindKey({QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software"), QStringLiteral("Kept")}), nullptr);
    // Even the first level of the dropped path is absent, so no chain of empty parents is left in
    // the store.
    EXPECT_EQ(tree->FindKey(keyPath(2)), nullptr);
    EXPECT_TRUE(RegistryStore::TakeKeysLeftOut().empty()) << "what a merge leaves out, it names itself";
}

TEST(RegistryLimits, TheStoreNamesTheKeysItsFileHoldsBeyondTheLimits)
{
    testsupport::ScopedRegistryFile registry;
    registry.seed(Header + keyLine(600) + "\"v\"=\"gone\"\n\n[HKEY_CURRENT_USER\\Kept]\n\"a\"=\"1\"\n");
    EXPECT_NE(RegistryStore::Snapshot()->FindKey({QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Kept")}), nullptr);
    // Adding a key makes the store write its file again from the tree it holds, which lacks the
    // 600-level key; the check of the file's text below depends on this write.
    RegistryStore::Modify([](TRegistryTree& t) { t.CreateKey({QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("New")}); });
    EXPECT_FALSE(registry.contents().contains("\\k\\k")) << "the write leaves the key out of the file";
    // Taking the list also empties it, which the last line of the test confirms, so a second
    // caller gets nothing.
    const std::vector<TRegistryKeyLeftOut> leftOut = RegistryStore::TakeKeysLeftOut();
    ASSERT_EQ(leftOut.size(), 1u) << "named once, though the file was written since";
    EXPECT_EQ(leftOut[0].Line, 3);
    EXPECT_EQ(leftOut[0].Limit, TRegistryKeyLeftOut::TLimit::Depth);
    EXPECT_TRUE(leftOut[0].Text().startsWith(QStringLiteral("line 3: ")));
    EXPECT_TRUE(RegistryStore::TakeKeysLeftOut().empty());
}

// Many siblings are found by name in any case, and stay findable as they are removed and added.
TEST(RegistryLimits, ManySiblingsAreFoundByNameInAnyCase)
{
    TRegKeyNode key(QStringLiteral("history"));
    for (int i = 0; i < 2000; ++i) {
        key.AddSubKey(QStringLiteral("Entry%1").arg(i));
        // Four bytes make up a REG_DWORD. The cast keeps only the low byte of i, so the data
        // repeats every 256 values; the test looks at names, not at data.
        key.SetValue(QStringLiteral("Value%1").arg(i), REG_DWORD, QByteArray(4, char(i)));
    }
    // Adding a name that differs only in case answers the node already there, so the addresses
    // match and the count stays at 2000.
    EXPECT_EQ(&key.AddSubKey(QStringLiteral("ENTRY7")), key.FindSubKey(QStringLiteral("entry7")));
    EXPECT_EQ(key.SubKeys().size(), 2000u);
    EXPECT_EQ(key.SubKeys()[7].Name, QStringLiteral("Entry7")) << "the first case is kept";
    // Removes 0, 3, 6 and so on up to 1998: 667 of each kind go and 1333 stay. The names are given
    // in another case than they were added in.
    for (int i = 0; i < 2000; i += 3) {
        EXPECT_TRUE(key.RemoveSubKey(QStringLiteral("entry%1").arg(i)));
        EXPECT_TRUE(key.RemoveValue(QStringLiteral("VALUE%1").arg(i)));
    }
    for (int i = 0; i < 2000; ++i) {
        const bool kept = i % 3 != 0;
        ASSERT_EQ(key.FindSubKey(QStringLiteral("eNtRy%1").arg(i)) != nullptr, kept) << i;
        ASSERT_EQ(key.FindValue(QStringLiteral("value%1").arg(i)) != nullptr, kept) << i;
        if (kept) {
            EXPECT_EQ(key.FindSubKey(QStringLiteral("ENTRY%1").arg(i))->Name, QStringLiteral("Entry%1").arg(i));
        }
    }
    // Down to a few: the scan takes over from the index and finds the same.
    while (key.SubKeys().size() > 3)
        key.RemoveSubKey(key.SubKeys().front().Name);
    // Compares addresses rather than names, so the lookup must answer the very element in the
    // list.
    for (const TRegKeyNode& sub : key.SubKeys())
        EXPECT_EQ(key.FindSubKey(sub.Name.toUpper()), &sub);
    const TRegKeyNode copy = key;
    EXPECT_EQ(copy, key);
    // value1 outlived the removals because 1 is not a multiple of 3. Finding it in lower case
    // shows that lookup ignoring case works in a copy as well.
    EXPECT_NE(copy.FindValue(QStringLiteral("value1")), nullptr);
}
