/*
 * Keeps named expressions that other expressions can call, and supplies a shared environment with
 * the application's start time, start date and name. An entry owns an evaluator; Prepare compiles
 * the entries, Element wraps one for use inside another expression, and Value evaluates it
 * directly. Preparation is counted, so the compiled form lasts until the matching last Unprepare.
 * The constants that GetConstant finds are elements of that compiled form, so they can be changed
 * while it exists.
 */
#include "report/expr/QREnvironment.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

TQREvEnvironment* gGlobal = nullptr;
bool gGlobalGone = false;
// Set while an environment frees its entries' compiled queues: the process-wide environment
// then ignores the unprepare calls those evaluators make.
bool gUnprepareGuard = false;

// Frees the process-wide environment at exit; its evaluators must not reach it meanwhile.
struct GlobalHolder {
    ~GlobalHolder()
    {
        gUnprepareGuard = true;
        TQREvEnvironment* g = gGlobal;
        // The flag and the pointer are set before the delete, so evaluators that ask for the
        // shared environment during teardown get nullptr and QRGlobalEnvironment does not build a
        // new one.
        gGlobalGone = true;
        gGlobal = nullptr;
        delete g;
    }
};

} // namespace

// -- entries ---------------------------------------------------------------------------------

TQREvEmbeddedFunction::TQREvEmbeddedFunction(const UnicodeString& expression)
    : Evaluator(new TQREvaluator), FExpression(expression)
{
}

TQREvEmbeddedFunction::~TQREvEmbeddedFunction()
{
    delete Evaluator;
}

TQREvResult TQREvEmbeddedFunction::Value(TQRFiFo*)
{
    // An entry can reach itself through others: with A as B+1 and B as A+1, evaluating A enters it
    // twice, and the inner call gets this error result instead of recursing without end. Clear
    // lowers the flag even if the evaluator throws.
    if (FInEvaluate)
        return QRErrorResult(QStringLiteral("Recursive calls not allowed"));
    FInEvaluate = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{FInEvaluate};
    return Evaluator->Value();
}

void TQREvEmbeddedFunction::Reset()
{
    Evaluator->Reset();
}

TQREvElement* TQREvEmbeddedFunction::Peek(int index) const
{
    if (!Evaluator->Prepared() || !Evaluator->FiFo())
        return nullptr;
    return Evaluator->FiFo()->Item(index);
}

TQREvResult TQREvElementWrapper::Value(TQRFiFo* fifo)
{
    return FEmbeddedFunction->Value(fifo);
}

// -- environment -----------------------------------------------------------------------------

TQREvEnvironment::TQREvEnvironment() : TStringList(true) {}

TQREvEnvironment::~TQREvEnvironment()
{
    // Entries go before the list, because prepareEntry gave their evaluators its address. A list
    // set by the caller is not freed.
    Clear();
    delete OwnDataSets;
}

TQRDataSetList* TQREvEnvironment::Datasets()
{
    if (!FDatasets) {
        OwnDataSets = new TQRDataSetList;
        FDatasets = OwnDataSets;
    }
    return FDatasets;
}

void TQREvEnvironment::SetDatasets(TQRDataSetList* list)
{
    // The environment's own list is freed once another takes its place; handing the same list back
    // keeps it. After nullptr, Datasets() makes a new empty one.
    if (OwnDataSets && FDatasets == OwnDataSets && list != OwnDataSets) {
        delete OwnDataSets;
        OwnDataSets = nullptr;
    }
    FDatasets = list;
}

void TQREvEnvironment::prepareEntry(TQREvEmbeddedFunction* entry)
{
    entry->Evaluator->SetDataSets(Datasets());
    entry->Evaluator->SetEnvironment(this);
    entry->Evaluator->Prepare(entry->Expression());
}

void TQREvEnvironment::AddFunction(const UnicodeString& aName, const UnicodeString& aExpression)
{
    const UnicodeString name = QRUpperCase(aName);
    if (IndexOf(name) >= 0)
        return;
    auto* entry = new TQREvEmbeddedFunction(aExpression);
    AddObject(name, entry);
    if (Prepared())
        prepareEntry(entry);
}

void TQREvEnvironment::DeleteFunction(const UnicodeString& aName)
{
    const int index = IndexOf(QRUpperCase(aName));
    if (index >= 0)
        Delete(index);
}

TQREvEmbeddedFunction* TQREvEnvironment::Entry(const UnicodeString& name) const
{
    const int index = IndexOf(QRUpperCase(name));
    return index >= 0 ? dynamic_cast<TQREvEmbeddedFunction*>(GetObject(index)) : nullptr;
}

void TQREvEnvironment::Prepare()
{
    // The count goes up before the loop, so a nested call returns here. Two calls to Prepare need
    // two to Unprepare before the queues are freed.
    if (PrepareCount++ != 0)
        return;
    for (int i = 0; i < Count(); ++i) {
        if (auto* entry = dynamic_cast<TQREvEmbeddedFunction*>(GetObject(i)))
            prepareEntry(entry);
    }
}

