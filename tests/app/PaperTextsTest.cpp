// Texts the print road sends to a printer against the page: a caption that fits its box on the
// page keeps every character on paper, on the smallest paper too.
#include "MainWindowSupport.h"
#include "PicturePageSupport.h"
#include "PrintTestSupport.h"

#include "controls/WinLabel.h"
#include "model/Catalogue.h"
#include "model/CatalogueLookup.h"
#include "tests/common/PdfTools.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(PaperTexts, TheUnitLabelKeepsItsLastCharacterOnEveryPaper)
{
    if (!testsupport::PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    // The engine runs zoomed to 300 %; on A5 the 8-point "単位:円" is 106 of its box's 108
    // pixels wide, where the screen font's whole pixels times the zoom made 114, and "円" went
    // to a second line the box has no room for.
    apptest::MainWindow w;
    const QString printed = w.path(QStringLiteral("printed.pdf"));
    const apptest::ScopedPdfPrinter printer(printed);
    for (const int paper : {4, 8, 2, 0}) {
        SCOPED_TRACE(PaperDefs[paper].Code.toStdString());
        ASSERT_TRUE(w.chooseMenu({QStringLiteral("ファイル(&F)"), QStringLiteral("用紙選択(&P)"), PaperDefs[paper].DisplayText}));
        QFile::remove(printed);
        QTest::keyClick(w.form->Widget(), Qt::Key_F4);
        w.form->Widget()->activateWindow();
        ASSERT_TRUE(QFileInfo::exists(printed));
        const QString text = apptest::squeezedText(printed);
        EXPECT_TRUE(text.contains(QStringLiteral("単位:円"))) << text.toStdString();
        // B4 is the JIS sheet a printer loads, 257 x 364 mm.
        if (paper == 8) {
            const QSizeF size = testsupport::PdfPageSizeExact(printed, 1);
            EXPECT_NEAR(size.width(), 257 * 72 / 25.4, 1.0);
            EXPECT_NEAR(size.height(), 364 * 72 / 25.4, 1.0);
        }
    }
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
}

TEST(PaperTexts, EveryLabelOfTheDefaultPageKeepsItsWholeTextOnPaperAndInThePdf)
{
    if (!testsupport::PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    // A label sized to its text on the page ("No." on its caption's box) lost its last
    // character at the printer's metrics: the period went to a second line the box has no room for.
    std::vector<TFakePrinterBackend::Job> jobs;
    const apptest::ScopedKeptJobs printers(&jobs, apptest::MarginlessPrinter(300));
    apptest::MainWindow w;
    for (TSpeedButton* kind : {w.form->BillBtn, w.form->DeliveredBtn, w.form->EstimateBtn}) {
        w.click(kind);
        SCOPED_TRACE(Document.KindIndex);
        const QString pdf = w.pdf(QStringLiteral("page.pdf"));
        const QString written = apptest::squeezedText(pdf);
        const size_t before = jobs.size();
        QTest::keyClick(w.form->Widget(), Qt::Key_F4);
        w.form->Widget()->activateWindow();
        SetPrinter(nullptr);
        ASSERT_EQ(jobs.size(), before + 1);
        ASSERT_FALSE(jobs.back().pictures.empty());
        const QString printed = apptest::PrintedText(*jobs.back().pictures.front(), w.path(QStringLiteral("printed.pdf")));
        int labels = 0;
        for (int i = 0; i < w.form->MainPanel->ControlCount(); ++i) {
            auto* label = dynamic_cast<TWinLabel*>(w.form->MainPanel->Controls(i));
            const typDocCompo* record = label ? FindCompo(label->Name()) : nullptr;
            if (!record || !record->Visible || !record->Print || label->Caption().trimmed().isEmpty())
                continue;
            QString text = label->Caption();
            text.remove(QRegularExpression(QStringLiteral("\\s")));
            EXPECT_TRUE(written.contains(text)) << label->Name().toStdString() << " " << text.toStdString() << " in the PDF";
            EXPECT_TRUE(printed.contains(text)) << label->Name().toStdString() << " " << text.toStdString() << " on paper";
            ++labels;
        }
        EXPECT_GE(labels, 10);
    }
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
}
