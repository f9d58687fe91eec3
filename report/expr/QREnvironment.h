// Named expressions that other expressions use as names: each report's environment (report
// constants, band variables) and the process-wide one (APPSTARTTIME, APPSTARTDATE, APPNAME).
#pragma once

#include "report/expr/QREvaluator.h"

#include "platform/rtl/Classes.h"

// One named expression: compiled and evaluated by its own evaluator.
class TQREvEmbeddedFunction : public TQREvElement {
public:
    explicit TQREvEmbeddedFunction(const UnicodeString& expression);
    ~TQREvEmbeddedFunction() override;
    TQREvEmbeddedFunction(const TQREvEmbeddedFunction&) = delete;
    TQREvEmbeddedFunction& operator=(const TQREvEmbeddedFunction&) = delete;
    // The entry's value; a reference to itself while it is evaluated gives an error.
    TQREvResult Value(TQRFiFo* fifo) override;
    // Clears the accumulated state of the entry's expression.
    void Reset() override;
    // The expression text.
    UnicodeString Expression() const { return FExpression; }
    // The element at a position of the entry's compiled queue, or nullptr.
    TQREvElement* Peek(int index) const;
    // The entry's evaluator.
    TQREvaluator* Evaluator;

private:
    UnicodeString FExpression;
    bool FInEvaluate = false;
};

// A reference to an environment entry inside a compiled queue (the entry is not owned).
class TQREvElementWrapper : public TQREvElement {
public:
    explicit TQREvElementWrapper(TQREvElement* embedded) : FEmbeddedFunction(embedded) {}
    TQREvResult Value(TQRFiFo* fifo) override;
    // The entry referred to.
    TQREvElement* EmbeddedFunction() const { return FEmbeddedFunction; }

private:
    TQREvElement* FEmbeddedFunction;
};

// A list of named expressions; names are kept upper case and found in any letter case.
class TQREvEnvironment : public TStringList {
public:
    TQREvEnvironment();
    ~TQREvEnvironment() override;

    // Adds an entry unless the name is present; compiles it at once while prepared.
    void AddFunction(const UnicodeString& aName, const UnicodeString& aExpression);
    // Removes an entry; nothing when absent.
    void DeleteFunction(const UnicodeString& aName);
    // Does nothing; kept for callers that refresh an environment.
    void Update() {}
    // Counted: the first call compiles every entry.
    void Prepare();
    // Counted: the call that matches the first Prepare frees every entry's compiled queue.
    void Unprepare();
    // True while prepared.
    bool Prepared() const { return PrepareCount > 0; }
    // The data sets given to every entry's evaluator; an own empty list is made when none is set.
    TQRDataSetList* Datasets();
    // Sets the data sets (not owned).
    void SetDatasets(TQRDataSetList* list);
    // A new reference to the entry, or an error element "Unknown function : name". Caller owns it.
    TQREvElement* Element(const UnicodeString& name);
    // The entry's value; an error without a message when absent.
    TQREvResult Value(const UnicodeString& name);
    // The first compiled element of an entry (its literal for a constant); nullptr when absent
    // or not prepared. It belongs to the entry.
    TQREvElement* GetConstant(const UnicodeString& name);
    // Overwrites a constant element with a value of any kind.
    void SetConstant(TQREvElement* constant, const TQREvResult& value);
    // Overwrites a string literal element.
    void SetStringConstant(TQREvElement* constant, const UnicodeString& value);
    // Overwrites a numeric or Boolean literal element.
    void SetIntegerConstant(TQREvElement* constant, std::int32_t value);
    void SetFloatConstant(TQREvElement* constant, double value);
    void SetBooleanConstant(TQREvElement* constant, bool value);
    // SetConstant on the named entry's constant element.
    void UpdateConstant(const UnicodeString& name, const TQREvResult& value);
    // The entry of a name, or nullptr.
    TQREvEmbeddedFunction* Entry(const UnicodeString& name) const;

    // The stored "DATA" property: each entry's expression, in list order.
    void WriteData(TStrings& data) const;
    // Reads "DATA" for the names read before: the i-th text becomes the expression of the i-th
    // name. Names left without an expression are removed, so none is ever evaluated empty.
    void ReadData(const TStrings& data);

private:
    void prepareEntry(TQREvEmbeddedFunction* entry);

    int PrepareCount = 0;
    TQRDataSetList* OwnDataSets = nullptr;
    TQRDataSetList* FDatasets = nullptr;
};

// The process-wide environment.
TQREvEnvironment* QRGlobalEnvironment();
// The process-wide environment, or nullptr once it is being destroyed at exit.
TQREvEnvironment* QRGlobalEnvironmentIfAlive();
// Overwrites a constant element, as TQREvEnvironment::SetConstant does, without an environment.
void UpdateConstant(TQREvElement* constant, const TQREvResult& value);
