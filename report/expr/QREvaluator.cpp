/*
 * Compiles an expression text into a flat queue of elements in prefix order and evaluates that
 * queue recursively. Prepare sends the text down the grammar, from the relational level through
 * the additive and multiplicative ones to single factors, and an operator or function is put
 * before its operands. Value rewinds the queue and asks the first element, which pulls its
 * operands from the same shared read position, so the order of the Put calls fixes the meaning.
 * Names are resolved while compiling: data fields come before the report's environment, and that
 * before the process-wide one. A prepared evaluator holds one counted Prepare on the process-wide
 * environment, which UnPrepare gives back. Faults in the text travel as error elements and error
 * results until a conversion to a plain value raises them.
 */
#include "report/expr/QREvaluator.h"

#include "report/expr/QREnvironment.h"
#include "report/expr/QRFunctionLibrary.h"

#include "platform/rtl/CodePage.h"

#include <cmath>
#include <cstring>

// -- results ---------------------------------------------------------------------------------

TQREvResult QRIntResult(std::int32_t value)
{
    TQREvResult r;
    r.Kind = resInt;
    r.intResult = value;
    return r;
}

TQREvResult QRFloatResult(double value)
{
    TQREvResult r;
    r.Kind = resDouble;
    r.dblResult = value;
    return r;
}

TQREvResult QRStringResult(const UnicodeString& value)
{
    TQREvResult r;
    r.Kind = resString;
    r.StringVal = value;
    return r;
}

TQREvResult QRBoolResult(bool value)
{
    TQREvResult r;
    r.Kind = resBool;
    r.booResult = value;
    return r;
}

// The message shares StringVal with ordinary text, so Kind has to be tested before StringVal is
// read as a value.
TQREvResult QRErrorResult(const UnicodeString& message)
{
    TQREvResult r;
    r.Kind = resError;
    r.StringVal = message;
    return r;
}

UnicodeString QRFloatToText(double value)
{
    // The runtime's general float text, as fields and merged memos show numbers ("1E20").
    return FloatToStr(value);
}

UnicodeString QREvResultToString(const TQREvResult& r)
{
    switch (r.Kind) {
    case resInt:
        return IntToStr(r.intResult);
    case resDouble:
        return QRFloatToText(r.dblResult);
    case resString:
        return r.StringVal;
    case resBool:
        return r.booResult ? QStringLiteral("True") : QStringLiteral("False");
    // An error leaves the switch for the throw below, which carries the message held in StringVal.
    case resError:
        break;
    }
    throw Exception(Format(QStringLiteral("Error in expression : %s"), {r.StringVal}));
}

std::int32_t QREvResultToInt(const TQREvResult& r)
{
    if (r.Kind == resInt)
        return r.intResult;
    if (r.Kind == resDouble) {
        // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is tested after
        // rounding, so 2147483647.4 still fits.
        const double v = std::nearbyint(r.dblResult); // halves to even
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too. The test has to come before the cast, which is undefined for a value
        // outside the 32-bit range.
        if (!(v >= -2147483648.0 && v <= 2147483647.0))
            throw Exception(QStringLiteral("Not a numeric value"));
        return static_cast<std::int32_t>(v);
    }
    // Text, Boolean and error values all end here; text is not parsed, even when it reads like a
    // number.
    throw Exception(Format(QStringLiteral("Not a %s value"), {"numeric"}));
}

double QREvResultToFloat(const TQREvResult& r)
{
    if (r.Kind == resInt)
        return r.intResult;
    if (r.Kind == resDouble)
        return r.dblResult;
    throw Exception(Format(QStringLiteral("Not a %s value"), {"numeric"}));
}

QVariant QREvResultToVariant(const TQREvResult& r)
{
    switch (r.Kind) {
    case resInt:
        return QVariant(r.intResult);
    case resDouble:
        return QVariant(r.dblResult);
    case resString:
        return QVariant(r.StringVal);
    case resBool:
        return QVariant(r.booResult);
    case resError:
        break;
    }
    throw Exception(Format(QStringLiteral("Error in expression : %s"), {r.StringVal}));
}

// -- text helpers ----------------------------------------------------------------------------

UnicodeString TrimString(const UnicodeString& s)
{
    // The kept text is the half-open range from a to b. For blanks alone a reaches b, and the
    // result is empty.
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && s[a] == u' ')
        ++a;
    while (b > a && s[b - 1] == u' ')
        --b;
    return s.mid(a, b - a);
}

