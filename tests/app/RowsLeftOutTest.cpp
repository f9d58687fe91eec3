// Item rows that the grid of the page cannot show: they count in the totals on every paper, and
// printing, preview and PDF say which rows the paper leaves out and may be called off.
#include "PageTestSupport.h"
#include "ViewTestSupport.h"

#include "app/LeftOutRows.h"
#include "common/PdfTools.h"
#include "platform/print/PdfFilePrinterBackend.h"
#include "platform/print/Printers.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using viewtest::ViewWindow;

namespace {

const QStringList PortraitA4 = {QStringLiteral("ファイル(&F)"), QStringLiteral("用紙選択(&P)"), QStringLiteral("A4縦")};
const QStringList LandscapeA4 = {QStringLiteral("ファイル(&F)"), QStringLiteral("用紙選択(&P)"), QStringLiteral("A4横")};

// The main window with twelve rows typed on A4 portrait: item "品n", quantity n, price 100.
struct TwelveRows : ViewWindow {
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

// Every printer object made while it lives prints to one PDF file.
struct PrinterWritingPdf {
    explicit PrinterWritingPdf(const QString& path)
    {
        SetPrinterBackendFactory([path] { return std::make_unique<TPdfFilePrinterBackend>(path); });
        SetPrinter(nullptr);
    }
    ~PrinterWritingPdf()
    {
        SetPrinterBackendFactory(nullptr);
        SetPrinter(nullptr);
    }
};

} // namespace

TEST(RowsLeftOut, TotalsCountEveryRowAcrossAPaperChangeAndBack)
{
    TwelveRows w;
    // 1 + 2 + ... + 12 = 78 pieces at 100.
    EXPECT_EQ(w.shown("SubtotalEdit"), QStringLiteral("7,800"));

    w.choose(LandscapeA4);
    ASSERT_EQ(w.shownRows(), 11);
    EXPECT_EQ(w.shown("SubtotalEdit"), QStringLiteral("7,800"));
    // An edit on the smaller grid still counts row 12.
    w.typeCell(1, 2, QStringLiteral("2"));
    EXPECT_EQ(w.shown("SubtotalEdit"), QStringLiteral("7,900"));
    EXPECT_EQ(w.shown("TaxEdit"), QStringLiteral("790"));
    EXPECT_EQ(w.shown("MoneyEdit"), QStringLiteral("¥8,690"));

    w.choose(PortraitA4);
    EXPECT_EQ(w.grid()->GetCellText(1, 12), QStringLiteral("品12"));
    EXPECT_EQ(w.shown("SubtotalEdit"), QStringLiteral("7,900"));
    EXPECT_EQ(w.shown("TotalEdit"), QStringLiteral("8,690"));
    // Rows below the grid are rounded as the grid would show them.
    w.choose(LandscapeA4);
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
    w.choose(LandscapeA4);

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
        PrinterWritingPdf printer(printed);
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
    w.choose(PortraitA4);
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
