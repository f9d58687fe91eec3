/*
 * Computes the additional expression functions and enters them in a function library. A Calculate
 * method typically checks the number and kinds of its ArgList with argumentsAre, then stores
 * either a value or QRErrorResult in result. Many do their work inside guarded, which turns an
 * exception into that same error result. Functions that look at the program's state search the
 * open forms, and some the data modules too, at each evaluation, so no component found is kept
 * between calls. Date and time arithmetic uses floorDiv for its carries, which lets negative
 * amounts borrow from the next larger unit.
 */
#include "report/expr/QRAdditionalFunctions.h"

#include "report/expr/Csprop.h"
#include "report/expr/QRDataSet.h"
#include "report/expr/QRFunctionSources.h"

#include "platform/gui/DataModule.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/win/Registry.h"

#include <QDir>

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// The longest text PADLEFT and PADRIGHT make: a stored expression cannot make the report ask
// for gigabytes.
constexpr int MaxPaddedLength = 1 << 20;

// Runs a computation; any exception it raises becomes an error without a message.
template <class F>
void guarded(TQREvResult& result, F compute)
{
    try {
        compute();
    } catch (...) {
        // Replaces whatever compute had stored before it threw, so no half-made value gets out.
        // The exception ends here, and its text is dropped.
        result = QRErrorResult();
    }
}

bool isString(const std::vector<TQREvResult>& args, int index)
{
    // The index is tested first, so a missing argument counts as not being text and nothing is
    // read past the end.
    return index < int(args.size()) && args[size_t(index)].Kind == resString;
}

bool isInt(const std::vector<TQREvResult>& args, int index)
{
    return index < int(args.size()) && args[size_t(index)].Kind == resInt;
}

// The arguments are exactly the kinds given ('S' text, 'N' integer).
bool argumentsAre(const std::vector<TQREvResult>& args, const char* kinds)
{
    const int count = int(std::strlen(kinds));
    // The count must match exactly, so surplus arguments fail too. Once this check has passed,
    // callers can index the arguments they named without a bounds test of their own.
    if (int(args.size()) != count)
        return false;
    for (int i = 0; i < count; ++i) {
        // A letter other than 'S' is taken to mean an integer. A resDouble argument does not pass
        // as 'N', even when its value is whole.
        if (kinds[i] == 'S' ? !isString(args, i) : !isInt(args, i))
            return false;
    }
    return true;
}

template <class T>
std::function<bool(TComponent*)> isA()
{
    // T may be an interface as well as a component class, since dynamic_cast looks at the real
    // object. A null component gives false.
    return [](TComponent* c) { return dynamic_cast<T*>(c) != nullptr; };
}

// The open forms' component called `name` for which `accept` holds, in the screen's order.
TComponent* findOnForms(const UnicodeString& name, const std::function<bool(TComponent*)>& accept)
{
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        // Each form offers at most one candidate. When accept refuses it the search goes on, so a
        // label called "Total" on the first form does not hide a data set called "Total" on the
        // second.
        TComponent* c = Screen()->Forms(i)->FindComponent(name);
        if (c && accept(c))
            return c;
    }
    return nullptr;
}

// The field of the first data set called `table` that has it.
TField* findField(const UnicodeString& table, const UnicodeString& field)
{
    // The field name goes into the search as well, so a data set of the right name without that
    // field is passed over for a later one that has it.
    auto* dataSet = dynamic_cast<TDataSet*>(FindNamedComponent(table, isA<TDataSet>(), field));
    return dataSet ? dataSet->FindField(field) : nullptr;
}

// Day numbers counted from 1 January 1900 (day 0), as 16-bit report counters hold them.
long long dayNumber(long long day, long long month, long long year)
{
    if (year == 1900 && month == 1)
        return day - 1;
    if (year == 1900 && month == 2)
        return day + 30;
    // From here on a year starts in March, which puts the leap day at its very end. January and
    // February become months 10 and 11 of the year before.
    if (month >= 3) {
        month -= 3;
    } else {
        month += 9;
        year -= 1;
    }
    // 1 January 1901 arrives here as month 10 of 1900 and gives 306 + 0 + 1 + 58 = 365. The factor
    // 1461 / 4 makes every fourth year a leap year, which holds until 2100, beyond the last day
    // number that CALCDATE accepts.
    return (153 * month + 2) / 5 + (1461 * (year - 1900)) / 4 + day + 58;
}

