// The print, preview and PDF commands on the real window offscreen: the page filled as a user
// fills it, the commands reached through the tool bar and the File menu, and what they produce
// read back with poppler and qpdf; printing goes to a printer that writes PDF files.
#include "MainWindowSupport.h"
#include "ModalTestSupport.h"
#include "PrintTestSupport.h"

#include "app/LedgrinPrintForm.h"
#include "app/PrintControls.h"
#include "controls/WinLabel.h"
#include "model/Catalogue.h"
#include "platform/gui/ToolBar.h"
#include "platform/print/FakePrinterBackend.h"
#include "platform/print/Printers.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/preview/QRStandardPreview.h"
#include "tests/common/PdfTools.h"
#include "tests/common/SmallDisk.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using apptest::MainWindow;
using apptest::ScopedPdfPrinter;
using apptest::squeezedText;
using namespace testsupport;

namespace {

const QString CannotWrite = QStringLiteral("PDFファイル[%1]の保存に失敗しました（%2）。");
// The File menu's print item.
const QStringList PrintItem = {QStringLiteral("ファイル(&F)"), QStringLiteral("印刷(&P)...")};

// The main window with a filled invoice: customer, subject, one item row and its totals.
struct PrintWindow : MainWindow {
    PrintWindow()
    {
        commitField("NameEdit", QStringLiteral("株式会社アクメ"));
        commitField("ItemEdit", QStringLiteral("部品納入"));
        typeCell(1, 1, QStringLiteral("六角ボルト"), true);
        typeCell(1, 2, QStringLiteral("3"));
        typeCell(1, 4, QStringLiteral("1200"));
    }
};

} // namespace

TEST(PrintCommand, ThePdfButtonWritesTheFilledPageAsOneA4Page)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    PrintWindow w;
    const QString file = w.pdf();

    ASSERT_EQ(w.dialogs.size(), 1u);
    EXPECT_TRUE(w.dialogs[0].Options.Contains(ofOverwritePrompt)) << "an existing file is not replaced unasked";
    EXPECT_TRUE(w.boxTexts().isEmpty());
    QString report;
    ASSERT_TRUE(QpdfCheck(file, &report)) << report.toStdString();
    const QString info = PdfInfo(file);
    EXPECT_EQ(PdfPageCount(info), 1);
    EXPECT_EQ(PdfPageSize(info), QSize(595, 842));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Producer:\\s+Ledgrin")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Ledgrin")))) << info.toStdString();
    const QString text = squeezedText(file);
    for (const char* expected : {"請求書", "株式会社アクメ", "部品納入", "六角ボルト", "品目名", "数量", "単価", "3,600", "360", "3,960", "¥3,960"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
    // Japanese in the IPA faces, each embedded as a subset.
    const QStringList fonts = PdfFonts(file);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& f : fonts) {
        EXPECT_TRUE(f.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+IPA\\S+ CID TrueType Identity-H yes$"))))
            << f.toStdString();
    }
    EXPECT_EQ(LedgrinPrintForm, nullptr) << "the run's form is gone";
}

TEST(PrintCommand, PrintAndF4PrintToTheDefaultPrinterWithoutADialog)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    PrintWindow w;
    const QString printed = w.path(QStringLiteral("printed.pdf"));
    const ScopedPdfPrinter printer(printed);
    // The menu item, then F4's road (the window itself as the sender).
    const std::function<void()> roads[] = {
        [&] { EXPECT_NE(w.chooseMenu(PrintItem), nullptr); },
        [&] { w.form->PrintBtnClick(w.form.get()); },
    };
    for (const auto& road : roads) {
        QFile::remove(printed);
        road();
        EXPECT_TRUE(w.dialogs.empty()) << "no dialog before printing";
        EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
        ASSERT_TRUE(QFileInfo::exists(printed));
        const QString info = PdfInfo(printed);
        EXPECT_EQ(PdfPageCount(info), 1);
        EXPECT_EQ(PdfPageSize(info), QSize(595, 842));
        const QString text = squeezedText(printed);
        for (const char* expected : {"請求書", "株式会社アクメ", "六角ボルト", "3,960"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
        EXPECT_EQ(LedgrinPrintForm, nullptr);
    }
}

TEST(PrintCommand, WithoutAPrinterPrintingSaysSoAndPreviewAndPdfStillWork)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    PrintWindow w;
    const ScopedFakePrinters noPrinters;
    EXPECT_NE(w.chooseMenu(PrintItem), nullptr);
    EXPECT_EQ(w.boxTexts(), QStringList{NoPrinterMessage()});
    EXPECT_EQ(LedgrinPrintForm, nullptr);
    EXPECT_FALSE(w.form->ResizeEnableBtn->Down());

    const QString file = w.pdf();
    EXPECT_EQ(PdfPageCount(PdfInfo(file)), 1);
}

TEST(PrintCommand, ThePdfButtonAsksThePrintSystemNothingWhilePrintingStillDoes)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    PrintWindow w;
    // Every printer object is made through this factory: the count tells whether the road went to
    // the print system (a slow answer from it would hold up every PDF).
    int printSystemsMade = 0;
    TFakePrinterBackend::Printer office;
    office.name = QStringLiteral("Office");
    const apptest::ScopedPrinters printers([&printSystemsMade, office] {
        ++printSystemsMade;
        return std::make_unique<TFakePrinterBackend>(std::vector{office});
    });
    for (int paper : {2, 1, 8}) {
        SCOPED_TRACE(PaperDefs[paper].Code.toStdString());
        Document.PaperIndex = paper;
        w.form->RebuildPage();
        const QString file = w.pdf(QStringLiteral("paper%1.pdf").arg(paper));
        QString report;
        ASSERT_TRUE(QpdfCheck(file, &report)) << report.toStdString();
        const QSizeF size = PdfPageSizeExact(file, 1);
        const bool landscape = paper == 1;
        EXPECT_NEAR(size.width(), (landscape ? 420 : paper == 8 ? 257 : 210) * 72 / 25.4, 1.0);
        EXPECT_NEAR(size.height(), (landscape ? 297 : paper == 8 ? 364 : 297) * 72 / 25.4, 1.0);
    }
    EXPECT_EQ(printSystemsMade, 0);
    EXPECT_TRUE(w.boxTexts().isEmpty());

    // Printing asks it, and finds the printer.
    EXPECT_NE(w.chooseMenu(PrintItem), nullptr);
    EXPECT_GT(printSystemsMade, 0);
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
}

