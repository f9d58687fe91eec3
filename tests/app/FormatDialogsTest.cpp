// The format dialogs: digit count, grid settings (their alignment lists fitting their rows),
// display settings and the page-object list.
#include "FormatEditSupport.h"
#include "ModalTestSupport.h"

#include "app/FormatDialogs.h"
#include "app/PageRecords.h"
#include "platform/gui/ApplicationEvents.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/ComboBoxEx.h"
#include "platform/gui/ListView.h"
#include "platform/gui/StdCtrls.h"
#include "tests/common/TestSupport.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QTimer>

#include <functional>
#include <map>

#include <gtest/gtest.h>

using apptest::EditWindow;
using apptest::RunModal;

// Each count is put in with the dialog open and confirmed there. While the lambda runs, a refused
// dialog still has mrNone, so the mrAbort seen afterwards marks a dialog that its own confirmation
// did not close.
TEST(FormatDialogs, DigitAndRowCountsAtTheirBoundsAndBeyond)
{
    EditWindow w;
    TFigureSettingForm* figures = TFigureSettingForm::Instance(w.form.get());
    struct Case {
        const char* text;
        bool accepted;
    };
    // 4 and 12 are the accepted ends and 3 and 13 lie one step outside. An empty text and a letter
    // are refused with the same message as a number out of range.
    for (const Case& c : {Case{"4", true}, Case{"12", true}, Case{"3", false}, Case{"13", false}, Case{"", false}, Case{"x", false}}) {
        SCOPED_TRACE(c.text);
        // The box list keeps growing through the cases, so each one compares with the count at its
        // own start: a refusal adds exactly one message, an accepted count none.
        const std::size_t boxes = w.boxes.Boxes().size();
        const int result = RunModal(*figures, [&] {
            figures->FigureEdit->SetText(QString::fromLatin1(c.text));
            QTest::keyClick(figures->FigureEdit->Widget(), Qt::Key_Return);
            // A refused count leaves the dialog open with the text as typed.
            EXPECT_EQ(figures->Visible() && figures->ModalResult() == mrNone, !c.accepted);
            EXPECT_EQ(figures->FigureEdit->Text(), QString::fromLatin1(c.text));
        });
        EXPECT_EQ(result, c.accepted ? mrOk : mrAbort);
        EXPECT_EQ(w.boxes.Boxes().size(), boxes + (c.accepted ? 0 : 1));
        if (!c.accepted) {
            EXPECT_EQ(w.boxes.Boxes().back().Text, QStringLiteral("桁数は4～12の間で設定してください。"));
        }
    }

    TGridPropertyForm* grid = TGridPropertyForm::Instance(w.form.get());
    typDocCompo* gridRec = apptest::record("Grid");
    // Taken before any case has run. The refused counts have to come first in the list below,
    // because an accepted one changes RowNum and this value would no longer be the one to compare
    // with.
    const std::int32_t rowsBefore = gridRec->RowNum;
    for (const Case& c : {Case{"1", false}, Case{"51", false}, Case{"", false}, Case{"2", true}, Case{"50", true}}) {
        SCOPED_TRACE(c.text);
        const int result = RunModal(*grid, [&] {
            grid->RowNumEdit->SetText(QString::fromLatin1(c.text));
            // The row count is confirmed with the button here; the next test confirms the same
            // dialog with Return.
            QTest::mouseClick(grid->FormatBtn->Widget(), Qt::LeftButton);
        });
        EXPECT_EQ(result, c.accepted ? mrOk : mrAbort);
        if (!c.accepted) {
            EXPECT_EQ(w.boxes.Boxes().back().Text, QStringLiteral("行数は2～50の間で設定してください。"));
            EXPECT_EQ(gridRec->RowNum, rowsBefore);
        } else {
            EXPECT_EQ(gridRec->RowNum, QString::fromLatin1(c.text).toInt());
        }
    }
}