// The inverse of dayNumber for n of 0 or more; the caller has to check the range first.
void dateOfDayNumber(long long n, int* day, int* month, int* year)
{
    // Below 59 the value 4 * n - 233 would be negative and the divisions would round the wrong
    // way, so the first two months are worked out directly: 30 is 31 January and 31 is 1 February.
    if (n <= 58) {
        *year = 1900;
        *month = n <= 30 ? 1 : 2;
        *day = int(n <= 30 ? n + 1 : n - 30);
        return;
    }
    // For n = 365, t is 1227, y is 0 and e is 1532, which gives month 10 and day 1 of the
    // March-based year 1900.
    const long long t = 4 * n - 233;
    long long y = t / 1461;
    const long long e = 5 * ((t % 1461) / 4) + 2;
    long long m = e / 153;
    *day = int((e % 153) / 5 + 1);
    y += 1900;
    if (m < 10) {
        m += 3;
    } else {
        // Months 10 and 11 are January and February of the next calendar year, so the example
        // above ends as 1 January 1901.
        m -= 9;
        ++y;
    }
    *month = int(m);
    *year = int(y);
}

long long floorDiv(long long a, long long b)
{
    // Plain division rounds towards zero, so one is taken off when there is a remainder and the
    // signs differ: -1 / 12 is 0, but floorDiv(-1, 12) is -1. The divisor must not be zero.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The date (and time) text of an argument, read in the short formats.
TDateTime dateArgument(const TQREvResult& arg)
{
    return StrToDateTime(arg.StringVal);
}

// Shared by the four functions that take a date apart: which is 0 for the day, 1 for the month, 2
// for the year, and any other value gives the day of the week. Text that cannot be read as a date
// raises an exception, which guarded turns into an error result.
void datePart(const std::vector<TQREvResult>& args, TQREvResult& result, int which)
{
    guarded(result, [&] {
        if (!argumentsAre(args, "S")) {
            result = QRErrorResult();
            return;
        }
        const TDateTime value = dateArgument(args[0]);
        int year = 0, month = 0, day = 0;
        DecodeDate(value, &year, &month, &day);
        result = QRIntResult(which == 0 ? day : which == 1 ? month : which == 2 ? year : DayOfWeek(value));
    });
}

void pad(const std::vector<TQREvResult>& args, TQREvResult& result, bool left)
{
    // The length is checked before any blanks are made, so an excessive one costs no memory. A
    // negative length passes and adds nothing.
    if (!argumentsAre(args, "SN") || args[1].intResult > MaxPaddedLength) {
        result = QRErrorResult();
        return;
    }
    const UnicodeString& s = args[0].StringVal;
    // "abc" padded to 5 gets 5 - 3 = 2 blanks. For "abcdef" the difference is -1, which is raised
    // to 0, so text that is already longer comes back uncut.
    const qsizetype blanks = std::max<qsizetype>(0, args[1].intResult - s.size());
    const UnicodeString fill(blanks, u' ');
    result = QRStringResult(left ? fill + s : s + fill);
}

} // namespace

TComponent* FindNamedComponent(const UnicodeString& Name, const std::function<bool(TComponent*)>& IsOfClass,
                               const UnicodeString& FieldName)
{
    auto accept = [&](TComponent* c) {
        if (!IsOfClass(c))
            return false;
        if (FieldName.isEmpty())
            return true;
        // With a field name given, a component that is not a data set is refused even if IsOfClass
        // accepts it.
        auto* dataSet = dynamic_cast<TDataSet*>(c);
        return dataSet && dataSet->FindField(FieldName);
    };
    // Forms come before data modules, so a component on a form wins over one of the same name and
    // class in a module.
    if (TComponent* c = findOnForms(Name, accept))
        return c;
    for (int i = 0; i < Screen()->DataModuleCount(); ++i) {
        TComponent* c = Screen()->DataModules(i)->FindComponent(Name);
        if (c && accept(c))
            return c;
    }
    return nullptr;
}

