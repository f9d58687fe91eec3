/*
 * Keeps the expression functions by name, makes a fresh element for each lookup and computes the
 * functions' results. The library fills itself on first request, the built-ins before the
 * additional functions. An element's Value drains its arguments from the fifo, lets Aggregate take
 * them in when the fifo is in aggregate mode, has Calculate form the result, and then empties the
 * argument list. Aggregate functions keep their running state in the element from one evaluation
 * to the next until Reset. Unsuitable arguments are answered with error results.
 */
#include "report/expr/QRFunctionLibrary.h"

#include "report/expr/QRAdditionalFunctions.h"
#include "report/expr/QRFormatFloat.h"

#include <QDateTime>

#include <cmath>

namespace {

// One constant both tags the built-in entries and answers QRBuiltInVendor, so the two cannot drift
// apart.
const char* const kVendor = "Ledgrin report engine";

TQREvResult wrongArguments(const char* name)
{
    return QRErrorResult(Format(QStringLiteral("Wrong arguments for %s"), {name}));
}

bool isNumber(const TQREvResult& r)
{
    return r.Kind == resInt || r.Kind == resDouble;
}

// Callers check isNumber first, because any kind other than resInt falls through to dblResult.
double asDouble(const TQREvResult& r)
{
    return r.Kind == resInt ? r.intResult : r.dblResult;
}

void registerBuiltIns(TQRFunctionLibrary* lib)
{
    struct Builtin {
        TQRLibraryItemClass item;
        const char* name;
        const char* description;
        const char* data;
    };
    // The last string of a row is only stored with the entry. Each element checks the number and
    // kinds of its arguments itself when it is evaluated, so a change to these letters does not
    // change what Calculate accepts.
    static const Builtin builtins[] = {
        {QRCreateElement<TQREvIfFunction>, "IF", "IF(<Exp>, <X>, <Y>)|Returns <X> or <Y> depending on the boolean expression <Exp>", "5BVV"},
        {QRCreateElement<TQREvStrFunction>, "STR", "STR(<X>)|Convert a numeric <X> to a string", "7N"},
        {QRCreateElement<TQREvUpperFunction>, "UPPER", "UPPER(<X>)|Converts a string to upper case letters", "7S"},
        {QRCreateElement<TQREvLowerFunction>, "LOWER", "LOWER(<X>)|Converts a string to lower case letters", "7S"},
        {QRCreateElement<TQREvPrettyFunction>, "PRETTY", "PRETTY(<X>)|Makes the first character upper case and the rest lower case", "7S"},
        {QRCreateElement<TQREvTimeFunction>, "TIME", "TIME|Return current time as a string", "1"},
        {QRCreateElement<TQREvDateFunction>, "DATE", "DATE|Return current date as a string", "1"},
        {QRCreateElement<TQREvCopyFunction>, "COPY", "COPY(<X>, <St>,<Len>)|Returns a substring of string X", "7SNN"},
        {QRCreateElement<TQREvSumFunction>, "SUM", "SUM(<X>)|Sums the numeric <X>", "3N"},
        {QRCreateElement<TQREvCountFunction>, "COUNT", "COUNT|Increments for each iteration", "3"},
        {QRCreateElement<TQREvMaxFunction>, "MAX", "MAX(<X>)|Returns the highest <X>", "3V"},
        {QRCreateElement<TQREvMinFunction>, "MIN", "MIN(<X>)|Returns the lowest <X>", "3V"},
        {QRCreateElement<TQREvAverageFunction>, "AVERAGE", "AVERAGE(<X>)|Returns the average of numeric <X>", "3N"},
        {QRCreateElement<TQREvTrue>, "TRUE", "TRUE|boolean value", "5"},
        {QRCreateElement<TQREvFalse>, "FALSE", "FALSE|boolean value", "5"},
        {QRCreateElement<TQREvIntFunction>, "INT", "INT(<X>)|Returns the integer part of <X>", "2N"},
        {QRCreateElement<TQREvFracFunction>, "FRAC", "FRAC(<X>)|Returns the fractional part of <X>", "2N"},
        {QRCreateElement<TQREvSQRTFunction>, "SQRT", "SQRT(<X>)|Returns square root of <X>", "2N"},
        {QRCreateElement<TQREvDivFunction>, "DIV", "DIV(<X>, <Y>) | Integer division of <X> by <Y>", "2NN"},
        {QRCreateElement<TQREvTypeOfFunction>, "TYPEOF", "TYPEOF(<Exp>)|Returns the data type of <Exp>", "6N"},
        {QRCreateElement<TQREvFormatNumericFunction>, "FORMATNUMERIC", "FORMATNUMERIC(<F>,<N>)|Formats numeric <N> using the mask in <F>", "7SN"},
    };
    for (const Builtin& b : builtins)
        lib->Add(b.item, QString::fromUtf8(b.name), QString::fromUtf8(b.description),
                 QString::fromUtf8(kVendor), QString::fromUtf8(b.data));
}

} // namespace

