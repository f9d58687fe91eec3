// Reading dates and times written in the fixed settings' short formats.
#include "DateUtils.h"

#include "SysUtils.h"

#include <QDate>

#include <cmath>

namespace {

// A cursor over the text being read.
class DateTimeScanner {
public:
    explicit DateTimeScanner(const UnicodeString& text) : text_(text) {}

    void SkipBlanks()
    {
        // Tabs and other control characters sort below the space, so they count as blanks too.
        while (pos_ < text_.size() && text_[pos_].unicode() <= u' ')
            ++pos_;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return pos_ >= text_.size();
    }
    // Reads up to nine ASCII digits; `digits` receives how many.
    bool Number(int* value, int* digits = nullptr)
    {
        SkipBlanks();
        int n = 0;
        long long v = 0;
        // Nine digits give at most 999999999, which fits an int; a tenth digit stays unread for
        // whatever the caller looks for next.
        while (pos_ < text_.size() && n < 9 && text_[pos_] >= u'0' && text_[pos_] <= u'9') {
            v = v * 10 + (text_[pos_].unicode() - u'0');
            ++pos_;
            ++n;
        }
        if (n == 0)
            return false;
        *value = static_cast<int>(v);
        if (digits)
            *digits = n;
        return true;
    }
    // Consumes c when it comes next after optional blanks, so "1 / 2" reads like "1/2". On a
    // mismatch only the blanks are gone.
    bool Char(char16_t c)
    {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Reads one of the words (ASCII letters without case); answers its index, -1 when none.
    int Word(std::initializer_list<UnicodeString> words)
    {
        SkipBlanks();
        int index = 0;
        for (const UnicodeString& w : words) {
            // An empty word can't match but still takes up an index, because scanMarker relies on
            // each word's position. The first match in list order wins.
            if (!w.isEmpty() && text_.mid(pos_, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
                pos_ += w.size();
                return index;
            }
            ++index;
        }
        return -1;
    }
    qsizetype Pos() const { return pos_; }
    void SetPos(qsizetype pos) { pos_ = pos; }

private:
    // Held by reference, so the text must outlive the scanner.
    const UnicodeString& text_;
    qsizetype pos_ = 0;
};

// The order of year, month and day in the short date format: "YMD", "MDY" or "DMY".
QString dateOrder()
{
    QString order;
    for (const QChar c : FormatSettings().ShortDateFormat) {
        const QChar u = c.toUpper();
        // Only the first of each letter counts, so "dd/mm/yyyy" gives "DMY".
        if ((u == u'Y' || u == u'M' || u == u'D') && !order.contains(u))
            order += u;
    }
    return order.size() == 3 ? order : QStringLiteral("YMD");
}

int currentYear()
{
    int year = 0, month = 0, day = 0;
    DecodeDate(Now(), &year, &month, &day);
    return year;
}

// Reads two or three numbers joined by the date separator and assigns them in the format's order.
// On failure *value is untouched but the cursor may have moved, which is why TryStrToDateTime
// rewinds.
bool scanDate(DateTimeScanner& scan, TDateTime* value)
{
    const char16_t sep = FormatSettings().DateSeparator;
    int n[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    if (!scan.Number(&n[0], &digits[0]) || !scan.Char(sep) || !scan.Number(&n[1], &digits[1]))
        return false;
    int count = 2;
    // A separator with no number behind it is handed back. With "/" as the separator, "5/6/" reads
    // as month and day, and the caller's AtEnd check then refuses the slash left over.
    const qsizetype afterTwo = scan.Pos();
    if (scan.Char(sep)) {
        if (scan.Number(&n[2], &digits[2]))
            count = 3;
        else
            scan.SetPos(afterTwo);
    }
    int year = 0, month = 0, day = 0, yearDigits = 4;
    if (count == 2) {
        // Month and day, whichever order the format gives them.
        const QString order = dateOrder();
        const bool dayFirst = order.indexOf(u'D') < order.indexOf(u'M');
        month = dayFirst ? n[1] : n[0];
        day = dayFirst ? n[0] : n[1];
        year = currentYear();
    } else {
        const QString order = dateOrder();
        for (int i = 0; i < 3; ++i) {
            if (order[i] == u'Y') {
                year = n[i];
                yearDigits = digits[i];
            } else if (order[i] == u'M') {
                month = n[i];
            } else {
                day = n[i];
            }
        }
        // One or two digits name a year in the hundred years that start fifty before the current
        // one. In 2024 the pivot is 1974: "80" becomes 1980, while "30" becomes 1930, falls below
        // the pivot and moves to 2030.
        if (yearDigits <= 2) {
            const int pivot = currentYear() - 50;
            year += pivot / 100 * 100;
            if (year < pivot)
                year += 100;
        }
    }
    // Checked here because EncodeDate throws on a bad date, while the Try functions answer false.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    *value = EncodeDate(year, month, day);
    return true;
}

// -1 none, 0 morning, 1 afternoon.
int scanMarker(DateTimeScanner& scan)
{
    const TFormatSettings& fs = FormatSettings();
    // Morning words sit at even positions and afternoon words at odd ones, which word % 2 turns
    // into 0 or 1. The single letters come last, or "A" would match the start of "AM" and leave
    // the "M" behind.
    const int word = scan.Word({QStringLiteral("AM"), QStringLiteral("PM"), fs.TimeAMString, fs.TimePMString,
                                QStringLiteral("A"), QStringLiteral("P")});
    return word < 0 ? -1 : word % 2;
}

bool scanTime(DateTimeScanner& scan, TDateTime* value)
{
    const TFormatSettings& fs = FormatSettings();
    int marker = scanMarker(scan);
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!scan.Number(&hour) || !scan.Char(fs.TimeSeparator) || !scan.Number(&minute))
        return false;
    if (scan.Char(fs.TimeSeparator)) {
        if (!scan.Number(&second))
            return false;
        if (scan.Char(fs.DecimalSeparator)) {
            int digits = 0;
            if (!scan.Number(&msec, &digits) || digits > 3)
                return false;
            // The digits are a decimal fraction of a second: ".5" reads as 5 and becomes 500,
            // ".05" becomes 50.
            for (; digits < 3; ++digits)
                msec *= 10;
        }
    }
    // Looked for here only when none stood in front of the time; a second marker stays unread and
    // fails the caller's AtEnd check.
    if (marker < 0)
        marker = scanMarker(scan);
    if (marker >= 0) {
        if (hour < 1 || hour > 12)
            return false;
        // Twelve counts as 0 within its half day: 12 AM is hour 0, 12 PM is 12 and 3 PM is 15.
        hour = hour % 12 + (marker == 1 ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    *value = EncodeTime(hour, minute, second, msec);
    return true;
}

[[noreturn]] void notValid(const UnicodeString& text, const char* what)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

} // namespace

bool TryStrToDate(const UnicodeString& text, TDateTime* value)
{
    DateTimeScanner scan(text);
    TDateTime d = 0;
    if (!scanDate(scan, &d) || !scan.AtEnd())
        return false;
    *value = d;
    return true;
}

bool TryStrToTime(const UnicodeString& text, TDateTime* value)
{
    DateTimeScanner scan(text);
    TDateTime t = 0;
    if (!scanTime(scan, &t) || !scan.AtEnd())
        return false;
    *value = t;
    return true;
}

bool TryStrToDateTime(const UnicodeString& text, TDateTime* value)
{
    DateTimeScanner scan(text);
    TDateTime d = 0, t = 0;
    if (scanDate(scan, &d)) {
        if (!scan.AtEnd() && !scanTime(scan, &t))
            return false;
    } else {
        // The failed date attempt may have consumed digits, as with the 10 of "10:30", so the time
        // is read from the start; d stays 0.
        scan.SetPos(0);
        if (!scanTime(scan, &t))
            return false;
    }
    if (!scan.AtEnd())
        return false;
    // Before the epoch the time of day still counts forward from midnight.
    *value = d < 0 ? d - t : d + t;
    return true;
}

TDateTime StrToDate(const UnicodeString& text)
{
    TDateTime v = 0;
    if (!TryStrToDate(text, &v))
        notValid(text, "date");
    return v;
}

TDateTime StrToTime(const UnicodeString& text)
{
    TDateTime v = 0;
    if (!TryStrToTime(text, &v))
        notValid(text, "time");
    return v;
}

TDateTime StrToDateTime(const UnicodeString& text)
{
    TDateTime v = 0;
    if (!TryStrToDateTime(text, &v))
        notValid(text, "date and time");
    return v;
}
