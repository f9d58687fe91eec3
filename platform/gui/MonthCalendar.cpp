#include "MonthCalendar.h"

#include "ClassRegistry.h"
#include "ControlWidget.h"

#include <QCalendarWidget>
#include <QDate>

#include <cmath>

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

} // namespace

TMonthCalendar::TMonthCalendar(TComponent* owner)
    : TWinControl(owner, new ForwardingWidget<QCalendarWidget>(false))
{
    eraseBackground_ = false;
    Calendar()->setGridVisible(true);
    Calendar()->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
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
