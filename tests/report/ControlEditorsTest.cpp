// The text and expression editing dialogs, shown modally offscreen and driven by keys.
#include "ReportOnForm.h"

#include "report/controls/QRDataText.h"
#include "report/controls/QRLabel.h"
#include "report/tools/QRExpBld.h"
#include "report/tools/QRExprEditor.h"

#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/MaskEdit.h"
#include "platform/gui/Screen.h"
#include "platform/win/MessageBoxScript.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The open form of a class, most recently made first.
template <class F>
F* openForm()
{
    // Forms are searched from the highest index down, so if two dialogs of class F were open the
    // later one would be found.
    for (int i = Screen()->FormCount() - 1; i >= 0; --i) {
        if (auto* f = dynamic_cast<F*>(Screen()->Forms(i)))
            return f;
    }
    // Null has two uses: whenShown reports it as a failure, and the first label test takes it as
    // proof that the dialog is gone.
    return nullptr;
}

// Runs `drive` on the dialog of class F once the editor has shown it.
template <class F>
void whenShown(std::function<void(F*)> drive)
{
    // The zero timer only queues the lambda. It fires in the modal loop that ShowEditor starts, so
    // whenShown has to be called before ShowEditor. `drive` is captured by value because this
    // function has returned by then.
    QTimer::singleShot(0, [drive] {
        F* form = openForm<F>();
        if (!form) {
            ADD_FAILURE() << "no dialog shown";
            return;
        }
        // `drive` also has to close the dialog, or ShowEditor would stay in its modal loop and the
        // test would hang.
        drive(form);
    });
}

// Replaces an edit's text as a user does: focus, select all, type.
void retype(TWinControl* edit, const QString& text)
{
    edit->SetFocus();
    QTest::keyClick(edit->Widget(), Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        // Typing an empty string would send no keys and leave the old text selected, so the
        // selection is deleted instead.
        QTest::keyClick(edit->Widget(), Qt::Key_Delete);
    } else if (text.toLatin1() == text.toUtf8()) {
        // The two encodings agree only for plain ASCII: "25.4" gives the same bytes in both, while
        // 納品書 takes three bytes a character in UTF-8 and goes to the branch below.
        QTest::keyClicks(edit->Widget(), text);
    } else {
        // Japanese arrives from the input method.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit->Widget(), &commit);
    }
}

struct EditedLabel {
    ReportOnForm<> r;
    // Declared after `r`, because its initializer already calls r.make.
    TQRLabel* label = r.make<TQRLabel>("Title");

    EditedLabel()
    {
        label->SetCaption(QStringLiteral("請求書"));
        label->Size()->SetValue(TQRSizeValue::Width, 40);
        label->Size()->SetValue(TQRSizeValue::Height, 5);
        // state() now reads "請求書 40x5"; the stretch and transparent words appear only once those
        // switches are on.
        label->SetAutoSize(false);
    }
    // Puts six properties into one string, so a single comparison shows whether any of them
    // changed. A switch adds its word only when it is on.
    std::string state() const
    {
        return label->GetCaption().toStdString() + " " + FloatToStr(label->Size()->Width()).toStdString() + "x" +
               FloatToStr(label->Size()->Height()).toStdString() + (label->AutoSize() ? " autosize" : "") +
               (label->AutoStretch() ? " stretch" : "") + (label->Transparent() ? " transparent" : "");
    }
};

} // namespace

TEST(LabelEditor, OkAppliesWhatWasTyped)
{
    EditedLabel e;
    whenShown<TQRLabelEditorForm>([](TQRLabelEditorForm* f) {
        EXPECT_EQ(f->Caption(), QStringLiteral("Text Settings"));
        EXPECT_EQ(f->Value->Text(), QStringLiteral("請求書"));
        EXPECT_EQ(f->Width->Text(), QStringLiteral("40"));
        retype(f->Value, QStringLiteral("納品書"));
        // Digits and one decimal point: the letter and the second point are refused.
        retype(f->Width, QStringLiteral("25.x4."));
        EXPECT_EQ(f->Width->Text(), QStringLiteral("25.4"));
        retype(f->Height, QStringLiteral("7.5"));
        f->Stretch->SetFocus();
        // Space toggles the focused check box. Stretch and Transparent both start off, so one
        // press each turns them on.
        QTest::keyClick(f->Stretch->Widget(), Qt::Key_Space);
        f->Transparent->SetFocus();
        QTest::keyClick(f->Transparent->Widget(), Qt::Key_Space);
        // Return is pressed in a check box, not on a button, and still accepts the dialog:
        // ShowEditor returns true.
        QTest::keyClick(f->Transparent->Widget(), Qt::Key_Return);
    });
    TQRLabelEditor editor(e.label);
    EXPECT_TRUE(editor.ShowEditor());
    EXPECT_EQ(e.state(), "納品書 25.4x7.5 stretch transparent");
    EXPECT_EQ(openForm<TQRLabelEditorForm>(), nullptr);  // the dialog is freed
}