void TQREvEnvironment::Unprepare()
{
    if (this == gGlobal && gUnprepareGuard)
        return;
    // A nested call on another environment finds the guard set and must leave it so, since the
    // outer loop is still running.
    const bool outer = !gUnprepareGuard;
    gUnprepareGuard = true;
    if (PrepareCount > 0 && PrepareCount-- == 1) {
        for (int i = 0; i < Count(); ++i) {
            if (auto* entry = dynamic_cast<TQREvEmbeddedFunction*>(GetObject(i)))
                entry->Evaluator->UnPrepare();
        }
    }
    if (outer)
        gUnprepareGuard = false;
}

TQREvElement* TQREvEnvironment::Element(const UnicodeString& name)
{
    if (TQREvEmbeddedFunction* entry = Entry(name))
        return new TQREvElementWrapper(entry);
    return new TQREvElementError(Format(QStringLiteral("Unknown function : %s"), {name}));
}

TQREvResult TQREvEnvironment::Value(const UnicodeString& name)
{
    if (TQREvEmbeddedFunction* entry = Entry(name))
        return entry->Value(nullptr);
    return QRErrorResult();
}

TQREvElement* TQREvEnvironment::GetConstant(const UnicodeString& name)
{
    TQREvEmbeddedFunction* entry = Entry(name);
    return entry ? entry->Peek(0) : nullptr;
}

// A null constant matches neither cast and is ignored, as is a non-string result for a string
// element.
void UpdateConstant(TQREvElement* constant, const TQREvResult& value)
{
    if (auto* c = dynamic_cast<TQREvElementConstant*>(constant))
        c->FValue = value;
    else if (auto* s = dynamic_cast<TQREvElementString*>(constant); s && value.Kind == resString)
        s->FValue = value.StringVal;
}

void TQREvEnvironment::SetConstant(TQREvElement* constant, const TQREvResult& value)
{
    ::UpdateConstant(constant, value);
}

void TQREvEnvironment::SetStringConstant(TQREvElement* constant, const UnicodeString& value)
{
    if (auto* s = dynamic_cast<TQREvElementString*>(constant))
        s->FValue = value;
}

void TQREvEnvironment::SetIntegerConstant(TQREvElement* constant, std::int32_t value)
{
    if (auto* c = dynamic_cast<TQREvElementConstant*>(constant))
        c->FValue = QRIntResult(value);
}

void TQREvEnvironment::SetFloatConstant(TQREvElement* constant, double value)
{
    if (auto* c = dynamic_cast<TQREvElementConstant*>(constant))
        c->FValue = QRFloatResult(value);
}

void TQREvEnvironment::SetBooleanConstant(TQREvElement* constant, bool value)
{
    if (auto* c = dynamic_cast<TQREvElementConstant*>(constant))
        c->FValue = QRBoolResult(value);
}

// The change lives in the compiled queue alone: Expression() keeps its text, so preparing the
// entry again starts from the old value.
void TQREvEnvironment::UpdateConstant(const UnicodeString& name, const TQREvResult& value)
{
    SetConstant(GetConstant(name), value);
}

void TQREvEnvironment::WriteData(TStrings& data) const
{
    data.Clear();
    for (int i = 0; i < Count(); ++i) {
        auto* entry = dynamic_cast<TQREvEmbeddedFunction*>(GetObject(i));
        // An item without an entry still writes an empty line, because ReadData matches lines to
        // entries by position, not by name.
        data.Add(entry ? entry->Expression() : UnicodeString());
    }
}

void TQREvEnvironment::ReadData(const TStrings& data)
{
    for (int i = 0; i < Count() && i < data.Count(); ++i) {
        auto* entry = new TQREvEmbeddedFunction(data.Get(i));
        PutObject(i, entry); // frees the entry that was there
        if (Prepared())
            prepareEntry(entry);
    }
    // With 5 entries and 3 lines, entries 0 to 2 have new expressions by now, and 3 and 4 are
    // removed here.
    while (Count() > data.Count())
        Delete(Count() - 1);
}

// -- the process-wide environment ------------------------------------------------------------

TQREvEnvironment* QRGlobalEnvironment()
{
    static GlobalHolder holder;
    if (!gGlobal && !gGlobalGone) {
        gGlobal = new TQREvEnvironment;
        const QDateTime now = QDateTime::currentDateTime();
        // The quotes make the value a string literal to the evaluator. The values are fixed at the
        // first call, so the application name has to be set before it.
        gGlobal->AddFunction(QStringLiteral("AppStartTime"),
                             QLatin1Char('\'') + now.time().toString(QStringLiteral("H:mm:ss")) + QLatin1Char('\''));
        gGlobal->AddFunction(QStringLiteral("AppStartDate"),
                             QLatin1Char('\'') + now.date().toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char('\''));
        gGlobal->AddFunction(QStringLiteral("AppName"),
                             QLatin1Char('\'') + QCoreApplication::applicationName() + QLatin1Char('\''));
    }
    return gGlobal;
}

// Does not create the environment: the result is nullptr before its first use and after the
// teardown at exit.
TQREvEnvironment* QRGlobalEnvironmentIfAlive()
{
    return gGlobal;
}