// -- registry --------------------------------------------------------------------------------

UnicodeString QRBuiltInVendor()
{
    return QString::fromUtf8(kVendor);
}

// A name already present is not refused: the later entry is appended, but GetFunction keeps
// finding the earlier one.
void TQRLibrary::Add(TQRLibraryItemClass aItem, const UnicodeString& aName, const UnicodeString& aDescription,
                     const UnicodeString& aVendor, const UnicodeString& aData)
{
    auto* entry = new TQRLibraryEntry;
    entry->Item = aItem;
    entry->Name = aName;
    entry->Description = aDescription;
    entry->Vendor = aVendor;
    entry->Data = aData;
    Entries.AddObject(aName, entry);
}

TQRLibraryEntry* TQRLibrary::GetEntry(int index) const
{
    // The lower bound also catches the -1 that IndexOf gives for an unknown name, so GetFunction
    // can pass its index on unchecked.
    if (index < 0 || index >= Entries.Count())
        return nullptr;
    return static_cast<TQRLibraryEntry*>(Entries.GetObject(index));
}

// The result is not null for an unknown name: the error element takes the function's place. An
// entry registered without a maker is treated as unknown too.
TQREvElement* TQRFunctionLibrary::GetFunction(const UnicodeString& name) const
{
    const int index = Entries.IndexOf(name);
    if (TQRLibraryEntry* entry = GetEntry(index); entry && entry->Item)
        return entry->Item();
    return new TQREvElementError(Format(QStringLiteral("Unknown function : %s"), {name}));
}

TQRFunctionLibrary* QRFunctionLibrary()
{
    // The lambda runs once, on the first call. The registration functions are handed the instance
    // directly and must not call QRFunctionLibrary or RegisterQRFunction, which would enter this
    // initialisation again before it has finished.
    static TQRFunctionLibrary* library = [] {
        static TQRFunctionLibrary instance;
        // The built-ins go in first, so an additional function of the same name cannot take the
        // place of one.
        registerBuiltIns(&instance);
        RegisterAdditionalQRFunctions(&instance);
        return &instance;
    }();
    return library;
}

void RegisterQRFunction(TQRLibraryItemClass functionClass, const UnicodeString& name,
                        const UnicodeString& description, const UnicodeString& vendor,
                        const UnicodeString& arguments)
{
    // Going through the accessor fills the library before this entry is added, even when this is
    // the first use, so the built-in names are already taken.
    QRFunctionLibrary()->Add(functionClass, name, description, vendor, arguments);
}

// -- calling protocol ------------------------------------------------------------------------

void TQREvElementFunction::GetArguments(TQRFiFo* fifo)
{
    // An argument's Value gets the same fifo and may read further elements from it, so a nested
    // call uses up its own arguments and end marker before this loop reads on. A null element,
    // from an exhausted fifo, also ends the loop.
    for (TQREvElement* e = fifo->Get(); e && !dynamic_cast<TQREvElementArgumentEnd*>(e); e = fifo->Get())
        ArgList.push_back(e->Value(fifo));
}

TQREvResult TQREvElementFunction::Argument(int index, const TQREvResult& fallback) const
{
    return index >= 0 && index < ArgCount() ? ArgList[static_cast<size_t>(index)] : fallback;
}

bool TQREvElementFunction::ArgumentOK(TQREvElement* element)
{
    return !dynamic_cast<TQREvElementArgumentEnd*>(element) && !dynamic_cast<TQREvElementError*>(element);
}