UnicodeString QRUpperCase(const UnicodeString& s)
{
    // Mapping one QChar at a time keeps positions valid; a mapping of the whole string can
    // lengthen it, as when "ß" becomes "SS".
    UnicodeString r = s;
    for (QChar& c : r)
        c = c.toUpper();
    return r;
}

UnicodeString QRLowerCase(const UnicodeString& s)
{
    UnicodeString r = s;
    for (QChar& c : r)
        c = c.toLower();
    return r;
}

namespace {

// Tracks quotes, parentheses and brackets while a slice is walked.
struct ScanState {
    // A doubled quote inside a literal switches this off and on again, so the text after it still
    // counts as quoted.
    bool inString = false;
    // Brackets do not nest: the first "]" ends the name, and quotes and parentheses inside it are
    // ignored.
    bool inBracket = false;
    // An unmatched ")" makes this negative, which does not count as top level either.
    int depth = 0;

    // Must see the characters in order from the start of the slice, since the state depends on all
    // that came before.
    void step(QChar c)
    {
        if (c == u'\'') {
            if (!inBracket)
                inString = !inString;
        } else if (c == u'(') {
            if (!inString && !inBracket)
                ++depth;
        } else if (c == u')') {
            if (!inString && !inBracket)
                --depth;
        } else if (c == u'[') {
            if (!inString && !inBracket)
                inBracket = true;
        } else if (c == u']') {
            if (!inString)
                inBracket = false;
        }
    }
    // Asked after step, so an opening parenthesis, bracket or quote is already inside, while the
    // closing one is top level again.
    bool topLevel() const { return depth == 0 && !inString && !inBracket; }
};

// Exchanges two operator characters wherever they stand at the top level of the text. A sign
// in front of the first operand is that operand's own and stays, so that a --b is a - (-b).
UnicodeString flipTopLevelSigns(const UnicodeString& s, QChar a, QChar b)
{
    UnicodeString r = s;
    ScanState st;
    // Position of the first non-blank character, where a sign belongs to the operand and not to an
    // operator.
    qsizetype lead = 0;
    while (lead < r.size() && r[lead] == u' ')
        ++lead;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const QChar c = r[i];
        st.step(c);
        if (st.topLevel() && i != lead) {
            if (c == a)
                r[i] = b;
            else if (c == b)
                r[i] = a;
        }
    }
    return r;
}

// True when a blank at `i` starts " word " (word in any letter case) inside the slice.
bool wordOperatorAt(const UnicodeString& s, qsizetype i, const char* word)
{
    const qsizetype n = static_cast<qsizetype>(std::strlen(word));
    // Needs a character after the word as well, so a word at the very end of the slice is not an
    // operator.
    if (s[i] != u' ' || i + n + 1 >= s.size())
        return false;
    for (qsizetype k = 0; k < n; ++k) {
        // Lowers the text's side alone, so the word passed in has to be lower case.
        if (s[i + 1 + k].toLower() != QLatin1Char(word[k]))
            return false;
    }
    return s[i + 1 + n] == u' ';
}

const UnicodeString kErrorIn = QStringLiteral("Error in expression : %s");

} // namespace

int FindDelimiter(const UnicodeString& s)
{
    ScanState st;
    // The last character is not looked at: "1," gives 0 and keeps its comma.
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        const QChar c = s[i];
        st.step(c);
        // For "1,2" the comma is at index 1 and 2 is returned, so left(p - 1) is "1" and mid(p) is
        // "2" for the caller.
        if (c == u',' && st.topLevel())
            return static_cast<int>(i + 1);
    }
    return 0;
}

// -- queue and elements ----------------------------------------------------------------------

TQREvResult TQREvElement::Value(TQRFiFo*)
{
    // The default value is the integer 0, which is what an argument-end element yields when it is
    // evaluated.
    return TQREvResult();
}

TQRFiFo::~TQRFiFo()
{
    for (TQREvElement* e : FiFo)
        delete e;
}

TQREvElement* TQRFiFo::Get()
{
    // The read position is shared by the whole nested evaluation: an element that takes its
    // operands leaves it just behind them.
    if (FNextItem >= Count())
        return nullptr;
    return FiFo[static_cast<size_t>(FNextItem++)];
}

TQREvElement* TQRFiFo::GetAndFree()
{
    if (FiFo.empty())
        return nullptr;
    TQREvElement* e = FiFo.front();
    // The remaining elements move down by one, while the read position stays as it is.
    FiFo.erase(FiFo.begin());
    return e;
}

TQREvElement* TQRFiFo::Item(int index) const
{
    return index >= 0 && index < Count() ? FiFo[static_cast<size_t>(index)] : nullptr;
}

