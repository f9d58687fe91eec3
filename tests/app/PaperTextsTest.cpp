// Texts the print road sends to a printer against the page: a caption that fits its box on the
// page keeps every character on paper, on the smallest paper too.
#include "PrintTestSupport.h"
#include "ViewTestSupport.h"

#include "common/PdfTools.h"
#include "model/Catalogue.h"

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
    viewtest::ViewWindow w;
    const QString printed = w.path(QStringLiteral("printed.pdf"));
    const printtest::ScopedPdfPrinter printer(printed);
    for (const int paper : {4, 8, 2, 0}) {
        SCOPED_TRACE(PaperDefs[paper].Code.toStdString());
        ASSERT_TRUE(w.choose({QStringLiteral("ファイル(&F)"), QStringLiteral("用紙選択(&P)"), PaperDefs[paper].DisplayText}));
        QFile::remove(printed);
        QTest::keyClick(w.form->Widget(), Qt::Key_F4);
        w.form->Widget()->activateWindow();
        ASSERT_TRUE(QFileInfo::exists(printed));
        const QString text = printtest::squeezedText(printed);
        EXPECT_TRUE(text.contains(QStringLiteral("単位:円"))) << text.toStdString();
    }
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
}
