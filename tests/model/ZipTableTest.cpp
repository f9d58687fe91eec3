// The postal-code table: reading zip.csv, exact lookups, and the preparation of typed codes.
#include "model/Globals.h"
#include "model/ZipTable.h"
#include "platform/win/ProgramPath.h"

#include "platform/rtl/CodePage.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>

namespace {

QString u16(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Writes UTF-16 text as the table file holds it: code page 932 bytes.
QString writeTable(const QTemporaryDir& dir, const QString& text, const QString& name = "zip.csv")
{
    const QString path = dir.path() + "/" + name;
    EXPECT_TRUE(testsupport::writeFile(path, UnicodeToAnsi(text)));
    return path;
}

struct Address {
    QString part1, part2, part3;
};

// The lookup's answer, or nullopt; the out texts start as a marker that a miss must keep.
std::optional<Address> lookup(typZipTable& table, const QString& code)
{
    Address a{"keep1", "keep2", "keep3"};
    if (!LookupZipCode(table, code, a.part1, a.part2, a.part3)) {
        EXPECT_EQ(a.part1 + a.part2 + a.part3, "keep1keep2keep3") << "a miss changed the results";
        return std::nullopt;
    }
    return a;
}

TEST(ZipTable, ReadsFourFieldLinesAndSkipsTheRest)
{
    QTemporaryDir dir;
    const QString longTown = QString(3000, QChar(u'町'));
    const QString text = u16(u"1000001,東京都,千代田区,千代田\r\n"
                             u"\"1000002\",\"東京都\",\"千代田区\",\"皇居外苑\"\n"
                             u"0600000,北海道,札幌市中央区\n"              // three fields
                             u"0600001,北海道,札幌市中央区,北一条西,余分\n"  // five fields
                             u"\n"
                             u"\r\n"
                             u"9999999,\"A,B\",\"C\"\"D\",E\r\n"
                             u"5550000,大阪府,大阪市,") + longTown + u16(u"\r\n"
                             u"1234567,last,line,no LF");
    const QString path = writeTable(dir, text);
    typZipTable table;
    ASSERT_TRUE(LoadZipTableFile(table, path));
    EXPECT_EQ(table.GetCount(), 5);

    const struct {
        const char* code;
        std::optional<Address> expected;
    } cases[] = {
        {"1000001", Address{u16(u"東京都"), u16(u"千代田区"), u16(u"千代田")}},  // CR stripped
        {"1000002", Address{u16(u"東京都"), u16(u"千代田区"), u16(u"皇居外苑")}},
        {"9999999", Address{"A,B", "C\"D", "E"}},
        {"5550000", Address{u16(u"大阪府"), u16(u"大阪市"), longTown}},  // a long line is kept whole
        {"1234567", Address{"last", "line", "no LF"}},
        {"0600000", std::nullopt},
        {"0600001", std::nullopt},
        {"100-0001", std::nullopt},  // codes are compared exactly
        {" 1000001", std::nullopt},
        {"１０００００１", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto got = lookup(table, QString::fromUtf8(c.code));
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->part1, c.expected->part1);
            EXPECT_EQ(got->part2, c.expected->part2);
            EXPECT_EQ(got->part3, c.expected->part3);
        }
    }
}

TEST(ZipTable, DuplicateCodesGiveTheFirstOfTheirRunInTheSortedTable)
{
    QTemporaryDir dir;
    QString text;
    // Equal codes scattered among others, so the heap sort moves them around.
    for (int i = 0; i < 40; ++i) {
        text += QString("%1,p%2,,\n").arg(7000000 + (i * 7919) % 97).arg(i);
        if (i % 5 == 0)
            text += QString("3333333,dup%1,,\n").arg(i);
    }
    typZipTable table;
    ASSERT_TRUE(LoadZipTableFile(table, writeTable(dir, text)));
    const auto got = lookup(table, "3333333");
    ASSERT_TRUE(got);
    ASSERT_TRUE(table.Sorted);

    // The table is in code order, and the answer is the run's first entry.
    int first = -1;
    for (int i = 0; i < table.GetCount(); ++i) {
        if (i > 0) {
            EXPECT_LE(CompareStr(table[i - 1]->Code, table[i]->Code), 0);
        }
        if (first < 0 && table[i]->Code == "3333333")
            first = i;
    }
    ASSERT_GE(first, 0);
    EXPECT_EQ(got->part1, table[first]->Part1);
    EXPECT_EQ(table[first + 7]->Code, "3333333");  // all eight are one run
}

TEST(ZipTable, MissingFileKeepsTheTableAndAnEmptyTableFindsNothing)
{
    QTemporaryDir dir;
    typZipTable table;
    Address a{"keep1", "keep2", "keep3"};
    EXPECT_FALSE(LookupZipCode(table, "1000001", a.part1, a.part2, a.part3));
    EXPECT_FALSE(table.Sorted) << "an empty table is not sorted by a lookup";

    ASSERT_TRUE(LoadZipTableFile(table, writeTable(dir, "1000001,a,b,c\n")));
    EXPECT_FALSE(LoadZipTableFile(table, dir.path() + "/absent.csv"));
    EXPECT_FALSE(LoadZipTableFile(table, dir.path()));  // a folder is no table
    EXPECT_TRUE(lookup(table, "1000001"));

    // Reloading replaces the entries rather than adding to them.
    ASSERT_TRUE(LoadZipTableFile(table, writeTable(dir, "2000002,x,y,z\n")));
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_FALSE(lookup(table, "1000001"));
}

// What no table can be is not read: a file longer than any table, a pipe in the table's place,
// and a line longer than any address, which is skipped whole; the table keeps what it held.
TEST(ZipTable, WhatNoTableCanBeIsNotRead)
{
    QTemporaryDir dir;
    typZipTable table;
    ASSERT_TRUE(LoadZipTableFile(table, writeTable(dir, "1000001,a,b,c\n")));
    const QString huge = writeTable(dir, "2000002,x,y,z\n", "huge.csv");
    ASSERT_TRUE(QFile(huge).resize(qint64(1) << 31));  // a hole: no disk is spent
    const QString pipe = dir.filePath("pipe.csv");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const testsupport::ReadCount read = testsupport::readBy([&] {
        EXPECT_FALSE(LoadZipTableFile(table, huge));
        EXPECT_FALSE(LoadZipTableFile(table, pipe));  // returns at once, waiting for no writer
    });
    ASSERT_GE(read.calls, 0) << "the kernel counts no reads of this process";
    EXPECT_EQ(read.calls, 0) << "refused unread";
    EXPECT_TRUE(lookup(table, "1000001"));

    const QString overlong = QString("5550000,a,b,") + QString(int(MaxZipLineBytes), QChar('x'));
    ASSERT_TRUE(LoadZipTableFile(table, writeTable(dir, "3000003,a,b,c\n" + overlong + "\n4000004,d,e,f\n" + overlong)));
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_TRUE(lookup(table, "3000003"));
    EXPECT_TRUE(lookup(table, "4000004"));
    EXPECT_FALSE(lookup(table, "5550000"));
}

TEST(ZipTable, TheProgramReadsTheTableBesideItsExecutable)
{
    QTemporaryDir dir;
    writeTable(dir, u16(u"1000001,東京都,千代田区,千代田\n"));
    SetProgramFileNameOverride(dir.path() + "/ledgrin");
    ASSERT_TRUE(LoadZipTable());
    QString p1, p2, p3;
    EXPECT_TRUE(LookupZipCode("1000001", p1, p2, p3));
    EXPECT_EQ(p1 + p2 + p3, u16(u"東京都千代田区千代田"));

    SetProgramFileNameOverride(dir.path() + "/elsewhere/ledgrin");
    EXPECT_FALSE(LoadZipTable());
    EXPECT_TRUE(LookupZipCode("1000001", p1, p2, p3)) << "a failed load keeps the table";
    SetProgramFileNameOverride(QString());
    ClearZipTable(ZipTable);
    EXPECT_FALSE(LookupZipCode("1000001", p1, p2, p3));
}

TEST(ZipTable, TypedCodesAreTrimmedMadeHalfWidthAndKeepOnlyDigits)
{
    const struct {
        const char16_t* typed;
        const char* digits;
    } cases[] = {
        {u"1000001", "1000001"},
        {u"  100-0001\t", "1000001"},
        {u"１００－０００１", "1000001"},
        {u"〒100ー0001", "1000001"},
        {u"100 0001", "1000001"},
        {u"12345678", "12345678"},  // the caller rejects the wrong length
        {u"abc", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipCodeDigits(u16(c.typed)), c.digits) << QString::fromUtf16(c.typed).toStdString();
}

TEST(ZipTable, ShippedTableFindsChiyoda)
{
    const QString path = testsupport::sourcePath(QStringLiteral("build/bin/zip.csv"));
    if (!QFile::exists(path))
        GTEST_SKIP() << path.toStdString() << " is absent: run bash tools/make-zip-table.sh";
    typZipTable table;
    ASSERT_TRUE(LoadZipTableFile(table, path));
    EXPECT_GT(table.GetCount(), 100000);
    const auto got = lookup(table, "1000001");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->part1, u16(u"東京都"));
    EXPECT_EQ(got->part2, u16(u"千代田区"));
    EXPECT_EQ(got->part3, u16(u"千代田"));
    EXPECT_FALSE(lookup(table, "0000000"));
}

} // namespace