TEST(PrintCommand, EveryPaperGivesItsOwnPageSizeOnThePdfAndPrintRoads)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    // Width and length in millimetres: the A sizes, A6 at its real size, B4 and B5 the JIS sheets
    // of the engine's paper table, on paper and in the PDF alike.
    const struct {
        int paper;
        double width, length;
        double printedWidth, printedLength;
    } cases[] = {
        {0, 297, 420, 297, 420},  {1, 420, 297, 420, 297},  {2, 210, 297, 210, 297},   {3, 297, 210, 297, 210},
        {4, 148, 210, 148, 210},  {5, 210, 148, 210, 148},  {6, 105, 148, 105, 148},   {7, 148, 105, 148, 105},
        {8, 257, 364, 257, 364},  {9, 364, 257, 364, 257},  {10, 182, 257, 182, 257},  {11, 257, 182, 257, 182},
    };
    PrintWindow w;
    const QString printed = w.path(QStringLiteral("printed.pdf"));
    const ScopedPdfPrinter printer(printed);
    for (const auto& c : cases) {
        SCOPED_TRACE(PaperDefs[c.paper].Code.toStdString());
        Document.PaperIndex = c.paper;
        w.form->RebuildPage();
        const QString file = w.pdf(QStringLiteral("paper%1.pdf").arg(c.paper));
        QStringList files{file};
        // The print road for a paper of each kind: a named size, the custom A6 both ways, B4 both ways.
        if (c.paper == 3 || c.paper == 6 || c.paper == 7 || c.paper == 8 || c.paper == 9) {
            QFile::remove(printed);
            w.form->PrintBtnClick(w.form.get());
            files << printed;
        }
        for (const QString& f : files) {
            EXPECT_EQ(PdfPageCount(PdfInfo(f)), 1) << f.toStdString();
            const QSizeF size = PdfPageSizeExact(f, 1);
            EXPECT_NEAR(size.width(), (f == file ? c.width : c.printedWidth) * 72 / 25.4, 1.0) << f.toStdString();
            EXPECT_NEAR(size.height(), (f == file ? c.length : c.printedLength) * 72 / 25.4, 1.0) << f.toStdString();
        }
    }
}

