/*
 * Registers the data-bound and computed text controls with the class registry, so that a report
 * description can create them by name and set their properties. A registration pairs a class name
 * and its parent's name with a factory, then adds typed property setters, some with getters,
 * through chained calls. Properties that point at another component go through
 * RegisterComponentReference, which works on the class entry, so classes that have such properties
 * keep the returned reference in a variable.
 */
#include "QRFormClasses.h"

#include "QRControllerBands.h"
#include "QRDataText.h"

#include "QRComponentReference.h"

namespace {

// These tables pair the word stored in a description with the value handed to the setter, so a new
// enumerator needs a row here before it can be given by name.
const std::vector<std::pair<const char*, TWrapStyle>> wrapStyles = {{"BreakOnSpaces", BreakOnSpaces},
                                                                     {"BreakAnywhere", BreakAnywhere}};
const std::vector<std::pair<const char*, TQRCalcOperation>> operations = {
    {"qrcSum", qrcSum}, {"qrcCount", qrcCount}, {"qrcMax", qrcMax}, {"qrcMin", qrcMin}, {"qrcAverage", qrcAverage}};
const std::vector<std::pair<const char*, TQRSysDataType>> sysDataTypes = {
    {"qrsTime", qrsTime},
    {"qrsDate", qrsDate},
    {"qrsDateTime", qrsDateTime},
    {"qrsPageNumber", qrsPageNumber},
    {"qrsReportTitle", qrsReportTitle},
    {"qrsDetailCount", qrsDetailCount},
    {"qrsDetailNo", qrsDetailNo}};

// Returns the class entry itself rather than a property builder, because
// RegisterComponentReference takes that entry. The factory captures nothing and passes on the
// owner, so C needs a constructor that accepts a TComponent*.
template <class C>
ClassInfo& registerClass(const char* name, const char* parent)
{
    return ClassRegistry::Register(name, parent, [](TComponent* owner) -> TComponent* { return new C(owner); });
}

} // namespace

void RegisterDataTextClasses()
{
    ClassInfo& dbText = registerClass<TQRDBText>("TQRDBText", "TQRCustomLabel");
    PublishedProperties<TQRDBText>(dbText)
        .Str("DataField", [](TQRDBText* t, const UnicodeString& v) { t->SetDataField(v); }, [](TQRDBText* t) { return t->DataField(); })
        .Str("Mask", [](TQRDBText* t, const UnicodeString& v) { t->SetMask(v); }, [](TQRDBText* t) { return t->Mask(); })
        .Enum<TWrapStyle>("WrapStyle", wrapStyles, [](TQRDBText* t, TWrapStyle v) { t->SetWrapStyle(v); })
        .Bool("FullJustify", [](TQRDBText* t, bool v) { t->SetFullJustify(v); })
        .Int("MaxBreakChars", [](TQRDBText* t, int v) { t->SetMaxBreakChars(v); })
        .Enum<TTextLayout>("VerticalAlignment", TextLayoutNames,
                           [](TQRDBText* t, TTextLayout v) { t->SetVerticalAlignment(v); });
    RegisterComponentReference<TQRDBText, TDataSet>(dbText, "DataSet", [](TQRDBText* t, TDataSet* v) { t->SetDataSet(v); },
                                              "a data set");

    ClassInfo& expr = registerClass<TQRExpr>("TQRExpr", "TQRCustomLabel");
    PublishedProperties<TQRExpr>(expr)
        .Str("Expression", [](TQRExpr* e, const UnicodeString& v) { e->SetExpression(v); }, [](TQRExpr* e) { return e->Expression(); })
        .Str("Mask", [](TQRExpr* e, const UnicodeString& v) { e->SetMask(v); }, [](TQRExpr* e) { return e->Mask(); })
        .Bool("ResetAfterPrint", [](TQRExpr* e, bool v) { e->SetResetAfterPrint(v); }, [](TQRExpr* e) { return e->ResetAfterPrint(); })
        .Enum<TWrapStyle>("WrapStyle", wrapStyles, [](TQRExpr* e, TWrapStyle v) { e->SetWrapStyle(v); });
    // The report or a sub-detail band.
    RegisterComponentReference<TQRExpr, TComponent>(expr, "Master", [](TQRExpr* e, TComponent* v) { e->SetMaster(v); },
                                              "a component");

    // This is the one class here whose parent is not TQRCustomLabel: it names TQRExpr, which is
    // registered just before it.
    ClassInfo& calc = registerClass<TQRDBCalc>("TQRDBCalc", "TQRExpr");
    PublishedProperties<TQRDBCalc>(calc)
        .Str("DataField", [](TQRDBCalc* c, const UnicodeString& v) { c->SetDataField(v); })
        .Enum<TQRCalcOperation>("Operation", operations, [](TQRDBCalc* c, TQRCalcOperation v) { c->SetOperation(v); })
        .Str("PrintMask", [](TQRDBCalc* c, const UnicodeString& v) { c->SetPrintMask(v); });
    RegisterComponentReference<TQRDBCalc, TDataSource>(calc, "DataSource", [](TQRDBCalc* c, TDataSource* v) { c->SetDataSource(v); },
                                              "a data source");
    RegisterComponentReference<TQRDBCalc, TQRBand>(calc, "ResetBand", [](TQRDBCalc* c, TQRBand* v) { c->SetResetBand(v); },
                                              "a band");

    // With no component references to add, the property calls can chain straight from the
    // registration and no entry variable is needed.
    RegisterComponentClass<TQRSysData>("TQRSysData", "TQRCustomLabel")
        .Enum<TQRSysDataType>("Data", sysDataTypes, [](TQRSysData* s, TQRSysDataType v) { s->SetData(v); })
        .Str("Text", [](TQRSysData* s, const UnicodeString& v) { s->SetText(v); })
        .Enum<TTextLayout>("VerticalAlignment", TextLayoutNames,
                           [](TQRSysData* s, TTextLayout v) { s->SetVerticalAlignment(v); });

    // Lines is published through a getter alone, so its contents go into the list the memo already
    // holds and the list object is not replaced.
    RegisterComponentClass<TQRExprMemo>("TQRExprMemo", "TQRCustomLabel")
        .Object("Lines", "TStrings", [](TQRExprMemo* m) { return m->Lines(); })
        .Bool("RemoveBlankLines", [](TQRExprMemo* m, bool v) { m->SetRemoveBlankLines(v); });
}
