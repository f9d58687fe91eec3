// The input pick list driven as a user would: the history's order, choosing by button and by
// double click, OK with nothing selected, deleting, and cancelling.
#include "app/SubSelectForm.h"

#include "ModalTestSupport.h"

#include "model/InputHistory.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/DateUtils.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

using apptest::RunModal;

// Each test plays one or more showings of the same pick list form, with clicks and keys sent to
// its real widgets while it is up, then compares three things: the modal result, ChosenText and
// the stored history. The form and the tests meet in the global InputHistory, which the fixture
// fills before each test and empties afterwards. FieldKey has to be set before a showing, because
// that is when the list is filled.
const QString Name = QString::fromUtf16(InputKeyName);
const QString Subject = QString::fromUtf16(InputKeySubject);

class SubSelectFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InputHistory.Clear();
        // Three names a minute apart, in neither text order nor reverse text order, and a subject.
        int minute = 0;
        // The clock is pinned before each AddEntry, so the entries get 9:00, 9:01 and 9:02 and
        // their order does not hang on how fast the test runs. The lambda copies minute, so the
        // later increment does not move a clock already set.
        for (const char* text : {"山田商店", "Ａ社", "鈴木工業"}) {
            SetClockSource([minute] { return EncodeDate(2026, 4, 1) + EncodeTime(9, minute, 0, 0); });
            InputHistory.AddEntry(Name, QString::fromUtf8(text));
            ++minute;
        }
        InputHistory.AddEntry(Subject, QStringLiteral("工事代金"));
        // Drops the pinned clock, which would otherwise outlive this fixture.
        SetClockSource({});
        form_.FieldKey = Name;
        form_.SetCaption(QStringLiteral("名前入力"));
    }
    void TearDown() override { InputHistory.Clear(); }

    QStringList lines() const
    {
        QStringList out;
        for (int i = 0; i < form_.ItemListBox->Count(); ++i)
            out << form_.ItemListBox->Items()->Get(i);
        return out;
    }
    // Reads the store without going through the form, so a test can tell a line gone from the
    // screen from a text gone from the history.
    QStringList history(const QString& key) const
    {
        TStringList list;
        InputHistory.GetTexts(key, &list);
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << list[i];
        return out;
    }
    // Mouse events go to the viewport, the child widget on which a Qt item view receives them;
    // keys go to the list widget itself.
    QWidget* viewport() const { return static_cast<QListWidget*>(form_.ItemListBox->Widget())->viewport(); }
    // The centre of a line in viewport coordinates, to be used with viewport(). The index must be
    // that of an existing line.
    QPoint row(int index) const
    {
        auto* list = static_cast<QListWidget*>(form_.ItemListBox->Widget());
        return list->visualItemRect(list->item(index)).center();
    }
    void click(TButton* button) const { QTest::mouseClick(button->Widget(), Qt::LeftButton); }

    TSubSelectForm form_{nullptr};
};

// The reverse of the order in which SetUp adds the names: 9:02, 9:01, 9:00.
const QStringList NewestFirst = {QStringLiteral("鈴木工業"), QStringLiteral("Ａ社"), QStringLiteral("山田商店")};

} // namespace

