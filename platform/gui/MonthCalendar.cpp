#include "MonthCalendar.h"

#include "ClassRegistry.h"
#include "ControlWidget.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDate>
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

} // namespace

TMonthCalendar::TMonthCalendar(TComponent* owner)
    : TWinControl(owner, new ForwardingWidget<QCalendarWidget>(false))
{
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