IQRFunctionReport* FindActiveReport()
{
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        const TForm* form = Screen()->Forms(i);
        for (int k = 0; k < form->ComponentCount(); ++k) {
            // Only the interface is tested, not a name or whether the report is running. With
            // several reports open, the first one found answers for all the counter functions that
            // call this.
            if (auto* report = dynamic_cast<IQRFunctionReport*>(form->Components(k)))
                return report;
        }
    }
    return nullptr;
}

void TQREvPageCountFunction::Calculate(TQREvResult& result)
{
    // The name is fixed, so a report called anything else is not found. The search returns a plain
    // TComponent, hence the second cast to the interface; a failed search passes through it as
    // nullptr.
    auto* report = dynamic_cast<IQRFunctionPageCount*>(
        FindNamedComponent(QStringLiteral("Sheetloom"), isA<IQRFunctionPageCount>()));
    result = report && ArgCount() == 0 ? QRIntResult(report->FunctionPageCount()) : QRErrorResult();
}

void TQREvDetailCountFunction::Calculate(TQREvResult& result)
{
    // An exception raised while the records are counted becomes an error result.
    guarded(result, [&] {
        IQRFunctionReport* report = FindActiveReport();
        result = report ? QRIntResult(report->FunctionRecordCount()) : QRErrorResult();
    });
}

void TQREvDetailNoFunction::Calculate(TQREvResult& result)
{
    // Picks the report in the same way as DETAILCOUNT, so both numbers belong to the same report
    // as long as the open forms stay the same.
    const IQRFunctionReport* report = FindActiveReport();
    result = report ? QRIntResult(report->FunctionRecordNumber()) : QRErrorResult();
}

void TQREvColumnNoFunction::Calculate(TQREvResult& result)
{
    const IQRFunctionReport* report = FindActiveReport();
    result = report ? QRIntResult(report->FunctionColumn()) : QRErrorResult();
}

void TQREvCurrencyFunction::Calculate(TQREvResult& result)
{
    // ArgList is not looked at, so arguments make no difference to the result.
    result = QRStringResult(FormatSettings().CurrencyString);
}

void TQREvQueryParamFunction::Calculate(TQREvResult& result)
{
    result = QRErrorResult();
}

void TQREvStrToIntFunction::Calculate(TQREvResult& result)
{
    int value = 0;
    // The order of the tests matters: ArgList[0] is read only after argumentsAre has shown that it
    // exists. Text that is not an integer gives an error, not 0.
    result = argumentsAre(ArgList, "S") && TryStrToInt(ArgList[0].StringVal, &value) ? QRIntResult(value) : QRErrorResult();
}

void TQREvStrToNumFunction::Calculate(TQREvResult& result)
{
    long double value = 0;
    // The text is read as long double and then narrowed to double, so digits beyond double
    // precision are lost.
    result = argumentsAre(ArgList, "S") && TryStrToFloat(ArgList[0].StringVal, &value) ? QRFloatResult(double(value))
                                                                                        : QRErrorResult();
}

void TQREvGetCaptionFunction::Calculate(TQREvResult& result)
{
    guarded(result, [&] {
        if (!argumentsAre(ArgList, "S")) {
            result = QRErrorResult();
            return;
        }
        // The name alone is not enough: a component without any caption is passed over, and the
        // search goes on to the next form.
        TComponent* c = findOnForms(ArgList[0].StringVal, [](TComponent* c) {
            return dynamic_cast<IQRFunctionCaption*>(c) || PropertyExists(c, QStringLiteral("Caption"));
        });
        // The interface comes first, so a component that has both answers through FunctionCaption.
        // The cast takes a null c and gives nullptr, which leads on to the error branch. A
        // "Caption" property that is not a string was accepted by the search and reads as empty
        // text.
        if (auto* expr = dynamic_cast<IQRFunctionCaption*>(c))
            result = QRStringResult(expr->FunctionCaption());
        else if (c)
            result = QRStringResult(GetStringProperty(c, QStringLiteral("Caption")));
        else
            result = QRErrorResult();
    });
}

