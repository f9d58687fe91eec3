/*
 * Turns dates and clock times into a floating-point count of days and back, tells the current
 * time, and writes a value as text through a format. The integer part counts days from 30 December
 * 1899; the fraction is the share of the day gone by, and its size counts forward from midnight
 * even when the count is negative. Decoding goes through one helper that rounds to whole
 * milliseconds, so date and time fields agree. The current time comes from a replaceable source
 * guarded by a mutex. Formatting decodes the value first, then walks the format, re-entering the
 * same routine for formats taken from the settings.
 */
#include "DateUtils.h"

#include "SysUtils.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <mutex>

namespace {

constexpr long long MsPerDay = 86400000LL;

// The day TDateTime 0 stands for.
const QDate& epoch()
{
    static const QDate d(1899, 12, 30);
    return d;
}

// Guards clockSource; every access to it in Now and SetClockSource happens under this lock.
std::mutex& clockMutex()
{
    static std::mutex m;
    return m;
}

// Empty until SetClockSource fills it, and while it is empty Now uses the system clock.
std::function<TDateTime()>& clockSource()
{
    static std::function<TDateTime()> source;
    return source;
}

// Whole days and milliseconds of the day, with the millisecond rounding carried into the day.
// Before the epoch the fraction still counts forward from midnight, as the class library does.
void split(TDateTime value, long long* days, long long* msOfDay)
{
    // Far outside the years 1 to 9999 a value has no date; keep the arithmetic defined.
    if (!(std::fabs(value) < 1e9))
        value = std::isnan(value) ? 0.0 : std::copysign(1e9, value);
    // Truncation goes toward zero, so -1.25 splits into day -1 and a quarter day, which is 06:00
    // on 29 December 1899.
    double whole = std::trunc(value);
    long long ms = std::llround(std::fabs(value - whole) * static_cast<double>(MsPerDay));
    long long d = static_cast<long long>(whole);
    // Rounding can reach a full day: 1.9999999999 gives 86400000 ms, which becomes day 2 at 0 ms.
    // Without the carry the hour would decode as 24.
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        d += value < 0 ? -1 : 1;
    }
    *days = d;
    *msOfDay = ms;
}

} // namespace

TDateTime Now()
{
    {
        // The source runs while the lock is held, so it must not call Now or SetClockSource
        // itself; the mutex is not recursive.
        std::lock_guard<std::mutex> lock(clockMutex());
        if (clockSource())
            return clockSource()();
    }
    return DateTimeFromQDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return std::trunc(Now());
}

TDateTime Time()
{
    // One reading serves both terms, since two calls to Now could fall on either side of midnight.
    TDateTime n = Now();
    return n - std::trunc(n);
}

// Passing an empty function brings the system clock back.
void SetClockSource(std::function<TDateTime()> source)
{
    std::lock_guard<std::mutex> lock(clockMutex());
    clockSource() = std::move(source);
}

