// The rubber band and the key hook of format-edit mode, driven with the mouse and keys.
#include "FormatEditSupport.h"
#include "ModalTestSupport.h"

#include "app/FormatDialogs.h"
#include "app/SettingForm.h"
#include "platform/gui/ApplicationEvents.h"
#include "platform/gui/StdCtrls.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

using apptest::EditWindow;

namespace {

// The corners of a control, as page points.
QPoint topLeft(const TControl* c)
{
    return QPoint(c->Left(), c->Top());
}
QPoint bottomRight(const TControl* c)
{
    return QPoint(c->Left() + c->Width() - 1, c->Top() + c->Height() - 1);
}

} // namespace

TEST(FormatEditBand, SelectsTheObjectsWithACornerInsideFromEveryDirection)
{
    EditWindow w;
    w.formatMode(true);
    TControl* a = w.object("ChargedAmountLabel");
    const QPoint tl = topLeft(a) - QPoint(3, 3);
    const QPoint br = bottomRight(a) + QPoint(3, 3);
    const QPoint tr(br.x(), tl.y()), bl(tl.x(), br.y());
    // The label stands alone: 3 pixels around it are empty page. Drawn in all four directions,
    // the same band.
    const std::pair<QPoint, QPoint> bands[] = {{tl, br}, {br, tl}, {tr, bl}, {bl, tr}};
    for (const auto& [from, to] : bands) {
        w.drag(from, to);
        EXPECT_TRUE(w.selected().contains(QStringLiteral("ChargedAmountLabel"))) << from.x() << "," << from.y();
        for (TPaintPanel* strip : {w.form->RubberBand1, w.form->RubberBand2, w.form->RubberBand3, w.form->RubberBand4})
            EXPECT_FALSE(strip->Visible());
        EXPECT_FALSE(w.form->BandDragging);
        w.form->DeselectAll(true);
    }

    // A corner touching the band's edge is caught; a band through the middle catches nothing.
    const QPoint corner = bottomRight(a);
    w.drag(corner + QPoint(10, 10), corner);
    EXPECT_TRUE(w.selected().contains(QStringLiteral("ChargedAmountLabel")));
    w.form->DeselectAll(true);
    const int middle = a->Top() + a->Height() / 2;
    w.drag(QPoint(a->Left() - 3, middle), QPoint(a->Left() + a->Width() + 2, middle + 1));
    EXPECT_FALSE(w.selected().contains(QStringLiteral("ChargedAmountLabel")));

    // A hidden object inside the band is selected too.
    w.form->DeselectAll(true);
    a->SetVisible(false);
    w.drag(tl, br);
    EXPECT_TRUE(w.selected().contains(QStringLiteral("ChargedAmountLabel")));
}

TEST(FormatEditBand, ShiftKeepsTheSelectionAndEndsWithoutSecondFramesOrSelectedGrips)
{
    EditWindow w;
    w.formatMode(true);
    TControl* a = w.object("ChargedAmountLabel");
    TControl* b = w.object("SubTotalLabel");
    w.clickObject("SubTotalLabel");
    // Shift at the press and the release: added; the band also crosses the selected object's frame.
    // Started outside the frame the label gets, so that later bands start on the page too.
    const QPoint from = topLeft(a) - QPoint(10, 10);
    w.drag(from, bottomRight(a) + QPoint(3, 3), Qt::ShiftModifier, Qt::ShiftModifier);
    EXPECT_EQ(w.selected(), QStringList({"SubTotalLabel", "ChargedAmountLabel"}));
    // A band over both with Shift: no second frame, no grip framed, selected objects disabled.
    const QPoint all1(std::min(a->Left(), b->Left()) - 10, std::min(a->Top(), b->Top()) - 10);
    const QPoint all2(std::max(a->Left() + a->Width(), b->Left() + b->Width()) + 10, std::max(a->Top() + a->Height(), b->Top() + b->Height()) + 10);
    w.drag(all1, all2, Qt::ShiftModifier, Qt::ShiftModifier);
    for (nsResizeCtrl* frame : w.form->SelectedFrames) {
        ASSERT_NE(frame->Control(), nullptr);
        EXPECT_EQ(dynamic_cast<nsResizeCtrl*>(frame->Control()), nullptr);
        EXPECT_EQ(dynamic_cast<TResizeGrip*>(frame->Control()), nullptr);
        EXPECT_FALSE(frame->Control()->Enabled()) << frame->Control()->Name().toStdString();
    }
    EXPECT_EQ(w.selected().count(QStringLiteral("ChargedAmountLabel")), 1);
    EXPECT_EQ(w.selected().count(QStringLiteral("SubTotalLabel")), 1);

    // Shift at the press only: the old selection goes at the release.
    w.drag(from, bottomRight(a) + QPoint(3, 3), Qt::ShiftModifier, {});
    EXPECT_EQ(w.selected(), QStringList({"ChargedAmountLabel"}));
    // Without Shift at the press the selection is cleared at once.
    w.press(from);
    EXPECT_TRUE(w.selected().isEmpty());
    // Released before the drag distance: nothing selected, everything enabled.
    w.release(from);
    EXPECT_TRUE(w.selected().isEmpty());
    EXPECT_TRUE(a->Enabled());
}

