/*
 * Tells the class registry how to build the export filter components and the document viewer
 * component from a stored form description, and how each stored property reaches the object.
 * RegisterExportFormClasses is the one entry: it registers the report classes, then the filters,
 * then the document, and does so once per program. The templates add what the filter components
 * have in common, and each class then chains its own properties. Two properties need more than a
 * plain setter and are built by hand: the spreadsheet's column widths and the document's link to
 * its report.
 */
#include "QRExportClasses.h"

#include "QRExportComponents.h"
#include "QRHTMLFilter.h"
#include "QRPDFFilter.h"
#include "QRXDocument.h"
#include "QRXLSXFilter.h"
#include "QRXMLSFilter.h"

#include "report/QRFormClasses.h"
#include "report/RororAvu.h"

#include "platform/gui/ClassRegistry.h"

#include <atomic>

namespace {

// The names a stored form uses for the text encodings, paired with their values. The table is
// filled during static initialization, so registration must not be started from another file's
// static initializer, where it could still be empty.
const std::vector<std::pair<const char*, TExportTextEncoding>> textEncodings = {
    {"AnsiEncoding", AnsiEncoding}, {"ASCIIEncoding", ASCIIEncoding},
    {"BigEndianUnicodeEncoding", BigEndianUnicodeEncoding}, {"DefaultEncoding", DefaultEncoding},
    {"UnicodeEncoding", UnicodeEncoding}, {"UTF7Encoding", UTF7Encoding}, {"UTF8Encoding", UTF8Encoding}};

// A non-visual component: the designer stores where it placed it, which nothing reads.
template <class C>
PublishedProperties<C> registerComponent(const char* name)
{
    // The properties object is returned so that callers can chain the class's own properties onto
    // the same registration.
    auto props = RegisterComponentClass<C>(QString::fromLatin1(name), QStringLiteral("TComponent"));
    props.Ignored("Left").Ignored("Top");
    return props;
}

// The text encoding every filter component publishes.
template <class C>
PublishedProperties<C> registerFilterComponent(const char* name)
{
    auto props = registerComponent<C>(name);
    // `C` must offer SetTextEncoding. For components based on TQRExportFilterComponent the value
    // lands in the program-wide setting, so with several of them on a form the one loaded last
    // decides. The `template` keyword is needed because the type of `props` depends on `C`.
    props.template Enum<TExportTextEncoding>("TextEncoding", textEncodings,
                                             [](C* c, TExportTextEncoding v) { c->SetTextEncoding(v); });
    return props;
}

// The spreadsheet component's column widths are a plain list: their stored "Strings" part is
// read through this holder class, whose object is the component itself.
void registerColumnWidths(ClassInfo& xlsx)
{
    // Registered without a factory: this class describes properties and no object of it is ever
    // made from a form.
    ClassInfo& widths = ClassRegistry::Register(QStringLiteral("TQRXLSXColumnWidths"), QString(), nullptr);
    PropertyInfo strings;
    // Receives the filter itself as `o`. What follows the check uses `filter` without testing it
    // again, so this relies on Fail not returning.
    strings.set = [](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        auto* filter = dynamic_cast<TQRXLSXFilter*>(o);
        if (!filter || v.kind != FormValue::List)
            ctx.Fail(QStringLiteral("a list of strings in parentheses was expected"));
        // The stored list replaces what was there, so setting it twice does not double the
        // columns. Order is kept: a stored list of '10' and '20' gives entry 0 as 10 and entry 1
        // as 20. A bad item further on leaves the earlier ones in the list.
        filter->ColumnWidths.clear();
        for (const FormValue& item : v.list) {
            if (item.kind != FormValue::String)
                ctx.Fail(QStringLiteral("a string was expected"));
            filter->ColumnWidths.append(item.text);
        }
    };
    // Entries put straight into `properties` use lower-case keys, here and for the two other
    // hand-made properties; keep to that when adding one.
    widths.properties[QStringLiteral("strings")] = std::move(strings);
    PropertyInfo list;
    // Hands back the filter in place of a separate list object, so that the "strings" setter above
    // gets the filter to work on. The cast yields null for an object of another class.
    list.object = [](TObject* o) -> TObject* { return dynamic_cast<TQRXLSXFilter*>(o); };
    list.objectClass = QStringLiteral("TQRXLSXColumnWidths");
    list.kind = TPropertyKind::Object;
    // `xlsx` is used here after another class was registered, so the registry must keep earlier
    // entries in place when it grows.
    xlsx.properties[QStringLiteral("columnwidths")] = std::move(list);
}

// Registers each filter class with its own properties. Those given both a setter and a getter can
// be read back through the registry's entry as well; those with a setter alone are only written.
void registerFilterComponents()
{
    registerFilterComponent<TQRCSVFilter>("TQRCSVFilter")
        // A character: its first one, none for an empty text.
        .Str("Separator", [](TQRCSVFilter* f, const UnicodeString& v) { f->SetSeparator(v.isEmpty() ? u'\0' : v.at(0).unicode()); },
             [](TQRCSVFilter* f) { return UnicodeString(QChar(f->Separator())); });
    // The column mode is shared by the whole export unit, so loading one such component changes it
    // for every other.
    registerFilterComponent<TQRExcelFilter>("TQRExcelFilter")
        .Bool("UseXLColumns", [](TQRExcelFilter* f, bool v) { f->SetUseXLColumns(v); },
              [](TQRExcelFilter* f) { return f->UseXLColumns(); });
    registerFilterComponent<TQRRTFFilter>("TQRRTFFilter");
    registerFilterComponent<TQRTextFilter>("TQRTextFilter");
    // Goes through registerComponent and not registerFilterComponent, because a metafile has no
    // text encoding to publish.
    registerComponent<TQRWMFFilter>("TQRWMFFilter")
        .Bool("Enhanced", [](TQRWMFFilter* f, bool v) { f->SetEnhanced(v); }, [](TQRWMFFilter* f) { return f->Enhanced(); });

    // CompressionOn and Fonthandling are assigned to the fields directly, while Codepage and
    // SuppressDateTime pass through the filter's own methods. MetaData hands out the address of
    // the filter's own list, so its stored lines are loaded in place and the list stays owned by
    // the filter.
    registerFilterComponent<TQRPDFFilter>("TQRPDFFilter")
        .Bool("CompressionOn", [](TQRPDFFilter* f, bool v) { f->CompressionOn = v; })
        .Bool("Fonthandling", [](TQRPDFFilter* f, bool v) { f->Fonthandling = v; })
        .Str("Codepage", [](TQRPDFFilter* f, const UnicodeString& v) { f->SetCodepage(v); },
             [](TQRPDFFilter* f) { return f->Codepage(); })
        .Bool("SuppressDateTime", [](TQRPDFFilter* f, bool v) { f->SetSuppressDateTime(v); },
              [](TQRPDFFilter* f) { return f->SuppressDateTime(); })
        .Object("MetaData", "TStrings", [](TQRPDFFilter* f) { return &f->MetaData(); });

    // Registered by hand instead of through the templates, because the class entry itself is
    // needed below to add the column widths. As a result no TextEncoding is published for this
    // class.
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
        .Str("ImageLinkPrefix", [](TQRHTMLFilter* f, const UnicodeString& v) { f->ImageLinkPrefix = v; })
        .Str("PagelinkPrefix", [](TQRHTMLFilter* f, const UnicodeString& v) { f->PagelinkPrefix = v; });

    registerFilterComponent<TQRXMLSFilter>("TQRXMLSFilter");
}

void registerXDocument()
{
    // The class entry is kept for the report link, which is added to it at the end of this
    // function.
    ClassInfo& info = ClassRegistry::Register(QStringLiteral("TQRXDocument"), QStringLiteral("TComponent"),
                                              [](TComponent* owner) -> TComponent* { return new TQRXDocument(owner); });
    // Some properties call a Set method and so run the document's own code while the form loads;
    // the others just store into a field for later use.
    PublishedProperties<TQRXDocument>(info)
        .Ignored("Left")
        .Ignored("Top")
        .Str("DocumentFile", [](TQRXDocument* d, const UnicodeString& v) { d->SetDocumentFile(v); },
             [](TQRXDocument* d) { return d->DocumentFile(); })
        .Int("CurrentPage", [](TQRXDocument* d, int v) { d->SetCurrentPage(v); }, [](TQRXDocument* d) { return d->CurrentPage(); })
        .Bool("ShowImagesInThumbs", [](TQRXDocument* d, bool v) { d->FShowImagesInThumbs = v; })
        .Float("ZoomFactor", [](TQRXDocument* d, double v) { d->SetZoomFactor(v); },
               [](TQRXDocument* d) { return double(d->ZoomFactor()); })
        .Float("PrintZoom", [](TQRXDocument* d, double v) { d->FPrintZoom = v; })
        .Str("ReportTitle", [](TQRXDocument* d, const UnicodeString& v) { d->FTitle = v; })
        .Bool("ShowProgress", [](TQRXDocument* d, bool v) { d->FShowprogress = v; })
        .Enum<TPrinterOrientation>("Orientation", {{"poPortrait", poPortrait}, {"poLandscape", poLandscape}},
                                   [](TQRXDocument* d, TPrinterOrientation v) { d->SetFPOrientation(v); })
        .Bool("Showthumbs", [](TQRXDocument* d, bool v) { d->FShowthumbs = v; })
        .Bool("ShowSearch", [](TQRXDocument* d, bool v) { d->FShowSearch = v; })
        .Bool("ShowToolbar", [](TQRXDocument* d, bool v) { d->FShowToolbar = v; })
        .Bool("ShowPrintButtons", [](TQRXDocument* d, bool v) { d->FShowPrintButtons = v; })
        .Bool("ShowSaveButton", [](TQRXDocument* d, bool v) { d->FShowSave = v; })
        .Bool("ShowLoadButton", [](TQRXDocument* d, bool v) { d->FShowLoad = v; })
        .Int("InitViewerWidth", [](TQRXDocument* d, int v) { d->FInitwidth = v; })
        .Int("InitViewerHeight", [](TQRXDocument* d, int v) { d->FInitHeight = v; })
        .Int("InitViewerTop", [](TQRXDocument* d, int v) { d->FInitTop = v; })
        .Int("InitViewerLeft", [](TQRXDocument* d, int v) { d->FInitLeft = v; })
        .Float("InitViewerZoom", [](TQRXDocument* d, double v) { d->FInitZoom = v; })
        .Enum<TQRZoomState>("InitViewerZoomState",
                            {{"qrZoomToFit", qrZoomToFit}, {"qrZoomToWidth", qrZoomToWidth}, {"qrZoomOther", qrZoomOther},
                             {"qrZoom100", qrZoom100}},
                            [](TQRXDocument* d, TQRZoomState v) { d->FInitZoomState = v; })
        .Enum<TWindowState>("InitViewerState",
                            {{"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}},
                            [](TQRXDocument* d, TWindowState v) { d->FInitWindowState = v; })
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
    // The value's form is checked at once, but the name is looked up later. For a document stored
    // before its report, an immediate FindComponent would find nothing.
    report.set = [](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::Ident)
            ctx.Fail(QStringLiteral("a component name was expected"));
        auto* document = dynamic_cast<TQRXDocument*>(o);
        const QString name = v.text;
        // The name is captured as a copy, since the stored value may be gone when this runs. The
        // document is captured as a bare pointer and must still exist then.
        ctx.Defer([document, name](const FormLoadContext& later) {
            // A context without a form, an unknown name and a component that is not a report all
            // end in null here, and so in the same error.
            auto* found = dynamic_cast<TCustomRororAvu*>(later.form ? later.form->FindComponent(name) : nullptr);
            if (!found)
                later.Fail(QStringLiteral("%1 is not a report of this form").arg(name));
            document->SetRororavu(found);
        });
    };
    info.properties[QStringLiteral("rororavu")] = std::move(report);
}

} // namespace

void RegisterExportFormClasses()
{
    // The exchange lets exactly one caller through, even when two threads arrive together. A later
    // caller returns at once without waiting, so code that needs the classes must run after the
    // first call has finished.
    static std::atomic<bool> registered{false};
    if (registered.exchange(true))
        return;
    // The components' ancestors and the classes they refer to come first.
    RegisterReportFormClasses();
    registerFilterComponents();
    registerXDocument();
}
