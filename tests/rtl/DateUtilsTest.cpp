// Dates as day counts, the clock that tests set, and the date formats the program uses.
#include "platform/rtl/DateUtils.h"

#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Encodes, decodes, formats and parses dates held as a count of days from 1899-12-30, with the
// time of day as the fraction. Tests that depend on the present time put a fixed clock in place
// for a scope. Its destructor installs an empty source, which brings back the system time, so no
// later test sees the fixed one. It does not remember an earlier source, so an inner guard would
// also end an outer one. Sums of dates and times are mostly compared with a small tolerance, since
// fractions of a day are seldom exact in binary.
class FixedClock {
public:
    explicit FixedClock(TDateTime t) { SetClockSource([t] { return t; }); }
    ~FixedClock() { SetClockSource({}); }
};

TEST(DateUtils, DayNumbersMatchTheClassLibrary)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2024, 1, 31), 45322.0);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
    // 18 of 24 hours is three quarters of a day.
    EXPECT_DOUBLE_EQ(EncodeTime(18, 0, 0, 0), 0.75);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);

    int y, m, d, h, n, s, ms;
    // Before the epoch the fraction still counts from midnight: -1.25 is 1899-12-29 06:00.
    DecodeDate(-1.25, &y, &m, &d);
    DecodeTime(-1.25, &h, &n, &s, &ms);
    EXPECT_EQ(QString("%1-%2-%3 %4").arg(y).arg(m).arg(d).arg(h), "1899-12-29 6");
    // A time a hair before midnight rounds into the next day, not to 24:00.
    const TDateTime late = EncodeDate(2024, 12, 31) + (86400000.0 - 0.2) / 86400000.0;
    // The value lies 0.2 ms before midnight, and rounding to whole milliseconds carries through
    // day, month and year.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss.zzz", late), "2025/01/01 00:00:00.000");
}

TEST(DateUtils, FormatsTheProgramsForms)
{
    // Every part but the year has one digit or a small value, so padded and unpadded forms give
    // different texts: hh gives 07 and h gives 7.
    const TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 10);
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"yyyy", "2024"},
        {"m", "3"},
        {"d", "5"},
        {"yyyymmddhhnnss", "20240305070809"},
        {"yy/mm/dd", "24/03/05"},
        {"hh:mm", "07:08"},  // m after an hour is the minute
        {"h:n:s.z", "7:8:9.10"},
        {"yyyy'年'm'月'd'日'", "2024年3月5日"},
        {"am/pm", "am"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, t), QString::fromUtf8(c.expected)) << c.format;
}