TQREvResult TQREvElementFunction::Value(TQRFiFo* fifo)
{
    // The arguments are read whether or not they turn out to be valid, so the fifo is left just
    // past this call's end marker for the next reader.
    GetArguments(fifo);
    // Aggregating before calculating makes the result include the current values. Outside
    // aggregate mode an aggregate function only reports what it has gathered so far.
    if (fifo->Aggreg())
        Aggregate();
    TQREvResult result;
    Calculate(result);
    // GetArguments appends, so values left here would be counted again at the next evaluation of
    // the same element.
    FreeArguments();
    return result;
}

void TQREvElementFunction::Calculate(TQREvResult& result)
{
    result.Kind = resError;
}

// -- built-in functions ----------------------------------------------------------------------

void TQREvIfFunction::Calculate(TQREvResult& result)
{
    // Both branches have been evaluated by now. An aggregate in the branch not chosen still takes
    // in its value, while an error there has no effect on the result.
    if (ArgCount() == 3 && ArgList[0].Kind == resBool)
        result = ArgList[0].booResult ? ArgList[1] : ArgList[2];
    else
        result = wrongArguments("IF");
}

void TQREvStrFunction::Calculate(TQREvResult& result)
{
    // Booleans are converted as well as numbers; a string is refused rather than passed through.
    if (ArgCount() == 1 && ArgList[0].Kind != resString && ArgList[0].Kind != resError)
        result = QRStringResult(QREvResultToString(ArgList[0]));
    else
        result = QRErrorResult(QStringLiteral("Conversion error"));
}

namespace {

// The common checks of UPPER, LOWER and PRETTY: true with the text when there is one string.
bool oneString(const std::vector<TQREvResult>& args, const char* name, TQREvResult& result)
{
    // When this returns false the error is already in `result`, so callers simply leave it there.
    if (args.size() != 1) {
        result = QRErrorResult(Format(QStringLiteral("Missing argument for %s"), {name}));
        return false;
    }
    if (args[0].Kind != resString) {
        // The error is built from the argument's own StringVal, not from the function name.
        result = QRErrorResult(args[0].StringVal);
        return false;
    }
    return true;
}

} // namespace

void TQREvUpperFunction::Calculate(TQREvResult& result)
{
    if (oneString(ArgList, "UPPER", result))
        result = QRStringResult(QRUpperCase(ArgList[0].StringVal));
}

void TQREvLowerFunction::Calculate(TQREvResult& result)
{
    if (oneString(ArgList, "LOWER", result))
        result = QRStringResult(QRLowerCase(ArgList[0].StringVal));
}

void TQREvPrettyFunction::Calculate(TQREvResult& result)
{
    if (!oneString(ArgList, "PRETTY", result))
        return;
    const UnicodeString s = ArgList[0].StringVal;
    // Leaves early because s[0] below needs at least one character.
    if (s.isEmpty()) {
        result = QRStringResult(s);
        return;
    }
    // A first character that would be a lead byte of the double-byte code page keeps its partner.
    const ushort c = s[0].unicode();
    const bool leadByte = c <= 255 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC));
    // With a head of 1, hELLO becomes H plus ello. With a head of 2 both characters are
    // upper-cased; on a text of one character left() gives the whole text and mid() nothing.
    const int head = leadByte ? 2 : 1;
    result = QRStringResult(QRUpperCase(s.left(head)) + QRLowerCase(s.mid(head)));
}

void TQREvTimeFunction::Calculate(TQREvResult& result)
{
    if (ArgCount() != 0) {
        result = QRErrorResult();
        return;
    }
    // The clock is read at each evaluation, so the text can change in the course of a run. Hours
    // run from 0 to 23 without a leading zero, as in 9:05:07.
    result = QRStringResult(QTime::currentTime().toString(QStringLiteral("H:mm:ss")));
}

