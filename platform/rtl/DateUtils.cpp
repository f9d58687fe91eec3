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

std::mutex& clockMutex()
{
    static std::mutex m;
    return m;
}

std::function<TDateTime()>& clockSource()
{
    static std::function<TDateTime()> source;
    return source;
}

// Whole days and milliseconds of the day, with the millisecond rounding carried into the day.
// Before the epoch the fraction still counts forward from midnight, as the class library does.
void split(TDateTime value, long long* days, long long* msOfDay)
{
    double whole = std::trunc(value);
    long long ms = std::llround(std::fabs(value - whole) * static_cast<double>(MsPerDay));
    long long d = static_cast<long long>(whole);
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        d += value < 0 ? -1 : 1;
    }
    *days = d;
    *msOfDay = ms;
}

UnicodeString pad(int value, int width)
{
    return UnicodeString::number(value).rightJustified(width, u'0');
}

} // namespace

TDateTime Now()
{
    {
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
    TDateTime n = Now();
    return n - std::trunc(n);
}

void SetClockSource(std::function<TDateTime()> source)
{
    std::lock_guard<std::mutex> lock(clockMutex());
    clockSource() = std::move(source);
}

TDateTime EncodeDate(int year, int month, int day)
{
    QDate d(year, month, day);
    if (year < 1 || year > 9999 || !d.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return static_cast<TDateTime>(epoch().daysTo(d));
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    long long ms = ((hour * 60LL + minute) * 60LL + second) * 1000LL + msec;
    return static_cast<TDateTime>(ms) / static_cast<TDateTime>(MsPerDay);
}

void DecodeDate(TDateTime value, int* year, int* month, int* day)
{
    long long days = 0, ms = 0;
    split(value, &days, &ms);
    epoch().addDays(days).getDate(year, month, day);
}

void DecodeTime(TDateTime value, int* hour, int* minute, int* second, int* msec)
{
    long long days = 0, ms = 0;
    split(value, &days, &ms);
    *msec = static_cast<int>(ms % 1000);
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
    return days < 0 ? static_cast<double>(days) - frac : static_cast<double>(days) + frac;
}

QDateTime QDateTimeFromDateTime(TDateTime value)
{
    long long days = 0, ms = 0;
    split(value, &days, &ms);
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

UnicodeString FormatDateTime(const UnicodeString& format, TDateTime value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(value, &year, &month, &day);
    DecodeTime(value, &hour, &minute, &second, &msec);

    UnicodeString out;
    bool afterHour = false;  // an "m" right after an hour means minutes
    const qsizetype n = format.size();
    qsizetype i = 0;
    auto runOf = [&](char16_t c) {
        qsizetype j = i;
        while (j < n && (format[j].unicode() | 0x20) == c)
            ++j;
        return j - i;
    };
    while (i < n) {
        const char16_t raw = format[i].unicode();
        const char16_t c = (raw >= u'A' && raw <= u'Z') ? char16_t(raw | 0x20) : raw;
        if (c == u'\'' || c == u'"') {
            qsizetype j = format.indexOf(QChar(raw), i + 1);
            if (j < 0)
                j = n;
            out += format.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        if (c == u'a' && format.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            out += hour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        const qsizetype len = (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u'n' ||
                               c == u's' || c == u'z')
                                  ? runOf(c)
                                  : 0;
        switch (c) {
        case u'y':
            out += len <= 2 ? pad(year % 100, 2) : pad(year, 4);
            break;
        case u'm':
            if (afterHour)
                out += pad(minute, len >= 2 ? 2 : 1);
            else
                out += pad(month, len >= 2 ? 2 : 1);
            break;
        case u'd':
            out += pad(day, len >= 2 ? 2 : 1);
            break;
        case u'h':
            out += pad(hour, len >= 2 ? 2 : 1);
            break;
        case u'n':
            out += pad(minute, len >= 2 ? 2 : 1);
            break;
        case u's':
            out += pad(second, len >= 2 ? 2 : 1);
            break;
        case u'z':
            out += pad(msec, len >= 3 ? 3 : 1);
            break;
        default:
            out += QChar(raw);
            ++i;
            continue;
        }
        afterHour = c == u'h';
        i += len;
    }
    return out;
}