// The settings' formats are a Japanese system's whatever the process locale says.
TEST(DateUtils, SettingsFormatsAreFixedJapaneseOnes)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The pointer from setlocale may be overwritten by the next call, so the name is copied before
    // the locale changes.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const TDateTime wednesday = EncodeDate(2024, 5, 1) + EncodeTime(9, 5, 7, 0);
    const TDateTime afternoon = EncodeDate(2024, 5, 1) + EncodeTime(15, 30, 0, 0);
    const TDateTime midnight = EncodeDate(2024, 5, 1);
    // The markers am/pm, a/p and ampm turn h into a 12-hour count wherever they stand, even before
    // it: 15:30 gives 3:30, and ten past midnight gives 12:10. Without one, h stays on 24 hours.
    const struct {
        const char* format;
        TDateTime value;
        const char* expected;
    } cases[] = {
        {"t", wednesday, "9:05"},
        {"tt", wednesday, "9:05:07"},
        {"c", wednesday, "2024/05/01 9:05:07"},
        {"c", midnight, "2024/05/01"},  // no time at midnight
        {"", wednesday, "2024/05/01 9:05:07"},  // an empty format is "c"
        {"ddddd", wednesday, "2024/05/01"},
        {"dddddd", wednesday, "2024年5月1日"},
        {"ddd dddd aaa aaaa", wednesday, "水 水曜日 水 水曜日"},
        {"mmm mmmm", wednesday, "5月 5月"},
        {"yy/m/d", wednesday, "24/5/1"},
        {"hh:mm:ss zzz", wednesday, "09:05:07 000"},
        {"h:nn am/pm", afternoon, "3:30 pm"},
        {"h:nn AM/PM", midnight + EncodeTime(0, 10, 0, 0), "12:10 AM"},
        {"ampm h:nn", afternoon, "午後 3:30"},
        {"h a/p", wednesday, "9 a"},
        {"h 'am/pm'", afternoon, "15 am/pm"},  // a quoted marker is text
        {"'t' t", wednesday, "t 9:05"},
    };
    std::vector<UnicodeString> got;
    // Formatting happens while the other locale is set, but the results are only collected here,
    // so the checks below run with the saved locale back in place.
    for (const auto& c : cases)
        got.push_back(FormatDateTime(QString::fromUtf8(c.format), c.value));
    // Weekdays count from 1 for Sunday to 7 for Saturday, and day 0 of the count was a Saturday.
    const int sunday = DayOfWeek(EncodeDate(2024, 5, 5));
    const int saturday = DayOfWeek(EncodeDate(1899, 12, 30));
    std::setlocale(LC_ALL, saved.c_str());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(got[i], QString::fromUtf8(cases[i].expected)) << cases[i].format;
    EXPECT_EQ(sunday, 1);
    EXPECT_EQ(saturday, 7);
    // Values far from any date still format without failing.
    EXPECT_FALSE(FormatDateTime(QStringLiteral("c mmmm dddd"), 1e300).isEmpty());
    EXPECT_FALSE(FormatDateTime(QStringLiteral("c"), std::nan("")).isEmpty());
}

TEST(DateUtils, ClockCanBeSetAndFollowsLocalTime)
{
    {
        FixedClock clock(EncodeDate(2024, 1, 31) + EncodeTime(12, 30, 45, 0));
        EXPECT_EQ(FormatDateTime("yyyymmddhhnnss", Now()), "20240131123045");
        // Date() drops the fraction that Time() returns, so the two add up to Now().
        EXPECT_EQ(Date(), 45322.0);
        EXPECT_NEAR(Time(), EncodeTime(12, 30, 45, 0), 1e-9);
    }
    // The guard's scope has ended, so Now() follows the system again.
    const QDateTime local = QDateTime::currentDateTime();
    const TDateTime now = Now();
    // The difference is in days, and 86400 turns it into seconds. The two clocks are read one
    // after the other, so a few seconds are allowed.
    EXPECT_LT(std::abs(now - DateTimeFromQDateTime(local)) * 86400.0, 5.0);
    EXPECT_EQ(QDateTimeFromDateTime(DateTimeFromQDateTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)))),
              QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
}

} // namespace

// The Japanese eras on the days either side of each change, in either letter case; before the
// first era the Western year stands alone.
TEST(DateUtils, EraLettersShowTheJapaneseEra)
{
    // A year within an era is the year less the era's first year plus one, so 2026 is 2026 - 2019
    // + 1 = 8. An era changes on a day and not at New Year: 1989 is year 64 up to January 7 and
    // year 1 from January 8. In the first row both era names are empty, which leaves only the
    // spaces around them, and e and ee both give the full year.
    const struct {
        int year, month, day;
        const char* expected;  // "gg e年 g ee"
    } cases[] = {
        {1867, 12, 31, " 1867年  1867"},
        {1868, 1, 1, "明治 1年 M 01"},
        {1912, 7, 29, "明治 45年 M 45"},
        {1912, 7, 30, "大正 1年 T 01"},
        {1926, 12, 24, "大正 15年 T 15"},
        {1926, 12, 25, "昭和 1年 S 01"},
        {1989, 1, 7, "昭和 64年 S 64"},
        {1989, 1, 8, "平成 1年 H 01"},
        {2019, 4, 30, "平成 31年 H 31"},
        {2019, 5, 1, "令和 1年 R 01"},
        {2026, 6, 15, "令和 8年 R 08"},
    };
    for (const auto& c : cases) {
        const TDateTime t = EncodeDate(c.year, c.month, c.day);
        EXPECT_EQ(FormatDateTime(QStringLiteral("gg e'年' g ee"), t), QString::fromUtf8(c.expected))
            << c.year << "-" << c.month << "-" << c.day;
    }
    EXPECT_EQ(FormatDateTime(QStringLiteral("GGE'/'m"), EncodeDate(2024, 3, 5)), "令和6/3");
    // Year 5 lies before the first era, so the Western year is shown, and ee still pads it to two
    // digits.
    EXPECT_EQ(FormatDateTime(QStringLiteral("ee"), EncodeDate(5, 1, 1)), "05");
}