void TQREvDateFunction::Calculate(TQREvResult& result)
{
    if (ArgCount() != 0) {
        result = QRErrorResult();
        return;
    }
    // Year first and zero-padded, so these texts compare in date order.
    result = QRStringResult(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
}

void TQREvCopyFunction::Calculate(TQREvResult& result)
{
    // Position and length must be integers; a float is refused even when it is whole.
    if (ArgCount() != 3 || ArgList[0].Kind != resString || ArgList[1].Kind != resInt || ArgList[2].Kind != resInt) {
        result = QRErrorResult();
        return;
    }
    const UnicodeString& x = ArgList[0].StringVal;
    // 64-bit values keep start + len from overflowing when both arguments are near the integer
    // limit.
    long long start = ArgList[1].intResult;
    long long len = ArgList[2].intResult;
    // Positions count from 1, and 0 is taken as 1.
    if (start == 0)
        start = 1;
    // Never cut a surrogate pair in half.
    if (len > 0 && start >= 1 && start <= x.size() && x[start - 1].isLowSurrogate()) {
        // Shortening the length as the start moves keeps the end in place. With a at 1, a pair at
        // 2 and 3 and b at 4, start 3 and length 2 become start 4 and length 1, giving b.
        ++start;
        --len;
    }
    // The position of the last unit asked for. If it holds the first half of a pair, the length
    // drops by one: in the same text, start 1 and length 2 give just a.
    const long long last = start + len - 1;
    if (len > 0 && last >= 1 && last <= x.size() && x[last - 1].isHighSurrogate())
        --len;
    // A negative start moves to 1 with the length kept, so start -2 and length 3 on abcdef give
    // abc.
    if (start < 1)
        start = 1;
    // A start past the end or a length of zero or less gives an empty string, not an error.
    if (start > x.size() || len <= 0) {
        result = QRStringResult(UnicodeString());
        return;
    }
    // The length is capped at what remains: start 5 and length 10 on abcdef leave 6 - 5 + 1 = 2
    // characters, ef.
    result = QRStringResult(x.mid(start - 1, std::min<long long>(len, x.size() - start + 1)));
}

// -- aggregates ------------------------------------------------------------------------------

void TQREvSumFunction::Aggregate()
{
    if (ArgCount() != 1) {
        SumResult = QRErrorResult();
        return;
    }
    const TQREvResult& a = ArgList[0];
    // The first value after a Reset replaces the old sum and must be a number. Later a string
    // turns the sum into an error, which then stays until Reset, while a boolean or an error value
    // matches no branch and leaves the sum alone. Integers are added as unsigned 32-bit numbers,
    // so 2147483647 plus 1 wraps to -2147483648; 2 plus 0.5 becomes the float 2.5.
    if (!ResAssigned) {
        SumResult = isNumber(a) ? a : QRErrorResult();
    } else if (a.Kind == resString) {
        SumResult = QRErrorResult();
    } else if (isNumber(a) && isNumber(SumResult)) {
        // Mixing integers and floats promotes the sum to a float rather than reinterpreting.
        if (SumResult.Kind == resInt && a.Kind == resInt)
            SumResult.intResult = static_cast<std::int32_t>(static_cast<std::uint32_t>(SumResult.intResult) +
                                                            static_cast<std::uint32_t>(a.intResult));
        else
            SumResult = QRFloatResult(asDouble(SumResult) + asDouble(a));
    }
    ResAssigned = true;
}

void TQREvSumFunction::Calculate(TQREvResult& result)
{
    // Before any value is taken in, the sum is the integer 0, not an error.
    result = ResAssigned ? SumResult : QRIntResult(0);
}

void TQREvAverageFunction::Aggregate()
{
    TQREvSumFunction::Aggregate();
    // Rises at each call, whatever the sum did with the value. The division below is in floating
    // point: 3 and then 4 give 7 / 2 = 3.5.
    ++Count;
    const TQREvResult sum = ResAssigned ? SumResult : QRIntResult(0);
    aResult = isNumber(sum) ? QRFloatResult(asDouble(sum) / Count) : QRErrorResult();
}

void TQREvAverageFunction::Calculate(TQREvResult& result)
{
    result = aResult;
}

void TQREvAverageFunction::Reset()
{
    // Lowers ResAssigned; without it the old sum would run on while Count starts again from 0. An
    // average asked for right after a Reset is the float 0.
    TQREvSumFunction::Reset();
    aResult = QRFloatResult(0);
    Count = 0;
}

namespace {

// True when `a` should replace `kept` as the maximum (or, with `lower`, the minimum). Values of
// another kind than the one kept are not compared, except integers with floats.
bool replaces(const TQREvResult& kept, const TQREvResult& a, bool lower)
{
    // An error once kept is not displaced by later values; only Reset clears the way for a new
    // start.
    if (kept.Kind == resError)
        return false;
    if (isNumber(kept) && isNumber(a)) {
        if (kept.Kind == resInt && a.Kind == resInt)
            return lower ? a.intResult < kept.intResult : a.intResult > kept.intResult;
        const double k = asDouble(kept);
        const double v = asDouble(a);
        // Comparisons with NaN are false, so without this a NaN once kept would never give way to
        // a number. A new NaN replaces the kept value as well.
        if (std::isnan(k) || std::isnan(v))
            return true;
        return lower ? v < k : v > k;
    }
    if (kept.Kind != a.Kind)
        return false;
    if (kept.Kind == resString) {
        // The comparison is case-sensitive. Here as for numbers, a tie does not replace, so the
        // earliest of equal values is kept.
        const int c = CompareStr(a.StringVal, kept.StringVal);
        return lower ? c < 0 : c > 0;
    }
    // FALSE ranks below TRUE, so a maximum turns TRUE at the first TRUE and a minimum turns FALSE
    // at the first FALSE.
    return lower ? (!a.booResult && kept.booResult) : (a.booResult && !kept.booResult);
}

} // namespace

void TQREvMaxFunction::Aggregate()
{
    if (ArgCount() != 1) {
        MaxResult = QRErrorResult();
        return;
    }
    // The first value after a Reset is taken whatever its kind, and that kind decides which later
    // values are compared at all.
    if (!ResAssigned || replaces(MaxResult, ArgList[0], false))
        MaxResult = ArgList[0];
    ResAssigned = true;
}

void TQREvMaxFunction::Calculate(TQREvResult& result)
{
    result = ResAssigned ? MaxResult : QRIntResult(0);
}

void TQREvMinFunction::Aggregate()
{
    if (ArgCount() != 1) {
        MinResult = QRErrorResult();
        return;
    }
    // The same scheme as MAX, with the last argument asking for the lower value.
    if (!ResAssigned || replaces(MinResult, ArgList[0], true))
        MinResult = ArgList[0];
    ResAssigned = true;
}

void TQREvMinFunction::Calculate(TQREvResult& result)
{
    result = ResAssigned ? MinResult : QRIntResult(0);
}

TQREvResult TQREvCountFunction::Value(TQRFiFo* fifo)
{
    // Overriding Value bypasses the base sequence, so the arguments must be read and freed here
    // too, even though none are allowed; otherwise the end marker would stay in the fifo.
    GetArguments(fifo);
    TQREvResult result;
    if (ArgCount() > 0) {
        result = QRErrorResult(QStringLiteral("COUNT - ") + QStringLiteral("Too many arguments"));
    } else {
        // The count rises only in aggregate mode, so showing it outside that mode does not change
        // it. A call with arguments does not count either.
        if (fifo->Aggreg())
            ++FCount;
        result = QRIntResult(FCount);
    }
    FreeArguments();
    return result;
}

// -- constants and numbers -------------------------------------------------------------------

void TQREvTrue::Calculate(TQREvResult& result)
{
    result = ArgCount() == 0 ? QRBoolResult(true) : QRErrorResult(QStringLiteral("Too many arguments"));
}

void TQREvFalse::Calculate(TQREvResult& result)
{
    result = ArgCount() == 0 ? QRBoolResult(false) : QRErrorResult(QStringLiteral("Too many arguments"));
}

void TQREvIntFunction::Calculate(TQREvResult& result)
{
    if (ArgCount() == 1 && ArgList[0].Kind == resInt) {
        result = ArgList[0];
    } else if (ArgCount() == 1 && ArgList[0].Kind == resDouble) {
        // Truncation is towards zero, so -2.7 gives -2. The range test uses the truncated value,
        // which lets 2147483647.9 through; NaN fails both comparisons and ends as an error.
        const double t = std::trunc(ArgList[0].dblResult);
        // A float beyond the integer range has no integer part to give.
        if (t >= -2147483648.0 && t <= 2147483647.0)
            result = QRIntResult(static_cast<std::int32_t>(t));
        else
            result = wrongArguments("INT");
    } else {
        result = wrongArguments("INT");
    }
}

void TQREvFracFunction::Calculate(TQREvResult& result)
{
    // The result is a float even for an integer argument. For floats the sign is kept: -2.75 gives
    // -0.75.
    if (ArgCount() == 1 && ArgList[0].Kind == resInt)
        result = QRFloatResult(0);
    else if (ArgCount() == 1 && ArgList[0].Kind == resDouble)
        result = QRFloatResult(ArgList[0].dblResult - std::trunc(ArgList[0].dblResult));
    else
        result = QRErrorResult();
}

void TQREvSQRTFunction::Calculate(TQREvResult& result)
{
    // The comparison is false for NaN too, so NaN is refused along with negative numbers.
    if (ArgCount() == 1 && isNumber(ArgList[0]) && asDouble(ArgList[0]) >= 0)
        result = QRFloatResult(std::sqrt(asDouble(ArgList[0])));
    else
        result = QRErrorResult(QStringLiteral("Invalid argument to SQRT function"));
}

void TQREvDivFunction::Calculate(TQREvResult& result)
{
    if (ArgCount() != 2 || !isNumber(ArgList[0]) || !isNumber(ArgList[1])) {
        result = wrongArguments("DIV");
        return;
    }
    // In 64 bits the lowest integer divided by -1 is 2147483648, which the final conversion wraps
    // back to -2147483648.
    long long n[2];
    for (int i = 0; i < 2; ++i) {
        if (ArgList[static_cast<size_t>(i)].Kind == resInt) {
            n[i] = ArgList[static_cast<size_t>(i)].intResult;
        } else {
            // Floats are rounded before dividing, so 7.5 by 2.5 is computed as 8 / 2 = 4. The
            // division itself truncates towards zero: -7 by 2 gives -3.
            const double r = std::nearbyint(ArgList[static_cast<size_t>(i)].dblResult); // halves to even
            // Written as a negated range test so that NaN, which fails every comparison, is
            // refused before the cast.
            if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
                result = wrongArguments("DIV");
                return;
            }
            n[i] = static_cast<long long>(r);
        }
    }
    // Tested after rounding, so a divisor such as 0.4 counts as zero.
    if (n[1] == 0) {
        result = QRErrorResult(QStringLiteral("Division by Zero"));
        return;
    }
    // Computed in 64 bits and wrapped, so that the lowest integer divided by -1 cannot trap.
    result = QRIntResult(static_cast<std::int32_t>(static_cast<std::uint32_t>(n[0] / n[1])));
}

