// Item rows that the grid of the page cannot show: they count in the totals on every paper, and
// printing, preview and PDF say which rows the paper leaves out and may be called off.
#include "MainWindowSupport.h"
#include "PrintTestSupport.h"
#include "WindowSystemSupport.h"

#include "app/FormatDialogs.h"
#include "app/LeftOutRows.h"
#include "model/DocFileLimits.h"
#include "platform/gui/Clipboard.h"
#include "tests/common/PdfTools.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using apptest::MainWindow;

namespace {

const QStringList PortraitA4 = {QStringLiteral("ファイル(&F)"), QStringLiteral("用紙選択(&P)"), QStringLiteral("A4縦")};
const QStringList LandscapeA4 = {QStringLiteral("ファイル(&F)"), QStringLiteral("用紙選択(&P)"), QStringLiteral("A4横")};

// The main window with twelve rows typed on A4 portrait: item "品n", quantity n, price 100.
struct TwelveRows : MainWindow {
    TwelveRows()
    {
        for (int r = 1; r <= 12; ++r) {
            typeCell(r, 1, QStringLiteral("品%1").arg(r), true);
            typeCell(r, 2, QString::number(r));
            typeCell(r, 4, QStringLiteral("100"));
        }
    }
    int shownRows() const { return grid()->RowCount() - grid()->FixedRows(); }
    // A total field as the page shows it: a rebuilt page fills the fields without separators.
    QString shown(const char* name) const { return field(name)->GetDispStr(); }
};

// The main window driven with the mouse and keys: rows set in 表の設定, lines pasted from a
// spreadsheet with Ctrl+V on the first item row.
struct PastingWindow : apptest::UserWindow {
    // Sets the grid's rows through the object menu's 表の設定, as a user does.
    void setRows(int rows)
    {
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            TGridPropertyForm* dialog = TGridPropertyForm::Instance(form.get());
            if (!dialog->Widget()->isVisible())
                return;
            answer.stop();
            dialog->RowNumEdit->SetText(QString::number(rows));
            QTest::mouseClick(dialog->FormatBtn->Widget(), Qt::LeftButton);
        });
        answer.start(20);
        ASSERT_TRUE(popupPick(onObject("Grid"), {QStringLiteral("表の設定")}));
        ASSERT_EQ(grid()->RowCount(), rows);
    }
    // Pastes `lines` lines "Rn, 品n, n, 個, 100" with Ctrl+V on the first item row.
    void paste(int lines)
    {
        QString text;
        for (int n = 1; n <= lines; ++n)
            text += QStringLiteral("R%1\t品%1\t%1\t個\t100\r\n").arg(n);
        Clipboard()->SetAsText(text);
        const TRect cell = grid()->CellRect(0, 1);
        clickOn(onWindow(grid()->Widget(), QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2)));
        QTest::keyClick(window(), Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    }
    QString shown(const char* name) const { return field(name)->GetDispStr(); }
};

} // namespace

