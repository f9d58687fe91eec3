// The print, preview and PDF commands on the real window offscreen: the page filled as a user
// fills it, the commands reached through the tool bar and the File menu, and what they produce
// read back with poppler and qpdf; printing goes to a printer that writes PDF files.
#include "FileTestSupport.h"

#include "app/LedgrinPrintForm.h"
#include "common/PdfTools.h"
#include "common/TestSupport.h"
#include "controls/WinLabel.h"
#include "model/Catalogue.h"
#include "platform/print/FakePrinterBackend.h"
#include "platform/print/PdfFilePrinterBackend.h"
#include "platform/print/Printers.h"
#include "report/QRPrinter.h"
#include "report/RororAvu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

using filetest::FileWindow;
using namespace testsupport;

namespace {

const QString CannotWrite = QStringLiteral("PDFファイル[%1]の保存に失敗しました。");

// Every printer object made while it lives prints to one PDF file.
struct ScopedPdfPrinter {
    explicit ScopedPdfPrinter(const QString& path)
    {
        SetPrinterBackendFactory([path] { return std::make_unique<TPdfFilePrinterBackend>(path); });
        SetPrinter(nullptr);
    }
    ~ScopedPdfPrinter()
    {
        SetPrinterBackendFactory(nullptr);
        SetPrinter(nullptr);
    }
};

// The main window with a filled invoice: customer, subject, one item row and its totals.
struct PrintWindow : FileWindow {
    PrintWindow()
    {
        typeJapanese("NameEdit", QStringLiteral("株式会社アクメ"));
        typeJapanese("ItemEdit", QStringLiteral("部品納入"));
        typeCell(1, 1, QStringLiteral("六角ボルト"), true);
        typeCell(1, 2, QStringLiteral("3"));
        typeCell(1, 4, QStringLiteral("1200"));
    }
    // Types into an entry field through the input method.
    void typeJapanese(const char* name, const QString& text)
    {
        field(name)->SetFocus();
        field(name)->SelectAll();
        commit(text);
    }
    // Triggers a File menu item by its text.
    void fileItem(const QString& text)
    {
        for (QAction* a : openFileMenu()->actions())
            if (a->text() == text) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no item " << text.toStdString();
    }
    // Writes the page as a PDF file through the tool bar button; the file's path.
    QString pdf(const QString& name = QStringLiteral("page.pdf"))
    {
        const QString p = path(name);
        answers.push_back({p});
        click(form->PDFBtn);
        return p;
    }
};

// The text of a PDF's one page with blanks and line ends taken out.
QString squeezedText(const QString& pdf)
{
    QString text = PdfPageText(pdf, 1);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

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
    // Japanese through the reader's CID fonts, none embedded.
    const QStringList fonts = PdfFonts(file);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& f : fonts) {
        EXPECT_TRUE(f.contains(QStringLiteral("90ms-RKSJ-H"))) << f.toStdString();
        EXPECT_TRUE(f.endsWith(QStringLiteral(" no"))) << f.toStdString();
    }
    EXPECT_EQ(LedgrinPrintForm, nullptr) << "the run's form is gone";
}

TEST(PrintCommand, PrintAndF4PrintAtOnceToTheDefaultPrinter)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    PrintWindow w;
    const QString printed = w.path(QStringLiteral("printed.pdf"));
    const ScopedPdfPrinter printer(printed);
    // The menu item, then F4's road (the window itself as the sender).
    const std::function<void()> roads[] = {
        [&] { w.fileItem(QStringLiteral("印刷(&P)...")); },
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
    SetPrinterBackendFactory([] { return std::make_unique<TFakePrinterBackend>(); });
    SetPrinter(nullptr);
    w.fileItem(QStringLiteral("印刷(&P)..."));
    EXPECT_EQ(w.boxTexts(), QStringList{NoPrinterMessage()});
    EXPECT_EQ(LedgrinPrintForm, nullptr);
    EXPECT_FALSE(w.form->ResizeEnableBtn->Down());

    const QString file = w.pdf();
    EXPECT_EQ(PdfPageCount(PdfInfo(file)), 1);
    SetPrinterBackendFactory(nullptr);
    SetPrinter(nullptr);
}
