// The masked edit's typing rules, the font dialog answered through its handler, and the
// families the font dialog offers.
#include "GuiTestSupport.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/MaskEdit.h"
#include "platform/gui/Screen.h"
#include "tests/common/ModalWatch.h"

#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

TEST(MaskEdit, TypingFollowsTheMaskAndTheLength)
{
    ShownForm f;
    auto* edit = new TMaskEdit(&f.form);
    edit->SetParent(&f.form);
    const struct {
        const char* mask;
        int maxLength;
        const char* typed;
        const char* text;
        bool complete;
    } cases[] = {
        {"9999", 0, "12a345", "1234", true},  // letters refused, four positions
        {"9999", 0, "1", "1", true},          // optional digits may stay empty
        {"000", 0, "4", "4", false},          // required digits
        {"#00;1;_", 0, "-12", "-12", true},   // sign, and the sections after ";" ignored
        {"00\\-00", 0, "12-34", "12-34", true},
        {"", 3, "abcdef", "abc", true},        // no mask: any text up to the length
    };
    for (const auto& c : cases) {
        edit->SetEditMask(QString::fromLatin1(c.mask));
        edit->SetMaxLength(c.maxLength);
        edit->SetText(QString());
        edit->SetFocus();
        QTest::keyClicks(edit->Widget(), QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.text)) << c.mask;
        EXPECT_EQ(edit->IsMaskComplete(), c.complete) << c.mask;
    }
}

TEST(FontDialog, OkTakesTheChosenFontAndCancelKeepsIt)
{
    TFontDialog dialog(nullptr);
    dialog.Font()->SetName(QStringLiteral("ＭＳ ゴシック"));
    dialog.Font()->SetSize(9);
    UnicodeString offered;
    {
        TScopedFontDialogHandler answer([&](TFont& font) {
            offered = font.Name();
            font.SetName(QStringLiteral("ＭＳ 明朝"));
            font.SetStyle(TFontStyles() << fsBold);
            return false;
        });
        EXPECT_FALSE(dialog.Execute());
    }
    EXPECT_EQ(offered, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(dialog.Font()->Name(), QStringLiteral("ＭＳ ゴシック"));
    TScopedFontDialogHandler answer([](TFont& font) {
        font.SetSize(12);
        font.SetStyle(TFontStyles() << fsBold);
        return true;
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Font()->Size(), 12);
    EXPECT_TRUE(dialog.Font()->Style().Contains(fsBold));
}

// Where two foundries make a family of one name, the font database names each with its foundry
// ("C059 [urw]"); the font list and the font dialog show the family once, by its name.
TEST(FontDialog, ListsEachFamilyOnceByItsName)
{
    const QStringList database = QFontDatabase::families();
    const QRegularExpression foundry(QStringLiteral("\\[[^\\]]*\\]$"));
    const auto checkList = [&](const QStringList& names, const char* what) {
        SCOPED_TRACE(what);
        for (const QString& name : names)
            EXPECT_FALSE(foundry.match(name).hasMatch()) << name.toStdString();
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "a family is listed twice";
        // Every family of the database is there by its name.
        for (QString family : database)
            EXPECT_TRUE(names.contains(family.remove(QRegularExpression(QStringLiteral("\\s*\\[[^\\]]*\\]$"))))) << family.toStdString();
    };
    checkList(Screen()->Fonts(), "the screen's font list");
    QStringList offered;
    testsupport::whenModalShows<QDialog>([&](QDialog* dialog) {
        const auto boxes = dialog->findChildren<QComboBox*>();
        if (!boxes.isEmpty())
            for (int i = 0; i < boxes.front()->count(); ++i)
                offered << boxes.front()->itemText(i);
        dialog->reject();
    });
    TFontDialog dialog(nullptr);
    dialog.Font()->SetName(QStringLiteral("ＭＳ ゴシック"));
    EXPECT_FALSE(dialog.Execute());
    ASSERT_FALSE(offered.isEmpty());
    checkList(offered, "the font dialog's faces");
}
