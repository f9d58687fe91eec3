/*
 * Registers the rich-text controls under their class names, with setters for their published
 * properties. The shared base comes first; the static-text and data-field controls name it as
 * parent and add only what differs: the lines or the data source.
 */
#include "QRFormClasses.h"

#include "QRComponentReference.h"
#include "QRDataSet.h"
#include "QRRichText.h"

#include "platform/gui/ClassRegistry.h"

void RegisterRichTextClasses()
{
    // The base gets no creation function, unlike the two controls below; its entry holds the four
    // properties they share.
    ClassInfo& base = ClassRegistry::Register("TQRCustomRichText", "TQRPrintable", nullptr);
    PublishedProperties<TQRCustomRichText>(base)
        .Bool("AutoStretch", [](TQRCustomRichText* r, bool v) { r->SetAutoStretch(v); })
        .Bool("HiresExport", [](TQRCustomRichText* r, bool v) { r->SetHiresExport(v); })
        .Int("YIncrement", [](TQRCustomRichText* r, int v) { r->SetYIncrement(v); })
        // The rich-text controls' transparency is one setting for all of them.
        .Bool("Transparent", [](TQRCustomRichText* r, bool v) { r->SetTransparent(v); });

    ClassInfo& text = ClassRegistry::Register("TQRRichText", "TQRCustomRichText", [](TComponent* owner) -> TComponent* {
        return new TQRRichText(owner);
    });
    PublishedProperties<TQRRichText>(text).Object("Lines", "TStrings", [](TQRRichText* r) { return r->Lines(); });
    // This property is a link to another component, so the setter receives a typed pointer rather
    // than text.
    RegisterComponentReference<TQRRichText, TRichEdit>(
        text, "ParentRichEdit", [](TQRRichText* r, TRichEdit* v) { r->SetParentRichEdit(v); }, "a rich edit");

    ClassInfo& data = ClassRegistry::Register("TQRDBRichText", "TQRCustomRichText", [](TComponent* owner) -> TComponent* {
        return new TQRDBRichText(owner);
    });
    PublishedProperties<TQRDBRichText>(data).Str("DataField",
                                                 [](TQRDBRichText* r, const UnicodeString& v) { r->SetDataField(v); });
    RegisterComponentReference<TQRDBRichText, TDataSet>(
        data, "DataSet", [](TQRDBRichText* r, TDataSet* v) { r->SetDataSet(v); }, "a data set");
}
