// The report expression language: values, the compiled element queue and the evaluator that
// compiles an expression text once and evaluates it as often as needed.
#pragma once

#include "report/expr/QRDataSet.h"

#include "platform/rtl/SysUtils.h"

#include <QVariant>

#include <cstdint>
#include <vector>

class TQREvEnvironment;
class TQRFiFo;

// Kind of an expression value.
enum TQREvResultType { resInt, resDouble, resString, resBool, resError };

// An expression value: an integer, a float, a text, a Boolean or an error with its message.
struct TQREvResult {
    // Code page of a string literal's text; carried along, read by nothing.
    std::uint16_t CodePage = 0;
    // The text of a string, or the message of an error.
    UnicodeString StringVal;
    // Which of the value fields is valid.
    TQREvResultType Kind = resInt;
    // Value of resInt.
    std::int32_t intResult = 0;
    // Value of resDouble.
    double dblResult = 0.0;
    // Value of resBool.
    bool booResult = false;
};

// Builders for results of each kind.
TQREvResult QRIntResult(std::int32_t value);
TQREvResult QRFloatResult(double value);
TQREvResult QRStringResult(const UnicodeString& value);
TQREvResult QRBoolResult(bool value);
TQREvResult QRErrorResult(const UnicodeString& message = UnicodeString());

// A result held as an object, as function argument lists keep them.
class TQREvResultClass : public TObject {
public:
    explicit TQREvResultClass(const TQREvResult& r) : EvResult(r) {}
    // The held value.
    TQREvResult EvResult;
};

// Binary operators, in their fixed order.
enum TQREvOperator { opLess, opLessOrEqual, opGreater, opGreaterOrEqual, opEqual, opUnequal,
                     opPlus, opMinus, opOr, opMul, opDiv, opAnd };

// One compiled piece of an expression. Operators and functions take their operands from the
// queue they are evaluated in.
class TQREvElement : public TObject {
public:
    // The element's value; it may take further elements from `fifo`.
    virtual TQREvResult Value(TQRFiFo* fifo);
    // Clears accumulated state (aggregates).
    virtual void Reset() {}
    // True for aggregate functions.
    bool IsAggreg() const { return FIsAggreg; }
    // Marks the element as an aggregate function.
    void SetIsAggreg(bool value) { FIsAggreg = value; }

protected:
    bool FIsAggreg = false;
};

// The compiled queue, in prefix order; owns its elements.
class TQRFiFo : public TObject {
public:
    ~TQRFiFo() override;
    // Appends an element (taking ownership).
    void Put(TQREvElement* element) { FiFo.push_back(element); }
    // Rewinds the read position.
    void Start() { FNextItem = 0; }
    // The element at the read position, advancing; nullptr at the end.
    TQREvElement* Get();
    // Removes and returns the first element (the caller owns it); nullptr when empty.
    TQREvElement* GetAndFree();
    // Aggregate mode of the current evaluation.
    bool Aggreg() const { return FAggreg; }
    // Sets the aggregate mode.
    void SetAggreg(bool value) { FAggreg = value; }
    // Number of elements.
    int Count() const { return static_cast<int>(FiFo.size()); }
    // The element at an index, or nullptr.
    TQREvElement* Item(int index) const;

private:
    bool FAggreg = false;
    std::vector<TQREvElement*> FiFo;
    int FNextItem = 0;
};

// A binary operator: evaluates its left and then its right operand.
class TQREvElementOperator : public TQREvElement {
public:
    // An operator element of the given kind.
    static TQREvElementOperator* CreateOperator(TQREvOperator opCode);
    TQREvResult Value(TQRFiFo* fifo) override;
    // The operator.
    TQREvOperator OpCode() const { return FOpCode; }

private:
    explicit TQREvElementOperator(TQREvOperator op) : FOpCode(op) {}
    TQREvOperator FOpCode;
};

// Negation of the operand that follows in the queue.
class TQREvElementNot : public TQREvElement {
public:
    TQREvResult Value(TQRFiFo* fifo) override;
};

// A fixed value: numeric literals and report constants.
class TQREvElementConstant : public TQREvElement {
public:
    explicit TQREvElementConstant(const TQREvResult& value) : FValue(value) {}
    TQREvResult Value(TQRFiFo* fifo) override;
    // The held value; report constants overwrite it between evaluations.
    TQREvResult FValue;
};

// A string literal.
class TQREvElementString : public TQREvElement {
public:
    explicit TQREvElementString(const TQREvResult& value) : FValue(value.StringVal), FCodePage(value.CodePage) {}
    TQREvResult Value(TQRFiFo* fifo) override;
    // The text; report constants overwrite it between evaluations.
    UnicodeString FValue;

private:
    std::uint16_t FCodePage;
};

// A data-set field, read at the data set's current record on every evaluation.
class TQREvElementDataField : public TQREvElement {
public:
    // An element for a field of a data set.
    static TQREvElementDataField* CreateField(TDataSet* dataSet, TField* field);
    TQREvResult Value(TQRFiFo* fifo) override;

private:
    TDataSet* FDataSet = nullptr;
    int FFieldNo = -1;
    TField* FField = nullptr;
};

