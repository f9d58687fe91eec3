// Text typed into an entry field that the user has not left yet: it reaches every road that
// reads the page (the PDF file, the preview, the printer, a kind, zoom or paper change, format
// editing), and opening a document over it is no edit of the opened document. Printing shows
// the engine's progress window, whose Cancel leaves no job behind.
#include "FileTestSupport.h"
#include "ModalTestSupport.h"
#include "PrintTestSupport.h"

#include "app/LedgrinPrintForm.h"
#include "model/DocFile.h"
#include "platform/graphics/Metafile.h"
#include "platform/gui/StdCtrls.h"
#include "platform/print/Printers.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/preview/QRProgress.h"
#include "report/preview/QRStandardPreview.h"
#include "tests/report/FakePrinters.h"
#include "tests/report/RecordingCanvas.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using apptest::MainWindow;
using namespace testsupport;

// Named: the unity build puts this file beside others with helpers of the same names.
namespace typing {

const QString Typed = QStringLiteral("INV-2026-0777");

// The texts drawn on the first stored page of a device.
QString storedPageText(TQRPrinter* device)
{
    const std::unique_ptr<TMetafile> page = device->GetPage(1);
    if (!page)
        return QString();
    RecordingCanvas canvas;
    canvas.StretchDraw(Rect(0, 0, page->Width(), page->Height()), page.get());
    QString text;
    for (const QString& entry : canvas.log.filter(QRegularExpression(QStringLiteral("^text "))))
        text += entry.mid(entry.indexOf(u' ', 5) + 1);
    return text;
}

struct TypingWindow : MainWindow {
    // Clicks into the number field and types the number, staying in the field.
    void typeNumber()
    {
        TBorderEdit* number = field("NoEdit");
        QTest::mouseClick(number->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(number->Width() / 2, number->Height() / 2));
        QTest::keyClicks(focus(), Typed);
        ASSERT_TRUE(number->Editing());
        ASSERT_EQ(number->Text(), Typed);
    }
    // Writes the page through the PDF button; the text of its page.
    QString pdfText(const QString& name)
    {
        const QString file = pdf(name);
        return QFileInfo::exists(file) ? apptest::squeezedText(file) : QString();
    }
};

} // namespace typing

using typing::TypingWindow;

