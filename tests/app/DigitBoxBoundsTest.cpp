// Digit-box counts where they enter the program: a document asking for millions of boxes, counts
// typed into the grid settings, and a figure column with separator lines but no box, which
// prints as the screen draws it.
#include "FormatEditSupport.h"

#include "app/FormatDialogs.h"
#include "app/PageRecords.h"
#include "model/DocFile.h"
#include "tests/common/PdfTools.h"
#include "tests/common/TestSupport.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/StdCtrls.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

using apptest::EditWindow;
using namespace testsupport;

TEST(DigitBoxBounds, ADocumentAskingForMillionsOfBoxesOpensWithThePagesBound)
{
    EditWindow w;
    const QString file = w.path(QStringLiteral("figures.lgd"));
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("lgd/figures.lgd")), file));
    w.answers.push_back({file});
    w.click(w.form->OpenFileSettingSpBtn);
    ASSERT_EQ(Document.FileName, file);
    EXPECT_TRUE(w.boxTexts().isEmpty());
    EXPECT_EQ(apptest::record("MoneyEdit")->Figures, MaxDigitBoxes);
    EXPECT_EQ(apptest::record("D_00_05")->Figures, MaxDigitBoxes);
    EXPECT_EQ(apptest::record("D_00_02")->Figures, 0);
    EXPECT_EQ(w.field("MoneyEdit")->ColSeparateNum(), MaxDigitBoxes);
    // The page with the amount column in boxes paints at once.
    (void)w.page()->grab();

    // Saved again, the file carries the bounded counts.
    const QString saved = w.path(QStringLiteral("saved.lgd"));
    w.answers.push_back({saved});
    w.form->SaveBtnClick(nullptr);
    ASSERT_TRUE(QFileInfo::exists(saved));
    QByteArray listing;
    ASSERT_EQ(runProgram(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-p"),
                                                        QStringLiteral("-F"), QStringLiteral("TEMP_LGD.ini"), saved},
                         &listing),
              0);
    EXPECT_FALSE(listing.contains("FIGURES=5000000"));
    EXPECT_TRUE(listing.contains("FIGURES=99"));
}

TEST(DigitBoxBounds, CountsTypedInTheGridSettingsAreBoundedAsTheScreenBoundsThem)
{
    const struct {
        const char* typed;
        int stored;
    } cases[] = {{"20000", MaxDigitBoxes}, {"100", MaxDigitBoxes}, {"99", 99}, {"0", 0}, {"-5", 0}, {"abc", 7}};
    EditWindow w;
    TGridPropertyForm* dialog = TGridPropertyForm::Instance(w.form.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QTimer::singleShot(0, [&] {
            dynamic_cast<TCheckBox*>(dialog->FindComponent(QStringLiteral("FL_5")))->SetChecked(true);
            dynamic_cast<TEdit*>(dialog->FindComponent(QStringLiteral("FN_5")))->SetText(QString::fromLatin1(c.typed));
            QTest::keyClick(dialog->RowNumEdit->Widget(), Qt::Key_Return);
        });
        w.choose = QStringLiteral("GridSettingMenu");
        w.clickAt(w.inside(w.grid()), Qt::RightButton);
        EXPECT_EQ(apptest::record("D_00_05")->Figures, c.stored);
    }
}

TEST(DigitBoxBounds, AFigureColumnWithLinesButNoBoxPrintsItsFiguresAsTheScreenShowsThem)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    EditWindow w;
    typDocCompo* quantity = apptest::record("D_00_02");
    quantity->FigureLine = true;
    quantity->Figures = 0;
    w.typeCell(1, 1, QStringLiteral("bolt"));
    w.typeCell(1, 2, QStringLiteral("37"));
    EXPECT_EQ(w.grid()->GetCellText(2, 1), QStringLiteral("37"));

    const QString file = w.pdf(QStringLiteral("nobox.pdf"));
    ASSERT_TRUE(QFileInfo::exists(file));
    QStringList words;
    for (const PdfWord& word : PdfWords(file, 1))
        words << word.text;
    EXPECT_TRUE(words.contains(QStringLiteral("bolt"))) << words.join(u' ').toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("37"))) << words.join(u' ').toStdString();
}

// A small document asking for a thousand grid rows and a column of 99 boxes (a print of it once
// took a minute) opens with the rows the grid settings allow, and saves them so.
TEST(DigitBoxBounds, ADocumentAskingForAThousandRowsOpensWithTheRowsTheProgramMakes)
{
    EditWindow w;
    apptest::record("Grid")->RowNum = 1000;
    apptest::record("Grid")->ColNum = 40;
    apptest::record("D_00_05")->Figures = MaxDigitBoxes;
    const QString file = w.path(QStringLiteral("rows.lgd"));
    ASSERT_TRUE(SaveDocFile(Document, file));
    QByteArray listing;
    ASSERT_EQ(runProgram(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-p"), QStringLiteral("-F"),
                                                        QStringLiteral("TEMP_LGD.ini"), file},
                         &listing),
              0);
    ASSERT_TRUE(listing.contains("ROWNUM=1000"));

    w.answers.push_back({file});
    w.click(w.form->OpenFileSettingSpBtn);
    ASSERT_EQ(Document.FileName, file);
    EXPECT_EQ(apptest::record("Grid")->RowNum, MaxGridRows);
    EXPECT_EQ(apptest::record("Grid")->ColNum, 6);
    EXPECT_EQ(w.grid()->RowCount(), 50);
    EXPECT_EQ(w.grid()->ColCount(), 6);
}