TEST(PrintCommand, ThePreviewButtonShowsOnePageOfTheDocumentsPaper)
{
    PrintWindow w;
    for (const int paper : {2, 6, 7}) {
        Document.PaperIndex = paper;
        w.form->RebuildPage();
        int pages = -1, width = 0, length = 0;
        apptest::whileModal<TQRStandardPreview>([&] { w.click(w.form->PrintBtn); }, [&](TQRStandardPreview* preview) {
            pages = preview->QRPrinter()->PageCount();
            width = preview->QRPrinter()->PaperWidthValue();
            length = preview->QRPrinter()->PaperLengthValue();
        });
        EXPECT_EQ(pages, 1) << paper;
        const QSize expected = paper == 2 ? QSize(2100, 2970) : paper == 6 ? QSize(1050, 1480) : QSize(1480, 1050);
        EXPECT_EQ(QSize(width, length), expected) << paper;
        EXPECT_EQ(LedgrinPrintForm, nullptr);
    }
    EXPECT_TRUE(w.dialogs.empty());
    EXPECT_TRUE(w.boxTexts().isEmpty());
}

TEST(PrintCommand, ACancelledDialogWritesNothingYetLeavesFormatEditingWithTheTextsStored)
{
    PrintWindow w;
    w.form->ResizeEnableBtn->SetDown(true);
    w.form->EditToolBar->SetVisible(true);
    w.commitField("NoEdit", QStringLiteral("第42号"));
    w.answers.push_back({QString(), true});
    w.click(w.form->PDFBtn);
    ASSERT_EQ(w.dialogs.size(), 1u);
    EXPECT_TRUE(QDir(w.dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(w.boxTexts().isEmpty());
    EXPECT_FALSE(w.form->ResizeEnableBtn->Down());
    EXPECT_FALSE(w.form->EditToolBar->Visible());
    EXPECT_EQ(Document.CurrentData().Number, QStringLiteral("第42号"));
    EXPECT_EQ(Document.CurrentData().CustomerName, QStringLiteral("株式会社アクメ"));
    EXPECT_EQ(LedgrinPrintForm, nullptr);
}

TEST(PrintCommand, AFileThatCannotBeWrittenIsNamedInFullAndWhatWasThereStays)
{
    PrintWindow w;
    ASSERT_TRUE(writeFile(w.path(QStringLiteral("plain")), "x"));
    ASSERT_TRUE(QDir(w.dir.path()).mkpath(QStringLiteral("folder.pdf/inner")));
    std::vector<std::pair<QString, int>> targets = {{w.path(QStringLiteral("plain/請求書 2026.pdf")), ENOTDIR},
                                                    {w.path(QStringLiteral("folder.pdf")), EISDIR}};
    // A read-only folder holding an earlier file (the superuser writes into it all the same).
    const QString readOnly = w.path(QStringLiteral("ro"));
    ASSERT_TRUE(QDir(w.dir.path()).mkpath(QStringLiteral("ro")));
    ASSERT_TRUE(writeFile(readOnly + QStringLiteral("/kept.pdf"), "old"));
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(readOnly).constData(), 0555);
        targets.emplace_back(readOnly + QStringLiteral("/kept.pdf"), EACCES);
    }
    for (const auto& [target, error] : targets) {
        const qsizetype before = w.boxTexts().size();
        w.answers.push_back({target});
        w.click(w.form->PDFBtn);
        // One sentence: the file and the system's reason.
        const QStringList said = w.boxTexts().mid(before);
        ASSERT_EQ(said.size(), 1) << target.toStdString();
        EXPECT_EQ(said[0], CannotWrite.arg(target, systemReason(error)));
        EXPECT_EQ(LedgrinPrintForm, nullptr);
    }
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
    EXPECT_EQ(readFile(readOnly + QStringLiteral("/kept.pdf")), QByteArray("old"));
    EXPECT_TRUE(QFileInfo(w.path(QStringLiteral("folder.pdf/inner"))).isDir());
    EXPECT_EQ(readFile(w.path(QStringLiteral("plain"))), QByteArray("x"));
}