void TQREvRecordCountFunction::Calculate(TQREvResult& result)
{
    guarded(result, [&] {
        // Looks on the open forms only, whereas ISNULL and FIELDLEN also find data sets in data
        // modules.
        auto* dataSet = argumentsAre(ArgList, "S") ? dynamic_cast<TDataSet*>(findOnForms(ArgList[0].StringVal, isA<TDataSet>()))
                                                   : nullptr;
        result = dataSet ? QRIntResult(dataSet->RecordCount()) : QRErrorResult();
    });
}

void TQREvReadINIFunction::Calculate(TQREvResult& result)
{
    guarded(result, [&] {
        if (!argumentsAre(ArgList, "SSS")) {
            result = QRErrorResult();
            return;
        }
        // A relative name is taken from the current folder, whatever the ini reader would do.
        const TMemIniFile ini(QDir::current().absoluteFilePath(ArgList[0].StringVal));
        // A missing section or key gives the empty default, not an error.
        result = QRStringResult(ini.ReadString(ArgList[1].StringVal, ArgList[2].StringVal, UnicodeString()));
    });
}

void TQREvReadRegistryFunction::Calculate(TQREvResult& result)
{
    guarded(result, [&] {
        if (!argumentsAre(ArgList, "SSS")) {
            result = QRErrorResult();
            return;
        }
        // Read-only: an expression never creates a key or writes the settings store.
        TRegistry registry(KEY_READ);
        // Keys are looked up under the current user's branch only, so the first argument must not
        // name a root itself.
        registry.SetRootKey(HKEY_CURRENT_USER);
        UnicodeString key = ArgList[0].StringVal;
        // "Software\Demo" with "Print" becomes "Software\Demo\Print". An empty second argument
        // adds no backslash, so the first one can hold the whole path.
        if (!ArgList[1].StringVal.isEmpty())
            key += u'\\' + ArgList[1].StringVal;
        // The value is looked for only once the key is open. A missing key or value gives empty
        // text; an error result is left for wrong arguments and exceptions.
        if (!registry.OpenKeyReadOnly(key) || !registry.ValueExists(ArgList[2].StringVal)) {
            result = QRStringResult(UnicodeString());
            return;
        }
        result = QRStringResult(registry.ReadString(ArgList[2].StringVal));
    });
}

void TQREvReformatDateFunction::Calculate(TQREvResult& result)
{
    guarded(result, [&] {
        // The format is the second argument and the date text the first, the reverse of the order
        // FormatDateTime takes.
        result = argumentsAre(ArgList, "SS") ? QRStringResult(FormatDateTime(ArgList[1].StringVal, dateArgument(ArgList[0])))
                                             : QRErrorResult();
    });
}

void TQREvCalcDateFunction::Calculate(TQREvResult& result)
{
    guarded(result, [&] {
        if (!argumentsAre(ArgList, "SNNN")) {
            result = QRErrorResult();
            return;
        }
        int year = 0, month = 0, day = 0;
        DecodeDate(dateArgument(ArgList[0]), &year, &month, &day);
        // Day numbers are 16-bit: dates outside 1900-01-01 .. 2079-06-06 have none.
        auto inRange = [](long long n) { return n >= 0 && n <= 65535; };
        // The starting date needs a day number of its own, even if the amounts added would bring
        // the result back into range.
        if (!inRange(dayNumber(day, month, year))) {
            result = QRErrorResult();
            return;
        }
        // Months are counted from 0 here so that floorDiv gives the carry in years. November plus
        // 3 makes t = 13, which is one year and month 2; January minus 1 makes t = -1, which is
        // month 12 of the year before.
        const long long t = static_cast<long long>(month) + ArgList[2].intResult - 1;
        const long long newYear = year + static_cast<long long>(ArgList[3].intResult) + floorDiv(t, 12);
        const long long newMonth = t - floorDiv(t, 12) * 12 + 1;
        // The day is not cut to the length of the new month but runs on into the next: 31 January
        // 2024 plus one month counts as 31 February and comes out as 2 March. The days are added
        // last, after months and years.
        const long long n = dayNumber(day, newMonth, newYear) + ArgList[1].intResult;
        // Checked before dateOfDayNumber, which cannot handle negative numbers. Only the final sum
        // counts, so months that lead before 1900 are fine if the days lead back.
        if (!inRange(n)) {
            result = QRErrorResult();
            return;
        }
        dateOfDayNumber(n, &day, &month, &year);
        // A time of day in the first argument is dropped, since the result is built from the date
        // parts alone.
        result = QRStringResult(FormatDateTime(FormatSettings().ShortDateFormat, EncodeDate(year, month, day)));
    });
}

