// The program's messages as the user meets them on the real window, under the application object
// the program runs with, read from the desktop's own message boxes: whichever layer shows one
// (the program's helpers, the print road of the report engine, the preview window), it is titled
// with the program's message caption, not with the document's window caption, and carries the
// icon of its kind. The message said after a PDF is written opens with a sentence that fits what
// it goes on to say.
#include "DesktopBoxesSupport.h"
#include "ModalTestSupport.h"
#include "PrintTestSupport.h"

#include "model/MessageBoxes.h"
#include "pdf/PdfFaceFiles.h"
#include "platform/gui/Application.h"
#include "platform/gui/ToolBar.h"
#include "platform/print/Printers.h"
#include "platform/win/ShellFolderDialog.h"
#include "platform/win/ShellOpen.h"
#include "report/preview/QRStandardPreview.h"
#include "tests/common/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

using apptest::byKey;
using apptest::DesktopBox;

namespace {

const QString ProgramCaption = QString::fromUtf16(ProgramMessageCaption);
// A hieroglyph: no installed face has it, and the screen draws the face's missing glyph, a box.
const QString Nowhere = QString::fromUtf16(u"\U00013000");

// The application object as the program makes it at start; the desktop services it installs
// go with it, so the next test finds what it would have found.
struct ProgramApplication {
    const bool pickerBefore = FolderDialogHandlerInstalled();
    const TShellOpenHandler openerBefore = SetShellOpenHandler(nullptr);
    TApplication application;
    ~ProgramApplication()
    {
        SetShellOpenHandler(openerBefore);
        if (!pickerBefore)
            SetFolderDialogHandler(nullptr);
    }
};

// The main window under the application object, on a document saved as "inv.lgd": the window's
// caption, which is also the application's title, is "inv.lgd - Ledgrin プロ版".
struct ProgramWindow : ProgramApplication, apptest::MainWindow {
    ProgramWindow()
    {
        commitField("ItemEdit", QStringLiteral("部品納入"));
        answers.push_back({path(QStringLiteral("inv.lgd"))});
        ctrlKey(Qt::Key_S);
        EXPECT_EQ(Application->Title(), QStringLiteral("inv.lgd - ") + ProgramCaption);
    }
    // The boxes `command` shows, each closed by Return.
    std::vector<DesktopBox> boxesOf(const QString& shotName, const std::function<void()>& command)
    {
        return apptest::desktopBoxes(*this, shotName, command, byKey(Qt::Key_Return));
    }
};

// A tool button of the preview clicked where it lies on its bar.
void clickTool(TToolButton* button)
{
    QTest::mouseClick(button->Parent()->Widget(), Qt::LeftButton, {},
                      QPoint(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2));
}

// The Mincho faces left uninstalled for the PDF writer while it lives; the Gothic ones as found.
struct NoMinchoForPdf {
    PdfFaceLocator before;
    NoMinchoForPdf()
    {
        std::map<UnicodeString, PdfFaceFile> gothic;
        for (const char* family : {"IPAPGothic", "IPAGothic"})
            gothic[QString::fromLatin1(family)] = FindPdfFaceFile(QString::fromLatin1(family));
        before = SetPdfFaceLocator([gothic](const UnicodeString& family) {
            const auto found = gothic.find(family);
            return found == gothic.end() ? PdfFaceFile{} : found->second;
        });
    }
    ~NoMinchoForPdf() { SetPdfFaceLocator(before); }
};

} // namespace

