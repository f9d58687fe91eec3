// The date picker over the real main window: a day clicked in the month reaches the three date
// fields without leading zeros, the document counts as changed, and the dialog's size.
#include "MainWindowSupport.h"
#include "ModalTestSupport.h"

#include "app/CalendarForm.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/MonthCalendar.h"
#include "platform/gui/StdCtrls.h"
#include "platform/win/SystemInfo.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDate>
#include <QImage>
#include <QWindow>

namespace {

// Clicks the day of the shown month in the calendar's table, as the mouse does.
bool clickDay(TMonthCalendar* calendar, int day)
{
    auto* view = calendar->Calendar()->findChild<QAbstractItemView*>();
    if (!view)
        return false;
    QAbstractItemModel* model = view->model();
    // Row 0 holds the day names; a day of the month's first week may stand in row 1 after days
    // of the month before, so the first match from the top with a small day is this month's.
    for (int r = 1; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            if (model->data(index).toInt() != day || (r == 1 && day > 7) || (r >= 5 && day < 15))
                continue;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
            return true;
        }
    return false;
}

} // namespace

TEST(CalendarForm, APickedDateReachesTheDateFieldsAndMarksTheDocument)
{
    apptest::MainWindow w;
    TCalendarForm calendar(w.form.get());
    EXPECT_EQ(calendar.MonthCalendar->Date(), Date()) << "today at first";

    calendar.MonthCalendar->SetDate(EncodeDate(2024, 3, 1));
    apptest::RunModal(calendar, [&] {
        ASSERT_TRUE(clickDay(calendar.MonthCalendar, 5));
        QTest::mouseClick(calendar.OKBtn->Widget(), Qt::LeftButton);
    });
    EXPECT_EQ(w.field("YearEdit")->Text(), QStringLiteral("2024"));
    EXPECT_EQ(w.field("MonthEdit")->Text(), QStringLiteral("3"));
    EXPECT_EQ(w.field("DayEdit")->Text(), QStringLiteral("5"));
    EXPECT_TRUE(Document.Modified);
    EXPECT_TRUE(w.form->Caption().startsWith(QStringLiteral("無題")));

    // The next showing starts at the last pick; the same date again changes nothing.
    Document.Modified = false;
    const int result = apptest::RunModal(calendar, [&] {
        EXPECT_EQ(calendar.MonthCalendar->Date(), EncodeDate(2024, 3, 5));
        QTest::mouseClick(calendar.OKBtn->Widget(), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_FALSE(Document.Modified);

    // Cancel writes nothing.
    apptest::RunModal(calendar, [&] {
        ASSERT_TRUE(clickDay(calendar.MonthCalendar, 20));
        QTest::mouseClick(calendar.CancelBtn->Widget(), Qt::LeftButton);
    });
    EXPECT_EQ(w.field("DayEdit")->Text(), QStringLiteral("5"));
    EXPECT_FALSE(Document.Modified);
}

// By the keyboard as in every dialog: the arrows move the day, Return presses OK, Escape cancels.
TEST(CalendarForm, TheArrowsPickADayAndReturnTakesIt)
{
    apptest::MainWindow w;
    TCalendarForm calendar(w.form.get());
    calendar.MonthCalendar->SetDate(EncodeDate(2024, 3, 5));
    const auto key = [](Qt::Key k) {
        QWindow* window = QGuiApplication::focusWindow();
        ASSERT_NE(window, nullptr) << "no window takes the key";
        QTest::keyClick(window, k);
    };
    EXPECT_EQ(apptest::RunModal(calendar, [&] {
        calendar.MonthCalendar->SetFocus();
        key(Qt::Key_Down);  // a week on
        key(Qt::Key_Return);
    }), mrOk);
    EXPECT_EQ(w.field("MonthEdit")->Text(), QStringLiteral("3"));
    EXPECT_EQ(w.field("DayEdit")->Text(), QStringLiteral("12"));
    EXPECT_EQ(apptest::RunModal(calendar, [&] {
        key(Qt::Key_Right);
        key(Qt::Key_Escape);
    }), mrCancel);
    EXPECT_EQ(w.field("DayEdit")->Text(), QStringLiteral("12"));
}

TEST(CalendarForm, TheSmallSizeWhereTheMonthFitsAndTheDesignedOneOnVersionSix)
{
    apptest::MainWindow w;
    {
        TCalendarForm calendar(w.form.get());
        apptest::RunModal(calendar, [&] {
            const QSize needed = calendar.MonthCalendar->Calendar()->minimumSizeHint();
            EXPECT_GE(calendar.MonthCalendar->Width(), needed.width());
            EXPECT_GE(calendar.MonthCalendar->Height(), needed.height());
            EXPECT_GE(calendar.Width(), TCalendarForm::SmallWidth);
            EXPECT_GE(calendar.Height(), TCalendarForm::SmallHeight);
            EXPECT_LT(calendar.ClientWidth(), 244 + 40) << "no more than the month needs";
            // Looked at: the day numbers and the buttons are drawn.
            const QImage shot = calendar.Widget()->grab().toImage();
            int dark = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    dark += qGray(shot.pixel(x, y)) < 100;
            EXPECT_GT(dark, 200);
            EXPECT_TRUE(calendar.OKBtn->Widget()->isVisible());
            EXPECT_LE(calendar.OKBtn->Left() + calendar.OKBtn->Width() + calendar.Panel2->Left(), calendar.ClientWidth());
        });
    }
    TOSVersionInfo vista;
    vista.dwPlatformId = VER_PLATFORM_WIN32_NT;
    vista.dwMajorVersion = 6;
    vista.dwMinorVersion = 1;
    SetReportedVersion(vista);
    TCalendarForm designed(w.form.get());
    ResetReportedVersion();
    EXPECT_EQ(designed.ClientWidth(), 244);
    EXPECT_EQ(designed.ClientHeight(), 236);
}