void TQREvExtractDayFunction::Calculate(TQREvResult& result)
{
    datePart(ArgList, result, 0);
}

void TQREvExtractMonthFunction::Calculate(TQREvResult& result)
{
    datePart(ArgList, result, 1);
}

void TQREvExtractYearFunction::Calculate(TQREvResult& result)
{
    datePart(ArgList, result, 2);
}

void TQREvDayOfWeekFunction::Calculate(TQREvResult& result)
{
    datePart(ArgList, result, 3);
}

void TQREvDayStringFunction::Calculate(TQREvResult& result)
{
    // The range is checked before the array is indexed; names are stored from 0, so day 1 reads
    // entry 0.
    const bool ok = argumentsAre(ArgList, "N") && ArgList[0].intResult >= 1 && ArgList[0].intResult <= 7;
    result = ok ? QRStringResult(FormatSettings().LongDayNames[ArgList[0].intResult - 1]) : QRErrorResult();
}

void TQREvMonthStringFunction::Calculate(TQREvResult& result)
{
    // The same shift as in DAYSTRING: month 12 reads entry 11, and 0 or 13 gives an error.
    const bool ok = argumentsAre(ArgList, "N") && ArgList[0].intResult >= 1 && ArgList[0].intResult <= 12;
    result = ok ? QRStringResult(FormatSettings().LongMonthNames[ArgList[0].intResult - 1]) : QRErrorResult();
}

void TQREvCalcTimeFunction::Calculate(TQREvResult& result)
{
    guarded(result, [&] {
        if (!argumentsAre(ArgList, "SNNN")) {
            result = QRErrorResult();
            return;
        }
        int hour = 0, minute = 0, second = 0, msec = 0;
        DecodeTime(StrToTime(ArgList[0].StringVal), &hour, &minute, &second, &msec);
        // Each carry is taken from the full sum of the smaller unit, so s and m may be reduced
        // only after m and h have been computed. 23:59:30 plus 45 seconds gives s = 75, m = 60 and
        // h = 24.
        long long s = second + static_cast<long long>(ArgList[3].intResult);
        long long m = minute + static_cast<long long>(ArgList[2].intResult) + floorDiv(s, 60);
        long long h = hour + static_cast<long long>(ArgList[1].intResult) + floorDiv(m, 60);
        // Brings the parts back into clock range: the example becomes 0:00:15. Whole days are
        // lost, so the time wraps round midnight in both directions. Milliseconds are carried over
        // unchanged.
        s -= floorDiv(s, 60) * 60;
        m -= floorDiv(m, 60) * 60;
        h -= floorDiv(h, 24) * 24;
        const TDateTime time = EncodeTime(int(h), int(m), int(s), msec);
        result = QRStringResult(FormatDateTime(FormatSettings().LongTimeFormat, time));
    });
}

void TQREvTrimFunction::Calculate(TQREvResult& result)
{
    if (!argumentsAre(ArgList, "S")) {
        result = QRErrorResult();
        return;
    }
    UnicodeString s = ArgList[0].StringVal;
    qsizetype end = s.size();
    // The end is cut first, so for text made of blanks alone end reaches 0, the second loop does
    // not run and the result is empty. Tabs and other white space stay.
    while (end > 0 && s[end - 1] == u' ')
        --end;
    qsizetype start = 0;
    while (start < end && s[start] == u' ')
        ++start;
    result = QRStringResult(s.mid(start, end - start));
}

