// Dates and times as the class library holds them: a TDateTime counts days since 1899-12-30,
// with the time of day as the fraction. The clock can be set by tests.
#pragma once

#include "System.h"

#include <QDateTime>
#include <functional>

// Days since 1899-12-30 00:00; the fraction is the time of day.
using TDateTime = double;

// The current local date and time.
TDateTime Now();
// The current local date, without a time of day.
TDateTime Date();
// The current local time of day, without a date.
TDateTime Time();

// Replaces the clock behind Now, Date and Time; an empty function restores the system clock.
void SetClockSource(std::function<TDateTime()> source);

// A date from year, month and day; throws EConvertError for an invalid date.
TDateTime EncodeDate(int year, int month, int day);
// A time of day from hours, minutes, seconds and milliseconds; throws EConvertError when invalid.
TDateTime EncodeTime(int hour, int minute, int second, int msec);
// Splits the date part into year, month and day.
void DecodeDate(TDateTime value, int* year, int* month, int* day);
// Splits the time part into hours, minutes, seconds and milliseconds (rounded to the millisecond).
void DecodeTime(TDateTime value, int* hour, int* minute, int* second, int* msec);

// A local QDateTime as a TDateTime.
TDateTime DateTimeFromQDateTime(const QDateTime& value);
// A TDateTime as a local QDateTime.
QDateTime QDateTimeFromDateTime(TDateTime value);

// Formats with the class library's specifiers: y/yy/yyyy, m/mm (minutes right after h/hh),
// d/dd, h/hh, n/nn, s/ss, z/zzz, am/pm, text in '...' or "..." literal; other characters as is.
UnicodeString FormatDateTime(const UnicodeString& format, TDateTime value);
