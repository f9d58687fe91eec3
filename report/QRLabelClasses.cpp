/*
 * Registers the text controls and string lists with the class registry, so that their stored
 * properties can be read from a form description. The properties shared by the text controls are
 * entered once under TQRCustomLabel, and the label and memo name that class as their parent and
 * add their own. A memo's lines are reached through the TStrings entry, whose setter replaces the
 * whole list.
 */
#include "QRFormClasses.h"

#include "QRLabel.h"

#include "platform/gui/ClassRegistry.h"

namespace {

const std::vector<std::pair<const char*, TBiDiMode>> bidiModes = {
    {"bdLeftToRight", bdLeftToRight}, {"bdRightToLeft", bdRightToLeft},
    {"bdRightToLeftNoAlign", bdRightToLeftNoAlign}, {"bdRightToLeftReadingOnly", bdRightToLeftReadingOnly}};

// A string list's "Strings" as stored: a list of strings in parentheses.
void registerStrings()
{
    // There is no factory, because a list is not created by name: it already belongs to a control,
    // which hands it out through an Object property such as the memo's Lines.
    ClassInfo& strings = ClassRegistry::Register("TStrings", QString(), nullptr);
    PropertyInfo p;
    p.set = [](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::List)
            ctx.Fail(QStringLiteral("a list of strings in parentheses was expected"));
        auto* list = dynamic_cast<TStrings*>(o);
        // Emptied first, so loading replaces existing lines instead of adding to them. Items are
        // checked one at a time, so a wrong item is reported after the ones before it have been
        // added.
        list->Clear();
        for (const FormValue& item : v.list) {
            if (item.kind != FormValue::String)
                ctx.Fail(QStringLiteral("a string was expected"));
            list->Add(item.text);
        }
    };
    // The key is lower case, although the property is stored as "Strings".
    strings.properties[QStringLiteral("strings")] = std::move(p);
}

} // namespace

void RegisterTextControlClasses()
{
    registerStrings();
    // What every text control publishes; the data and expression texts name this class too.
    PublishedProperties<TQRCustomLabel>(ClassRegistry::Register("TQRCustomLabel", "TQRPrintable", nullptr))
        .Bool("AutoSize", [](TQRCustomLabel* l, bool v) { l->SetAutoSize(v); }, [](TQRCustomLabel* l) { return l->AutoSize(); })
        .Bool("AutoStretch", [](TQRCustomLabel* l, bool v) { l->SetAutoStretch(v); }, [](TQRCustomLabel* l) { return l->AutoStretch(); })
        .Bool("WordWrap", [](TQRCustomLabel* l, bool v) { l->SetWordWrap(v); }, [](TQRCustomLabel* l) { return l->WordWrap(); })
        .Enum<TBiDiMode>("BiDiMode", bidiModes, [](TQRCustomLabel* l, TBiDiMode v) { l->SetBiDiMode(v); })
        .Bool("ParentBiDiMode", [](TQRCustomLabel* l, bool v) { l->SetParentBiDiMode(v); })
        // Every text control stores its font's point size once more; it wins after loading.
        .Int("FontSize", [](TQRCustomLabel* l, int v) { l->ReadFontSize(v); })
        .Handler<TQRLabelOnPrintEvent>("OnPrint",
                                       [](TQRCustomLabel* l, const TQRLabelOnPrintEvent& e) { l->OnPrint = e; });

    // Caption and Widecaption go to separate setters, and only Caption has a function to read it
    // back.
    RegisterComponentClass<TQRLabel>("TQRLabel", "TQRCustomLabel")
        .Str("Caption", [](TQRLabel* l, const UnicodeString& v) { l->SetCaption(v); }, [](TQRLabel* l) { return l->GetCaption(); })
        .Str("Widecaption", [](TQRLabel* l, const UnicodeString& v) { l->SetWidecaption(v); })
        .Enum<TWrapStyle>("WrapStyle", {{"BreakOnSpaces", BreakOnSpaces}, {"BreakAnywhere", BreakAnywhere}},
                          [](TQRLabel* l, TWrapStyle v) { l->SetWrapStyle(v); })
        .Enum<TTextLayout>("VerticalAlignment", TextLayoutNames,
                           [](TQRLabel* l, TTextLayout v) { l->SetVerticalAlignment(v); });

    // Lines gives out the memo's own list under the class name "TStrings", which leads to the
    // "strings" setter entered above.
    RegisterComponentClass<TQRMemo>("TQRMemo", "TQRCustomLabel")
        .Object("Lines", "TStrings", [](TQRMemo* m) { return m->Lines(); })
        .Bool("FullJustify", [](TQRMemo* m, bool v) { m->SetFullJustify(v); })
        .Int("MaxBreakChars", [](TQRMemo* m, int v) { m->SetMaxBreakChars(v); });
}