// Goes the whole way from the grid's popup through the dialog to the column records, the grid
// control and the modified flag. The right-click returns only after the dialog has closed, so the
// expectations after it see the finished result.
TEST(FormatDialogs, GridSettingsAreWrittenToTheHeaderRecords)
{
    EditWindow w;
    w.choose = QStringLiteral("GridSettingMenu");
    TGridPropertyForm* grid = TGridPropertyForm::Instance(w.form.get());
    // Queued before the click because the click blocks in the dialog's own event loop, and that
    // loop is what runs this function.
    QTimer::singleShot(0, [&] {
        // The main window's key hook is off while the dialog is open, so the keys reach its
        // fields. The last expectation of the test checks that it is back.
        EXPECT_FALSE(w.form->ApplicationEvents->OnMessage);
        // The column controls are found by name, a prefix and the column's index: CT_1 holds the
        // title that ends up in GridColumnName(0, 1), AL_0 the alignment of column 0.
        auto find = [grid](const char* name) { return grid->FindComponent(QString::fromLatin1(name)); };
        EXPECT_EQ(dynamic_cast<TEdit*>(find("CT_2"))->Text(), QStringLiteral("数量"));
        dynamic_cast<TEdit*>(find("CT_1"))->SetText(QString());
        // The list's order is not the stored code. Row 2 has to arrive in the record as 1, the
        // value that RightJustifyMenu writes; passed through unchanged it would be 2, which ticks
        // CenterMenu.
        dynamic_cast<TComboBoxEx*>(find("AL_0"))->SetItemIndex(2);
        dynamic_cast<TCheckBox*>(find("FL_4"))->SetChecked(true);
        // The limit of 4 to 12 in the digit count dialog does not apply here: 99 is taken and
        // stored as it is.
        dynamic_cast<TEdit*>(find("FN_4"))->SetText(QStringLiteral("99"));
        grid->RowNumEdit->SetText(QStringLiteral("12"));
        QTest::keyClick(grid->RowNumEdit->Widget(), Qt::Key_Return);
    });
    // Cleared after the window is set up, so that the flag found set below comes from the dialog.
    Document.Modified = false;
    w.clickAt(w.inside(w.grid()), Qt::RightButton);
    EXPECT_EQ(FindCompo(GridColumnName(0, 1))->Caption, QString());
    EXPECT_EQ(FindCompo(GridColumnName(0, 0))->Alignment, 1);
    EXPECT_TRUE(FindCompo(GridColumnName(0, 4))->FigureLine);
    EXPECT_EQ(FindCompo(GridColumnName(0, 4))->Figures, 99);
    EXPECT_EQ(w.grid()->RowCount(), 12);
    EXPECT_TRUE(Document.Modified);
    EXPECT_TRUE(w.form->ApplicationEvents->OnMessage);
}