TEST(FormatEditBand, EscapeCancelsTheBandAndTheStripsAreDotted)
{
    EditWindow w;
    w.formatMode(true);
    TControl* a = w.object("TitleLabel");
    const QPoint from = topLeft(a) - QPoint(20, 20);
    w.press(from);
    for (int i = 1; i <= 10; ++i)
        w.move(from + QPoint(8 * i, 6 * i));
    EXPECT_TRUE(w.form->BandDragging);
    EXPECT_FALSE(a->Enabled());
    EXPECT_EQ(w.form->RubberBand1->Width(), 80);
    EXPECT_EQ(w.form->RubberBand4->Height(), 60);
    // The top strip: dots of black on white along its one row.
    const QImage top = w.form->RubberBand1->Widget()->grab().toImage();
    int black = 0, white = 0;
    for (int x = 0; x < top.width(); ++x)
        (qGray(top.pixel(x, 0)) < 128 ? black : white)++;
    EXPECT_GT(black, 10);
    EXPECT_GT(white, 10);
    const QImage left = w.form->RubberBand4->Widget()->grab().toImage();
    int leftBlack = 0;
    for (int y = 0; y < left.height(); ++y)
        leftBlack += qGray(left.pixel(0, y)) < 128;
    EXPECT_GT(leftBlack, 10);
    EXPECT_LT(leftBlack, left.height());

    QTest::keyClick(w.form->Widget(), Qt::Key_Escape);
    EXPECT_FALSE(w.form->RubberBand1->Visible());
    EXPECT_TRUE(a->Enabled());
    w.release(from + QPoint(80, 60));
    EXPECT_TRUE(w.selected().isEmpty());
}

