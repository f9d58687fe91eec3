// Format commands on selected objects keep what the user did before them: a font chosen for the
// grid, a move made with the arrow keys, and a hidden object leaves no frame behind.
#include "FormatEditSupport.h"

#include "app/FormatDialogs.h"
#include "controls/ResizeGrip.h"
#include "model/Catalogue.h"
#include "model/CompanyInfo.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/StdCtrls.h"
#include "tests/common/PdfTools.h"

#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

using apptest::EditWindow;
using namespace testsupport;

namespace {

// The move and resize frames and grips shown on the page.
int shownFramesAndGrips(const EditWindow& w)
{
    int shown = 0;
    for (int i = 0; i < w.form->MainPanel->ControlCount(); ++i) {
        TControl* c = w.form->MainPanel->Controls(i);
        if ((dynamic_cast<nsResizeCtrl*>(c) || dynamic_cast<TResizeGrip*>(c)) && c->Visible())
            ++shown;
    }
    return shown;
}

// Arrow keys on the window: `right` steps right, `down` steps down.
void nudge(EditWindow& w, int right, int down)
{
    for (int i = 0; i < right; ++i)
        QTest::keyClick(w.form->Widget(), Qt::Key_Right);
    for (int i = 0; i < down; ++i)
        QTest::keyClick(w.form->Widget(), Qt::Key_Down);
}

} // namespace

TEST(FormatEditKeeps, AFontChosenForTheSelectedGridReachesThePageAndThePdf)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    EditWindow w;
    // At 60 % the grid shows 12 points as 7, which reads back as 11: the chosen size must not be
    // taken back from the page.
    dynamic_cast<TMenuItem*>(w.form->FindComponent(QStringLiteral("Z60_Menu")))->Click();
    ASSERT_EQ(ZoomDefs[Document.ZoomIndex].Percent, 60);
    w.formatMode(true);
    ASSERT_NE(apptest::record("Grid")->Font.Name, QStringLiteral("ＭＳ 明朝"));
    TScopedFontDialogHandler fonts([](TFont& font) {
        font.SetName(QStringLiteral("ＭＳ 明朝"));
        font.SetSize(12);
        font.SetStyle(TFontStyles() << fsBold);
        return true;
    });
    w.clickAt(w.inside(w.grid()));
    ASSERT_EQ(w.selected(), QStringList({"Grid"}));
    w.click(w.form->FontBtn);

    const typDocCompo* rec = apptest::record("Grid");
    EXPECT_EQ(rec->Font.Name, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(rec->Font.Size, 12);
    EXPECT_TRUE(rec->Font.Bold);
    EXPECT_EQ(w.grid()->Font()->Name(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(w.selected(), QStringList({"Grid"}));

    // The PDF leaves format editing first; the table's header is in the chosen face.
    const QString file = w.pdf(QStringLiteral("font.pdf"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(rec->Font.Name, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(rec->Font.Size, 12);
    EXPECT_TRUE(PdfFonts(file).join(u'\n').contains(QStringLiteral("Mincho"))) << PdfFonts(file).join(u'\n').toStdString();
}

TEST(FormatEditKeeps, GridSettingsAndACompanyProfileKeepAMoveOfTheSelection)
{
    struct Case {
        const char* what;
        const char* object;
        std::function<void(EditWindow&)> command;
    };
    const Case cases[] = {
        {"grid settings", "Grid",
         [](EditWindow& w) {
             QTimer::singleShot(0, [] {
                 TGridPropertyForm* d = TGridPropertyForm::Instance(nullptr);
                 d->RowNumEdit->SetText(QStringLiteral("12"));
                 QTest::keyClick(d->RowNumEdit->Widget(), Qt::Key_Return);
             });
             w.choose = QStringLiteral("GridSettingMenu");
             w.clickAt(w.inside(w.grid()), Qt::RightButton);
             EXPECT_EQ(w.grid()->RowCount(), 12);
         }},
        {"company profile", "CompanyNameLabel",
         [](EditWindow& w) {
             CompanyInfo[0].CompanyName = QStringLiteral("Acme");
             dynamic_cast<TMenuItem*>(w.form->FindComponent(QStringLiteral("ApplyCompanyInfo1Menu")))->Click();
             EXPECT_EQ(dynamic_cast<TWinLabel*>(w.object("CompanyNameLabel"))->Caption(), QStringLiteral("Acme"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditWindow w;
        w.formatMode(true);
        TControl* object = w.object(c.object);
        w.clickAt(w.inside(object));
        ASSERT_EQ(w.selected(), QStringList({c.object}));
        const TRect before = object->BoundsRect();
        nudge(w, 6, 4);
        c.command(w);
        EXPECT_EQ(object->Left(), before.Left + 6);
        EXPECT_EQ(object->Top(), before.Top + 4);
        ASSERT_EQ(w.selected(), QStringList({c.object}));
        // The frame still lies around the object.
        EXPECT_EQ(w.form->SelectedFrames[0]->Left(), object->Left() - 7);
        EXPECT_EQ(w.form->SelectedFrames[0]->Top(), object->Top() - 7);
        // Leaving format editing puts the moved box into the record.
        w.formatMode(false);
        EXPECT_EQ(object->Left(), before.Left + 6);
        EXPECT_EQ(object->Top(), before.Top + 4);
        EXPECT_EQ(w.form->MmToPixelX(apptest::record(c.object)->Left), before.Left + 6);
        EXPECT_EQ(w.form->MmToPixelY(apptest::record(c.object)->Top), before.Top + 4);
        EXPECT_TRUE(Document.Modified);
    }
}

TEST(FormatEditKeeps, HidingASelectedObjectTakesItsFrameAndGripsAway)
{
    EditWindow w;
    w.formatMode(true);
    TControl* title = w.object("TitleLabel");
    w.clickObject("TitleLabel");
    nudge(w, 3, 0);
    const int left = title->Left();
    ASSERT_GT(shownFramesAndGrips(w), 0);
    Document.Modified = false;
    w.choose = QStringLiteral("NonDispObjectMenu");
    w.clickAt(w.inside(title), Qt::RightButton);

    EXPECT_FALSE(apptest::record("TitleLabel")->Visible);
    EXPECT_FALSE(title->Visible());
    EXPECT_TRUE(w.selected().isEmpty());
    EXPECT_EQ(shownFramesAndGrips(w), 0);
    EXPECT_TRUE(Document.Modified);
    // The move made before hiding is kept for when it is shown again.
    EXPECT_EQ(w.form->MmToPixelX(apptest::record("TitleLabel")->Left), left);
    // The edit toolbar follows the empty selection.
    EXPECT_FALSE(w.form->FontBtn->Enabled());
}