// The notes after a PDF is written: a character no face has is drawn as the same box on the
// screen and in the PDF, a title in a face that is not installed is drawn in the reader's font.
// The first sentence says the PDF differs from the screen only where a note says so.
TEST(ProgramMessages, ThePdfNotesOpenWithASentenceThatFitsThem)
{
    const QString boxSame = QStringLiteral("次の文字はインストールされているどのフォントにもないため、PDFでも画面と同じ四角の印で"
                                           "描かれます（文字としては保存されています）。\nU+13000（件名）");
    const struct {
        const char* what;
        bool boxInSubject;
        bool titleInMincho;
        QString heading;
    } cases[] = {
        {"only the box the screen shows", true, false, QStringLiteral("PDFファイル[%1]には、画面と同じく四角の印で描かれた文字があります。")},
        {"the box and a face not installed", true, true,
         QStringLiteral("PDFファイル[%1]には、画面の表示と異なるところと、画面と同じく四角の印で描かれた文字があります。")},
        {"only a face not installed", false, true, QStringLiteral("PDFファイル[%1]には、画面の表示と異なるところがあります。")},
    };
    ProgramWindow w;
    const NoMinchoForPdf noMincho;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.commitField("ItemEdit", c.boxInSubject ? QStringLiteral("部品納入") + Nowhere : QStringLiteral("部品納入"));
        w.form->StoreScreenToDocument();
        apptest::record("BillLabel")->Font.Name = c.titleInMincho ? QStringLiteral("ＭＳ 明朝") : QStringLiteral("ＭＳ Ｐゴシック");
        w.form->RebuildPage();
        const QString file = w.path(QStringLiteral("notes%1.pdf").arg(++n));
        w.answers.push_back({file});
        const std::vector<DesktopBox> shown = w.boxesOf(QStringLiteral("pdf-notes%1").arg(n), [&] { w.click(w.form->PDFBtn); });
        ASSERT_TRUE(QFileInfo::exists(file));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Title, ProgramCaption);
        EXPECT_EQ(shown[0].Icon, QMessageBox::Information);
        const QStringList lines = shown[0].Text.split(u'\n');
        EXPECT_EQ(lines.value(0), c.heading.arg(file)) << shown[0].Text.toStdString();
        EXPECT_EQ(shown[0].Text.contains(boxSame), c.boxInSubject) << shown[0].Text.toStdString();
        EXPECT_EQ(shown[0].Text.contains(QStringLiteral("フォント「IPAMincho」は")), c.titleInMincho) << shown[0].Text.toStdString();
    }
}

// The preview's refusals of a page file are the program's errors; so is the preview's print on a
// machine without a printer.
TEST(ProgramMessages, ThePreviewsRefusalsAreTitledAsTheProgramsErrors)
{
    ProgramWindow w;
    const ScopedFakePrinters noPrinters;
    const QString letter = w.path(QStringLiteral("letter.VOR")), gone = w.path(QStringLiteral("gone.VOR"));
    ASSERT_TRUE(testsupport::writeFile(letter, QByteArray("This is a letter, not a page file.\r\n").repeated(10)));
    w.answers.push_back({letter});
    w.answers.push_back({gone});
    std::vector<DesktopBox> shown;
    apptest::whileModal<TQRStandardPreview>([&] { w.click(w.form->PrintBtn); }, [&](TQRStandardPreview* preview) {
        shown = w.boxesOf(QStringLiteral("preview-refusal"), [&] {
            clickTool(preview->LoadReport);
            clickTool(preview->LoadReport);
            clickTool(preview->Print);
        });
    });
    ASSERT_EQ(shown.size(), 3u);
    const QString texts[] = {QStringLiteral("ファイル[%1]はページファイルではありません。").arg(letter),
                             QStringLiteral("ページファイル[%1]は存在しません。").arg(gone), NoPrinterMessage()};
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i].Text.toStdString());
        EXPECT_EQ(shown[i].Text, texts[i]);
        EXPECT_EQ(shown[i].Title, ProgramCaption);
        EXPECT_EQ(shown[i].Icon, QMessageBox::Critical);
    }
}

// Printing with no printer installed: the report engine's message is the program's error.
TEST(ProgramMessages, PrintingWithoutAPrinterIsTitledAsTheProgramsErrors)
{
    ProgramWindow w;
    const ScopedFakePrinters noPrinters;
    const std::vector<DesktopBox> shown = w.boxesOf(QStringLiteral("no-printer"), [&] { QTest::keyClick(w.form->Widget(), Qt::Key_F4); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, NoPrinterMessage());
    EXPECT_EQ(shown[0].Title, ProgramCaption);
    EXPECT_EQ(shown[0].Icon, QMessageBox::Critical);
}