void TQREvTypeOfFunction::Calculate(TQREvResult& result)
{
    if (ArgCount() != 1) {
        result = wrongArguments("TypeOf");
        return;
    }
    switch (ArgList[0].Kind) {
    case resInt:
        result = QRStringResult(QStringLiteral("INTEGER"));
        break;
    case resDouble:
        result = QRStringResult(QStringLiteral("FLOAT"));
        break;
    case resString:
        result = QRStringResult(QStringLiteral("STRING"));
        break;
    case resBool:
        result = QRStringResult(QStringLiteral("BOOLEAN"));
        break;
    // A failed argument is named in an ordinary string result, so an expression can test for an
    // error instead of becoming one.
    case resError:
        result = QRStringResult(QStringLiteral("ERROR"));
        break;
    default:
        result = QRErrorResult(QStringLiteral("Unknown type"));
    }
}

void TQREvFormatNumericFunction::Calculate(TQREvResult& result)
{
    // The mask comes first and the number second. Wrong kinds give the plain error; a mask or
    // value that QRFormatFloat turns down, such as a mask of four sections, gives the message
    // below.
    if (ArgCount() != 2 || ArgList[0].Kind != resString || !isNumber(ArgList[1])) {
        result = QRErrorResult();
        return;
    }
    UnicodeString text;
    if (QRFormatFloat(ArgList[0].StringVal, asDouble(ArgList[1]), &text))
        result = QRStringResult(text);
    else
        result = QRErrorResult(QStringLiteral("Invalid format or value specified"));
}
