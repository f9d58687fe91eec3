// The month calendar: a month's days to pick one date from, over the platform's calendar.
#pragma once

#include "WinControl.h"

#include "platform/rtl/DateUtils.h"

class QCalendarWidget;

// Shows one month at a time; the user picks a single date by click or keys.
class TMonthCalendar : public TWinControl {
public:
    explicit TMonthCalendar(TComponent* owner);

    // The selected date (whole days). OnClick runs when the user picks another.
    TDateTime Date() const;
    // Selects a date and shows its month.
    void SetDate(TDateTime date);
    // The smallest size that shows a whole month without cutting it.
    TSize MinimumSize() const;
    // The platform calendar (tests click its days).
    QCalendarWidget* Calendar() const;
};

// Registers TMonthCalendar for form descriptions (part of RegisterStandardClasses).
void RegisterMonthCalendarClass();