namespace {

// Evaluates the next element of the queue; a queue that ends early gives an error.
TQREvResult nextValue(TQRFiFo* fifo)
{
    // The element may call back here for its own operands. For 2+3*4 the queue is + 2 * 3 4: the +
    // takes 2, then the *, which itself takes 3 and 4.
    TQREvElement* e = fifo->Get();
    if (!e)
        return QRErrorResult(Format(kErrorIn, {""}));
    return e->Value(fifo);
}

// Names just the operators that the combine functions refuse as not compatible; the others give an
// empty text.
const char* opName(TQREvOperator op)
{
    switch (op) {
    case opLess:
        return "<";
    case opLessOrEqual:
        return "<=";
    case opGreater:
        return ">";
    case opGreaterOrEqual:
        return ">=";
    case opOr:
        return "OR";
    case opAnd:
        return "AND";
    default:
        return "";
    }
}

// Serves the four arithmetic operators; division is the default case.
const char* verbFor(TQREvOperator op)
{
    switch (op) {
    case opPlus:
        return "add";
    case opMinus:
        return "subtract";
    case opMul:
        return "multiply";
    default:
        return "divide";
    }
}

TQREvResult notCompatible(TQREvOperator op, const char* kind)
{
    return QRErrorResult(Format(QStringLiteral("Operator %s is not compatible with %s expressions"), {opName(op), kind}));
}

TQREvResult cannot(TQREvOperator op, const char* kind)
{
    return QRErrorResult(Format(QStringLiteral("Cannot %s %s expressions"), {verbFor(op), kind}));
}

template <typename T>
TQREvResult compare(TQREvOperator op, const T& a, const T& b)
{
    switch (op) {
    case opLess:
        return QRBoolResult(a < b);
    case opLessOrEqual:
        return QRBoolResult(a <= b);
    case opGreater:
        return QRBoolResult(a > b);
    case opGreaterOrEqual:
        return QRBoolResult(a >= b);
    case opEqual:
        return QRBoolResult(a == b);
    // Stands for opUnequal: the combine functions deal with arithmetic, OR and AND before they
    // call this.
    default:
        return QRBoolResult(a != b);
    }
}

TQREvResult combineInt(TQREvOperator op, std::int32_t a, std::int32_t b)
{
    // Unsigned arithmetic wraps, whereas signed overflow is undefined: 2147483647 + 1 gives
    // -2147483648.
    const auto ua = static_cast<std::uint32_t>(a);
    const auto ub = static_cast<std::uint32_t>(b);
    switch (op) {
    case opPlus:
        return QRIntResult(static_cast<std::int32_t>(ua + ub));
    case opMinus:
        return QRIntResult(static_cast<std::int32_t>(ua - ub));
    case opMul:
        return QRIntResult(static_cast<std::int32_t>(ua * ub));
    case opDiv:
        if (b == 0)
            return QRErrorResult(QStringLiteral("Cannot divide by 0"));
        // Division of integers gives a float, even for 6 / 2. The regrouping in EvalLevel relies
        // on it: 8 / 2 * 4 is computed as 8 / (2 / 4) = 8 / 0.5 = 16, and a whole-number 2 / 4
        // would be 0.
        return QRFloatResult(static_cast<double>(a) / static_cast<double>(b));
    case opOr:
        // On integers OR and AND work bit by bit: 6 or 3 is 7, and 6 and 3 is 2.
        return QRIntResult(a | b);
    case opAnd:
        return QRIntResult(a & b);
    default:
        return compare(op, a, b);
    }
}

TQREvResult combineFloat(TQREvOperator op, double a, double b)
{
    switch (op) {
    case opPlus:
        return QRFloatResult(a + b);
    case opMinus:
        return QRFloatResult(a - b);
    case opMul:
        return QRFloatResult(a * b);
    case opDiv:
        if (b == 0.0)
            return QRErrorResult(QStringLiteral("Cannot divide by 0"));
        return QRFloatResult(a / b);
    case opOr:
    case opAnd:
        return notCompatible(op, "numeric");
    default:
        return compare(op, a, b);
    }
}

TQREvResult combineString(TQREvOperator op, const UnicodeString& a, const UnicodeString& b)
{
    switch (op) {
    case opPlus:
        return QRStringResult(a + b);
    case opMinus:
    case opMul:
    case opDiv:
        return cannot(op, "string");
    case opOr:
    case opAnd:
        return notCompatible(op, "string");
    default:
        // CompareStr returns a negative, zero or positive number, so comparing it with 0 gives the
        // relation between the two texts, with letter case significant.
        return compare(op, CompareStr(a, b), 0);
    }
}

TQREvResult combineBool(TQREvOperator op, bool a, bool b)
{
    switch (op) {
    case opEqual:
        return QRBoolResult(a == b);
    case opUnequal:
        return QRBoolResult(a != b);
    case opOr:
        return QRBoolResult(a || b);
    case opAnd:
        return QRBoolResult(a && b);
    case opPlus:
    case opMinus:
    case opMul:
    case opDiv:
        return cannot(op, "boolean");
    default:
        return notCompatible(op, "boolean");
    }
}

} // namespace

