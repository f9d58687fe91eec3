/*
 * Makes five text controls known to the class registry, so that each can be created from its class
 * name and have its properties set and read by name. A class goes in with its parent's name and a
 * factory, and a chain of calls then adds its properties, mostly as a name with a setter and a
 * getter lambda. Enumerated properties take their value names from the tables below. The
 * registrations happen when RegisterDataTextClasses is called, not at program start by themselves.
 */
#include "report/controls/QRControlClasses.h"
#include "report/controls/QRDataText.h"
#include "report/core/QRControllerBands.h"

#include "platform/gui/ClassRegistry.h"

namespace {

// TQRDBText and TQRExpr share this table, so a name changed here changes for both.
const std::vector<std::pair<const char*, TWrapStyle>> wrapStyles = {{"BreakOnSpaces", BreakOnSpaces},
                                                                     {"BreakAnywhere", BreakAnywhere}};
const std::vector<std::pair<const char*, TQRCalcOperation>> operations = {
    {"qrcSum", qrcSum}, {"qrcCount", qrcCount}, {"qrcMax", qrcMax}, {"qrcMin", qrcMin}, {"qrcAverage", qrcAverage}};
// An enumerator left out of its table has no name for the property to go by, so a new kind of
// system data needs an entry here too.
const std::vector<std::pair<const char*, TQRSysDataType>> sysDataTypes = {
    {"qrsTime", qrsTime},
    {"qrsDate", qrsDate},
    {"qrsDateTime", qrsDateTime},
    {"qrsPageNumber", qrsPageNumber},
    {"qrsReportTitle", qrsReportTitle},
    {"qrsDetailCount", qrsDetailCount},
    {"qrsDetailNo", qrsDetailNo}};

// The parent is passed as a string, so the compiler does not check it against the real base class
// of C; a misspelt name still compiles.
template <class C>
ClassInfo& registerClass(const char* name, const char* parent)
{
    // C has to derive from TComponent and accept an owner as its sole constructor argument, or
    // this factory does not compile.
    return ClassRegistry::Register(name, parent, [](TComponent* owner) -> TComponent* { return new C(owner); });
}

} // namespace

// TQRExpr is registered ahead of TQRDBCalc, which names it as its parent; keep that order when
// adding or moving classes.
void RegisterDataTextClasses()
{
    ClassInfo& dbText = registerClass<TQRDBText>("TQRDBText", "TQRCustomLabel");
    // Values go through the control's Set methods instead of straight into fields, so whatever a
    // setter does on a change also happens for a value set by name.
    PublishedProperties<TQRDBText>(dbText)
        .Str("DataField", [](TQRDBText* t, const UnicodeString& v) { t->SetDataField(v); }, [](TQRDBText* t) { return t->DataField(); })
        .Str("Mask", [](TQRDBText* t, const UnicodeString& v) { t->SetMask(v); }, [](TQRDBText* t) { return t->Mask(); })
        .Enum<TWrapStyle>("WrapStyle", wrapStyles, [](TQRDBText* t, TWrapStyle v) { t->SetWrapStyle(v); }, false,
                          [](TQRDBText* t) { return t->WrapStyle(); })
        .Bool("FullJustify", [](TQRDBText* t, bool v) { t->SetFullJustify(v); }, [](TQRDBText* t) { return t->FullJustify(); })
        .Int("MaxBreakChars", [](TQRDBText* t, int v) { t->SetMaxBreakChars(v); }, [](TQRDBText* t) { return t->MaxBreakChars(); })
        .Enum<TTextLayout>("VerticalAlignment", TextLayoutNames,
                           [](TQRDBText* t, TTextLayout v) { t->SetVerticalAlignment(v); }, false,
                           [](TQRDBText* t) { return t->VerticalAlignment(); })
        .Reference<TDataSet>("DataSet", [](TQRDBText* t, TDataSet* v) { t->SetDataSet(v); },
                             [](TQRDBText* t) { return t->DataSet(); }, "a data set");

    ClassInfo& expr = registerClass<TQRExpr>("TQRExpr", "TQRCustomLabel");
    PublishedProperties<TQRExpr>(expr)
        .Str("Expression", [](TQRExpr* e, const UnicodeString& v) { e->SetExpression(v); }, [](TQRExpr* e) { return e->Expression(); })
        .Str("Mask", [](TQRExpr* e, const UnicodeString& v) { e->SetMask(v); }, [](TQRExpr* e) { return e->Mask(); })
        .Bool("ResetAfterPrint", [](TQRExpr* e, bool v) { e->SetResetAfterPrint(v); }, [](TQRExpr* e) { return e->ResetAfterPrint(); })
        .Enum<TWrapStyle>("WrapStyle", wrapStyles, [](TQRExpr* e, TWrapStyle v) { e->SetWrapStyle(v); }, false,
                          [](TQRExpr* e) { return e->WrapStyle(); })
        // The report or a sub-detail band.
        .Reference<TComponent>("Master", [](TQRExpr* e, TComponent* v) { e->SetMaster(v); },
                               [](TQRExpr* e) { return e->Master(); });

    ClassInfo& calc = registerClass<TQRDBCalc>("TQRDBCalc", "TQRExpr");
    // TQRDBText refers to a data set directly, while this class takes a data source. PrintMask is
    // published beside the Mask that TQRExpr registers.
    PublishedProperties<TQRDBCalc>(calc)
        .Str("DataField", [](TQRDBCalc* c, const UnicodeString& v) { c->SetDataField(v); }, [](TQRDBCalc* c) { return c->DataField(); })
        .Enum<TQRCalcOperation>("Operation", operations, [](TQRDBCalc* c, TQRCalcOperation v) { c->SetOperation(v); }, false,
                                [](TQRDBCalc* c) { return c->Operation(); })
        .Str("PrintMask", [](TQRDBCalc* c, const UnicodeString& v) { c->SetPrintMask(v); }, [](TQRDBCalc* c) { return c->GetPrintMask(); })
        .Reference<TDataSource>("DataSource", [](TQRDBCalc* c, TDataSource* v) { c->SetDataSource(v); },
                                [](TQRDBCalc* c) { return c->DataSource(); }, "a data source")
        .Reference<TQRBand>("ResetBand", [](TQRDBCalc* c, TQRBand* v) { c->SetResetBand(v); },
                            [](TQRDBCalc* c) { return c->ResetBand(); }, "a band");

    RegisterComponentClass<TQRSysData>("TQRSysData", "TQRCustomLabel")
        .Enum<TQRSysDataType>("Data", sysDataTypes, [](TQRSysData* s, TQRSysDataType v) { s->SetData(v); }, false,
                              [](TQRSysData* s) { return s->Data(); })
        .Str("Text", [](TQRSysData* s, const UnicodeString& v) { s->SetText(v); }, [](TQRSysData* s) { return s->Text(); })
        .Enum<TTextLayout>("VerticalAlignment", TextLayoutNames,
                           [](TQRSysData* s, TTextLayout v) { s->SetVerticalAlignment(v); }, false,
                           [](TQRSysData* s) { return s->VerticalAlignment(); });

    // Lines is given a getter and no setter: its strings are reached through the list the memo
    // itself returns, not by handing it another list.
    RegisterComponentClass<TQRExprMemo>("TQRExprMemo", "TQRCustomLabel")
        .Object("Lines", "TStrings", [](TQRExprMemo* m) { return m->Lines(); })
        .Bool("RemoveBlankLines", [](TQRExprMemo* m, bool v) { m->SetRemoveBlankLines(v); },
              [](TQRExprMemo* m) { return m->RemoveBlankLines(); });
}
