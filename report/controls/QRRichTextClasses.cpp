/*
 * Makes the rich-text controls known to the class registry, with small accessor functions through
 * which their properties are read and set by name. A base entry carries the common properties; the
 * two concrete classes name it as their parent and add their own text source.
 */
#include "report/controls/QRControlClasses.h"

#include "report/controls/QRRichText.h"
#include "report/expr/QRDataSet.h"

#include "platform/gui/ClassRegistry.h"

void RegisterRichTextClasses()
{
    // No factory is given, so this entry only supplies properties to the classes below.
    ClassInfo& base = ClassRegistry::Register("TQRCustomRichText", "TQRPrintable", nullptr);
    // YIncrement is stored as given; a value below 1 is raised to 1 only when printing.
    PublishedProperties<TQRCustomRichText>(base)
        .Bool("AutoStretch", [](TQRCustomRichText* r, bool v) { r->SetAutoStretch(v); },
              [](TQRCustomRichText* r) { return r->AutoStretch(); })
        .Bool("HiresExport", [](TQRCustomRichText* r, bool v) { r->SetHiresExport(v); },
              [](TQRCustomRichText* r) { return r->HiresExport(); })
        .Int("YIncrement", [](TQRCustomRichText* r, int v) { r->SetYIncrement(v); }, [](TQRCustomRichText* r) { return r->YIncrement(); })
        // The rich-text controls' transparency is one setting for all of them.
        .Bool("Transparent", [](TQRCustomRichText* r, bool v) { r->SetTransparent(v); },
              [](TQRCustomRichText* r) { return r->Transparent(); });

    ClassInfo& text = ClassRegistry::Register("TQRRichText", "TQRCustomRichText", [](TComponent* owner) -> TComponent* {
        return new TQRRichText(owner);
    });
    // Lines has only a getter, so its text goes straight into the inner edit, past SetLines;
    // TQRRichText::Loaded therefore passes it on to a parent edit afterwards.
    PublishedProperties<TQRRichText>(text)
        .Object("Lines", "TStrings", [](TQRRichText* r) { return r->Lines(); })
        .Reference<TRichEdit>("ParentRichEdit", [](TQRRichText* r, TRichEdit* v) { r->SetParentRichEdit(v); },
                              [](TQRRichText* r) { return r->ParentRichEdit(); }, "a rich edit");

    ClassInfo& data = ClassRegistry::Register("TQRDBRichText", "TQRCustomRichText", [](TComponent* owner) -> TComponent* {
        return new TQRDBRichText(owner);
    });
    // The two may be set in either order, since neither setter looks the field up.
    PublishedProperties<TQRDBRichText>(data)
        .Str("DataField", [](TQRDBRichText* r, const UnicodeString& v) { r->SetDataField(v); },
             [](TQRDBRichText* r) { return r->DataField(); })
        .Reference<TDataSet>("DataSet", [](TQRDBRichText* r, TDataSet* v) { r->SetDataSet(v); },
                             [](TQRDBRichText* r) { return r->DataSet(); }, "a data set");
}