TEST(EditInProgress, EveryRoadThatReadsThePageTakesTheTextBeingTyped)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    const QString paperPath = QStringLiteral("ファイル(&F)");
    // Each road, then what the user gets to see of the page afterwards.
    const struct {
        const char* road;
        std::function<QString(TypingWindow&)> output;
    } roads[] = {
        {"pdf button",
         [](TypingWindow& w) {
             EXPECT_TRUE(w.pdfText(QStringLiteral("first.pdf")).contains(typing::Typed));
             // The cursor stays in the field, and what is typed next goes out the next time.
             EXPECT_TRUE(w.field("NoEdit")->Editing());
             QTest::keyClicks(w.focus(), QStringLiteral("A"));
             EXPECT_TRUE(w.pdfText(QStringLiteral("second.pdf")).contains(typing::Typed + u'A'));
             w.key(Qt::Key_Backspace);
             return w.pdfText(QStringLiteral("pdf.pdf"));
         }},
        {"preview",
         [](TypingWindow& w) {
             QString text;
             apptest::whileModal<TQRStandardPreview>([&] { w.click(w.form->PrintBtn); },
                                            [&](TQRStandardPreview* preview) { text = typing::storedPageText(preview->QRPrinter()); });
             return text;
         }},
        {"print key",
         [](TypingWindow& w) {
             const QString printed = w.path(QStringLiteral("printed.pdf"));
             const apptest::ScopedPdfPrinter printer(printed);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
             return QFileInfo::exists(printed) ? apptest::squeezedText(printed) : QString();
         }},
        {"kind switch",
         [](TypingWindow& w) {
             w.click(w.form->EstimateBtn);
             EXPECT_EQ(Document.KindIndex, 2);
             return w.pdfText(QStringLiteral("kind.pdf"));
         }},
        {"zoom",
         [](TypingWindow& w) {
             w.chooseMenu({QStringLiteral("表示(&V)"), QStringLiteral("ズーム(&Z)"), QStringLiteral("50%")});
             return w.pdfText(QStringLiteral("zoom.pdf"));
         }},
        {"paper",
         [&](TypingWindow& w) {
             w.chooseMenu({paperPath, QStringLiteral("用紙選択(&P)"), QStringLiteral("A4横")});
             return w.pdfText(QStringLiteral("paper.pdf"));
         }},
        {"format mode",
         [](TypingWindow& w) {
             w.click(w.form->ResizeEnableBtn);
             EXPECT_TRUE(w.form->ResizeEnableBtn->Down());
             return w.pdfText(QStringLiteral("format.pdf"));
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        TypingWindow w;
        w.typeNumber();
        const QString output = r.output(w);
        EXPECT_TRUE(output.contains(typing::Typed)) << output.toStdString();
        EXPECT_EQ(w.field("NoEdit")->GetDispStr(), typing::Typed) << "what the page shows";
        EXPECT_EQ(Document.CurrentData().Number, typing::Typed);
        EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
        EXPECT_EQ(LedgrinPrintForm, nullptr);
    }
}

TEST(EditInProgress, ADocumentOpenedOverAFieldBeingTypedIntoIsNotModified)
{
    // Each road that opens a document; the window asks first whether to save the typing.
    const struct {
        const char* road;
        std::function<void(TypingWindow&, const QString&)> open;
    } roads[] = {
        {"open button",
         [](TypingWindow& w, const QString& file) {
             w.boxes.Answer(IDNO);
             w.answers.push_back({file});
             w.click(w.form->OpenFileSettingSpBtn);
         }},
        {"dropped file",
         [](TypingWindow& w, const QString& file) {
             w.boxes.Answer(IDNO);
             apptest::drop(w, {file});
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        TypingWindow w;
        // An invoice whose billed amount and tax were typed by hand, unlike what the subtotal gives.
        const QString file = w.path(QStringLiteral("typed.lgd"));
        {
            typDocument typed;
            typed.PaperIndex = Document.PaperIndex;
            typed.ZoomIndex = Document.ZoomIndex;
            typDocData& data = typed.Data[0];
            data.Number = QStringLiteral("OPENED-1");
            data.TaxRatio = QStringLiteral("10");
            data.Money = 500;
            data.Subtotal = 1000;
            data.Tax = 99;
            data.Total = 1099;
            ASSERT_TRUE(SaveDocFile(typed, file));
        }
        // The cursor in the tax field, something typed, the field not left.
        TBorderEdit* tax = w.field("TaxEdit");
        QTest::mouseClick(tax->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(tax->Width() / 2, tax->Height() / 2));
        QTest::keyClicks(w.focus(), QStringLiteral("7"));
        ASSERT_TRUE(tax->Editing());
        ASSERT_TRUE(Document.Modified);

        r.open(w, file);
        EXPECT_EQ(Document.FileName, file);
        EXPECT_FALSE(Document.Modified);
        EXPECT_EQ(w.form->Caption(), QStringLiteral("typed.lgd - Ledgrin プロ版"));
        // The page shows the file's figures, none worked out again from the others.
        EXPECT_EQ(w.field("NoEdit")->Text(), QStringLiteral("OPENED-1"));
        EXPECT_EQ(ReadFigure(w.field("MoneyEdit")->Text()), 500);
        EXPECT_EQ(ReadFigure(w.field("TaxEdit")->Text()), 99);
        EXPECT_EQ(ReadFigure(w.field("TotalEdit")->Text()), 1099);
        // Nothing asks to save it on closing.
        const qsizetype boxes = w.boxTexts().size();
        EXPECT_TRUE(w.form->CloseQuery());
        EXPECT_EQ(w.boxTexts().size(), boxes);
    }
}

TEST(EditInProgress, PrintingShowsTheProgressWindowWhoseCancelSendsNothing)
{
    TypingWindow w;
    w.typeNumber();
    std::vector<TFakePrinterBackend::Job> jobs;
    const apptest::ScopedKeptJobs printers(&jobs, OfficePrinter());
    // Looks for the run's progress window whenever the run lets messages through.
    bool cancel = false;
    bool shown = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TQRPrinter* device = LedgrinPrintForm ? LedgrinPrintForm->LedgrinRep->QRPrinter() : nullptr;
        auto* progress = device ? dynamic_cast<TQRProgressForm*>(device->Client()) : nullptr;
        if (!progress || !progress->Visible())
            return;
        shown = true;
        // The latest a cancel can come: the page is drawn and its job open.
        if (cancel && LedgrinPrintForm->PdfPageIndex >= 0) {
            cancel = false;
            QTest::mouseClick(progress->CancelButton->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        }
    });
    poll.start();
    // F4 in the field; the progress window took the activation, which comes back as a window
    // manager gives it back.
    const auto print = [&] {
        QTest::keyClick(w.focus(), Qt::Key_F4);
        w.form->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.form->Widget(), apptest::Patience));
    };

    // A print left alone sends its one page.
    print();
    EXPECT_TRUE(shown) << "the progress window came up";
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].ended);
    EXPECT_EQ(jobs[0].pages, 1);

    // Cancel once the page is open: the job goes, no page with it, and nothing is reported.
    cancel = true;
    shown = false;
    print();
    EXPECT_TRUE(shown);
    ASSERT_FALSE(cancel) << "the page of the run never opened";
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_FALSE(jobs[1].ended);
    EXPECT_TRUE(jobs[1].aborted);
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(LedgrinPrintForm, nullptr);
    EXPECT_TRUE(w.field("NoEdit")->Editing()) << "the cursor stays where it was";

    // The next print runs in full.
    shown = false;
    print();
    EXPECT_TRUE(shown);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_TRUE(jobs[2].ended);
    EXPECT_EQ(jobs[2].pages, 1);
}
