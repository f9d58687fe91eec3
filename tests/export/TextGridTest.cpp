// How the grid-type filters turn positions into columns and lines: texts close together share a
// number, far apart they get their own, the first to arrive wins a cell, nothing at or above the
// paper's edge is written; and how a character cell is sized from the report's font.
#include "ExportRun.h"

#include "report/export/text/QRAbstractExportFilter.h"
#include "report/export/text/QRPositions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records each stored page as its line and column counts and its cells, line by line.
class GridFilter : public TQRAbstractExportFilter {
public:
    using TQRAbstractExportFilter::TQRAbstractExportFilter;
    void StorePage() override
    {
        QStringList cells;
        for (int line = 1; line <= FLineCount; ++line)
            for (int column = 1; column <= FColCount; ++column)
                cells << GetText(column, line);
        pages.push_back({FLineCount, FColCount, cells.join(u'|')});
    }
    struct Stored {
        int lines;
        int columns;
        QString cells;
    };
    std::vector<Stored> pages;
};

} // namespace

TEST(TextGrid, PositionsBecomeColumnsAndLines)
{
    using exporttest::Text;
    const struct {
        const char* what;
        exporttest::Page page;
        int lines;
        int columns;
        const char* cells;
    } cases[] = {
        {"an empty page", {}, 0, 0, ""},
        {"positions rounding to one tenth share a column",
         {{100.4, 50, "a"}, {99.6, 80, "b"}}, 2, 1, "a|b"},
        {"0.1 to 0.4 mm apart: both in the first one's column, the other's left empty",
         {{104, 50, "a"}, {100, 80, "b"}}, 2, 2, "|a||b"},
        {"0.1 to 0.4 mm apart, the left one first: one column",
         {{100, 50, "a"}, {104, 80, "b"}}, 2, 1, "a|b"},
        {"more than 0.4 mm apart: a column each",
         {{100, 50, "a"}, {105, 50, "b"}}, 1, 2, "a|b"},
        {"columns and lines are numbered by place, not arrival",
         {{500, 90, "d"}, {100, 90, "c"}, {500, 20, "b"}, {100, 20, "a"}}, 2, 2, "a|b|c|d"},
        {"one cell twice: the first to arrive",
         {{100, 50, "first"}, {100, 50, "second"}}, 1, 1, "first"},
        {"at or above the paper's edge: number 0, never written",
         {{0, 50, "left"}, {-20, 50, "off"}, {100, 0, "top"}, {100, 50, "in"}}, 1, 1, "in"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        GridFilter filter(dir.filePath(QStringLiteral("grid")));
        exporttest::Run(filter, {c.page});
        ASSERT_EQ(filter.pages.size(), 2u) << c.what << ": before the first page, then the page";
        EXPECT_EQ(filter.pages[0].lines, 0) << c.what;
        EXPECT_EQ(filter.pages[1].lines, c.lines) << c.what;
        EXPECT_EQ(filter.pages[1].columns, c.columns) << c.what;
        EXPECT_EQ(filter.pages[1].cells, QString::fromUtf8(c.cells)) << c.what;
        EXPECT_FALSE(filter.FActive) << c.what;
    }
}

TEST(TextGrid, ManyThousandLinesAreNumberedInOrder)
{
    // A streaming report sends everything as one page.
    TQRPositions positions;
    positions.BeginUpdate();
    for (int i = 20000; i >= 1; --i)
        positions.Add(i * 10.0 + 0.3);
    positions.Add(53.0);  // its own number, but it looks up to 50.3, which came first
    positions.EndUpdate();
    EXPECT_EQ(positions.NewPosition(10.3), 1);
    EXPECT_EQ(positions.NewPosition(50.3), 5);
    EXPECT_EQ(positions.NewPosition(53.0), 5);
    EXPECT_EQ(positions.NewPosition(60.3), 7);
    EXPECT_EQ(positions.NewPosition(200000.3), 20001);
    EXPECT_EQ(positions.NewPosition(-3), 0);
}

TEST(TextGrid, CharacterCellFollowsTheFontAndAZeroSizeCountsAsTenPoints)
{
    QTemporaryDir dir;
    const struct {
        int points;
        Extended cell;
    } cases[] = {{10, 35.277777777777778}, {20, 70.555555555555556}, {0, 35.277777777777778}, {-4, 35.277777777777778}};
    for (const auto& c : cases) {
        TFont font;
        font.SetName(QStringLiteral("IPAGothic"));
        font.SetSize(c.points);
        GridFilter filter(dir.filePath(QStringLiteral("cell")));
        filter.Start(2100, 2970, &font);
        EXPECT_NEAR(filter.FCharHeight, c.cell, 1e-9) << c.points;
        EXPECT_EQ(filter.FLineCount, qRound(double(2970 / c.cell))) << c.points;
        filter.Finish();
    }
}

TEST(TextGrid, AFileThatCannotBeCreatedIsNamedAtStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/out.csv"));
    GridFilter filter(path);
    exporttest::ExpectStartNamesUnwritableFile(filter, path);
}
