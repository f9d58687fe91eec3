#include "MonthCalendar.h"

#include "ClassRegistry.h"
#include "ControlWidget.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDate>
#include <QKeyEvent>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>
#include <optional>

namespace {

// The class library's day count starts at 1899-12-30.
const QDate DayZero(1899, 12, 30);

QDate toQDate(TDateTime value)
{
    return DayZero.addDays(qint64(std::floor(value)));
}

TDateTime fromQDate(const QDate& date)
{
    return TDateTime(DayZero.daysTo(date));
}

// The text that follows the year in the locale's long date ("年" in "yyyy年M月d日"), when the
// locale writes the year before the month; nullopt for a locale that writes the month first.
std::optional<QString> yearFirstMark(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::LongFormat);
    const qsizetype year = format.indexOf(u'y');
    const qsizetype month = format.indexOf(u'M');
    if (year < 0 || month < 0 || month < year)
        return std::nullopt;
    qsizetype end = year;
    while (end < format.size() && format[end] == u'y')
        ++end;
    qsizetype next = end;
    while (next < format.size() && format[next] != u'\'' && !(format[next].isLetter() && format[next].unicode() < 0x80))
        ++next;
    return format.mid(end, next - end).trimmed();
}

// The header reads as the locale writes a month: "2026年12月" where the year comes first,
// whereas the platform's calendar always puts the month's name before the year.
void orderHeaderAsLocale(QCalendarWidget* calendar)
{
    const std::optional<QString> mark = yearFirstMark(calendar->locale());
    auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    auto* layout = qobject_cast<QBoxLayout*>(bar ? bar->layout() : nullptr);
    auto* monthButton = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    auto* yearButton = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    auto* yearEdit = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    if (!mark || !layout || !monthButton || !yearButton || !yearEdit)
        return;
    const int monthAt = layout->indexOf(monthButton);
    const int yearAt = layout->indexOf(yearButton);
    if (monthAt < 0 || yearAt < monthAt)
        return;
    layout->removeWidget(yearButton);
    layout->removeWidget(monthButton);
    layout->insertWidget(monthAt, yearButton);
    layout->insertWidget(yearAt, monthButton);
    // The year button shows the year editor's text, so the mark reaches both.
    yearEdit->setSuffix(*mark);
    yearButton->setText(yearEdit->text());
}

// The keys of the day table, which holds the focus inside the calendar, go through the control
// first as every control's do: Return reaches the dialog's default button and Tab the form's tab
// order, where the table would take both itself. A key the table then leaves to the calendar
// has been through the control already.
class DayTableKeys : public QObject {
public:
    DayTableKeys(TMonthCalendar* calendar, QObject* table) : QObject(table), calendar_(calendar) { table->installEventFilter(this); }

    // True for the key the table has just been given after the control saw it.
    bool seen(const QKeyEvent* e) const { return e == seen_ && e->timestamp() == seenTime_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* e = static_cast<QKeyEvent*>(event);
        int key = e->key();
        QString text = e->text();
        bool pass = false;
        {
            WidgetEventScope scope(calendar_->Widget());
            GuardedCall([&] { pass = calendar_->WidgetKey(e, &key, &text); });
        }
        if (!pass || key != e->key() || text != e->text()) {
            e->accept();
            return true;
        }
        seen_ = e;
        seenTime_ = e->timestamp();
        return false;
    }

private:
    TMonthCalendar* calendar_;
    const QKeyEvent* seen_ = nullptr;
    quint64 seenTime_ = 0;
};

// The calendar's window, which does not hand a key to the control a second time.
class CalendarWidget : public ForwardingWidget<QCalendarWidget> {
public:
    CalendarWidget() : ForwardingWidget<QCalendarWidget>(false) {}
    DayTableKeys* dayKeys = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (dayKeys && dayKeys->seen(e)) {
            e->accept();
            return;
        }
        ForwardingWidget<QCalendarWidget>::keyPressEvent(e);
    }
};

} // namespace

TMonthCalendar::TMonthCalendar(TComponent* owner) : TWinControl(owner, new CalendarWidget)
{
    if (auto* table = Calendar()->findChild<QAbstractItemView*>())
        static_cast<CalendarWidget*>(Widget())->dayKeys = new DayTableKeys(this, table);
    eraseBackground_ = false;
    Calendar()->setGridVisible(true);
    Calendar()->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    orderHeaderAsLocale(Calendar());
    SetBounds(0, 0, 191, 154);
    SetTabStop(true);
    QObject::connect(Calendar(), &QCalendarWidget::clicked, Calendar(), [this](const QDate&) {
        if (OnClick)
            GuardedCall([&] { OnClick(this); });
    });
}

QCalendarWidget* TMonthCalendar::Calendar() const
{
    return static_cast<QCalendarWidget*>(Widget());
}

TDateTime TMonthCalendar::Date() const
{
    return fromQDate(Calendar()->selectedDate());
}

void TMonthCalendar::SetDate(TDateTime date)
{
    const QDate day = toQDate(date);
    Calendar()->setSelectedDate(day);
    Calendar()->setCurrentPage(day.year(), day.month());
}

TSize TMonthCalendar::MinimumSize() const
{
    const QSize hint = Calendar()->minimumSizeHint();
    return TSize{hint.width(), hint.height()};
}

void RegisterMonthCalendarClass()
{
    RegisterComponentClass<TMonthCalendar>("TMonthCalendar", "TWinControl");
}