TEST(ZipTable, AFileInOrderNeedsNoSortAndOneOutOfOrderStillAnswersRight)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* text;
        bool inOrder;
    } cases[] = {
        {"in order, equal codes side by side", "0010000,a,,\n1000001,b,,\n1000001,c,,\n9990000,d,,\n", true},
        {"last line early", "0010000,a,,\n1000001,b,,\n9990000,d,,\n0500000,e,,\n", false},
        {"first line late", "9990000,d,,\n0010000,a,,\n1000001,b,,\n0500000,e,,\n", false},
        // Codes compare as text, not as numbers: "10" sorts before "9".
        {"numeric order is not text order", "9,n,,\n10,t,,\n", false},
        {"skipped lines do not count", "0010000,a,,\nbad line\n1000001,b,,\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        typZipTable table;
        ASSERT_TRUE(LoadZipTableFile(table, writeTable(dir, QString::fromLatin1(c.text))));
        EXPECT_EQ(table.Sorted, c.inOrder);
        // Every code of the file is found with its own address, sorted or not.
        for (const QString& line : QString::fromLatin1(c.text).split('\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(',');
            if (fields.size() != 4)
                continue;
            const auto got = lookup(table, fields[0]);
            ASSERT_TRUE(got) << fields[0].toStdString();
            if (fields[0] != "1000001") {
                EXPECT_EQ(got->part1, fields[1]);
            }
        }
        for (int i = 1; i < table.GetCount(); ++i) {
            EXPECT_LE(CompareStr(table[i - 1]->Code, table[i]->Code), 0) << "after a lookup the table is in order";
        }
        EXPECT_FALSE(lookup(table, "5000000"));
    }
    // In a file already in order the first of equal codes is the one the file gives first.
    typZipTable table;
    ASSERT_TRUE(LoadZipTableFile(table, writeTable(dir, QString::fromLatin1(cases[0].text))));
    EXPECT_EQ(lookup(table, "1000001")->part1, "b");
}