TQREvElementOperator* TQREvElementOperator::CreateOperator(TQREvOperator opCode)
{
    return new TQREvElementOperator(opCode);
}

TQREvResult TQREvElementOperator::Value(TQRFiFo* fifo)
{
    // Both operands are evaluated before either is checked, because the read position has to pass
    // the right one too. Returning early on a left error would leave the right operand's elements
    // to be taken as operands of an enclosing operator. It also means that OR and AND do not
    // short-circuit.
    TQREvResult left = nextValue(fifo);
    TQREvResult right = nextValue(fifo);
    if (left.Kind == resError)
        return left;
    if (right.Kind == resError)
        return right;
    // An integer paired with a float is widened. Other mixed pairs become text: 1 + '2' gives
    // "12", and a Boolean is compared with a string as "True" or "False". Errors have returned
    // above, so the conversion to text cannot raise here.
    if (left.Kind != right.Kind) {
        if (left.Kind == resInt && right.Kind == resDouble) {
            left = QRFloatResult(left.intResult);
        } else if (left.Kind == resDouble && right.Kind == resInt) {
            right = QRFloatResult(right.intResult);
        } else {
            left = QRStringResult(QREvResultToString(left));
            right = QRStringResult(QREvResultToString(right));
        }
    }
    switch (left.Kind) {
    case resInt:
        return combineInt(FOpCode, left.intResult, right.intResult);
    case resDouble:
        return combineFloat(FOpCode, left.dblResult, right.dblResult);
    case resString:
        return combineString(FOpCode, left.StringVal, right.StringVal);
    // Errors were returned above, so this case is resBool.
    default:
        return combineBool(FOpCode, left.booResult, right.booResult);
    }
}

TQREvResult TQREvElementNot::Value(TQRFiFo* fifo)
{
    const TQREvResult r = nextValue(fifo);
    // An operand of another kind, an error included, gives this message in place of its own.
    if (r.Kind != resBool)
        return QRErrorResult(QStringLiteral("Invalid use of NOT"));
    return QRBoolResult(!r.booResult);
}

TQREvResult TQREvElementConstant::Value(TQRFiFo*)
{
    return FValue;
}

TQREvResult TQREvElementString::Value(TQRFiFo*)
{
    TQREvResult r = QRStringResult(FValue);
    r.CodePage = FCodePage;
    return r;
}

TQREvResult TQREvElementError::Value(TQRFiFo*)
{
    return QRErrorResult(FErrorMessage);
}

TQREvElementDataField* TQREvElementDataField::CreateField(TDataSet* dataSet, TField* field)
{
    auto* e = new TQREvElementDataField;
    e->FDataSet = dataSet;
    e->FField = field;
    // Finds the field's index by identity, for use when the field object is replaced on a later
    // opening; it stays -1 if the field is not in the data set's list.
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        if (dataSet->Fields(i) == field)
            e->FFieldNo = i;
    }
    return e;
}

TQREvResult TQREvElementDataField::Value(TQRFiFo*)
{
    // Fields made afresh on every opening are fetched again by their index.
    TField* field = FDataSet && FDataSet->DefaultFields() ? FDataSet->Fields(FFieldNo) : FField;
    if (!field)
        return QRErrorResult(Format(QStringLiteral("Field %s is of unknown type"), {""}));
    switch (field->FieldClass()) {
    case fcWideString:
    case fcString:
        // A string field's text as it is held: bytes are read in the ANSI code page, text is
        // taken whole (through the code page, a character it lacks became "?").
        return QRStringResult(field->AsString());
    case fcInteger:
    case fcSmallint:
    case fcAutoInc:
    case fcLargeint:
    case fcWord:
        // The casts keep the low 32 bits of what AsInteger gives, so a wider value wraps instead
        // of raising.
        return QRIntResult(static_cast<std::int32_t>(static_cast<std::uint32_t>(field->AsInteger())));
    case fcBCD:
    case fcFMTBCD:
    case fcFloat:
    case fcCurrency:
        return QRFloatResult(field->AsFloat());
    case fcBoolean:
        return QRBoolResult(field->AsBoolean());
    // Dates and times enter an expression as text, so relational operators order them as strings
    // and + joins them.
    case fcDate:
    case fcTime:
    case fcDateTime:
    case fcSQLTimeStamp:
        return QRStringResult(field->AsString());
    default:
        return QRErrorResult(Format(QStringLiteral("Field %s is of unknown type"), {field->FieldName()}));
    }
}