// Confirming the list writes Visible to the record; the control on the page is checked only after
// RebuildPage has applied the records.
TEST(FormatDialogs, TheDisplayListLeavesOutTheGridAndAnUntickedObjectIsGoneAfterTheRebuild)
{
    EditWindow w;
    TDispSettingForm* disp = TDispSettingForm::Instance(w.form.get());
    const int result = RunModal(*disp, [&] {
        TListView* list = disp->ObjectListView;
        bool unticked = false;
        for (int i = 0; i < list->Count(); ++i) {
            // Each row carries its record in Data, so the object types can be checked without
            // relying on the texts shown.
            const auto* rec = static_cast<const typDocCompo*>(list->Item(i)->Data());
            EXPECT_NE(rec->ObjectType, otGrid);
            EXPECT_NE(rec->ObjectType, otCell);
            if (rec->Name == QStringLiteral("TitleLabel")) {
                EXPECT_EQ(list->Item(i)->SubItems()->Get(0), QStringLiteral("ラベル"));
                EXPECT_TRUE(list->Item(i)->Checked());
                list->Item(i)->SetChecked(false);
                unticked = true;
            }
        }
        // Without this a list lacking TitleLabel would pass through the loop without a single
        // check on that row.
        EXPECT_TRUE(unticked);
        QTest::mouseClick(disp->OkBtn->Widget(), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_FALSE(apptest::record("TitleLabel")->Visible);
    w.form->RebuildPage();
    EXPECT_FALSE(w.object("TitleLabel")->Visible());
}

// Two dialogs are nested: the list runs modally, and its format button opens the position dialog
// over it. The values typed there are read back from the record and from the control on the page.
TEST(FormatDialogs, TheComponentsListShowsEachObjectOncePerKindAndThePositionDialogApplies)
{
    EditWindow w;
    // Visits the three document kinds and ends on the invoice, so its TitleLabel is the one on the
    // page when the position is checked.
    w.click(w.form->DeliveredBtn);
    w.click(w.form->EstimateBtn);
    w.click(w.form->BillBtn);
    TComponentsForm* list = TComponentsForm::Instance(w.form.get());
    TPropertyForm* property = TPropertyForm::Instance(w.form.get());
    RunModal(*list, [&] {
        int titles = 0;
        for (int i = 0; i < list->ListView->Count(); ++i) {
            TListItem* row = list->ListView->Item(i);
            EXPECT_FALSE(row->Caption().startsWith(QStringLiteral("D_")));
            titles += row->Caption() == QStringLiteral("TitleLabel");
        }
        // One row for each of the three kinds. The names are equal, so a caption alone does not
        // identify a record.
        EXPECT_EQ(titles, 3);
        // Without a selected row the format button does nothing.
        QTest::mouseClick(list->FormatBtn->Widget(), Qt::LeftButton);
        EXPECT_FALSE(property->Visible());
        // The first row of the name is the invoice's record, the one shown.
        for (int i = 0; i < list->ListView->Count(); ++i) {
            if (list->ListView->Item(i)->Caption() == QStringLiteral("TitleLabel")) {
                list->ListView->Item(i)->SetSelected(true);
                // Stops at the first match; going on would also select the rows of the other two
                // kinds.
                break;
            }
        }
        // Has to be queued before the format button is clicked, since that click returns only when
        // the position dialog has closed.
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(property->NameLabel->Caption(), QStringLiteral("TitleLabel"));
            // The fields are read leniently: "12.5mm" gives 12.5, " 30" gives 30, and "abc" gives
            // 0 instead of a refusal.
            property->XEdit->SetText(QStringLiteral("12.5mm"));
            property->YEdit->SetText(QStringLiteral(" 30"));
            property->WidthEdit->SetText(QStringLiteral("abc"));
            property->HeightEdit->SetText(QStringLiteral("8"));
            QTest::mouseClick(property->FormatBtn->Widget(), Qt::LeftButton);
        });
        Document.Modified = false;
        QTest::mouseClick(list->FormatBtn->Widget(), Qt::LeftButton);
        // Closes the list itself, which ends the outer RunModal.
        list->Close();
    });
    const typDocCompo* rec = apptest::record("TitleLabel");
    EXPECT_DOUBLE_EQ(double(rec->Left), 12.5);
    EXPECT_DOUBLE_EQ(double(rec->Top), 30.0);
    EXPECT_DOUBLE_EQ(double(rec->Width), 0.0);
    EXPECT_TRUE(Document.Modified);
    // The record keeps millimetres and the control pixels, so the expected position goes through
    // the form's own conversion.
    EXPECT_EQ(w.object("TitleLabel")->Left(), w.form->MmToPixelX(12.5));
}

// The alignment lists were laid out for a narrower face than the one installed: each row shows
// whole in the closed box and in the list that drops down, and every other control of the
// dialog stays where its description puts it.
TEST(FormatDialogs, TheAlignmentListsShowTheirRowsWhole)
{
    EditWindow w;
    TGridPropertyForm* grid = TGridPropertyForm::Instance(w.form.get());
    // The bounds of every control except the combo boxes, noted before the dialog is shown and
    // compared at the end, when each list has been dropped down once.
    std::map<TControl*, TRect> others;
    // A std::function because the lambda calls itself to descend into nested controls.
    std::function<void(TWinControl*)> note = [&](TWinControl* parent) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            if (!dynamic_cast<TComboBoxEx*>(c))
                others[c] = c->BoundsRect();
            if (auto* wc = dynamic_cast<TWinControl*>(c))
                note(wc);
        }
    };
    note(grid);
    RunModal(*grid, [&] {
        for (int c = 0; c < 6; ++c) {
            auto* box = dynamic_cast<TComboBoxEx*>(grid->FindComponent(QStringLiteral("AL_%1").arg(c)));
            ASSERT_NE(box, nullptr);
            SCOPED_TRACE(box->Name().toStdString());
            auto* widget = qobject_cast<QComboBox*>(box->Widget());
            // Left and Top are fixed, so a box can gain room only to the right, and no further
            // than the client area of its group.
            EXPECT_EQ(box->Left(), 8);
            EXPECT_EQ(box->Top(), 62);
            EXPECT_LE(box->Left() + box->Width(), box->Parent()->ClientWidth()) << "the box shows inside its group";
            const QFontMetrics metrics(widget->font());
            for (int i = 0; i < box->Items()->Count(); ++i) {
                box->SetItemIndex(i);
                // Built by hand so that the style itself tells which part of the closed box is
                // left for text, without its frame and arrow.
                QStyleOptionComboBox option;
                option.initFrom(widget);
                option.editable = false;
                option.rect = widget->rect();
                const QRect field = widget->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, widget);
                // An unset property reads as false, so a picture is assumed unless the widget says
                // otherwise. It takes its width plus 4 pixels from the text: a 16-pixel icon in a
                // 100-pixel field leaves 80.
                const bool picture = !widget->property("closedFaceWithoutPicture").toBool();
                const int room = field.width() - (picture ? widget->iconSize().width() + 4 : 0);
                EXPECT_GE(room, metrics.horizontalAdvance(box->Items()->Get(i))) << box->Items()->Get(i).toStdString() << " is cut";
            }
            // The view is measured while the list is open. Its rows are counted with their
            // picture, whatever the closed box shows.
            widget->showPopup();
            EXPECT_GE(widget->view()->viewport()->width(), metrics.horizontalAdvance(QStringLiteral("中央揃え")) + widget->iconSize().width() + 4)
                << "the list that drops down cuts its rows";
            widget->hidePopup();
            // Leaves the six boxes on rows 0, 1, 2, 0, 1, 2, so the saved picture shows each of
            // these rows in a closed box.
            box->SetItemIndex(c % 3);
        }
        for (const auto& [control, bounds] : others)
            EXPECT_EQ(control->BoundsRect(), bounds) << control->Name().toStdString() << " moved";
        if (const QString folder = testsupport::picturesFolder(); !folder.isEmpty())
            grid->Widget()->grab().save(folder + QStringLiteral("/grid-settings.png"));
    });
}