namespace {

// Page 1 of a PDF drawn in grey at `dpi` by poppler; only `area` (in its pixels) when given.
QImage renderPage(const QString& pdf, int dpi, const QRect& area = QRect())
{
    const QString stem = pdf + QStringLiteral(".render");
    QStringList args{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-singlefile")};
    if (area.isValid())
        args << QStringLiteral("-x") << QString::number(area.x()) << QStringLiteral("-y") << QString::number(area.y())
             << QStringLiteral("-W") << QString::number(area.width()) << QStringLiteral("-H") << QString::number(area.height());
    runProgram(QStringLiteral("pdftoppm"), args << pdf << stem);
    return QImage(stem + QStringLiteral(".pgm"));
}

bool dark(const QImage& page, int x, int y)
{
    return x >= 0 && y >= 0 && x < page.width() && y < page.height() && qGray(page.pixel(x, y)) < 128;
}

// Dark runs along a row from x0 to x1, or along a column from y0 to y1.
int darkRunsInRow(const QImage& page, int y, int x0, int x1)
{
    int runs = 0;
    for (int x = x0; x <= x1; ++x)
        runs += dark(page, x, y) && (x == x0 || !dark(page, x - 1, y)) ? 1 : 0;
    return runs;
}
int darkRunsInColumn(const QImage& page, int x, int y0, int y1)
{
    int runs = 0;
    for (int y = y0; y <= y1; ++y)
        runs += dark(page, x, y) && (y == y0 || !dark(page, x, y - 1)) ? 1 : 0;
    return runs;
}

} // namespace

TEST(PrintCommand, HiddenAndUnprintableObjectsAreLeftOutAndLongTextsKeptWhole)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    PrintWindow w;
    w.form->StoreScreenToDocument();
    apptest::record("NoteLabel")->Print = false;
    apptest::record("UnitLabel")->Visible = false;
    // A text three times wider than its label, whose box has room for its lines.
    const QString longText = QStringLiteral("お振込手数料は誠に恐れ入りますが貴社にてご負担くださいますようお願い申し上げます");
    Document.CurrentData().Labels[21] = longText;  // TransferLabel1
    apptest::record("TransferLabel1")->Width = 40;
    apptest::record("TransferLabel1")->Height = 30;
    w.form->RebuildPage();
    // The customer's field dropped 20 mm further right, as a move frame stores it when let go.
    const double originalLeft = apptest::record("NameEdit")->Left;
    TControl* nameField = w.field("NameEdit");
    nameField->SetLeft(nameField->Left() + w.form->MmToPixelX(20) - w.form->MmToPixelX(0));
    ASSERT_TRUE(w.form->StoreControlToCompo(nameField));
    ASSERT_NEAR(apptest::record("NameEdit")->Left, originalLeft + 20, 0.5);
    const QString file = w.pdf();
    const QString text = squeezedText(file);
    EXPECT_FALSE(text.contains(QStringLiteral("備考"))) << "not printed";
    EXPECT_FALSE(text.contains(QStringLiteral("単位:円"))) << "hidden";
    // Broken into lines, all of them there (the caption label beside it may sit between them).
    EXPECT_TRUE(QString(text).remove(QStringLiteral("振込先:")).contains(longText)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("株式会社アクメ")));

    // The customer's name where its field was dropped: left-aligned at the field's left edge
    // (inset inside a border), vertically within the field.
    const typDocCompo* name = apptest::record("NameEdit");
    const double mm = 72 / 25.4;
    bool found = false;
    for (const PdfWord& word : PdfWords(file, 1)) {
        if (!word.text.startsWith(QStringLiteral("株式会社"))) {
            continue;
        }
        found = true;
        const double inset = w.field("NameEdit")->BorderDraw() ? 1.0 : 0.0;
        EXPECT_NEAR(word.box.left(), (name->Left + inset) * mm, 2.0);
        EXPECT_GT(word.box.center().y(), name->Top * mm);
        EXPECT_LT(word.box.center().y(), (name->Top + name->Height) * mm);
    }
    EXPECT_TRUE(found);
}