// -- evaluator -------------------------------------------------------------------------------

TQREvaluator::~TQREvaluator()
{
    // Goes through UnPrepare so that the count held on the process-wide environment is given back;
    // FFiFo is then nullptr and the delete below does nothing.
    if (FPrepared)
        UnPrepare();
    delete FFiFo;
    delete OwnDataSets;
}

void TQREvaluator::SetDataSets(TQRDataSetList* list)
{
    // The own list is freed as soon as another list or nullptr replaces it; handing the own list
    // back in keeps it.
    if (OwnDataSets && FDataSets == OwnDataSets && list != OwnDataSets) {
        delete OwnDataSets;
        OwnDataSets = nullptr;
    }
    FDataSets = list;
}

TQRDataSetList* TQREvaluator::DataSets()
{
    if (!FDataSets) {
        // No earlier own list is lost here, since SetDataSets frees it whenever FDataSets moves
        // away from it.
        OwnDataSets = new TQRDataSetList;
        FDataSets = OwnDataSets;
    }
    return FDataSets;
}

void TQREvaluator::Prepare(const UnicodeString& strExpr)
{
    // Preparing again first drops the old queue and its count on the process-wide environment, so
    // that the counts stay paired.
    if (FPrepared)
        UnPrepare();
    QRGlobalEnvironment()->Prepare();
    // The queue has to exist before Evaluate runs, because Put appends to it without a check.
    FFiFo = new TQRFiFo;
    // An empty expression prints one blank.
    Evaluate(strExpr.isEmpty() ? QStringLiteral("' '") : strExpr);
    // Set last, so Value refuses to run on a queue that is still being compiled.
    FPrepared = true;
}

void TQREvaluator::UnPrepare()
{
    // The queue goes first, while the process-wide environment that its elements may refer to is
    // still prepared.
    delete FFiFo;
    FFiFo = nullptr;
    // An evaluator may be destroyed during exit, after that environment has begun to go; there is
    // then no count to give back.
    if (TQREvEnvironment* global = QRGlobalEnvironmentIfAlive())
        global->Unprepare();
    FPrepared = false;
}

TQREvResult TQREvaluator::Value()
{
    if (!FPrepared)
        throw Exception(QStringLiteral("Evaluator not prepared"));
    // Without the rewind a second evaluation would go on from where the last one stopped, at the
    // end of the queue for a complete expression.
    FFiFo->Start();
    return nextValue(FFiFo);
}

void TQREvaluator::Reset()
{
    // Does nothing when not prepared. The loop goes by index, so the read position is left alone.
    if (!FFiFo)
        return;
    for (int i = 0; i < FFiFo->Count(); ++i)
        FFiFo->Item(i)->Reset();
}

void TQREvaluator::DoAggregate()
{
    // The mode lies on the queue, where elements see it through the fifo passed to Value; the
    // result itself is dropped.
    SetAggregate(true);
    try {
        Value();
    } catch (...) {
        // The mode is switched off on failure as well, or the next plain Value would still run in
        // aggregate mode.
        SetAggregate(false);
        throw;
    }
    SetAggregate(false);
}

TQREvResult TQREvaluator::Calculate(const UnicodeString& strExpr)
{
    // Replaces whatever was compiled before, and the evaluator ends up unprepared. If Value
    // raises, the queue stays until the next Prepare, UnPrepare or the destructor.
    Prepare(strExpr);
    TQREvResult r = Value();
    UnPrepare();
    return r;
}

UnicodeString TQREvaluator::AsString()
{
    return QREvResultToString(Value());
}

std::int32_t TQREvaluator::AsInteger()
{
    return QREvResultToInt(Value());
}

double TQREvaluator::AsFloat()
{
    return QREvResultToFloat(Value());
}

