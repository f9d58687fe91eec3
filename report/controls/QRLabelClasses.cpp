/*
 * Tells the class registry how the report's text controls and expression environment are stored:
 * each property name is paired with small lambdas that set and read the live object.
 * RegisterTextControlClasses is the entry point and registers the environment first, then the base
 * TQRCustomLabel, then TQRLabel and TQRMemo. Those two name the base as their parent and list only
 * what they add, so a property common to text controls belongs in the base entry.
 */
#include "report/controls/QRControlClasses.h"

#include "report/controls/QRLabel.h"
#include "report/expr/QREnvironment.h"

#include "platform/gui/ClassRegistry.h"

namespace {

// The strings are the stored spelling and the enumerators the values in memory, so an enumerator
// can be renamed freely, but changing a string changes the stored form.
const std::vector<std::pair<const char*, TBiDiMode>> bidiModes = {
    {"bdLeftToRight", bdLeftToRight}, {"bdRightToLeft", bdRightToLeft},
    {"bdRightToLeftNoAlign", bdRightToLeftNoAlign}, {"bdRightToLeftReadingOnly", bdRightToLeftReadingOnly}};

// The lines of a string list.
QStringList linesOf(const TStrings* list)
{
    // The list is used unchecked, so it must not be null. Order and duplicates are kept, and an
    // empty list gives an empty result.
    QStringList lines;
    for (int i = 0; i < list->Count(); ++i)
        lines << list->Get(i);
    return lines;
}

// The stored form of the report's expression environment.
void registerEnvironment()
{
    // The report's expression environment keeps the names as its strings and the expressions,
    // in the same order, as "DATA".
    PublishedProperties<TQREvEnvironment>(ClassRegistry::Register("TQREvEnvironment", "TStrings", nullptr))
        .Strings(
            "DATA",
            [](TQREvEnvironment* e, const QStringList& lines) {
                // ReadData works on a string list object, so the stored lines are copied into a
                // local one, in order, because names and expressions are matched by position.
                TStringList data;
                for (const QString& line : lines)
                    data.Add(line);
                e->ReadData(data);
            },
            [](TQREvEnvironment* e) {
                // WriteData fills this local list, and linesOf copies it out before the local is
                // destroyed.
                TStringList data;
                e->WriteData(data);
                return linesOf(&data);
            });
}

} // namespace

void RegisterTextControlClasses()
{
    registerEnvironment();
    // What every text control publishes; the data and expression texts name this class too.
    PublishedProperties<TQRCustomLabel>(ClassRegistry::Register("TQRCustomLabel", "TQRPrintable", nullptr))
        .Bool("AutoSize", [](TQRCustomLabel* l, bool v) { l->SetAutoSize(v); }, [](TQRCustomLabel* l) { return l->AutoSize(); })
        .Bool("AutoStretch", [](TQRCustomLabel* l, bool v) { l->SetAutoStretch(v); }, [](TQRCustomLabel* l) { return l->AutoStretch(); })
        .Bool("WordWrap", [](TQRCustomLabel* l, bool v) { l->SetWordWrap(v); }, [](TQRCustomLabel* l) { return l->WordWrap(); })
        .Enum<TBiDiMode>("BiDiMode", bidiModes, [](TQRCustomLabel* l, TBiDiMode v) { l->SetBiDiMode(v); }, false,
                         [](TQRCustomLabel* l) { return l->BiDiMode(); })
        .Bool("ParentBiDiMode", [](TQRCustomLabel* l, bool v) { l->SetParentBiDiMode(v); },
              [](TQRCustomLabel* l) { return l->ParentBiDiMode(); })
        // Every text control stores its font's point size once more; it wins after loading.
        .Int("FontSize", [](TQRCustomLabel* l, int v) { l->ReadFontSize(v); }, [](TQRCustomLabel* l) { return l->WriteFontSize(); })
        .HandlerField<TQRLabelOnPrintEvent>("OnPrint", &TQRCustomLabel::OnPrint);

    // Caption and Widecaption are two separate stored properties, each with its own setter and
    // getter.
    RegisterComponentClass<TQRLabel>("TQRLabel", "TQRCustomLabel")
        .Str("Caption", [](TQRLabel* l, const UnicodeString& v) { l->SetCaption(v); }, [](TQRLabel* l) { return l->GetCaption(); })
        .Str("Widecaption", [](TQRLabel* l, const UnicodeString& v) { l->SetWidecaption(v); },
             [](TQRLabel* l) { return l->GetWidecaption(); })
        .Enum<TWrapStyle>("WrapStyle", {{"BreakOnSpaces", BreakOnSpaces}, {"BreakAnywhere", BreakAnywhere}},
                          [](TQRLabel* l, TWrapStyle v) { l->SetWrapStyle(v); }, false, [](TQRLabel* l) { return l->WrapStyle(); })
        .Enum<TTextLayout>("VerticalAlignment", TextLayoutNames,
                           [](TQRLabel* l, TTextLayout v) { l->SetVerticalAlignment(v); }, false,
                           [](TQRLabel* l) { return l->VerticalAlignment(); });

    // Lines has an accessor but no setter: the stored strings go into the list the memo hands out,
    // which is not replaced.
    RegisterComponentClass<TQRMemo>("TQRMemo", "TQRCustomLabel")
        .Object("Lines", "TStrings", [](TQRMemo* m) { return m->Lines(); })
        .Bool("FullJustify", [](TQRMemo* m, bool v) { m->SetFullJustify(v); }, [](TQRMemo* m) { return m->FullJustify(); })
        .Int("MaxBreakChars", [](TQRMemo* m, int v) { m->SetMaxBreakChars(v); }, [](TQRMemo* m) { return m->MaxBreakChars(); });
}