TEST_F(SubSelectFormTest, ListsTheFieldsHistoryNewestFirstAndOkNeedsASelection)
{
    EXPECT_EQ(SubSelectForm, &form_);
    EXPECT_EQ(form_.BorderStyle(), bsSizeable);
    EXPECT_EQ(form_.ItemListBox->PopupMenu(), form_.PopupMenu);
    const int result = RunModal(form_, [&] {
        EXPECT_EQ(form_.Caption(), QStringLiteral("名前入力")) << "the caller's caption stays";
        EXPECT_EQ(lines(), NewestFirst);
        EXPECT_EQ(form_.ItemListBox->ItemIndex(), -1);
        click(form_.OkBtn);
        EXPECT_TRUE(form_.Visible()) << "選択 with no line selected leaves the list open";
        EXPECT_EQ(form_.ModalResult(), mrNone);
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, row(1));
        click(form_.OkBtn);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(form_.ChosenText, QStringLiteral("Ａ社"));

    // The list is refilled at every showing, for the key the caller sets.
    form_.FieldKey = Subject;
    // The steps end with the form still open, which RunModal reports as mrAbort; mrOk or mrCancel
    // therefore shows that the form closed itself.
    EXPECT_EQ(RunModal(form_, [&] { EXPECT_EQ(lines(), QStringList{QStringLiteral("工事代金")}); }), mrAbort);
}

TEST_F(SubSelectFormTest, DoubleClickAndReturnChooseLikeTheButton)
{
    // A double click reaches the window as a press, then the double click.
    EXPECT_EQ(RunModal(form_, [&] {
                  QTest::mouseClick(viewport(), Qt::LeftButton, {}, row(2));
                  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, row(2));
              }),
              mrOk);
    EXPECT_EQ(form_.ChosenText, QStringLiteral("山田商店"));

    // The second showing starts with ChosenText left from the first, so it picks another line to
    // prove that Return wrote it.
    EXPECT_EQ(RunModal(form_, [&] {
                  QTest::mouseClick(viewport(), Qt::LeftButton, {}, row(0));
                  QTest::keyClick(form_.ItemListBox->Widget(), Qt::Key_Return);
              }),
              mrOk);
    EXPECT_EQ(form_.ChosenText, QStringLiteral("鈴木工業"));
}

TEST_F(SubSelectFormTest, CancelByButtonEscapeOrCloseBoxChangesNothing)
{
    const std::function<void()> closers[] = {
        [&] { click(form_.CancelBtn); },
        [&] { QTest::keyClick(form_.ItemListBox->Widget(), Qt::Key_Escape); },
        [&] { form_.Widget()->close(); },
    };
    for (const auto& close : closers) {
        form_.ChosenText = QStringLiteral("前回の値");
        EXPECT_EQ(RunModal(form_, [&] {
                      QTest::mouseClick(viewport(), Qt::LeftButton, {}, row(0));
                      form_.ItemListBox->SetFocus();
                      close();
                  }),
                  mrCancel);
        EXPECT_EQ(form_.ChosenText, QStringLiteral("前回の値"));
    }
    EXPECT_EQ(history(Name), NewestFirst);
}

TEST_F(SubSelectFormTest, DeleteRemovesTheSelectedTextFromListAndHistory)
{
    const int result = RunModal(form_, [&] {
        form_.DeleteMenu->Click();
        EXPECT_EQ(lines(), NewestFirst) << "nothing selected, nothing deleted";
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, row(1));
        form_.DeleteMenu->Click();
        EXPECT_EQ(lines(), (QStringList{QStringLiteral("鈴木工業"), QStringLiteral("山田商店")}));
        // Checked while the form is still open: the deletion reaches the history at once and does
        // not wait for OK.
        EXPECT_EQ(history(Name), lines());
        // The selection goes with the deleted line: 選択 does not take a neighbour.
        EXPECT_EQ(form_.ItemListBox->ItemIndex(), -1);
        click(form_.OkBtn);
        EXPECT_TRUE(form_.Visible());
    });
    EXPECT_EQ(result, mrAbort);
    EXPECT_EQ(history(Subject), QStringList{QStringLiteral("工事代金")}) << "other fields keep theirs";

    // Deleting a field's only text empties the list; the next showing no longer offers it.
    form_.FieldKey = Subject;
    RunModal(form_, [&] {
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, row(0));
        form_.DeleteMenu->Click();
        EXPECT_EQ(form_.ItemListBox->Count(), 0);
    });
    // Filled afresh from the history, so a text removed from the screen alone would come back
    // here.
    RunModal(form_, [&] { EXPECT_EQ(form_.ItemListBox->Count(), 0); });
    EXPECT_TRUE(history(Subject).isEmpty());
}