TDateTime EncodeDate(int year, int month, int day)
{
    QDate d(year, month, day);
    // QDate also accepts years outside 1 to 9999, so the range needs its own test. As an example
    // of the result, 1 January 1900 encodes as 2.
    if (year < 1 || year > 9999 || !d.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return static_cast<TDateTime>(epoch().daysTo(d));
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    // The sum is done in whole milliseconds and divided once, so 06:00 is 21600000 / 86400000 =
    // 0.25. The result stays below 1.
    long long ms = ((hour * 60LL + minute) * 60LL + second) * 1000LL + msec;
    return static_cast<TDateTime>(ms) / static_cast<TDateTime>(MsPerDay);
}

void DecodeDate(TDateTime value, int* year, int* month, int* day)
{
    long long days = 0, ms = 0;
    // The date follows the rounding to milliseconds, so a value a hair before midnight can decode
    // as the next day, in step with DecodeTime.
    split(value, &days, &ms);
    epoch().addDays(days).getDate(year, month, day);
}

void DecodeTime(TDateTime value, int* hour, int* minute, int* second, int* msec)
{
    long long days = 0, ms = 0;
    split(value, &days, &ms);
    *msec = static_cast<int>(ms % 1000);
    // Units are peeled off from the smallest up: 45296789 ms leaves 789 ms, then 56 s, then 34
    // min, then 12 h.
    ms /= 1000;
    *second = static_cast<int>(ms % 60);
    ms /= 60;
    *minute = static_cast<int>(ms % 60);
    *hour = static_cast<int>(ms / 60);
}

TDateTime DateTimeFromQDateTime(const QDateTime& value)
{
    const QDateTime local = value.toLocalTime();
    const long long days = epoch().daysTo(local.date());
    const long long ms = local.time().msecsSinceStartOfDay();
    // Before the epoch the time of day is still added as a positive fraction.
    const double frac = static_cast<double>(ms) / static_cast<double>(MsPerDay);
    // 06:00 on 29 December 1899 is day -1 with fraction 0.25 and gives -1.25, the form split takes
    // apart again.
    return days < 0 ? static_cast<double>(days) - frac : static_cast<double>(days) + frac;
}

QDateTime QDateTimeFromDateTime(TDateTime value)
{
    long long days = 0, ms = 0;
    split(value, &days, &ms);
    // Built without a time zone, so the result is in local time, matching DateTimeFromQDateTime.
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

int DayOfWeek(TDateTime value)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(value, &year, &month, &day);
    // Qt counts Monday as 1 to Sunday as 7; this makes Sunday 1 and Saturday 7. The writer
    // subtracts 1 to index the day names, so those lists start with Sunday.
    return QDate(year, month, day).dayOfWeek() % 7 + 1;
}

namespace {

// One date and time being written through a format; the settings' own formats are written
// through the same routine, one level deep.
class DateTimeWriter {
public:
    explicit DateTimeWriter(TDateTime value) : value_(value)
    {
        DecodeDate(value, &year_, &month_, &day_);
        DecodeTime(value, &hour_, &minute_, &second_, &msec_);
    }

    // Appends to the text so far. The letter memory and the twelve-hour flag are local, so a
    // nested format neither sees nor changes those of the format around it.
    void Write(const UnicodeString& format, int level)
    {
        const TFormatSettings& fs = FormatSettings();
        const qsizetype n = format.size();
        qsizetype i = 0;
        char16_t last = 0;  // the last letter read: an "m" right after an hour means minutes
        bool twelveHour = false;
        while (i < n) {
            const char16_t raw = format[i].unicode();
            char16_t c = lower(raw);
            if (c == u'\'' || c == u'"') {
                // Quoted text is copied without its quotes and can hold the other kind of quote.
                // An unclosed quote runs to the end of the format.
                qsizetype j = format.indexOf(QChar(raw), i + 1);
                if (j < 0)
                    j = n;
                out_ += format.mid(i + 1, j - i - 1);
                i = j + 1;
                continue;
            }
            if (c >= u'a' && c <= u'z') {
                // Separators and quoted text leave the last letter alone, so the "mm" of "hh:mm"
                // means minutes. The letter is then remembered as "n", and a later "m" is a month
                // again.
                if (c == u'm' && last == u'h')
                    c = u'n';
                last = c;
            }
            qsizetype count = 1;
            if (c == u'y' || c == u'm' || c == u'n' || c == u'd' || c == u'h' || c == u's' || c == u'z' ||
                c == u't' || c == u'c' || c == u'e' || c == u'g') {
                // Compared with the raw letter, because c may have been changed from "m" to "n"
                // above.
                while (i + count < n && lower(format[i + count].unicode()) == lower(raw))
                    ++count;
            }
            switch (c) {
            case u'y':
                out_ += count <= 2 ? pad(year_ % 100, 2) : pad(year_, 4);
                break;
            case u'e': {
                // Before the first era the year within it is the Western year.
                const TEraInfo* era = eraOf(fs);
                // An era's first year is year 1: with a start in 2019, the year 2024 is written as
                // 6.
                out_ += pad(era ? year_ - era->StartYear + 1 : year_, count == 1 ? 1 : 2);
                break;
            }
            case u'g':
                if (const TEraInfo* era = eraOf(fs))
                    out_ += count == 1 ? era->EraShortName : era->EraName;
                break;
            case u'm':
                if (count <= 2)
                    out_ += pad(month_, static_cast<int>(count));
                else if (month_ >= 1 && month_ <= 12)
                    out_ += count == 3 ? fs.ShortMonthNames[month_ - 1] : fs.LongMonthNames[month_ - 1];
                break;
            case u'd':
                if (count <= 2)
                    out_ += pad(day_, static_cast<int>(count));
                else if (count == 3)
                    out_ += fs.ShortDayNames[DayOfWeek(value_) - 1];
                else if (count == 4)
                    out_ += fs.LongDayNames[DayOfWeek(value_) - 1];
                else
                    nested(count == 5 ? fs.ShortDateFormat : fs.LongDateFormat, level);
                break;
            case u'h': {
                // The hour comes before its marker, so the format is searched ahead. At 15:05,
                // "h:nn am/pm" gives "3:05 pm"; hours 0 and 12 both show as 12.
                twelveHour = twelveHour || clockAhead(format, i + count);
                int h = hour_;
                if (twelveHour) {
                    h %= 12;
                    if (h == 0)
                        h = 12;
                }
                out_ += pad(h, std::min<int>(static_cast<int>(count), 2));
                break;
            }
            case u'n':
                out_ += pad(minute_, std::min<int>(static_cast<int>(count), 2));
                break;
            case u's':
                out_ += pad(second_, std::min<int>(static_cast<int>(count), 2));
                break;
            case u'z':
                out_ += pad(msec_, std::min<int>(static_cast<int>(count), 3));
                break;
            case u't':
                nested(count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, level);
                break;
            case u'c':
                nested(fs.ShortDateFormat, level);
                // At exact midnight the time is left out and only the date is written.
                if (hour_ != 0 || minute_ != 0 || second_ != 0 || msec_ != 0) {
                    out_ += u' ';
                    nested(fs.LongTimeFormat, level);
                }
                break;
            case u'a':
                count = marker(format, i, &twelveHour);
                // Zero means a plain "a"; it is written as it stands, and count must become 1 or
                // the loop would never advance.
                if (count == 0) {
                    out_ += QChar(raw);
                    count = 1;
                }
                break;
            case u'/':
                out_ += QChar(fs.DateSeparator);
                break;
            case u':':
                out_ += QChar(fs.TimeSeparator);
                break;
            default:
                out_ += QChar(raw);
                break;
            }
            i += count;
        }
    }

    // The text written so far.
    const UnicodeString& Text() const { return out_; }

private:
    static char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c | 0x20) : c; }

    // Pads but never cuts: 5 at width 2 is "05", while 123 at width 1 stays "123".
    static UnicodeString pad(int value, int width) { return UnicodeString::number(value).rightJustified(width, u'0'); }

    // The last era begun on or before the date; nullptr before the first.
    const TEraInfo* eraOf(const TFormatSettings& fs) const
    {
        // Packs a date into a number that sorts by date; days stay below 32, so they can't spill
        // into the month.
        const auto day = [](int y, int m, int d) { return (static_cast<long long>(y) * 12 + m) * 32 + d; };
        const TEraInfo* found = nullptr;
        for (const TEraInfo& era : fs.EraInfo)
            if (day(era.StartYear, era.StartMonth, era.StartDay) <= day(year_, month_, day_))
                found = &era;
        // The last match wins, so the settings must list eras from oldest to newest.
        return found;
    }

    // A format of the settings inside a format; they hold no further references, so one level is
    // enough and a self-reference cannot recurse.
    void nested(const UnicodeString& format, int level)
    {
        // FormatDateTime starts at level 0, so references are followed down to level 2, and one
        // met there writes nothing.
        if (level < 2)
            Write(format, level + 1);
    }

    // True when an am/pm marker follows before the next hour, outside quotes.
    static bool clockAhead(const UnicodeString& format, qsizetype from)
    {
        QChar quote;
        for (qsizetype j = from; j < format.size(); ++j) {
            const QChar c = format[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'h' || c == u'H') {
                // A later hour looks ahead for its own marker.
                return false;
            } else if (c == u'a' || c == u'A') {
                return startsWith(format, j, u"am/pm") || startsWith(format, j, u"a/p") ||
                       startsWith(format, j, u"ampm");
            }
        }
        return false;
    }

    static bool startsWith(const UnicodeString& format, qsizetype at, const char16_t* word)
    {
        const UnicodeString w = QString::fromUtf16(word);
        // Near the end of the format mid returns fewer characters, which simply compare unequal.
        return format.mid(at, w.size()).compare(w, Qt::CaseInsensitive) == 0;
    }

    // Writes the marker or day name that starts at `at` ("am/pm" in the letters' case, "a/p",
    // "ampm", "aaaa", "aaa"); returns the characters used, 0 when none starts there. A marker
    // turns the hours that follow to the twelve-hour clock.
    qsizetype marker(const UnicodeString& format, qsizetype at, bool* twelveHour)
    {
        const TFormatSettings& fs = FormatSettings();
        const bool pm = hour_ >= 12;
        if (startsWith(format, at, u"am/pm")) {
            // Copied from the format itself, so "AM/PM" writes capitals; the afternoon half starts
            // three characters in.
            out_ += format.mid(pm ? at + 3 : at, 2);
            *twelveHour = true;
            return 5;
        }
        if (startsWith(format, at, u"a/p")) {
            out_ += format.mid(pm ? at + 2 : at, 1);
            *twelveHour = true;
            return 3;
        }
        if (startsWith(format, at, u"ampm")) {
            out_ += pm ? fs.TimePMString : fs.TimeAMString;
            *twelveHour = true;
            return 4;
        }
        // Tested before "aaa", which would otherwise match the first three letters and leave an
        // "a" over.
        if (startsWith(format, at, u"aaaa")) {
            out_ += fs.LongDayNames[DayOfWeek(value_) - 1];
            return 4;
        }
        if (startsWith(format, at, u"aaa")) {
            out_ += fs.ShortDayNames[DayOfWeek(value_) - 1];
            return 3;
        }
        return 0;
    }

    TDateTime value_;
    int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0, msec_ = 0;
    // Shared by all levels, so a nested format's text lands in its place.
    UnicodeString out_;
};

} // namespace

UnicodeString FormatDateTime(const UnicodeString& format, TDateTime value)
{
    DateTimeWriter writer(value);
    // An empty format is treated as "c": the short date, plus the long time unless it is midnight.
    writer.Write(format.isEmpty() ? QStringLiteral("c") : format, 0);
    return writer.Text();
}