TEST(PrintCommand, APageOnWhichNothingPrintsGivesOneBlankPage)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    PrintWindow w;
    for (typDocCompo* compo : Document.Compos)
        compo->Print = false;
    const QString file = w.pdf();
    QString report;
    EXPECT_TRUE(QpdfCheck(file, &report)) << report.toStdString();
    EXPECT_EQ(PdfPageCount(PdfInfo(file)), 1);
    EXPECT_TRUE(squeezedText(file).isEmpty());
    EXPECT_TRUE(w.boxTexts().isEmpty());
}

TEST(PrintCommand, PrintedLinesDigitBoxesAndTableCellsLandWhereTheirRecordsSay)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    PrintWindow w;
    w.form->StoreScreenToDocument();
    typDocCompo* money = apptest::record("MoneyEdit");
    money->FigureLine = true;
    money->Figures = 8;
    w.form->RebuildPage();
    const QString printed = w.path(QStringLiteral("printed.pdf"));
    const ScopedPdfPrinter printer(printed);
    EXPECT_NE(w.chooseMenu(PrintItem), nullptr);
    const int dpi = 150;
    const QImage page = renderPage(printed, dpi);
    ASSERT_FALSE(page.isNull());
    auto px = [&](double mm) { return int(std::lround(mm * dpi / 25.4)); };

    // The line under the customer's name: dark across its width within 0.5 mm below its top.
    const typDocCompo* line = apptest::record("NameUnderShape");
    int darkColumns = 0, columns = 0;
    for (int x = px(line->Left + 2); x <= px(line->Left + line->Width - 2); ++x, ++columns) {
        bool any = false;
        for (int y = px(line->Top) - 1; y <= px(line->Top + LineHeightMM) + 1; ++y)
            any = any || dark(page, x, y);
        darkColumns += any ? 1 : 0;
    }
    EXPECT_GT(columns, 50);
    EXPECT_EQ(darkColumns, columns);
    EXPECT_EQ(darkRunsInColumn(page, px(line->Left + line->Width / 2), px(line->Top) - 6, px(line->Top + 0.5) + 6), 1);

    // Dotted lines between the billed amount's eight boxes, seen at the printer's resolution.
    const int fine = 600;
    auto finePx = [&](double mm) { return int(std::lround(mm * fine / 25.4)); };
    const QRect area(finePx(money->Left), finePx(money->Top), finePx(money->Width), finePx(money->Height));
    const QImage boxes = renderPage(printed, fine, area);
    ASSERT_FALSE(boxes.isNull());
    for (int k = 1; k < 8; ++k) {
        // The line runs down the middle of its 0.5 mm wide shape.
        const int x = finePx(money->Width * k / 8 + SeparatorWidthMM / 2);
        int most = 0;
        for (int dx = -3; dx <= 3; ++dx)
            most = std::max(most, darkRunsInColumn(boxes, x + dx, finePx(1), area.height() - finePx(1)));
        EXPECT_GE(most, 10) << "separator " << k << " is dotted";
    }
    // The outer frame's left edge is a solid line.
    int solid = 0;
    for (int dx = 0; dx <= 3; ++dx)
        solid = std::max(solid, darkRunsInColumn(boxes, dx, finePx(1), area.height() - finePx(1)));
    EXPECT_EQ(solid, 1);

    // Adjacent item-table cells share one edge: a single thin dark run across each column border.
    const typDocCompo* table = apptest::record("Grid");
    const double rowMiddle = table->Top + table->Height * 2.5 / table->RowNum;
    for (int c = 1; c < 6; ++c) {
        const typDocCompo* column = apptest::record(QStringLiteral("D_00_%1").arg(c, 2, 10, QLatin1Char('0')).toUtf8().constData());
        const int x = px(column->Left);
        EXPECT_EQ(darkRunsInRow(page, px(rowMiddle), x - 4, x + 4), 1) << "column " << c;
        int width = 0;
        for (int dx = -4; dx <= 4; ++dx)
            width += dark(page, x + dx, px(rowMiddle)) ? 1 : 0;
        EXPECT_LE(width, 2) << "column " << c;
    }
}