void TQREvChrFunction::Calculate(TQREvResult& result)
{
    // Only the low 16 bits count: 65601 is 65536 + 65 and gives "A", and -1 gives U+FFFF. A
    // character above U+FFFF cannot be made with one call.
    result = argumentsAre(ArgList, "N") ? QRStringResult(UnicodeString(QChar(char16_t(ArgList[0].intResult & 0xFFFF))))
                                        : QRErrorResult();
}

void TQREvIsNullFunction::Calculate(TQREvResult& result)
{
    guarded(result, [&] {
        // An unknown table or field gives an error, so it can be told apart from a field that is
        // there and has no data.
        const TField* field = argumentsAre(ArgList, "SS") ? findField(ArgList[0].StringVal, ArgList[1].StringVal) : nullptr;
        result = field ? QRBoolResult(field->IsNull()) : QRErrorResult();
    });
}

void TQREvAbsFunction::Calculate(TQREvResult& result)
{
    // The result keeps the kind of its argument, integer or floating-point. That is why the kinds
    // are tested here one by one and not through argumentsAre, which knows no letter for
    // resDouble.
    if (ArgCount() == 1 && ArgList[0].Kind == resInt) {
        const std::int32_t v = ArgList[0].intResult;
        // The smallest integer has no positive partner and stays as it is.
        result = QRIntResult(v < 0 && v != INT32_MIN ? -v : v);
    } else if (ArgCount() == 1 && ArgList[0].Kind == resDouble) {
        result = QRFloatResult(std::fabs(ArgList[0].dblResult));
    } else {
        result = QRErrorResult();
    }
}

void TQREvFieldLenFunction::Calculate(TQREvResult& result)
{
    guarded(result, [&] {
        const TField* field = argumentsAre(ArgList, "SS") ? findField(ArgList[0].StringVal, ArgList[1].StringVal) : nullptr;
        // This is the size of the field, not the length of the text in the current record.
        result = field ? QRIntResult(field->Size()) : QRErrorResult();
    });
}

void TQREvPadLeftFunction::Calculate(TQREvResult& result)
{
    pad(ArgList, result, true);
}

void TQREvPadRightFunction::Calculate(TQREvResult& result)
{
    pad(ArgList, result, false);
}