TEST(LabelEditor, CancelOrANonNumberChangesNothing)
{
    EditedLabel e;
    const std::string before = e.state();
    TQRLabelEditor editor(e.label);

    whenShown<TQRLabelEditorForm>([](TQRLabelEditorForm* f) {
        retype(f->Value, QStringLiteral("changed"));
        QTest::keyClick(f->Value->Widget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(editor.ShowEditor());
    EXPECT_EQ(e.state(), before);

    // An emptied height is no number: the message comes and nothing of the dialog is applied.
    TMessageBoxScript boxes;
    whenShown<TQRLabelEditorForm>([](TQRLabelEditorForm* f) {
        // The text and the width are both acceptable here; the bad height alone must keep them
        // from being applied.
        retype(f->Value, QStringLiteral("changed"));
        retype(f->Width, QStringLiteral("30"));
        retype(f->Height, QString());
        f->OKBtn->SetFocus();
        QTest::keyClick(f->OKBtn->Widget(), Qt::Key_Space);
    });
    EXPECT_FALSE(editor.ShowEditor());
    EXPECT_EQ(e.state(), before);
    // An assertion, because the next line reads the first box and there must be one.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].Text.contains(QStringLiteral("not a valid"))) << boxes.Boxes()[0].Text.toStdString();
}

TEST(ExprEditor, EditsExpressionMaskAndSizeAndOpensTheBuilder)
{
    ReportOnForm<> r;
    auto* expr = r.make<TQRExpr>("Total");
    expr->SetExpression(QStringLiteral("1+2"));
    expr->SetMask(QStringLiteral("#,##0"));
    TQRExprEditor editor(expr);
    EXPECT_EQ(editor.GetControlName(), QStringLiteral("Expression Control"));
    EXPECT_EQ(expr->GetEditorClass(), QStringLiteral("TQRExprEditor"));

    whenShown<TQRExprEditorForm>([&r](TQRExprEditorForm* f) {
        EXPECT_EQ(f->Caption(), QStringLiteral("Expression settings"));
        EXPECT_EQ(f->Value->Text(), QStringLiteral("1+2"));
        EXPECT_EQ(f->Mask->Text(), QStringLiteral("#,##0"));
        EXPECT_EQ(f->DSForm, &r.form);
        // "..." opens the builder on the current expression; its OK brings the edit back.
        QTimer::singleShot(0, [] {
            // Queued before the click on "...", since that click does not return until the builder
            // has closed.
            TQRExpressionBuilder* b = openForm<TQRExpressionBuilder>();
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->Expr->Text(), QStringLiteral("1+2"));
            b->Expr->SetFocus();
            // End drops any selection and puts the cursor behind "1+2", so the typed text is
            // appended.
            QTest::keyClick(b->Expr->Widget(), Qt::Key_End);
            QTest::keyClicks(b->Expr->Widget(), QStringLiteral("+PAGECOUNT"));
            QTest::mouseClick(b->OK->Widget(), Qt::LeftButton);
        });
        // A speed button is drawn by its parent, which takes the click.
        const QPoint dots(f->ShowExprBuilder->Left() + 8, f->ShowExprBuilder->Top() + 8);
        // The position is the button's own corner plus 8 pixels, in the group box's client
        // coordinates. When the call returns, the builder's OK has already changed Value.
        QTest::mouseClick(f->GroupBox1->ClientWidget(), Qt::LeftButton, {}, dots);
        EXPECT_EQ(f->Value->Text(), QStringLiteral("1+2+PAGECOUNT"));
        retype(f->Mask, QStringLiteral("0.00"));
        f->OKBtn->SetFocus();
        QTest::keyClick(f->OKBtn->Widget(), Qt::Key_Return);
    });
    EXPECT_TRUE(editor.ShowEditor());
    EXPECT_EQ(expr->Expression(), QStringLiteral("1+2+PAGECOUNT"));
    EXPECT_EQ(expr->Mask(), QStringLiteral("0.00"));
}