TEST(PrintCommand, WhileARunPumpsMessagesTheWindowTakesNoInput)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    PrintWindow w;
    const QString file = w.path(QStringLiteral("page.pdf"));
    int asked = 0;
    bool tried = false, duringRun = false;
    const TScopedFileDialogHandler dialog{[&](TFileDialogRequest& request) {
        ++asked;
        request.FileName = file;
        // Runs at the first message pump after the dialog: inside the report run.
        QTimer::singleShot(0, [&] {
            tried = true;
            duringRun = LedgrinPrintForm && !LedgrinPrintForm->LedgrinRep->Available();
            w.click(w.form->EstimateBtn);
            w.click(w.form->PDFBtn);
            w.ctrlKey(Qt::Key_S);
            QTest::keyClick(w.form->Widget(), Qt::Key_F4);
            w.form->Widget()->close();
        });
        return true;
    }};
    w.click(w.form->PDFBtn);
    ASSERT_TRUE(tried);
    EXPECT_TRUE(duringRun) << "the run pumps messages";
    EXPECT_EQ(asked, 1) << "no second run";
    EXPECT_TRUE(w.dialogs.empty()) << "no save dialog";
    EXPECT_EQ(Document.KindIndex, 0) << "no kind switch";
    EXPECT_TRUE(w.form->Widget()->isVisible()) << "not closed";
    EXPECT_TRUE(w.boxTexts().isEmpty());
    EXPECT_EQ(PdfPageCount(PdfInfo(file)), 1);
    // The guard is gone with the run.
    w.click(w.form->EstimateBtn);
    EXPECT_EQ(Document.KindIndex, 2);
}

// In the preview of the page, Load with a file that is no page file and with a damaged page file:
// each is refused in one Japanese sentence naming the file and why, over the preview, which
// keeps the page it shows.
TEST(DesktopLanguagePreviewPageFiles, AFileThePreviewCannotLoadIsNamedInJapaneseOverThePreview)
{
    PrintWindow w;
    const QString saved = w.path(QStringLiteral("page.VOR")), garbage = w.path(QStringLiteral("garbage.VOR"));
    const QString damaged = w.path(QStringLiteral("damaged.VOR"));
    ASSERT_TRUE(writeFile(garbage, QByteArray("This is a letter, not a page file.\r\n").repeated(10)));
    w.answers.push_back({saved});
    w.answers.push_back({garbage});
    w.answers.push_back({damaged});
    // A tool button of the preview clicked where it lies on its bar.
    const auto click = [](TToolButton* button) {
        QTest::mouseClick(button->Parent()->Widget(), Qt::LeftButton, {},
                          QPoint(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2));
    };
    apptest::whileModal<TQRStandardPreview>([&] { w.click(w.form->PrintBtn); }, [&](TQRStandardPreview* preview) {
        click(preview->SaveReport);
        QByteArray bytes = readFile(saved);
        ASSERT_GT(bytes.size(), 140);
        bytes.replace(132, 4, QByteArray("\xF0\xFF\xFF\x7F", 4));  // page 1's next record far past the end
        ASSERT_TRUE(writeFile(damaged, bytes));
        click(preview->LoadReport);
        click(preview->LoadReport);
        ASSERT_EQ(w.boxes.Boxes().size(), 2u) << w.boxTexts().join(u'\n').toStdString();
        EXPECT_EQ(w.boxTexts()[0], QStringLiteral("ファイル[%1]はページファイルではありません。").arg(garbage));
        EXPECT_EQ(w.boxTexts()[1],
                  QStringLiteral("ページファイル[%1]は、1ページ目の記録がファイルの外を指しているため、読み込めません。").arg(damaged));
        for (const auto& box : w.boxes.Boxes())
            EXPECT_EQ(box.Owner, preview->Widget()) << "not over the preview: " << box.Text.toStdString();
        EXPECT_EQ(preview->QRPrinter()->PageCount(), 1);
    });
    EXPECT_EQ(w.dialogs.size(), 3u);
}
