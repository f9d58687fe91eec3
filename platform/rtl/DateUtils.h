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

// The day of the week, 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime value);

// Formats with the class library's specifiers and the fixed Japanese settings (FormatSettings):
// yy/yyyy; m/mm, mmm/mmmm month names ("5月"), minutes right after an hour; d/dd, ddd/dddd
// day names ("水", "水曜日"), ddddd the short date "2024/05/01", dddddd the long date
// "2024年5月1日"; h/hh (twelve-hour with a marker), n/nn, s/ss, z/zzz; t the short time "9:05",
// tt the long time "9:05:07"; c the short date and, unless it is midnight, the long time; am/pm
// and a/p in the letters' case, ampm "午前"/"午後", aaa/aaaa day names; "/" and ":" the
// separators; e/ee the year within the era ("8" and "08" in 2026), g/gg the era's short and long
// name ("R", "令和"), the Western year and no name before the first era; text in '...' or
// "..." literal; other characters as is. An empty format is "c".
UnicodeString FormatDateTime(const UnicodeString& format, TDateTime value);

// Reads a date in the short date format's order of year, month and day ("2024/5/1"; numbers
// separated by the date separator, blanks around them ignored). Two numbers are month and day
// of the current year; a year of one or two digits falls within 50 years of the current one.
bool TryStrToDate(const UnicodeString& text, TDateTime* value);
// Reads a time "h:nn", "h:nn:ss" or "h:nn:ss.zzz", hours 0-23, or 1-12 with a morning or
// afternoon marker before or after it ("AM"/"PM", "A"/"P" or the settings' markers).
bool TryStrToTime(const UnicodeString& text, TDateTime* value);
// Reads a date, a time, or a date followed by a time after blanks.
bool TryStrToDateTime(const UnicodeString& text, TDateTime* value);
// As the Try functions; throw EConvertError naming the text when it is not a date or time.
TDateTime StrToDate(const UnicodeString& text);
TDateTime StrToTime(const UnicodeString& text);
TDateTime StrToDateTime(const UnicodeString& text);
