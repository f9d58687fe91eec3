/*
 * Tells the class registry how form descriptions name the export filter components and the XML
 * report document, and how their stored properties are written and read. RegisterExportFormClasses
 * is the single entry: behind a run-once flag it registers the engine's report classes, then the
 * filters, then the document. Plain filters go through two small templates that return a property
 * builder for chaining. TQRXLSXFilter and TQRXDocument need a hand-built PropertyInfo, so they are
 * registered directly and the extra entry is put into their ClassInfo afterwards. Property
 * accessors receive the live component, so loading a form acts straight on that object.
 */
#include "report/export/register/QRExportClasses.h"

#include "report/export/html/QRHTMLFilter.h"
#include "report/export/pdf/QRPDFFilter.h"
#include "report/export/register/QRExportComponents.h"
#include "report/export/text/QRXLSXFilter.h"
#include "report/export/xdoc/QRXDocument.h"
#include "report/export/xdoc/QRXMLSFilter.h"

#include "report/core/RororAvu.h"
#include "report/tools/QRReportClasses.h"

#include "platform/gui/ClassRegistry.h"

#include <atomic>

namespace {

// Pairs the identifiers a form description may hold for TextEncoding with their enum values. The
// texts are part of the stored format, so changing one would leave existing descriptions with a
// name that is not in this table.
const std::vector<std::pair<const char*, TExportTextEncoding>> textEncodings = {
    {"AnsiEncoding", AnsiEncoding}, {"ASCIIEncoding", ASCIIEncoding},
    {"BigEndianUnicodeEncoding", BigEndianUnicodeEncoding}, {"DefaultEncoding", DefaultEncoding},
    {"UnicodeEncoding", UnicodeEncoding}, {"UTF7Encoding", UTF7Encoding}, {"UTF8Encoding", UTF8Encoding}};

// A non-visual component: the designer stores where it placed it, which nothing reads.
template <class C>
PublishedProperties<C> registerComponent(const char* name)
{
    // The name and C are paired by hand at the call, and nothing here checks that they agree. The
    // name has to be the class name as the form description spells it.
    auto props = RegisterComponentClass<C>(QString::fromLatin1(name), QStringLiteral("TComponent"));
    props.Ignored("Left").Ignored("Top");
    return props;
}

// The text encoding every filter component publishes.
template <class C>
PublishedProperties<C> registerFilterComponent(const char* name)
{
    // Starts from registerComponent, so Left and Top are already dealt with, and returns the
    // builder so that the caller can chain the properties of its own filter.
    auto props = registerComponent<C>(name);
    props.template Enum<TExportTextEncoding>("TextEncoding", textEncodings,
                                             [](C* c, TExportTextEncoding v) { c->SetTextEncoding(v); }, false,
                                             [](C* c) { return c->TextEncoding(); });
    return props;
}

// The spreadsheet component's column widths are a plain list: their stored "Strings" part is
// read through this holder class, whose object is the component itself.
void registerColumnWidths(ClassInfo& xlsx)
{
    // No factory is passed because no separate object of this class is made: the property entries
    // below find the filter by casting the object they are handed.
    ClassInfo& widths = ClassRegistry::Register(QStringLiteral("TQRXLSXColumnWidths"), QString(), nullptr);
    PropertyInfo strings;
    strings.kind = TPropertyKind::Strings;
    // Hands out a copy of the list. An object of another type gives an empty list instead of an
    // error.
    strings.getStrings = [](TObject* o) {
        auto* filter = dynamic_cast<TQRXLSXFilter*>(o);
        return filter ? filter->ColumnWidths : QStringList();
    };
    // Replaces the whole list. An object of another type is passed over silently, unlike in the
    // loading setter below, which reports it.
    strings.setStrings = [](TObject* o, const QStringList& lines) {
        if (auto* filter = dynamic_cast<TQRXLSXFilter*>(o))
            filter->ColumnWidths = lines;
    };
    // Used with a value parsed from a form description, so the value's kind is checked first. The
    // lines after each Fail call rely on it not returning: filter is dereferenced right after the
    // null check.
    strings.set = [](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        auto* filter = dynamic_cast<TQRXLSXFilter*>(o);
        if (!filter || v.kind != FormValue::List)
            ctx.Fail(QStringLiteral("a list of strings in parentheses was expected"));
        // Loading replaces earlier widths instead of adding to them. Items are stored as they are
        // checked, so in a list of "10", "20" and a number, the first two are already in
        // ColumnWidths when the third is refused.
        filter->ColumnWidths.clear();
        for (const FormValue& item : v.list) {
            if (item.kind != FormValue::String)
                ctx.Fail(QStringLiteral("a string was expected"));
            filter->ColumnWidths.append(item.text);
        }
    };
    // The key is in lower case, like the other two keys this code puts into a properties map
    // directly.
    widths.properties[QStringLiteral("strings")] = std::move(strings);
    PropertyInfo list;
    // Returns the same object it was given, which is what lets the accessors above cast it back to
    // TQRXLSXFilter. The class name set next must match the one registered for the holder, or the
    // "strings" entry would not be found through it.
    list.object = [](TObject* o) -> TObject* { return dynamic_cast<TQRXLSXFilter*>(o); };
    list.objectClass = QStringLiteral("TQRXLSXColumnWidths");
    list.kind = TPropertyKind::Object;
    xlsx.properties[QStringLiteral("columnwidths")] = std::move(list);
}

void registerFilterComponents()
{
    // The getter builds a text of exactly one character. A stored ";," therefore reads back as
    // ";", and after an empty text was set the result is one U+0000 character, not an empty text.
    registerFilterComponent<TQRCSVFilter>("TQRCSVFilter")
        // A character: its first one, none for an empty text.
        .Str("Separator", [](TQRCSVFilter* f, const UnicodeString& v) { f->SetSeparator(v.isEmpty() ? u'\0' : v.at(0).unicode()); },
             [](TQRCSVFilter* f) { return UnicodeString(QChar(f->Separator())); });
    registerFilterComponent<TQRExcelFilter>("TQRExcelFilter")
        .Bool("UseXLColumns", [](TQRExcelFilter* f, bool v) { f->SetUseXLColumns(v); },
              [](TQRExcelFilter* f) { return f->UseXLColumns(); });
    registerFilterComponent<TQRRTFFilter>("TQRRTFFilter");
    registerFilterComponent<TQRTextFilter>("TQRTextFilter");
    // Goes through registerComponent, not registerFilterComponent, so this component publishes no
    // TextEncoding: its output is metafile pages, not text.
    registerComponent<TQRWMFFilter>("TQRWMFFilter")
        .Bool("Enhanced", [](TQRWMFFilter* f, bool v) { f->SetEnhanced(v); }, [](TQRWMFFilter* f) { return f->Enhanced(); });

    registerFilterComponent<TQRPDFFilter>("TQRPDFFilter")
        .BoolField("CompressionOn", &TQRPDFFilter::CompressionOn)
        .BoolField("Fonthandling", &TQRPDFFilter::Fonthandling)
        .Str("Codepage", [](TQRPDFFilter* f, const UnicodeString& v) { f->SetCodepage(v); },
             [](TQRPDFFilter* f) { return f->Codepage(); })
        .Bool("SuppressDateTime", [](TQRPDFFilter* f, bool v) { f->SetSuppressDateTime(v); },
              [](TQRPDFFilter* f) { return f->SuppressDateTime(); })
        .Object("MetaData", "TStrings", [](TQRPDFFilter* f) { return &f->MetaData(); },
                [](TQRPDFFilter* f, TObject* v) {
                    // The lines are handed to Assign on the filter's own list and the incoming
                    // pointer is not kept here. Null or an object that is not a TStrings leaves
                    // the list as it is.
                    if (auto* lines = dynamic_cast<TStrings*>(v))
                        f->MetaData().Assign(*lines);
                });

    // Registered directly because the ClassInfo is needed again for the column widths, which is
    // why Left and Top are repeated by hand. The reference is used after registerColumnWidths has
    // registered another class, so it must stay valid while the registry grows.
    ClassInfo& xlsx = ClassRegistry::Register(QStringLiteral("TQRXLSXFilter"), QStringLiteral("TComponent"),
                                              [](TComponent* owner) -> TComponent* { return new TQRXLSXFilter(owner); });
    PublishedProperties<TQRXLSXFilter>(xlsx)
        .Ignored("Left")
        .Ignored("Top")
        .Str("WorkSheetname", [](TQRXLSXFilter* f, const UnicodeString& v) { f->SetWorkSheetname(v); },
             [](TQRXLSXFilter* f) { return f->WorkSheetname(); })
        .Int("SheetLeftMargin", [](TQRXLSXFilter* f, int v) { f->SetSheetLeftMargin(v); },
             [](TQRXLSXFilter* f) { return f->SheetLeftMargin(); })
        .Bool("QR506Compat", [](TQRXLSXFilter* f, bool v) { f->SetQR506Compat(v); },
              [](TQRXLSXFilter* f) { return f->QR506Compat(); });
    // Adds to the same ClassInfo the builder above has just filled, so both ways of describing
    // properties end up in one class entry.
    registerColumnWidths(xlsx);

    registerFilterComponent<TQRHTMLFilter>("TQRHTMLFilter")
        .Str("PictureDir", [](TQRHTMLFilter* f, const UnicodeString& v) { f->SetPictureDir(v); },
             [](TQRHTMLFilter* f) { return f->PictureDir(); })
        .Bool("MultiPage", [](TQRHTMLFilter* f, bool v) { f->SetMultiPage(v); }, [](TQRHTMLFilter* f) { return f->MultiPage(); })
        .Bool("PageLinks", [](TQRHTMLFilter* f, bool v) { f->SetPageLinks(v); }, [](TQRHTMLFilter* f) { return f->PageLinks(); })
        .Bool("FirstLastLinks", [](TQRHTMLFilter* f, bool v) { f->SetFirstLastLinks(v); },
              [](TQRHTMLFilter* f) { return f->FirstLastLinks(); })
        .Int("FinalPage", [](TQRHTMLFilter* f, int v) { f->SetFinalPage(v); }, [](TQRHTMLFilter* f) { return f->FinalPage(); })
        .Bool("Concat", [](TQRHTMLFilter* f, bool v) { f->SetConcat(v); }, [](TQRHTMLFilter* f) { return f->Concat(); })
        .Int("ConcatCount", [](TQRHTMLFilter* f, int v) { f->SetConcatCount(v); },
             [](TQRHTMLFilter* f) { return f->ConcatCount(); })
        .Int("LinkFontSize", [](TQRHTMLFilter* f, int v) { f->SetLinkFontSize(v); },
             [](TQRHTMLFilter* f) { return f->LinkFontSize(); })
        .Str("LinkFontName", [](TQRHTMLFilter* f, const UnicodeString& v) { f->SetLinkFontName(v); },
             [](TQRHTMLFilter* f) { return f->LinkFontName(); })
        .StrField("ImageLinkPrefix", &TQRHTMLFilter::ImageLinkPrefix)
        .StrField("PagelinkPrefix", &TQRHTMLFilter::PagelinkPrefix);

    registerFilterComponent<TQRXMLSFilter>("TQRXMLSFilter");
}

void registerXDocument()
{
    ClassInfo& info = ClassRegistry::Register(QStringLiteral("TQRXDocument"), QStringLiteral("TComponent"),
                                              [](TComponent* owner) -> TComponent* { return new TQRXDocument(owner); });
    // The published names are the stored format and often differ from the members behind them:
    // ReportTitle is FTitle and ShowSaveButton is FShowSave. Entries given as lambdas with a Set
    // call go through the document's setter, while the field entries, PrintZoom and InitViewerZoom
    // write the member directly, so a side effect added to a setter would not reach those.
    PublishedProperties<TQRXDocument>(info)
        .Ignored("Left")
        .Ignored("Top")
        .Str("DocumentFile", [](TQRXDocument* d, const UnicodeString& v) { d->SetDocumentFile(v); },
             [](TQRXDocument* d) { return d->DocumentFile(); })
        .Int("CurrentPage", [](TQRXDocument* d, int v) { d->SetCurrentPage(v); }, [](TQRXDocument* d) { return d->CurrentPage(); })
        .BoolField("ShowImagesInThumbs", &TQRXDocument::FShowImagesInThumbs)
        .Float("ZoomFactor", [](TQRXDocument* d, double v) { d->SetZoomFactor(v); },
               [](TQRXDocument* d) { return double(d->ZoomFactor()); })
        .Float("PrintZoom", [](TQRXDocument* d, double v) { d->FPrintZoom = v; },
               [](TQRXDocument* d) { return double(d->FPrintZoom); })
        .StrField("ReportTitle", &TQRXDocument::FTitle)
        .BoolField("ShowProgress", &TQRXDocument::FShowprogress)
        .Enum<TPrinterOrientation>("Orientation", {{"poPortrait", poPortrait}, {"poLandscape", poLandscape}},
                                   [](TQRXDocument* d, TPrinterOrientation v) { d->SetFPOrientation(v); }, false,
                                   [](TQRXDocument* d) { return d->FPOrientation; })
        .BoolField("Showthumbs", &TQRXDocument::FShowthumbs)
        .BoolField("ShowSearch", &TQRXDocument::FShowSearch)
        .BoolField("ShowToolbar", &TQRXDocument::FShowToolbar)
        .BoolField("ShowPrintButtons", &TQRXDocument::FShowPrintButtons)
        .BoolField("ShowSaveButton", &TQRXDocument::FShowSave)
        .BoolField("ShowLoadButton", &TQRXDocument::FShowLoad)
        .IntField("InitViewerWidth", &TQRXDocument::FInitwidth)
        .IntField("InitViewerHeight", &TQRXDocument::FInitHeight)
        .IntField("InitViewerTop", &TQRXDocument::FInitTop)
        .IntField("InitViewerLeft", &TQRXDocument::FInitLeft)
        .Float("InitViewerZoom", [](TQRXDocument* d, double v) { d->FInitZoom = v; },
               [](TQRXDocument* d) { return double(d->FInitZoom); })
        .EnumField<TQRZoomState>("InitViewerZoomState",
                                 {{"qrZoomToFit", qrZoomToFit}, {"qrZoomToWidth", qrZoomToWidth}, {"qrZoomOther", qrZoomOther},
                                  {"qrZoom100", qrZoom100}},
                                 &TQRXDocument::FInitZoomState)
        .EnumField<TWindowState>("InitViewerState",
                                 {{"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}},
                                 &TQRXDocument::FInitWindowState)
        // What the document reads from its file; a stored value is not kept.
        .Ignored("Pagewidth")
        .Ignored("Pageheight")
        .Ignored("Pagecount")
        .Ignored("DocumentLoaded")
        // Events that nothing raises: the viewer's events go to the report.
        .Ignored("OnClick")
        .Ignored("OnBandClick")
        .Ignored("OnMouseOver")
        .Ignored("OnMouseOut")
        .Ignored("OnPrintClicked")
        .Ignored("OnPrintSetupClicked")
        .Ignored("OnSaveClicked")
        .Ignored("OnLoadClicked");
    // The report may come later in the description than the document.
    PropertyInfo report;
    // Takes an identifier, not a quoted string. The name is copied into a local because the
    // deferred step runs later and must not depend on the parsed value still being there.
    report.set = [](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::Ident)
            ctx.Fail(QStringLiteral("a component name was expected"));
        auto* document = dynamic_cast<TQRXDocument*>(o);
        const QString name = v.text;
        // The lookup uses the context passed in at that later moment, not the one of this call.
        // The document is captured as a plain pointer, so it has to live until the deferred step
        // has run.
        ctx.Defer([document, name](const FormLoadContext& later) {
            // A missing form, an unknown name and a component of another type all end as null here
            // and give the same error. A name that belongs to a label, for example, is found by
            // FindComponent but refused by the cast.
            auto* found = dynamic_cast<TCustomRororAvu*>(later.form ? later.form->FindComponent(name) : nullptr);
            if (!found)
                later.Fail(QStringLiteral("%1 is not a report of this form").arg(name));
            document->SetRororavu(found);
        });
    };
    report.kind = TPropertyKind::Component;
    report.getComponent = [](TObject* o) -> TComponent* {
        auto* document = dynamic_cast<TQRXDocument*>(o);
        return document ? document->Rororavu() : nullptr;
    };
    // By name only a report is taken: the document always belongs to one.
    report.setComponent = [](TObject* o, TComponent* value) {
        // Null or a component that is not a report leaves the present link in place, so the link
        // cannot be cleared through this setter.
        auto* document = dynamic_cast<TQRXDocument*>(o);
        if (auto* found = dynamic_cast<TCustomRororAvu*>(value); document && found)
            document->SetRororavu(found);
    };
    info.properties[QStringLiteral("rororavu")] = std::move(report);
}

} // namespace

void RegisterExportFormClasses()
{
    // The exchange below sets the flag and returns its old value in one step, so even with
    // concurrent calls just one caller sees false and does the registration.
    static std::atomic<bool> registered{false};
    if (registered.exchange(true))
        return;
    // The components' ancestors and the classes they refer to come first.
    RegisterReportFormClasses();
    registerFilterComponents();
    registerXDocument();
}