TEST(DateUtils, ReadsDatesAndTimesInTheShortFormats)
{
    // The current year decides how short dates are read, so it is fixed at 2026. The range for
    // two-digit years then starts at 1976, which makes 76 the year 1976 and 75 the year 2075.
    const FixedClock clock(EncodeDate(2026, 6, 15));
    // Marks the rows that must be refused. No accepted row may have this value as its date, or the
    // check of ok would expect a refusal.
    const TDateTime none = -99999;
    const struct {
        const char* text;
        TDateTime expected;  // none: refused
    } dateTimes[] = {
        {"2024/05/01", EncodeDate(2024, 5, 1)},
        {" 2024 / 5 / 1 ", EncodeDate(2024, 5, 1)},
        {"5/1", EncodeDate(2026, 5, 1)},                 // month and day of this year
        {"75/1/2", EncodeDate(2075, 1, 2)},              // two digits: from 50 years back
        {"76/1/2", EncodeDate(1976, 1, 2)},
        {"0076/1/2", EncodeDate(76, 1, 2)},              // four digits are taken as written
        {"2024/02/30", none},
        {"2024/13/01", none},
        {"2024-05-01", none},
        {"2024/05/01 10:30", EncodeDate(2024, 5, 1) + EncodeTime(10, 30, 0, 0)},
        {"2024/05/01 23:59:59.5", EncodeDate(2024, 5, 1) + EncodeTime(23, 59, 59, 500)},
        {"10:30", EncodeTime(10, 30, 0, 0)},             // a time alone is day 0
        {"3:05 pm", EncodeTime(15, 5, 0, 0)},
        {"午前12:10", EncodeTime(0, 10, 0, 0)},
        {"午後 1:00:00", EncodeTime(13, 0, 0, 0)},
        {"13:00 PM", none},
        {"24:00", none},
        {"10:60", none},
        {"10", none},
        {"2024/05/01 x", none},
        {"", none},
        {"99999999999/1/1", none},
    };
    for (const auto& c : dateTimes) {
        TDateTime got = none;
        const bool ok = TryStrToDateTime(QString::fromUtf8(c.text), &got);
        EXPECT_EQ(ok, c.expected != none) << c.text;
        // The value is compared only after a successful read, since a refused text has no date to
        // check.
        if (ok) {
            EXPECT_NEAR(got, c.expected, 1e-9) << c.text;
        }
    }
    EXPECT_EQ(StrToDate(QStringLiteral("2023/1/31")), EncodeDate(2023, 1, 31));
    // StrToDate refuses a time alone, though TryStrToDateTime above takes the same text as a time
    // on day 0. StrToTime likewise refuses a date alone.
    EXPECT_THROW(StrToDate(QStringLiteral("10:30")), EConvertError);
    EXPECT_NEAR(StrToTime(QStringLiteral("23:30:00")), EncodeTime(23, 30, 0, 0), 1e-12);
    EXPECT_THROW(StrToTime(QStringLiteral("2024/05/01")), EConvertError);
    // What the settings' formats write reads back.
    const TDateTime t = EncodeDate(2024, 12, 31) + EncodeTime(9, 5, 7, 0);
    // Exact equality can hold because the time has no milliseconds, which the "c" format would not
    // write.
    EXPECT_EQ(StrToDateTime(FormatDateTime(QStringLiteral("c"), t)), t);
}