bool TQREvaluator::AsBoolean()
{
    const TQREvResult r = Value();
    if (r.Kind == resBool)
        return r.booResult;
    // Accepts the two texts that a Boolean turns into, in any letter case; numbers and other texts
    // raise.
    if (r.Kind == resString) {
        if (r.StringVal.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return true;
        if (r.StringVal.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return false;
    }
    throw Exception(Format(QStringLiteral("Not a %s value"), {"boolean"}));
}

QVariant TQREvaluator::AsVariant()
{
    return QREvResultToVariant(Value());
}

bool TQREvaluator::IsAggreg() const
{
    if (!FFiFo)
        return false;
    // The queue is flat, so an aggregate used as an argument of another function is found too.
    for (int i = 0; i < FFiFo->Count(); ++i) {
        if (FFiFo->Item(i)->IsAggreg())
            return true;
    }
    return false;
}

bool TQREvaluator::Aggregate() const
{
    return FFiFo && FFiFo->Aggreg();
}

void TQREvaluator::SetAggregate(bool value)
{
    // Ignored while there is no queue; a new queue starts with the mode off.
    if (FFiFo)
        FFiFo->SetAggreg(value);
}

// Relational level: at most one of < <= > >= = <> outside parentheses.
void TQREvaluator::Evaluate(const UnicodeString& s)
{
    ScanState st;
    // Stops one short of the end, so that s[i + 1] exists for the two-character operators.
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        const QChar c = s[i];
        st.step(c);
        // An operator at index 0 would have no left operand, so the split starts with the second
        // character.
        if (i == 0 || !st.topLevel())
            continue;
        TQREvOperator op;
        qsizetype width = 1;
        if (c == u'<') {
            const QChar n = s[i + 1];
            if (n == u'>') {
                op = opUnequal;
                width = 2;
            } else if (n == u'=') {
                op = opLessOrEqual;
                width = 2;
            } else {
                op = opLess;
            }
        } else if (c == u'>') {
            if (s[i + 1] == u'=') {
                op = opGreaterOrEqual;
                width = 2;
            } else {
                op = opGreater;
            }
        } else if (c == u'=') {
            op = opEqual;
        } else {
            continue;
        }
        // Prefix order: the operator goes in before both operands. The right part goes to the
        // additive level, so a second relational operator is not split off.
        Put(TQREvElementOperator::CreateOperator(op));
        EvalSimpleExpr(s.left(i));
        EvalSimpleExpr(s.mid(i + width));
        return;
    }
    EvalSimpleExpr(s);
}

// One level of binary operators: two symbols and a word operator, nesting to the right. The
// symbols' counterparts on the right of the inverting one are exchanged, so a - b + c is
// a - (b - c) and a / b * c is a / (b / c).
struct TQREvLevel {
    char16_t symbol;
    TQREvOperator symbolOp;
    char16_t inverse;
    TQREvOperator inverseOp;
    // In lower case, as wordOperatorAt expects.
    const char* word;
    TQREvOperator wordOp;
};

namespace {

// Grammar steps an expression may nest: far more than any layout writes, far less than the stack
// holds (each step costs a few hundred bytes, more under the sanitizers).
constexpr int MaxNesting = 400;

// Counts one grammar step for as long as it runs.
class StepScope {
public:
    explicit StepScope(int& nesting) : nesting_(nesting) { ++nesting_; }
    ~StepScope() { --nesting_; }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    int& nesting_;
};

} // namespace

bool TQREvaluator::enterStep()
{
    // A pair of parentheses costs three steps (additive, multiplicative, factor), and each further
    // operator of a chain costs one. A plain sum may therefore have 398 operands: the last one
    // runs at step 398, with its term and factor at 399 and 400.
    if (FNesting < MaxNesting)
        return true;
    // The error element takes the place of the operand, so the operator before it still finds
    // something to evaluate.
    Put(new TQREvElementError(QStringLiteral("The expression is nested too deeply")));
    return false;
}

// Splits at the first top-level operator of the level. The left part holds no further one and goes
// to the tighter level next; the right part may hold more and goes to same, which is this level
// again.
void TQREvaluator::EvalLevel(const UnicodeString& s, const TQREvLevel& level, TQREvLevelStep same,
                             TQREvLevelStep next)
{
    if (!enterStep())
        return;
    // Made after enterStep has agreed; its destructor lowers the count on every way out, so
    // sibling operands start from the same depth.
    const StepScope step(FNesting);
    ScanState st;
    const qsizetype wordLength = static_cast<qsizetype>(std::strlen(level.word));
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        const QChar c = s[i];
        st.step(c);
        // Leaves a leading sign to EvalFactor, which treats it as the operand's own.
        if (i == 0 || !st.topLevel())
            continue;
        if (c == level.symbol || c == level.inverse) {
            const bool inverting = c == level.inverse;
            Put(TQREvElementOperator::CreateOperator(inverting ? level.inverseOp : level.symbolOp));
            (this->*next)(s.left(i));
            // For 10-3+2 the right part "3+2" is turned into "3-2", and 10-(3-2) gives 9, as
            // reading from left to right does. Without the exchange it would be 10-(3+2) = 5.
            const UnicodeString right = s.mid(i + 1);
            (this->*same)(inverting ? flipTopLevelSigns(right, level.symbol, level.inverse) : right);
            return;
        }
        // For "a or b" the blank is at index 1: the left part is "a " and the right part " b".
        // Both keep a blank, which EvalFactor trims.
        if (wordOperatorAt(s, i, level.word)) {
            Put(TQREvElementOperator::CreateOperator(level.wordOp));
            (this->*next)(s.left(i + 1));
            (this->*same)(s.mid(i + wordLength + 1));
            return;
        }
    }
    (this->*next)(s);
}

