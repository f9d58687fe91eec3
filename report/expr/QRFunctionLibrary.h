// The registry of expression functions and the built-in functions.
#pragma once

#include "report/expr/QREvaluator.h"

#include "platform/rtl/Classes.h"

// Makes a new element of a registered function class.
using TQRLibraryItemClass = TQREvElement* (*)();

// The maker of a function class, for registration.
template <typename T>
TQREvElement* QRCreateElement()
{
    return new T;
}

// One registered function.
class TQRLibraryEntry : public TObject {
public:
    // Syntax text, "|", description text.
    UnicodeString Description;
    // Category digit, then one letter (N, S, B, V) per argument.
    UnicodeString Data;
    // Makes the element for each use of the function.
    TQRLibraryItemClass Item = nullptr;
    // The function name, upper case.
    UnicodeString Name;
    // Who registered the function.
    UnicodeString Vendor;
};

// Entries by name, in registration order.
class TQRLibrary : public TObject {
public:
    TQRLibrary() : Entries(true) {}
    TQRLibrary(const TQRLibrary&) = delete;
    TQRLibrary& operator=(const TQRLibrary&) = delete;
    // Appends an entry.
    void Add(TQRLibraryItemClass aItem, const UnicodeString& aName, const UnicodeString& aDescription,
             const UnicodeString& aVendor, const UnicodeString& aData);
    // The entry at an index, or nullptr outside the list.
    virtual TQRLibraryEntry* GetEntry(int index) const;
    // The names, each with its owned entry object.
    const TStringList& EntryList() const { return Entries; }

protected:
    TStringList Entries;
};

// The function registry that the compiler asks.
class TQRFunctionLibrary : public TQRLibrary {
public:
    // A new element for the function of that name (first registration, any letter case), or an
    // error element "Unknown function : name". The caller owns the result.
    TQREvElement* GetFunction(const UnicodeString& name) const;
};

// The vendor tag of the functions the engine registers itself.
UnicodeString QRBuiltInVendor();

// The process-wide function library, with the built-in and the additional functions registered.
TQRFunctionLibrary* QRFunctionLibrary();

// Registers a function class under a name.
void RegisterQRFunction(TQRLibraryItemClass functionClass, const UnicodeString& name,
                        const UnicodeString& description, const UnicodeString& vendor,
                        const UnicodeString& arguments);

// Base of function elements: collects the argument values up to the end marker, aggregates in
// aggregate mode, then computes.
class TQREvElementFunction : public TQREvElement {
public:
    TQREvResult Value(TQRFiFo* fifo) override;
    // Takes in the current arguments (aggregate functions).
    virtual void Aggregate() {}
    // Computes the result from the arguments; the base yields an error.
    virtual void Calculate(TQREvResult& result);

protected:
    // Evaluates the argument elements up to and including the end marker.
    void GetArguments(TQRFiFo* fifo);
    // Empties the argument list.
    void FreeArguments() { ArgList.clear(); }
    // A copy of an argument; `fallback` for an index outside the list.
    TQREvResult Argument(int index, const TQREvResult& fallback = TQREvResult()) const;
    // False for an end marker or an error element.
    static bool ArgumentOK(TQREvElement* element);
    // Number of arguments of the current evaluation.
    int ArgCount() const { return static_cast<int>(ArgList.size()); }

    std::vector<TQREvResult> ArgList;
};

// IF(<Exp>, <X>, <Y>)
class TQREvIfFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// STR(<X>)
class TQREvStrFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// UPPER(<X>)
class TQREvUpperFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// LOWER(<X>)
class TQREvLowerFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// PRETTY(<X>)
class TQREvPrettyFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// TIME
class TQREvTimeFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// DATE
class TQREvDateFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// COPY(<X>, <St>, <Len>)
class TQREvCopyFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// SUM(<X>)
class TQREvSumFunction : public TQREvElementFunction {
public:
    TQREvSumFunction() { FIsAggreg = true; }
    void Aggregate() override;
    void Calculate(TQREvResult& result) override;
    void Reset() override { ResAssigned = false; }

protected:
    TQREvResult SumResult;
    bool ResAssigned = false;
};
// AVERAGE(<X>)
class TQREvAverageFunction : public TQREvSumFunction {
public:
    void Aggregate() override;
    void Calculate(TQREvResult& result) override;
    void Reset() override;

private:
    std::int32_t Count = 0;
    TQREvResult aResult;
};
// MAX(<X>)
class TQREvMaxFunction : public TQREvElementFunction {
public:
    TQREvMaxFunction() { FIsAggreg = true; }
    void Aggregate() override;
    void Calculate(TQREvResult& result) override;
    void Reset() override { ResAssigned = false; }

private:
    TQREvResult MaxResult;
    bool ResAssigned = false;
};
// MIN(<X>)
class TQREvMinFunction : public TQREvElementFunction {
public:
    TQREvMinFunction() { FIsAggreg = true; }
    void Aggregate() override;
    void Calculate(TQREvResult& result) override;
    void Reset() override { ResAssigned = false; }

private:
    TQREvResult MinResult;
    bool ResAssigned = false;
};
// COUNT
class TQREvCountFunction : public TQREvElementFunction {
public:
    TQREvCountFunction() { FIsAggreg = true; }
    TQREvResult Value(TQRFiFo* fifo) override;
    void Reset() override { FCount = 0; }

private:
    std::int32_t FCount = 0;
};
// TRUE
class TQREvTrue : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// FALSE
class TQREvFalse : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// INT(<X>)
class TQREvIntFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// FRAC(<X>)
class TQREvFracFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// SQRT(<X>)
class TQREvSQRTFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// DIV(<X>, <Y>)
class TQREvDivFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// TYPEOF(<Exp>)
class TQREvTypeOfFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// FORMATNUMERIC(<F>, <N>)
class TQREvFormatNumericFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