// End of a function's argument elements.
class TQREvElementArgumentEnd : public TQREvElement {
};

// A piece of text that did not compile; yields its message as an error.
class TQREvElementError : public TQREvElement {
public:
    explicit TQREvElementError(const UnicodeString& message) : FErrorMessage(message) {}
    TQREvResult Value(TQRFiFo* fifo) override;
    // The message.
    UnicodeString ErrorMessage() const { return FErrorMessage; }

private:
    UnicodeString FErrorMessage;
};

// Compiles an expression text into a queue of elements and evaluates it.
class TQREvaluator : public TObject {
public:
    TQREvaluator() = default;
    ~TQREvaluator() override;
    TQREvaluator(const TQREvaluator&) = delete;
    TQREvaluator& operator=(const TQREvaluator&) = delete;

    // Compiles the text; faulty text becomes error elements, never an exception.
    void Prepare(const UnicodeString& strExpr);
    // Frees the compiled queue.
    void UnPrepare();
    // Evaluates the queue; raises "Evaluator not prepared" when not prepared.
    TQREvResult Value();
    // Clears every element's accumulated state.
    void Reset();
    // Evaluates once in aggregate mode, so that aggregates take in the current values.
    void DoAggregate();
    // Prepare, Value and UnPrepare in one call.
    TQREvResult Calculate(const UnicodeString& strExpr);

    // The value as text; raises for an error value.
    UnicodeString AsString();
    // The value as an integer; raises for a non-number.
    std::int32_t AsInteger();
    // The value as a float; raises for a non-number.
    double AsFloat();
    // The value as a Boolean; raises for a non-Boolean.
    bool AsBoolean();
    // The value as a variant; raises for an error value.
    QVariant AsVariant();

    // True while compiled.
    bool Prepared() const { return FPrepared; }
    // True when any element of the queue is an aggregate function.
    bool IsAggreg() const;
    // The queue's aggregate mode.
    bool Aggregate() const;
    // Sets the queue's aggregate mode.
    void SetAggregate(bool value);
    // The data sets searched for field names; an own empty list is made when none is set.
    TQRDataSetList* DataSets();
    // Sets the data sets (not owned).
    void SetDataSets(TQRDataSetList* list);
    // The environment searched before the process-wide one (not owned).
    TQREvEnvironment* Environment() const { return FEnvironment; }
    // Sets the environment.
    void SetEnvironment(TQREvEnvironment* env) { FEnvironment = env; }
    // The compiled queue (nullptr when not prepared).
    TQRFiFo* FiFo() const { return FFiFo; }

protected:
    // Resolves a function call; descendants may replace it.
    virtual void EvalFunction(const UnicodeString& name, const UnicodeString& arguments);
    // Resolves a name to a data field or an environment entry; descendants may replace it.
    virtual void EvalVariable(const UnicodeString& name);
    // Appends an element to the queue being compiled.
    void Put(TQREvElement* element) { FFiFo->Put(element); }

private:
    void Evaluate(const UnicodeString& s);
    void EvalSimpleExpr(UnicodeString s);
    void EvalTerm(UnicodeString s);
    void EvalFactor(UnicodeString s);
    // One parsing step: a level of the grammar applied to a piece of the expression.
    using TQREvLevelStep = void (TQREvaluator::*)(UnicodeString);
    void EvalLevel(const UnicodeString& s, const struct TQREvLevel& level, TQREvLevelStep same, TQREvLevelStep next);
    void EvalFunctionExpr(const UnicodeString& s);
    void EvalEnvironment(const UnicodeString& name);
    void EvalString(const UnicodeString& s);
    void EvalConstant(const UnicodeString& s);
    // Enters one more step of the grammar; false (an error element put instead) when the
    // expression is nested too deeply.
    bool enterStep();

    TQRDataSetList* OwnDataSets = nullptr;
    TQRDataSetList* FDataSets = nullptr;
    TQRFiFo* FFiFo = nullptr;
    bool FPrepared = false;
    TQREvEnvironment* FEnvironment = nullptr;
    // How deep the grammar's steps are nested while compiling: bounded, so that a stored layout
    // cannot exhaust the stack with thousands of brackets or operators.
    int FNesting = 0;
};

// Position (1-based) of the first "," outside quotes, parentheses and brackets; 0 when none.
int FindDelimiter(const UnicodeString& s);
// Removes leading and trailing blanks (U+0020 only).
UnicodeString TrimString(const UnicodeString& s);
// Per-character case mapping, so that the length never changes.
UnicodeString QRUpperCase(const UnicodeString& s);
UnicodeString QRLowerCase(const UnicodeString& s);

// Conversions of a result; they raise Exception for a value of the wrong kind.
UnicodeString QREvResultToString(const TQREvResult& r);
std::int32_t QREvResultToInt(const TQREvResult& r);
double QREvResultToFloat(const TQREvResult& r);
QVariant QREvResultToVariant(const TQREvResult& r);
// Text of a float in general format: up to 15 significant digits, "." as decimal separator.
UnicodeString QRFloatToText(double value);