// Additive level: + - and " or ".
void TQREvaluator::EvalSimpleExpr(UnicodeString s)
{
    // "or" ranks with + and -, and all of them bind tighter than the relational operators. So
    // (a=1) or (b=2) needs its parentheses: without them Evaluate splits at the first "=".
    static const TQREvLevel additive{u'+', opPlus, u'-', opMinus, "or", opOr};
    EvalLevel(s, additive, &TQREvaluator::EvalSimpleExpr, &TQREvaluator::EvalTerm);
}

// Multiplicative level: * / and " and ".
void TQREvaluator::EvalTerm(UnicodeString s)
{
    // "and" ranks with * and /, so it binds tighter than "or".
    static const TQREvLevel multiplicative{u'*', opMul, u'/', opDiv, "and", opAnd};
    EvalLevel(s, multiplicative, &TQREvaluator::EvalTerm, &TQREvaluator::EvalFactor);
}

void TQREvaluator::EvalFactor(UnicodeString s)
{
    if (!enterStep())
        return;
    const StepScope step(FNesting);
    // The tests below look at the first and last characters, so the blanks left by the splitting
    // have to go first.
    s = TrimString(s);
    if (s.isEmpty()) {
        // An empty operand or argument, as in () or F(1,,2).
        Put(new TQREvElementError(Format(kErrorIn, {s})));
        return;
    }
    if (s.left(3).compare(QLatin1String("not"), Qt::CaseInsensitive) == 0) {
        Put(new TQREvElementNot);
        EvalSimpleExpr(s.mid(3));
        return;
    }
    const QChar first = s[0];
    const QChar last = s[s.size() - 1];
    // Puts one error element for the whole operand, which keeps the queue in step with the
    // operators already in it.
    const auto missing = [this](const char* what) {
        Put(new TQREvElementError(Format(QStringLiteral("Missing %s"), {what})));
    };
    if (first == u'\'') {
        // A lone quote is its own first and last character, hence the test of the length.
        if (s.size() < 2 || last != u'\'')
            missing("'");
        else
            EvalString(s);
    } else if (first == u'(') {
        if (last != u')')
            missing(")");
        else
            Evaluate(s.mid(1, s.size() - 2));
    } else if (first == u'+') {
        EvalFactor(s.mid(1));
    } else if (first == u'-') {
        // A negative operand is compiled as a subtraction: -5 becomes the elements - 0 5. On a
        // string it gives the error for subtracting strings.
        EvalSimpleExpr(QStringLiteral("0-") + s.mid(1));
    } else if (first >= u'0' && first <= u'9') {
        EvalConstant(s);
    } else if ((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z')) {
        EvalFunctionExpr(s);
    } else if (first == u'[') {
        if (last != u']')
            missing("]");
        else
            EvalVariable(s.mid(1, s.size() - 2));
    } else {
        Put(new TQREvElementError(Format(kErrorIn, {s})));
    }
}

void TQREvaluator::EvalString(const UnicodeString& s)
{
    // Takes off the outer quotes; quotes inside the literal stay as written.
    TQREvResult r = QRStringResult(s.mid(1, s.size() - 2));
    r.CodePage = 1200; // UTF-16 text
    Put(new TQREvElementString(r));
}

void TQREvaluator::EvalConstant(const UnicodeString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
        ++i;
    // Reaching the end of the text with i still here means digits alone, which makes the literal
    // an integer candidate.
    const qsizetype digitsEnd = i;
    while (i < s.size()) {
        const QChar c = s[i];
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'E' || c == u'e')
            ++i;
        else
            break;
    }
    const QString illegal = QStringLiteral("Illegal character in numeric contant \"%s\"");
    if (i < s.size()) {
        Put(new TQREvElementError(Format(illegal, {s})));
        return;
    }
    if (i == digitsEnd) {
        bool ok = false;
        const int v = s.toInt(&ok, 10);
        // Digits beyond the 32-bit range fail the conversion and go on to become a float:
        // 3000000000 is a float constant.
        if (ok) {
            Put(new TQREvElementConstant(QRIntResult(v)));
            return;
        }
    }
    // Number text always uses "." whatever the locale.
    const QByteArray text = s.toLatin1();
    const char* end = nullptr;
    const long double v = CStrToLongDouble(text.constData(), &end);
    // The character test above also lets through text that is not one number, such as 1.2.3;
    // requiring the parse to end at the end of the text refuses it.
    if (end != text.constData() + text.size() || !std::isfinite(v)) {
        Put(new TQREvElementError(Format(illegal, {s})));
        return;
    }
    Put(new TQREvElementConstant(QRFloatResult(static_cast<double>(v))));
}

