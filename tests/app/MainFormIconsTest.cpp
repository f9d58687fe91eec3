// The main window's tool-bar glyphs and menu pictures, as a user sees them offscreen.
#include "MainWindowSupport.h"

#include "app/MainFormIcons.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/ToolBar.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

namespace {

// Pixels inside the button's box clearly darker than the face, and pixels of the mask colour.
struct Ink {
    int dark = 0;
    int mask = 0;
};

Ink inkIn(const QImage& shot, const TSpeedButton* button)
{
    Ink ink;
    for (int y = button->Top(); y < button->Top() + button->Height(); ++y) {
        for (int x = button->Left(); x < button->Left() + button->Width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.lightness() < 160)
                ++ink.dark;
            if (c.red() > 240 && c.green() < 16 && c.blue() > 240)
                ++ink.mask;
        }
    }
    return ink;
}

void expectGlyphs(TToolBar* bar, const std::vector<TSpeedButton*>& buttons, const char* png)
{
    const QImage shot = bar->Widget()->grab().toImage();
    // Kept for a look by eye where LEDGRIN_SAVE_PICTURES names a folder.
    const QString shots = testsupport::picturesFolder();
    if (!shots.isEmpty())
        shot.save(shots + QLatin1Char('/') + QString::fromLatin1(png));
    for (TSpeedButton* button : buttons) {
        const Ink ink = inkIn(shot, button);
        EXPECT_GE(ink.dark, 8) << button->Name().toStdString() << " shows no picture";
        EXPECT_EQ(ink.mask, 0) << button->Name().toStdString() << " shows its mask colour";
    }
}

} // namespace

TEST(MainFormIconsTest, ToolBarButtonsShowTheirPictures)
{
    apptest::MainWindow fixture{apptest::Unshown{}};
    TMainForm* f = fixture.form.get();
    f->Show();
    expectGlyphs(f->MainToolBar,
                 {f->NewBtn, f->OpenFileSettingSpBtn, f->OpenFilesSpBtn, f->SaveBtn, f->PDFBtn, f->PrintBtn,
                  f->CalendarBtn, f->ResizeEnableBtn, f->EndBtn},
                 "main_toolbar.png");
    f->EditToolBar->SetVisible(true);
    expectGlyphs(f->EditToolBar,
                 {f->LeftJustifyBtn, f->CenterBtn, f->RightJustifyBtn, f->BorderBtn, f->ColSeparateBtn, f->FontBtn},
                 "edit_toolbar.png");
    // The three kind buttons stay text only; the end button keeps its caption beside its glyph.
    for (TSpeedButton* kind : {f->BillBtn, f->DeliveredBtn, f->EstimateBtn})
        EXPECT_TRUE(kind->Glyph()->Empty()) << kind->Name().toStdString();
    EXPECT_EQ(f->EndBtn->Caption(), QStringLiteral("終了"));
}

TEST(MainFormIconsTest, PicturesAreDistinctAndDrawnOnTheirMask)
{
    std::vector<QImage> seen;
    for (int i = 0; i < miIconCount; ++i) {
        const QImage image = MainFormPicture(TMainFormIcon(i))->Image();
        ASSERT_EQ(image.size(), QSize(MainFormIconSize, MainFormIconSize));
        // The bottom-left pixel gives a button its transparent colour: it must be the mask.
        EXPECT_EQ(image.pixelColor(0, MainFormIconSize - 1).rgb() & 0xFFFFFF, 0xFF00FFu) << "picture " << i;
        for (const QImage& other : seen)
            EXPECT_NE(image, other) << "picture " << i << " repeats another";
        seen.push_back(image);
    }
}

TEST(MainFormIconsTest, PopupItemsPointAtPicturesOfTheirLists)
{
    apptest::MainWindow fixture{apptest::Unshown{}};
    TMainForm* f = fixture.form.get();
    // The start draws no picture that only a popup shows: the lists fill as the first pops up.
    EXPECT_EQ(f->PopupImageList->Count(), 0);
    {
        const TScopedPopupMenuHandler chooseNothing([](TPopupMenu*, int, int) -> TMenuItem* { return nullptr; });
        f->ModifyLabelPopupMenu->Popup(0, 0);
    }
    ASSERT_EQ(f->PopupImageList->Count(), int(miIconCount));
    ASSERT_EQ(f->EditMenuImageList->Count(), int(miIconCount));
    const struct {
        TPopupMenu* menu;
        const char* item;
        int icon;
    } cases[] = {
        {f->ModifyLabelPopupMenu, "EditCutMenu", miCut},
        {f->ModifyLabelPopupMenu, "LeftJustifyMenu", miLeftJustify},
        {f->ModifyLabelPopupMenu, "ModifyFontMenu", miFont},
        {f->ModifyLabelPopupMenu, "SetStampImage", miPicture},
        {f->ModifyLabelPopupMenu, "PrintObjectMenu", miPrint},
    };
    for (const auto& c : cases) {
        auto* item = dynamic_cast<TMenuItem*>(f->FindComponent(QString::fromLatin1(c.item)));
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_EQ(item->ImageIndex(), c.icon) << c.item;
        const QImage image = c.menu->Images()->Image(item->ImageIndex());
        EXPECT_EQ(qAlpha(image.pixel(0, MainFormIconSize - 1)), 0) << c.item << ": the mask is transparent";
    }
}
