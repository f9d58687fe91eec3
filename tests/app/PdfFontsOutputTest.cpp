// The PDF button as a user presses it on the real window offscreen, for each of the three
// documents, with what the page shows read back by independent tools: pdffonts (every face
// embedded as a subset), pdftotext (the page's texts as typed), qpdf, and poppler, MuPDF and
// Ghostscript drawing the file without a warning.
#include "MainWindowSupport.h"

#include "app/LedgrinPrintForm.h"
#include "tests/common/DesktopLanguage.h"
#include "tests/common/PdfTools.h"
#include "tests/common/SmallDisk.h"
#include "tests/common/TestSupport.h"
#include "pdf/PdfFaceFiles.h"
#include "tests/pdf/PdfReaders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>

using apptest::MainWindow;
using namespace testsupport;

namespace {

// The main window with a page filled as a customer's invoice is: Latin text with blanks, full-
// width brackets, the yen sign and hyphens.
struct FilledWindow : MainWindow {
    FilledWindow()
    {
        commitField("NameEdit", QStringLiteral("ACME Trading Co., Ltd."));
        commitField("ItemEdit", QStringLiteral("部品納入（第2期） No-1000 A~B"));
        typeCell(1, 1, QStringLiteral("六角ボルト M6 × 20"), true);
        typeCell(1, 2, QStringLiteral("3"));
        typeCell(1, 4, QStringLiteral("1200"));
    }
};

} // namespace

TEST(PdfFontsOutput, TheThreeDocumentsCarryTheirFontsAndCopyOutAsTyped)
{
    if (!PdfToolsAvailable() || !pdfreaders::ReadersAvailable())
        GTEST_SKIP() << "poppler-utils, qpdf, mupdf-tools or ghostscript is not installed";
    FilledWindow w;
    const struct {
        TSpeedButton* kind;
        const char* name;
        const char* title;
    } documents[] = {
        {w.form->BillBtn, "invoice.pdf", "請求書"},
        {w.form->DeliveredBtn, "delivery.pdf", "納品書"},
        {w.form->EstimateBtn, "estimate.pdf", "見積書"},
    };
    for (const auto& d : documents) {
        w.click(d.kind);
        // The title in bold Mincho, as the font dialog leaves it.
        w.form->StoreScreenToDocument();
        apptest::record("BillLabel")->Font.Name = QStringLiteral("ＭＳ 明朝");
        apptest::record("BillLabel")->Font.Bold = true;
        w.form->RebuildPage();
        const QString file = w.pdf(QString::fromLatin1(d.name));
        ASSERT_TRUE(QFileInfo::exists(file)) << d.name << " " << w.boxTexts().join(u'\n').toStdString();
        QString report;
        EXPECT_TRUE(QpdfCheck(file, &report)) << d.name << report.toStdString();
        const QStringList fonts = pdfreaders::FontRows(file);
        ASSERT_FALSE(fonts.isEmpty()) << d.name;
        for (const QString& row : fonts) {
            EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+IPA\\S+ CID TrueType Identity-H yes yes yes$"))))
                << d.name << ": " << row.toStdString();
        }
        EXPECT_EQ(fonts.filter(QRegularExpression(QStringLiteral("\\+IPAMincho "))).size(), 1) << d.name;
        EXPECT_TRUE(PdfContent(file).contains(QStringLiteral("2 Tr"))) << d.name << ": the bold title is outlined";
        const QString text = PdfPageText(file, 1);
        for (const char* typed : {"ACME Trading Co., Ltd.", "部品納入（第2期） No-1000 A~B", "六角ボルト M6 × 20", "¥3,960"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(typed))) << d.name << ": " << typed << " in\n" << text.toStdString();
        QString title = text;
        title.remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(title.contains(QString::fromUtf8(d.title))) << d.name;
        EXPECT_EQ(pdfreaders::DrawingComplaints(file), QString()) << d.name;
        if (d.kind == w.form->BillBtn) {
            EXPECT_LT(QFileInfo(file).size(), 60 * 1024) << "the one-page invoice";
        }
    }
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
}

TEST(PdfFontsOutput, WithoutTheIpaFacesThePageStillComesOutInTheReadersFonts)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    const PdfFaceLocator before = SetPdfFaceLocator([](const UnicodeString&) { return PdfFaceFile{}; });
    FilledWindow w;
    const QString file = w.pdf(QStringLiteral("fallback.pdf"));
    SetPdfFaceLocator(before);
    EXPECT_TRUE(QpdfCheck(file));
    for (const QString& row : pdfreaders::FontRows(file))
        EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("^MS-\\S+ CID Type 0 90msp?-RKSJ-H no no no$")))) << row.toStdString();
    EXPECT_TRUE(PdfPageText(file, 1).contains(QStringLiteral("ACME Trading Co., Ltd.")));
}

namespace {

// A message with what it names taken out: the files in brackets, the faces and libraries in
// corner brackets, the characters' codes, and the name of the file format.
QString wordsOf(QString message)
{
    return message.remove(QRegularExpression(QStringLiteral("\\[[^\\]]*\\]|「[^」]*」|U\\+[0-9A-F]+|PDF")));
}

} // namespace

// Each message of the PDF button is one Japanese sentence naming the file and why, on a Japanese
// desktop without a word of English: the faces not installed, and a file that cannot be written.
TEST(DesktopLanguagePdfMessages, TheFacesNotInstalledAndAFailedWriteAreSaidInJapanese)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    FilledWindow w;
    const PdfFaceLocator before = SetPdfFaceLocator([](const UnicodeString&) { return PdfFaceFile{}; });
    const QString file = w.pdf(QStringLiteral("fallback.pdf"));
    SetPdfFaceLocator(before);
    ASSERT_EQ(w.boxTexts().size(), 1) << w.boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(w.boxTexts()[0], QStringLiteral("PDFファイル[%1]には、画面の表示と異なるところがあります。\n"
                                              "フォント「IPAPGothic」は、インストールされていないため、PDFに埋め込めず、"
                                              "その文字はPDFに含まれないフォントで書かれ、閲覧ソフトが手元のフォントで表示します。")
                                   .arg(file));

    ASSERT_TRUE(writeFile(w.path(QStringLiteral("plain")), "x"));
    const QString target = w.path(QStringLiteral("plain/請求書.pdf"));
    w.answers.push_back({target});
    w.click(w.form->PDFBtn);
    ASSERT_EQ(w.boxTexts().size(), 2) << w.boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(w.boxTexts()[1], QStringLiteral("PDFファイル[%1]の保存に失敗しました（%2）。").arg(target, systemReason(ENOTDIR)));

    if (desktopIsJapanese()) {
        for (const QString& message : w.boxTexts())
            EXPECT_FALSE(wordsOf(message).contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << message.toStdString();
    }
}