TEST(RowsLeftOut, LinesPastedBelowTheGridAreKeptCountedAndNamedBeforeOutput)
{
    if (!testsupport::PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    PastingWindow w;
    w.setRows(50);
    // 52 lines on the 49 item rows: 1 + 2 + ... + 52 = 1378 pieces at 100.
    w.paste(52);
    EXPECT_EQ(w.grid()->GetCellText(1, 49), QStringLiteral("品49"));
    EXPECT_EQ(w.shown("SubtotalEdit"), QStringLiteral("137,800"));
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();

    // Before output the question names the three rows the grid cannot show.
    const QString pdf = w.path(QStringLiteral("out.pdf"));
    w.answers.push_back({pdf});
    w.boxes.Answer(IDNO);
    w.clickOn(w.onButton(w.form->PDFBtn));
    ASSERT_EQ(w.boxTexts().size(), 1);
    EXPECT_TRUE(w.boxTexts().at(0).contains(QStringLiteral("[50～52行目]"))) << w.boxTexts().at(0).toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    // Kept with the kind: fewer rows and back show them again, the totals all along.
    w.setRows(20);
    EXPECT_EQ(w.shown("SubtotalEdit"), QStringLiteral("137,800"));
    w.setRows(50);
    ASSERT_TRUE(w.menuBarPick(QStringLiteral("ファイル(F)"), {QStringLiteral("用紙選択(P)"), QStringLiteral("A4横")}));
    ASSERT_TRUE(w.menuBarPick(QStringLiteral("ファイル(F)"), {QStringLiteral("用紙選択(P)"), QStringLiteral("A4縦")}));
    EXPECT_EQ(Document.CurrentData().Rows[51]->ItemName, QStringLiteral("品52"));
    EXPECT_EQ(w.shown("SubtotalEdit"), QStringLiteral("137,800"));
}

TEST(RowsLeftOut, PastedLinesAppearWhenTheGridGrowsAndThosePastTheLastRowAKindHoldsAreNamed)
{
    PastingWindow w;
    // 14 item rows: lines 15 and 16 wait below the grid, typed figures made plain.
    w.paste(16);
    EXPECT_EQ(w.shown("SubtotalEdit"), QStringLiteral("13,600"));
    w.setRows(20);
    EXPECT_EQ(w.grid()->GetCellText(1, 16), QStringLiteral("品16"));
    EXPECT_EQ(w.grid()->GetCellText(5, 16), QStringLiteral("1600"));
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();

    // A kind holds so many rows; lines past them are named, not dropped without a word.
    w.paste(MaxDocRows + 2);
    ASSERT_EQ(w.boxTexts().size(), 1);
    EXPECT_TRUE(w.boxTexts().at(0).contains(QStringLiteral("10000～10001行目"))) << w.boxTexts().at(0).toStdString();
    EXPECT_EQ(Document.CurrentData().Rows.GetCount(), MaxDocRows);
    EXPECT_EQ(Document.CurrentData().Rows[MaxDocRows - 1]->ItemName, QStringLiteral("品9999"));
}

TEST(RowsLeftOut, TotalsCountEveryRowAcrossAPaperChangeAndBack)
{
    TwelveRows w;
    // 1 + 2 + ... + 12 = 78 pieces at 100.
    EXPECT_EQ(w.shown("SubtotalEdit"), QStringLiteral("7,800"));

    w.chooseMenu(LandscapeA4);
    ASSERT_EQ(w.shownRows(), 11);
    EXPECT_EQ(w.shown("SubtotalEdit"), QStringLiteral("7,800"));
    // An edit on the smaller grid still counts row 12.
    w.typeCell(1, 2, QStringLiteral("2"));
    EXPECT_EQ(w.shown("SubtotalEdit"), QStringLiteral("7,900"));
    EXPECT_EQ(w.shown("TaxEdit"), QStringLiteral("790"));
    EXPECT_EQ(w.shown("MoneyEdit"), QStringLiteral("¥8,690"));

    w.chooseMenu(PortraitA4);
    EXPECT_EQ(w.grid()->GetCellText(1, 12), QStringLiteral("品12"));
    EXPECT_EQ(w.shown("SubtotalEdit"), QStringLiteral("7,900"));
    EXPECT_EQ(w.shown("TotalEdit"), QStringLiteral("8,690"));
    // Rows below the grid are rounded as the grid would show them.
    w.chooseMenu(LandscapeA4);
    Document.CurrentData().Rows[11]->Amount = 1200.75L;
    w.typeCell(1, 2, QStringLiteral("1"));
    EXPECT_EQ(w.shown("SubtotalEdit"), QStringLiteral("7,800"));
}

TEST(RowsLeftOut, OutputAsksWhichRowsThePaperLeavesOutAndNoCallsItOff)
{
    if (!testsupport::PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    TwelveRows w;
    w.typeCell(13, 1, QStringLiteral("品13"), true);
    w.typeCell(14, 1, QStringLiteral("  "));
    w.chooseMenu(LandscapeA4);

    // No: nothing asked further, nothing written or printed.
    const QString pdf = w.path(QStringLiteral("out.pdf"));
    w.answers.push_back({pdf});
    w.boxes.Answer(IDNO);
    w.click(w.form->PDFBtn);
    ASSERT_EQ(w.boxTexts().size(), 1);
    const QString question = w.boxTexts().at(0);
    EXPECT_TRUE(question.contains(QStringLiteral("[12～13行目]"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("「表の設定」"))) << question.toStdString();
    EXPECT_TRUE(w.dialogs.empty());
    EXPECT_FALSE(QFile::exists(pdf));
    const QString printed = w.path(QStringLiteral("printed.pdf"));
    {
        const apptest::ScopedPdfPrinter printer(printed);
        w.boxes.Answer(IDNO);
        w.form->PrintBtnClick(w.form.get());
    }
    EXPECT_EQ(w.boxTexts().size(), 2);
    EXPECT_FALSE(QFile::exists(printed));

    // Yes: the PDF holds the rows the grid shows, and the totals of all rows.
    w.boxes.Answer(IDYES);
    w.click(w.form->PDFBtn);
    ASSERT_TRUE(QFile::exists(pdf));
    QString text = testsupport::PdfPageText(pdf, 1);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.contains(QStringLiteral("品11"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("品12"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("¥8,580"))) << text.toStdString();

    // A grid that shows every row asks nothing.
    w.chooseMenu(PortraitA4);
    const int before = int(w.boxTexts().size());
    w.answers.push_back({w.path(QStringLiteral("portrait.pdf"))});
    w.click(w.form->PDFBtn);
    EXPECT_EQ(int(w.boxTexts().size()), before);
    EXPECT_TRUE(QFile::exists(w.path(QStringLiteral("portrait.pdf"))));
}

TEST(RowsLeftOut, RowsAreNamedInRuns)
{
    struct Case {
        std::vector<int> rows;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{12}, "12行目"},
        {{12, 13, 14}, "12～14行目"},
        {{12, 14, 15, 20}, "12行目、14～15行目、20行目"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowNumbersText(c.rows), QString::fromUtf8(c.text)) << c.text;

    // Blank rows are no content; any text or figure is.
    typDocData data;
    for (int i = 0; i < 5; ++i)
        data.Rows.Add(new typDocRow);
    data.Rows[2]->Unit = QStringLiteral(" \t");
    data.Rows[3]->UnitPrice = 0;
    data.Rows[4]->ItemName = QStringLiteral("x");
    EXPECT_EQ(RowsLeftOut(data, 2), (std::vector<int>{4, 5}));
    EXPECT_EQ(RowsLeftOut(data, 5), std::vector<int>{});
}