TEST(FormatEditKeys, ArrowsNudgeTheGroupAndEveryOtherKeyIsTakenWhileObjectsAreSelected)
{
    EditWindow w;
    w.formatMode(true);
    TControl* a = w.object("TitleLabel");
    TControl* b = w.object("SubTotalLabel");
    w.clickObject("TitleLabel");
    w.clickObject("SubTotalLabel", Qt::LeftButton, Qt::ShiftModifier);
    const TRect ra = a->BoundsRect(), rb = b->BoundsRect();
    QWidget* win = w.form->Widget();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int dx, dy, dw, dh;
    };
    const Step steps[] = {
        {Qt::Key_Left, {}, -1, 0, 0, 0},  {Qt::Key_Right, {}, 1, 0, 0, 0},   {Qt::Key_Up, {}, 0, -1, 0, 0},
        {Qt::Key_Down, {}, 0, 1, 0, 0},   {Qt::Key_Left, Qt::ShiftModifier, 0, 0, -1, 0}, {Qt::Key_Right, Qt::ShiftModifier, 0, 0, 1, 0},
        {Qt::Key_Up, Qt::ShiftModifier, 0, 0, 0, -1}, {Qt::Key_Down, Qt::ShiftModifier, 0, 0, 0, 1},
    };
    for (const Step& s : steps) {
        const TRect before = a->BoundsRect(), beforeB = b->BoundsRect();
        QTest::keyClick(win, s.key, s.mods);
        EXPECT_EQ(a->Left() - before.Left, s.dx);
        EXPECT_EQ(a->Top() - before.Top, s.dy);
        EXPECT_EQ(a->Width() - before.Width(), s.dw);
        EXPECT_EQ(a->Height() - before.Height(), s.dh);
        EXPECT_EQ(b->Left() - beforeB.Left, s.dx);
        EXPECT_EQ(b->Width() - beforeB.Width(), s.dw);
    }
    EXPECT_EQ(a->BoundsRect(), ra);
    EXPECT_EQ(b->BoundsRect(), rb);

    // Sizes stop at one pixel.
    for (int i = 0; i < ra.Width() + 5; ++i)
        QTest::keyClick(win, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(a->Width(), 1);
    for (int i = 0; i < ra.Width() - 1; ++i)
        QTest::keyClick(win, Qt::Key_Right, Qt::ShiftModifier);

    // F-keys, Ctrl shortcuts and typing do nothing; Shift+Esc keeps the selection.
    const bool modified = Document.Modified;
    QTest::keyClick(win, Qt::Key_F1);
    QTest::keyClick(win, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(win, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClicks(win, QStringLiteral("abc"));
    QTest::keyClick(win, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(w.selected().size(), 2);
    EXPECT_TRUE(w.dialogs.empty());
    EXPECT_TRUE(w.boxTexts().isEmpty());
    EXPECT_EQ(Document.Modified, modified);
    EXPECT_EQ(a->BoundsRect(), ra);

    // Alt combinations pass the hook (the menu bar's accelerators see them).
    TMsg alt;
    alt.message = WM_SYSKEYDOWN;
    alt.wParam = 'F';
    bool handled = false;
    w.form->ApplicationEventsMessage(alt, handled);
    EXPECT_FALSE(handled);

    // Esc clears the selection.
    QTest::keyClick(win, Qt::Key_Escape);
    EXPECT_TRUE(w.selected().isEmpty());
}

TEST(FormatEditKeys, TheDialogsShownWhileObjectsAreSelectedTakeTypingAndPutTheHookBack)
{
    EditWindow w;
    w.formatMode(true);
    w.clickObject("TitleLabel");
    ASSERT_TRUE(w.form->ApplicationEvents->OnMessage);
    auto* label = dynamic_cast<TWinLabel*>(w.object("TitleLabel"));
    // Each way of closing the label dialog gives the hook back.
    const std::function<void(TLabelModifyForm*)> closings[] = {
        [](TLabelModifyForm* d) { QTest::keyClick(d->LabelValEdit->Widget(), Qt::Key_Return); },
        [](TLabelModifyForm* d) { QTest::keyClick(d->LabelValEdit->Widget(), Qt::Key_Escape); },
        [](TLabelModifyForm* d) { QTest::mouseClick(d->CancelBtn->Widget(), Qt::LeftButton); },
        [](TLabelModifyForm* d) { d->Close(); },
    };
    for (const auto& close : closings) {
        QTimer::singleShot(0, [&] {
            TLabelModifyForm* d = TLabelModifyForm::Instance(nullptr);
            EXPECT_FALSE(w.form->ApplicationEvents->OnMessage);
            d->LabelValEdit->SelectAll();
            QTest::keyClicks(d->LabelValEdit->Widget(), QStringLiteral("typed"));
            EXPECT_EQ(d->LabelValEdit->Text(), QStringLiteral("typed"));
            close(d);
        });
        w.form->EditLabelText(label);
        EXPECT_TRUE(w.form->ApplicationEvents->OnMessage);
    }
    EXPECT_EQ(label->Caption(), QStringLiteral("typed"));
}

TEST(FormatEditKeys, TypingInADialogStaysInTheDialogAndLeavesTheSelectionWhereItWas)
{
    EditWindow w;
    OptionSettings.UseTemplate = true;
    OptionSettings.TemplateFile.clear();
    w.formatMode(true);
    w.clickObject("TitleLabel");
    TControl* label = w.object("TitleLabel");
    const TRect before = label->BoundsRect();
    QAction* options = nullptr;
    for (QAction* menu : w.form->MainMenu->Bar()->actions())
        if (menu->text() == QStringLiteral("設定(&S)"))
            for (QAction* item : menu->menu()->actions())
                if (item->text() == QStringLiteral("オプション(&O)..."))
                    options = item;
    ASSERT_NE(options, nullptr);

    QString typed;
    TModalResult afterEscape = mrNone;
    QTimer::singleShot(0, [&] {
        TForm* dialog = SettingForm;
        ASSERT_NE(dialog, nullptr);
        (void)QTest::qWaitForWindowActive(dialog->Widget());
        QTest::mouseClick(SettingForm->TemplateFileEdit->Widget(), Qt::LeftButton, {}, QPoint(4, 8));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        // The arrows move the caret: "ab|c", then "abx|c".
        for (const Qt::Key k : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
            QTest::keyClick(QApplication::focusWidget(), k);
        QTest::keyClick(QApplication::focusWidget(), 'x');
        typed = SettingForm->TemplateFileEdit->Text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        afterEscape = dialog->ModalResult();
        if (dialog->ModalResult() == mrNone)
            dialog->SetModalResult(mrAbort);
    });
    options->trigger();
    EXPECT_EQ(typed, QStringLiteral("abxc"));
    EXPECT_EQ(afterEscape, mrCancel) << "Esc closes the dialog";
    EXPECT_EQ(label->BoundsRect(), before);
    EXPECT_EQ(w.selected(), QStringList{QStringLiteral("TitleLabel")});

    // Back on the main window the arrows move the selection again.
    w.form->Widget()->activateWindow();
    (void)QTest::qWaitForWindowActive(w.form->Widget());
    QTest::keyClick(w.form->Widget(), Qt::Key_Right);
    EXPECT_EQ(label->Left(), before.Left + 1);
}