// The library must not be null. A second call with the same library adds nothing, because the
// names are then already taken.
void RegisterAdditionalQRFunctions(TQRFunctionLibrary* library)
{
    struct Entry {
        TQRLibraryItemClass item;
        const char* name;
        const char* syntax;
        const char* description;
        // Handed to the library as it stands. The Calculate methods do not read it and check their
        // arguments themselves.
        const char* data;
    };
    // Built once, at the first call. A new function needs a line here besides its class, or this
    // routine will not register it.
    static const Entry entries[] = {
        {QRCreateElement<TQREvPageCountFunction>, "PAGECOUNT", "PAGENUMBER", "Returns the total number of pages", "7"},
        {QRCreateElement<TQREvDetailCountFunction>, "DETAILCOUNT", "DETAILCOUNT", "Returns the number of detail records", "4"},
        {QRCreateElement<TQREvDetailNoFunction>, "DETAILNO", "DETAILNO", "Returns the current record number", "4"},
        {QRCreateElement<TQREvColumnNoFunction>, "COLUMNNO", "COLUMNNO", "Returns the current column number", "4"},
        {QRCreateElement<TQREvCurrencyFunction>, "CURRENCY", "CURRENCY", "Returns Windows'' default currency ", "7"},
        {QRCreateElement<TQREvQueryParamFunction>, "QUERYPARAM", "QUERYPARAM(<Q>,<P>)", "Gets parameter value from a query", "7SS"},
        {QRCreateElement<TQREvStrToIntFunction>, "STRTOINT", "STRTOINT(<X>)", "Converts String to Integer", "7S"},
        {QRCreateElement<TQREvStrToNumFunction>, "STRTONUM", "STRTONUM(<X>)", "Converts String to number", "7S"},
        {QRCreateElement<TQREvGetCaptionFunction>, "GETCAPTION", "GETCAPTION(<S>)", "Returns a component''s caption", "7S"},
        {QRCreateElement<TQREvRecordCountFunction>, "RECORDCOUNT", "RECORDCOUNT(<DS>)", "Returns a dataset's record count", "7S"},
        {QRCreateElement<TQREvReadINIFunction>, "READINI", "READINI(<S1>,<S2>,<S3>)", "Reads entry S3 in section S2 from INI file S1", "7SSS"},
        {QRCreateElement<TQREvReadRegistryFunction>, "READREGISTRY", "READREGISTRY(S1,S2,S3)", "Reads entry S3 in section S2 from registry key S1", "7SSS"},
        {QRCreateElement<TQREvReformatDateFunction>, "REFORMATDATE", "REFORMATDATE(<D>,<F>)", "Formats a date (and time)", "7SS"},
        {QRCreateElement<TQREvCalcDateFunction>, "CALCDATE", "CALCDATE( DT, D, M, Y )", "Adds D days, M months and Y years to a given date DT", "1SNNN"},
        {QRCreateElement<TQREvExtractDayFunction>, "EXTRACTDAY", "EXTRACTDAY(<DATE>)", "Gets only the day from a given date.", "1S"},
        {QRCreateElement<TQREvExtractMonthFunction>, "EXTRACTMONTH", "EXTRACTMONTH(<DATE>)", "Gets only the month from a given date.", "1S"},
        {QRCreateElement<TQREvExtractYearFunction>, "EXTRACTYEAR", "EXTRACTYEAR(<DATE>)", "Gets only the year from a given date.", "1S"},
        {QRCreateElement<TQREvDayOfWeekFunction>, "DAYOFWEEK", "DAYOFWEEK(<DATE>)", "Returns the day of the week (1..7) for a given date.", "1S"},
        {QRCreateElement<TQREvDayStringFunction>, "DAYSTRING", "DAYSTRING(<D>)", "Returns the day name for the given day (1=Sunday,2=...).", "1N"},
        {QRCreateElement<TQREvMonthStringFunction>, "MONTHSTRING", "MONTHSTRING(<M>)", "Returns the month name for the given month (1..12).", "1N"},
        {QRCreateElement<TQREvCalcTimeFunction>, "CALCTIME", "CALCTIME( T, H, M, S )", "Adds H hours, M minutes and S seconds to a given time T", "1SNNN"},
        {QRCreateElement<TQREvTrimFunction>, "TRIM", "TRIM(<S>)", "Removes leading and trailing blanks from a string", "7S"},
        {QRCreateElement<TQREvChrFunction>, "CHR", "CHR(<I>)", "Converts the ordinal ASCII value to a character", "7N"},
        {QRCreateElement<TQREvIsNullFunction>, "ISNULL", "ISNULL(TABLE,FIELD)", "Checks if a table's field contains no data.", "4SS"},
        {QRCreateElement<TQREvAbsFunction>, "ABS", "ABS(<I>)", "Returns the absolute value of I.", "2N"},
        {QRCreateElement<TQREvFieldLenFunction>, "FIELDLEN", "FIELDLEN(TABLE,FIELD)", "Returns the data field size in characters.", "4SS"},
        {QRCreateElement<TQREvPadLeftFunction>, "PADLEFT", "PADLEFT(<S>,<Len>)", "Fills up the string S to Len characters.", "7SN"},
        {QRCreateElement<TQREvPadRightFunction>, "PADRIGHT", "PADRIGHT(<S>,<Len>)", "Fills up the string S to Len characters", "7SN"},
    };
    for (const Entry& e : entries) {
        const UnicodeString name = QString::fromUtf8(e.name);
        // An earlier registration of the same name wins.
        if (library->EntryList().IndexOf(name) >= 0)
            continue;
        // Syntax and description travel as one string with "|" between them, so neither text
        // should contain that character.
        library->Add(e.item, name, QString::fromUtf8(e.syntax) + u'|' + QString::fromUtf8(e.description),
                     QRBuiltInVendor(), QString::fromUtf8(e.data));
    }
}
