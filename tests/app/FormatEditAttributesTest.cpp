// The object popup's contents and the attribute commands, through the popup as a user opens it.
#include "FormatEditSupport.h"

#include "app/FormatDialogs.h"
#include "controls/BorderEdit.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/StdCtrls.h"

#include <QTimer>

#include <gtest/gtest.h>

using apptest::EditWindow;

namespace {

// Takes a copy, so the caller's list keeps its order. Sorting both sides makes the comparison
// independent of menu order, while a missing or doubled item still shows.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

// Opens the popup over different objects, in data mode and in format mode, and compares the items
// shown and ticked with a table. The record values set first decide the ticks: Alignment 2 ticks
// CenterMenu and 1 ticks RightJustifyMenu.
TEST(FormatEditPopup, ItemsAndTicksByObjectModeAndSelection)
{
    EditWindow w;
    apptest::record("TitleLabel")->Alignment = 2;
    apptest::record("TitleLabel")->Border = true;
    apptest::record("MoneyEdit")->FigureLine = true;
    apptest::record("MoneyEdit")->Alignment = 1;
    apptest::record("MoneyEdit")->Border = true;
    // With Print off the image still offers PrintObjectMenu, but without its tick; its border
    // stays ticked.
    apptest::record("StampImage1")->Print = false;
    apptest::record("StampImage1")->Border = true;
    XnsGrid* g = w.grid();
    const QPoint header = w.inside(g);
    // Three pixels below the top two rows, which puts the point in row 2, the row expected as
    // current at the end of the test.
    const QPoint dataRow(g->Left() + 10, g->Top() + g->RowHeights(0) + g->RowHeights(1) + 3);
    const QStringList alignTicks = {"CenterMenu", "BorderMenu", "PrintObjectMenu"};
    struct Case {
        const char* label;
        bool format;
        std::vector<const char*> selected;
        // A function and not a point: it is called at the click, after the mode and the selection
        // have been set, and so finds the object where it is by then.
        std::function<QPoint()> where;
        QStringList shown;
        QStringList ticked;
    };
    // In format mode the selection decides. A click on an object outside it leaves only the print
    // and display items, and several selected objects lose the single-object items and all ticks.
    // Two labels still offer ModifyFontMenu, a label with an image does not. In data mode the grid
    // adds copy and paste on a data row but not on the header.
    const Case cases[] = {
        {"data label", false, {}, [&] { return w.inside(w.object("TitleLabel")); },
         {"PrintObjectMenu", "NonDispObjectMenu", "ModifyValueMenu", "LeftJustifyMenu", "CenterMenu", "RightJustifyMenu", "BorderMenu", "ModifyFontMenu"},
         alignTicks},
        {"data money field", false, {}, [&] { return w.inside(w.object("MoneyEdit")); },
         {"PrintObjectMenu", "NonDispObjectMenu", "LeftJustifyMenu", "CenterMenu", "RightJustifyMenu", "EditUndoMenu", "EditCutMenu",
          "EditCopyMenu", "EditPasteMenu", "EditDeleteMenu", "EditSelectAllMenu", "BorderMenu", "ModifyFontMenu", "ColSeparateLineMenu", "FigureMenu"},
         {"PrintObjectMenu", "RightJustifyMenu", "BorderMenu", "ColSeparateLineMenu"}},
        {"data image", false, {}, [&] { return w.inside(w.object("StampImage1")); },
         {"PrintObjectMenu", "NonDispObjectMenu", "SetStampImage", "CancelStampImage", "BorderMenu"}, {"BorderMenu"}},
        {"data line", false, {}, [&] { return w.inside(w.object("ItemShape")); }, {"PrintObjectMenu", "NonDispObjectMenu"}, {"PrintObjectMenu"}},
        {"data grid header", false, {}, [&] { return header; }, {"PrintObjectMenu", "GridSettingMenu", "ModifyFontMenu"}, {"PrintObjectMenu"}},
        {"data grid row", false, {}, [&] { return dataRow; },
         {"PrintObjectMenu", "GridSettingMenu", "ModifyFontMenu", "EditCopyMenu", "EditPasteMenu"}, {"PrintObjectMenu"}},
        {"format none selected", true, {}, [&] { return w.inside(w.object("TitleLabel")); },
         {"ModifyValueMenu", "LabelAnotherSamePositionMenu", "ModifyFontMenu", "BringToFrontMenu", "SendToBackMenu", "LeftJustifyMenu",
          "CenterMenu", "RightJustifyMenu", "BorderMenu", "PrintObjectMenu", "NonDispObjectMenu"},
         alignTicks},
        {"format other selected", true, {"SubTotalLabel"}, [&] { return w.inside(w.object("TitleLabel")); },
         {"PrintObjectMenu", "NonDispObjectMenu"}, {"PrintObjectMenu"}},
        {"format two selected", true, {"SubTotalLabel", "TitleLabel"}, [&] { return w.inside(w.object("TitleLabel")); },
         {"LabelAnotherSamePositionMenu", "ModifyFontMenu"}, {}},
        {"format label and image", true, {"StampImage1", "TitleLabel"}, [&] { return w.inside(w.object("TitleLabel")); },
         {"LabelAnotherSamePositionMenu"}, {}},
        {"format grid selected", true, {"Grid"}, [&] { return dataRow; },
         {"LabelAnotherSamePositionMenu", "ModifyFontMenu", "GridSettingMenu", "BringToFrontMenu", "SendToBackMenu", "PrintObjectMenu"},
         {"PrintObjectMenu"}},
        {"format image selected", true, {"StampImage1"}, [&] { return w.inside(w.object("StampImage1")); },
         {"LabelAnotherSamePositionMenu", "SetStampImage", "CancelStampImage", "BringToFrontMenu", "SendToBackMenu", "BorderMenu",
          "PrintObjectMenu", "NonDispObjectMenu"},
         {"BorderMenu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        w.formatMode(c.format);
        // Drops what the case before selected, which would otherwise change the items offered in
        // this one.
        w.form->DeselectAll(true);
        for (const char* name : c.selected)
            w.form->SelectControl(w.object(name), true);
        // Emptied so that the single popup expected below is the one this click opened.
        w.popups.clear();
        w.clickAt(c.where(), Qt::RightButton);
        // An assertion, because the next lines read the first entry; without a popup there would
        // be none.
        ASSERT_EQ(w.popups.size(), 1u);
        EXPECT_EQ(sorted(w.popups[0].Shown), sorted(c.shown));
        EXPECT_EQ(sorted(w.popups[0].Ticked), sorted(c.ticked));
    }
    // A right-click on a data row made that cell current; on the header the current cell stays.
    w.formatMode(false);
    // Row 3 is neither the header nor the row clicked later, so both a current cell that wrongly
    // moves and one that wrongly stays would show.
    g->SetRow(3);
    w.clickAt(header, Qt::RightButton);
    EXPECT_EQ(g->Row(), 3);
    w.clickAt(dataRow, Qt::RightButton);
    EXPECT_EQ(g->Row(), 2);
}

// The cases share one window and run in order, each starting from what the one before left. The
// two on the money field depend on this: the first clears border and separator lines, the second
// finds both off and turns both on. Hiding the label comes last, since the other cases click on
// it.
TEST(FormatEditAttributes, EachCommandChangesItsRecordTheControlAndTheModifiedFlag)
{
    EditWindow w;
    auto* label = dynamic_cast<TWinLabel*>(w.object("TitleLabel"));
    auto* money = dynamic_cast<TBorderEdit*>(w.object("MoneyEdit"));
    typDocCompo* labelRec = apptest::record("TitleLabel");
    typDocCompo* moneyRec = apptest::record("MoneyEdit");
    // Known starting values: BorderMenu toggles, so the label has to begin without a border and
    // the money field with one.
    labelRec->Border = false;
    moneyRec->Border = true;
    moneyRec->FigureLine = true;
    struct Case {
        const char* item;
        TControl* on;
        // Runs before the modified flag is cleared, so what it prepares does not count as the
        // command's change.
        std::function<void()> before;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"LeftJustifyMenu", label, [] {}, [&] {
             // The stored codes are 0 for left and 1 for right; record and control are both
             // checked, as a command has to change the two together.
             EXPECT_EQ(labelRec->Alignment, 0);
             EXPECT_EQ(label->Alignment(), taLeftJustify);
         }},
        {"RightJustifyMenu", label, [] {}, [&] {
             EXPECT_EQ(labelRec->Alignment, 1);
             EXPECT_EQ(label->Alignment(), taRightJustify);
         }},
        {"CenterMenu", label, [] {}, [&] { EXPECT_EQ(label->Alignment(), taCenter); }},
        {"BorderMenu", label, [] {}, [&] {
             EXPECT_TRUE(labelRec->Border);
             EXPECT_TRUE(label->BorderDraw());
         }},
        // Border off on a money field with separator lines removes both.
        {"BorderMenu", money, [] {}, [&] {
             EXPECT_FALSE(moneyRec->Border);
             EXPECT_FALSE(moneyRec->FigureLine);
             EXPECT_FALSE(money->ColSeparateDraw());
         }},
        // Separator lines on for a field without a border turn the border on too.
        {"ColSeparateLineMenu", money, [] {}, [&] {
             EXPECT_TRUE(moneyRec->FigureLine);
             EXPECT_TRUE(moneyRec->Border);
             EXPECT_TRUE(money->ColSeparateDraw());
             EXPECT_TRUE(money->BorderDraw());
         }},
        {"PrintObjectMenu", label, [&] { labelRec->Print = true; }, [&] {
             // Print off affects the record only and the label stays on the page, unlike
             // NonDispObjectMenu below, which hides it.
             EXPECT_FALSE(labelRec->Print);
             EXPECT_TRUE(label->Visible());
         }},
        {"NonDispObjectMenu", label, [] {}, [&] {
             EXPECT_FALSE(labelRec->Visible);
             EXPECT_FALSE(label->Visible());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        c.before();
        // Cleared for each case, otherwise the first command's change would satisfy the check for
        // all that follow.
        Document.Modified = false;
        w.choose = QString::fromLatin1(c.item);
        w.clickAt(w.inside(c.on), Qt::RightButton);
        c.check();
        EXPECT_TRUE(Document.Modified);
    }
}

// The dialog is answered from a queued call, because the command that opens it returns only after
// it has closed. Cancel is tried first, while the label still has its original text.
TEST(FormatEditAttributes, TheLabelTextDialogChangesTextKeepsUntouchedTextsAndCancelChangesNothing)
{
    EditWindow w;
    auto* label = dynamic_cast<TWinLabel*>(w.object("TitleLabel"));
    auto answer = [&](const QString& text, bool ok) {
        // Text and choice are captured by value: the call runs later, when the parameters of
        // answer no longer exist.
        QTimer::singleShot(0, [text, ok] {
            TLabelModifyForm* d = TLabelModifyForm::Instance(nullptr);
            // A null string means that the field is left as the dialog filled it. An empty but
            // non-null string would be entered and clear the text.
            if (!text.isNull())
                d->LabelValEdit->SetText(text);
            QTest::keyClick(d->LabelValEdit->Widget(), ok ? Qt::Key_Return : Qt::Key_Escape);
        });
    };
    Document.Modified = false;
    const QString before = label->Caption();
    answer(QStringLiteral("請求書 控"), false);
    w.choose = QStringLiteral("ModifyValueMenu");
    w.clickAt(w.inside(label), Qt::RightButton);
    EXPECT_EQ(label->Caption(), before);
    EXPECT_FALSE(Document.Modified);

    answer(QStringLiteral("請求書 控"), true);
    w.choose = QStringLiteral("ModifyValueMenu");
    w.clickAt(w.inside(label), Qt::RightButton);
    EXPECT_EQ(label->Caption(), QStringLiteral("請求書 控"));
    EXPECT_EQ(apptest::record("TitleLabel")->Caption, QStringLiteral("請求書 控"));
    EXPECT_TRUE(Document.Modified);

    // Confirmed as shown, a line break and a character outside the code page stay.
    for (const QString& text : {QStringLiteral("一行目\n二行目"), QString::fromUtf8("\xF0\xA0\x80\x8B 吉")}) {
        // Sets the control's text directly and opens the dialog without the popup. The null answer
        // only presses Return, so the text has to survive being shown and confirmed unchanged.
        label->SetCaption(text);
        answer(QString(), true);
        w.form->EditLabelText(label);
        EXPECT_EQ(label->Caption(), text);
    }
}

// With two labels selected, one font choice has to reach both records and both controls. The
// handler stands in for the font dialog: it notes the font offered, changes it and returns true to
// accept.
TEST(FormatEditAttributes, TheFontDialogStartsFromTheDefaultForSeveralAndReachesEverySelectedObject)
{
    EditWindow w;
    w.formatMode(true);
    // A size unlike the default, so that a dialog starting from this label's font would offer 20
    // instead of the 9 expected below.
    apptest::record("TitleLabel")->Font.Size = 20;
    QString offeredFace;
    int offeredSize = 0;
    // Has to stay in scope until the button has been clicked, as the handler is installed only for
    // the lifetime of this object.
    TScopedFontDialogHandler fonts([&](TFont& font) {
        offeredFace = font.Name();
        offeredSize = font.Size();
        font.SetSize(14);
        font.SetStyle(TFontStyles() << fsBold);
        return true;
    });
    w.clickObject("TitleLabel");
    w.clickObject("SubTotalLabel", Qt::LeftButton, Qt::ShiftModifier);
    Document.Modified = false;
    // The click goes to the widget of the button's parent, so the point is in the parent's
    // coordinates: the button's Left and Top, plus 5 pixels to land inside it.
    QTest::mouseClick(w.form->FontBtn->Parent()->Widget(), Qt::LeftButton, {},
                      QPoint(w.form->FontBtn->Left() + 5, w.form->FontBtn->Top() + 5));
    EXPECT_EQ(offeredFace, QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(offeredSize, 9);
    for (const char* name : {"TitleLabel", "SubTotalLabel"}) {
        EXPECT_EQ(apptest::record(name)->Font.Size, 14) << name;
        EXPECT_TRUE(apptest::record(name)->Font.Bold) << name;
        EXPECT_TRUE(dynamic_cast<TWinLabel*>(w.object(name))->Font()->Style().Contains(fsBold)) << name;
    }
    EXPECT_TRUE(Document.Modified);
    // Applying the font keeps the selection, so another command can follow on the same objects.
    EXPECT_EQ(w.selected().size(), 2);
}

// Follows the digit count from the record into the dialog and back to the record and the field,
// with one refused count on the way.
TEST(FormatEditAttributes, TheDigitCountReachesTheRecordAndTheFieldsDigitBoxes)
{
    EditWindow w;
    auto* money = dynamic_cast<TBorderEdit*>(w.object("MoneyEdit"));
    typDocCompo* rec = apptest::record("MoneyEdit");
    rec->Border = true;
    rec->FigureLine = true;
    rec->Figures = 7;
    // The lines above change only the record; this carries border, separator lines and count over
    // to the field. 7 lies within the accepted 4 to 12 and differs from the 9 chosen later.
    w.form->ApplyCompoToControl(rec);
    // The dialog starts from the record's count; a refused count keeps it open, an accepted one
    // reaches the record and the field.
    QTimer::singleShot(0, [] {
        TFigureSettingForm* d = TFigureSettingForm::Instance(nullptr);
        EXPECT_EQ(d->FigureEdit->Text(), QStringLiteral("7"));
        d->FigureEdit->SetText(QStringLiteral("13"));
        QTest::keyClick(d->FigureEdit->Widget(), Qt::Key_Return);
        // The refused 13 must not close the dialog, as the 9 is entered in the same one. Its
        // Return then ends the dialog and lets the click below return.
        EXPECT_TRUE(d->Visible());
        d->FigureEdit->SetText(QStringLiteral("9"));
        QTest::keyClick(d->FigureEdit->Widget(), Qt::Key_Return);
    });
    Document.Modified = false;
    w.choose = QStringLiteral("FigureMenu");
    w.clickObject("MoneyEdit", Qt::RightButton);
    EXPECT_EQ(rec->Figures, 9);
    // The field takes its number of digit boxes from the new count without a further call to
    // ApplyCompoToControl by the test.
    EXPECT_EQ(money->ColSeparateNum(), 9);
    EXPECT_TRUE(Document.Modified);
}