void TQREvaluator::EvalFunctionExpr(const UnicodeString& s)
{
    // The name ends at the first "(". For MAX(1,2) that is index 3 of 8 characters, so the
    // arguments are the 3 characters from index 4: "1,2".
    const qsizetype open = s.indexOf(u'(');
    if (open < 0) {
        EvalFunction(s, UnicodeString());
        return;
    }
    if (s.endsWith(u')'))
        EvalFunction(s.left(open), s.mid(open + 1, s.size() - open - 2));
    else
        EvalFunction(UnicodeString(), UnicodeString());
}

void TQREvaluator::EvalFunction(const UnicodeString& name, const UnicodeString& arguments)
{
    const UnicodeString upper = QRUpperCase(name);
    TQREvElement* element = QRFunctionLibrary()->GetFunction(upper);
    // An error element means that the library does not know the name. With arguments it is kept as
    // the result; without them the name may still be a field or an environment entry, so the
    // element is freed and the search goes on.
    if (dynamic_cast<TQREvElementError*>(element)) {
        if (!arguments.isEmpty()) {
            Put(element);
        } else {
            delete element;
            EvalVariable(upper);
        }
        return;
    }
    // The queue takes ownership. The function comes first, then its arguments, then the end mark:
    // F(1,2) becomes F 1 2 end.
    Put(element);
    UnicodeString rest = arguments;
    for (int p = FindDelimiter(rest); p > 0; p = FindDelimiter(rest)) {
        // Arguments start at the relational level again, so a comparison can be passed as one.
        Evaluate(rest.left(p - 1));
        rest = rest.mid(p);
    }
    if (!rest.isEmpty())
        Evaluate(rest);
    // Put even when there are no arguments, so that a function can tell where its own elements
    // stop.
    Put(new TQREvElementArgumentEnd);
}

void TQREvaluator::EvalVariable(const UnicodeString& name)
{
    // Reads the member and not DataSets(), so compiling does not create an own list.
    if (FDataSets) {
        const qsizetype dot = name.indexOf(u'.');
        const UnicodeString setPart = dot < 0 ? UnicodeString() : QRUpperCase(name.left(dot));
        const UnicodeString fieldPart = QRUpperCase(dot < 0 ? name : name.mid(dot + 1));
        for (TDataSet* ds : *FDataSets) {
            if (!ds)
                continue;
            // A qualified name is settled by the first data set of that name: if the field is
            // missing there, the environments are tried with the full name, and later data sets
            // are not.
            if (!setPart.isEmpty()) {
                if (ds->Name().compare(setPart, Qt::CaseInsensitive) != 0)
                    continue;
                if (TField* f = ds->FindField(fieldPart))
                    Put(TQREvElementDataField::CreateField(ds, f));
                else
                    EvalEnvironment(name);
                return;
            }
            // For a plain name the first data set in list order that has the field wins, and it
            // hides an environment entry of the same name.
            if (TField* f = ds->FindField(fieldPart)) {
                Put(TQREvElementDataField::CreateField(ds, f));
                return;
            }
        }
    }
    EvalEnvironment(name);
}

void TQREvaluator::EvalEnvironment(const UnicodeString& name)
{
    if (FEnvironment) {
        TQREvElement* e = FEnvironment->Element(name);
        // Element hands over a new object in either case: a found reference goes to the queue, and
        // an error element is freed before the process-wide environment is tried.
        if (!dynamic_cast<TQREvElementError*>(e)) {
            Put(e);
            return;
        }
        delete e;
    }
    // The last resort: a name unknown here as well leaves its error element in the queue, and the
    // message appears when the expression is evaluated.
    Put(QRGlobalEnvironment()->Element(name));
}
