/*
 * Tells the class registry how report components and the objects inside them are described by
 * name, so that a stored description can set their properties and the present values can be read
 * back. Each entry ties a published name to a setter and getter or straight to a field, and
 * enumerated values pass through the name tables at the top. RegisterReportModelClasses runs four
 * steps: the nested holders, the reports with their preview controller, the bands, and the base of
 * the printable controls. Classes refer to their parents and to nested objects by class name text,
 * so those strings have to agree between the steps. The name tables are shared, read-only state
 * built during static initialisation, so registration has to run after that.
 */
#include "report/core/QRFormClasses.h"

#include "report/core/QRBands.h"
#include "report/core/QRController.h"
#include "report/core/QRFrame.h"
#include "report/core/RororAvu.h"
#include "report/expr/QREnvironment.h"

#include "platform/gui/ClassRegistry.h"
#include "platform/rtl/Streams.h"

namespace {

// In these tables each row pairs the stored text with its value explicitly, so rows can be moved
// without changing what a description means, unlike the bin and paper lists, which go by position.
// A value added to the enumeration needs a row of its own here to have a text. Changing an
// existing text would leave descriptions that already carry it without a match.
const std::vector<std::pair<const char*, TPenStyle>> penStyles = {
    {"psSolid", psSolid}, {"psDash", psDash}, {"psDot", psDot}, {"psDashDot", psDashDot},
    {"psDashDotDot", psDashDotDot}, {"psClear", psClear}, {"psInsideFrame", psInsideFrame}};
const std::vector<std::pair<const char*, TQRUnit>> units = {
    {"MM", TQRUnit::MM}, {"Inches", TQRUnit::Inches}, {"Pixels", TQRUnit::Pixels},
    {"Characters", TQRUnit::Characters}, {"Native", TQRUnit::Native}};
// All band classes share this table through TQRCustomBand, so it does not limit a class to the
// types that suit it: the text "rbChild" has a match for a TQRGroup just as for a TQRChildBand.
// Any such limit has to come from SetBandType, which receives the value.
const std::vector<std::pair<const char*, TQRBandType>> bandTypes = {
    {"rbTitle", rbTitle}, {"rbPageHeader", rbPageHeader}, {"rbDetail", rbDetail}, {"rbPageFooter", rbPageFooter},
    {"rbSummary", rbSummary}, {"rbGroupHeader", rbGroupHeader}, {"rbGroupFooter", rbGroupFooter},
    {"rbSubDetail", rbSubDetail}, {"rbColumnHeader", rbColumnHeader}, {"rbOverlay", rbOverlay}, {"rbWild", rbWild},
    {"rbChild", rbChild}};
// The value found here goes straight into the XLNumFormat field with no setter in between. Several
// texts differ by one ending only, such as nfCurrency2, nfCurrencyDec and nfCurrencyDec2, and each
// stands for a separate value, so none may be merged or dropped as a duplicate.
const std::vector<std::pair<const char*, TXLNumFormat>> numberFormats = {
    {"nfGeneral", nfGeneral}, {"nfInteger", nfInteger}, {"nfDec2", nfDec2}, {"nfIntRound", nfIntRound},
    {"nfCurrencyNS", nfCurrencyNS}, {"nfCurrency", nfCurrency}, {"nfCurrency2", nfCurrency2},
    {"nfCurrencyDec", nfCurrencyDec}, {"nfCurrencyDec2", nfCurrencyDec2}, {"nfPercent", nfPercent},
    {"nfPercentDec2", nfPercentDec2}, {"nfFraction", nfFraction}, {"nfFraction2", nfFraction2},
    {"nfDate1", nfDate1}, {"nfDate2", nfDate2}, {"nfDate3", nfDate3}, {"nfDate4", nfDate4},
    {"nfTime1", nfTime1}, {"nfTime2", nfTime2}, {"nfTime3", nfTime3}, {"nfTime4", nfTime4},
    {"nfDateTime", nfDateTime}};

const std::vector<std::pair<const char*, TPrinterOrientation>> orientations = {{"poPortrait", poPortrait},
                                                                             {"poLandscape", poLandscape}};
// These are members of a set, and the Options setter assigns the whole set at once. A description
// that lists only Compression therefore also takes FirstPageHeader and LastPageFooter out of a
// report that had them, rather than adding Compression to what was there.
const std::vector<std::pair<const char*, TQRReportOption>> reportOptions = {
    {"FirstPageHeader", FirstPageHeader}, {"LastPageFooter", LastPageFooter}, {"Compression", Compression}};
// This table and the three after it each serve two classes: the report, for its own preview
// settings, and TQRPreviewController, for the matching ones. A changed text affects the stored
// descriptions of both.
const std::vector<std::pair<const char*, TFormStyle>> formStyles = {
    {"fsNormal", fsNormal}, {"fsMDIChild", fsMDIChild}, {"fsMDIForm", fsMDIForm}, {"fsStayOnTop", fsStayOnTop}};
const std::vector<std::pair<const char*, TWindowState>> windowStates = {
    {"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}};
const std::vector<std::pair<const char*, TQRZoomState>> zoomStates = {
    {"qrZoomToFit", qrZoomToFit}, {"qrZoomToWidth", qrZoomToWidth}, {"qrZoomOther", qrZoomOther}, {"qrZoom100", qrZoom100}};
const std::vector<std::pair<const char*, TPrevSaveType>> saveTypes = {
    {"stVOR", stVOR}, {"stPDF", stPDF}, {"stXL", stXL}, {"stHTML", stHTML}, {"stRTF", stRTF},
    {"stCSV", stCSV}, {"stASCII", stASCII}, {"stXML", stXML}, {"stXLSX", stXLSX}};

// The bin names in the order of TQRBin.
std::vector<std::pair<const char*, TQRBin>> bins()
{
    // The array is sized by QRBinCount, not by its list. A name too many stops the build, but a
    // bin added to the enumeration without a name here leaves a null pointer at the end, which the
    // loop below would put into the table.
    static const char* const names[QRBinCount] = {"First", "Upper", "Lower", "Middle", "Manual", "Envelope", "EnvManual",
                                                  "Auto", "Tractor", "SmallFormat", "LargeFormat", "LargeCapacity",
                                                  "Cassette", "Last"};
    std::vector<std::pair<const char*, TQRBin>> list;
    // The position is the value: i = 3 gives the pair "Middle" and TQRBin(3). Inserting a name in
    // the middle would shift the meaning of every name after it.
    for (int i = 0; i < QRBinCount; ++i)
        list.emplace_back(names[i], TQRBin(i));
    return list;
}

// The paper names in the order of TQRPaperSize.
const char* const paperNames[QRPaperSizeCount] = {
    "Default", "Letter", "LetterSmall", "Tabloid", "Ledger", "Legal", "Statement", "Executive", "A3", "A4",
    "A4Small", "A5", "B4", "B5", "Folio", "Quarto", "qr10X14", "qr11X17", "Note", "Env9", "Env10", "Env11", "Env12",
    "Env14", "CSheet", "DSheet", "ESheet", "EnvDL", "EnvC5", "EnvC3", "EnvC4", "EnvC6", "EnvC65", "EnvB4", "EnvB5",
    "EnvB6", "EnvItaly", "EnvMonarch", "EnvPersonal", "FanfoldUSStd", "FanfoldGerStd", "FanfoldGerLegal", "B4ISO",
    "PostcardJap", "qr9X11", "qr10X11", "qr15X11", "EnvInvite", "Reserved1", "Reserved2", "LetterExtra",
    "LegalExtra", "TabloidExtra", "A4Extra", "LetterTrans", "A4Trans", "LetterExtraTrans", "SuperASuperAA4",
    "SuperBSuperBA3", "LetterPlus", "A4Plus", "A5Trans", "B5Trans", "A3Extra", "A5Extra", "B5Extra", "A2",
    "A3Trans", "A3ExtraTrans", "Custom"};


// The stored "Values" of a size holder: its lengths in one binary block.
void readValues(TQRUnitBase* holder, const QByteArray& data)
{
    // The holder reads only from a stream, so the bytes are first copied into one. The stream
    // lives just for this call, and the holder must have taken what it needs by the time
    // ReadValues returns.
    TMemoryStream stream;
    stream.WriteBuffer(data.constData(), int(data.size()));
    // Writing leaves the position at the end of the data. Without going back to the start,
    // ReadValues would find nothing left to read.
    stream.Seek(0, soFromBeginning);
    holder->ReadValues(&stream);
}

// The class table of a component class the description can make, for properties of other kinds.
template <class C>
ClassInfo& RegisterComponentClassInfo(const char* name, const char* parent)
{
    return ClassRegistry::Register(name, parent, [](TComponent* owner) -> TComponent* { return new C(owner); });
}

// The stored "Values" of a size holder as its writer gives them.
QByteArray writeValues(TQRUnitBase* holder)
{
    TMemoryStream stream;
    // The layout of the block is the holder's own affair: WriteValues and ReadValues must agree on
    // the order and the width of the lengths, since nothing is added here to mark a version or a
    // count.
    holder->WriteValues(&stream);
    // The byte array makes its own copy of the stream's memory, which is needed because the stream
    // and its buffer are gone once this returns. The copy starts at the beginning of the memory
    // and takes the full size, so the stream's position after writing does not matter.
    return QByteArray(static_cast<const char*>(stream.Memory()), int(stream.Size()));
}

// Registers the objects that live inside a component and are reached through it, such as a frame,
// a size or the page. The components registered later point at them with Object entries that
// repeat these class names, for example "TQRFrame" for both panels and printable controls, so a
// renamed class has to be changed in both places.
void registerHolders()
{
    RegisterPropertyClass<TQRFrame>("TQRFrame")
        .Color("Color", [](TQRFrame* f, TColor v) { f->SetColor(v); }, [](TQRFrame* f) { return f->Color(); })
        .Enum<TPenStyle>("Style", penStyles, [](TQRFrame* f, TPenStyle v) { f->SetStyle(v); }, false,
                         [](TQRFrame* f) { return f->Style(); })
        .Int("Width", [](TQRFrame* f, int v) { f->SetWidth(v); }, [](TQRFrame* f) { return f->Width(); })
        .Bool("DrawTop", [](TQRFrame* f, bool v) { f->SetDrawTop(v); }, [](TQRFrame* f) { return f->DrawTop(); })
        .Bool("DrawBottom", [](TQRFrame* f, bool v) { f->SetDrawBottom(v); }, [](TQRFrame* f) { return f->DrawBottom(); })
        .Bool("DrawLeft", [](TQRFrame* f, bool v) { f->SetDrawLeft(v); }, [](TQRFrame* f) { return f->DrawLeft(); })
        .Bool("DrawRight", [](TQRFrame* f, bool v) { f->SetDrawRight(v); }, [](TQRFrame* f) { return f->DrawRight(); });
    // Lengths one by one are read in the holder's unit; stored layouts carry them in "Values".
    RegisterPropertyClass<TQRPrintableSize>("TQRPrintableSize")
        .Binary("Values", [](TQRPrintableSize* s, const QByteArray& v) { readValues(s, v); }, writeValues)
        .Float("Height", [](TQRPrintableSize* s, double v) { s->SetValue(TQRSizeValue::Height, v); },
               [](TQRPrintableSize* s) { return double(s->Height()); })
        .Float("Left", [](TQRPrintableSize* s, double v) { s->SetValue(TQRSizeValue::Left, v); },
               [](TQRPrintableSize* s) { return double(s->Left()); })
        .Float("Top", [](TQRPrintableSize* s, double v) { s->SetValue(TQRSizeValue::Top, v); },
               [](TQRPrintableSize* s) { return double(s->Top()); })
        .Float("Width", [](TQRPrintableSize* s, double v) { s->SetValue(TQRSizeValue::Width, v); },
               [](TQRPrintableSize* s) { return double(s->Width()); });
    // "Height" and "Length" are two names for one value: both set TQRBandValue::Length and both
    // read Length() back. A band size set with "Height" 20 thus also reads 20 under "Length" in
    // the same unit, and a description that holds both should give them the same number.
    RegisterPropertyClass<TQRBandSize>("TQRBandSize")
        .Binary("Values", [](TQRBandSize* s, const QByteArray& v) { readValues(s, v); }, writeValues)
        .Float("Height", [](TQRBandSize* s, double v) { s->SetValue(TQRBandValue::Length, v); }, [](TQRBandSize* s) { return double(s->Length()); })
        .Float("Length", [](TQRBandSize* s, double v) { s->SetValue(TQRBandValue::Length, v); }, [](TQRBandSize* s) { return double(s->Length()); })
        .Float("Width", [](TQRBandSize* s, double v) { s->SetValue(TQRBandValue::Width, v); }, [](TQRBandSize* s) { return double(s->Width()); });
    // The registration is kept in a variable because the page's lengths are added to it by the
    // loop further down, after the chained entries.
    auto page = RegisterPropertyClass<TQRPage>("TQRPage");
    page.Binary("Values", [](TQRPage* p, const QByteArray& v) { readValues(p, v); }, writeValues)
        .Enum<TQRPaperSize>("PaperSize", QRPaperSizeNames(), [](TQRPage* p, TQRPaperSize v) { p->SetPaperSize(v); }, false,
                            [](TQRPage* p) { return p->GetPaperSize(); })
        .Enum<TPrinterOrientation>("Orientation", orientations, [](TQRPage* p, TPrinterOrientation v) { p->SetOrientation(v); },
                                   false, [](TQRPage* p) { return p->Orientation(); })
        .Int("Columns", [](TQRPage* p, int v) { p->SetColumns(v); }, [](TQRPage* p) { return p->Columns(); })
        .Bool("Ruler", [](TQRPage* p, bool v) { p->SetRuler(v); }, [](TQRPage* p) { return p->GetRuler(); })
        .BoolField("Continuous", &TQRPage::Continuous)
        .Enum<TQRPrintOrder>("PrintOrder",
                             {{"ColByCol", TQRPrintOrder::ColByCol}, {"RowByRow", TQRPrintOrder::RowByRow}},
                             [](TQRPage* p, TQRPrintOrder v) { p->SetPrintOrder(v); }, false,
                             [](TQRPage* p) { return p->PrintOrder(); });
    // The order here is a contract with TQRPage: each name's position is the index handed to
    // SetValue and GetValue. It is neither alphabetical nor grouped by side, and sorting it would
    // make, say, a stored top margin land in another length. The loop's limit of 7 has to follow
    // the number of names.
    const char* const pageLengths[] = {"BottomMargin", "Length", "TopMargin", "Width", "LeftMargin", "RightMargin", "ColumnSpace"};
    // Both lambdas capture i by value, since they are called long after the loop has ended. For
    // "LeftMargin" i is 4, so a stored 10 becomes SetValue(4, 10) and reading back asks for
    // GetValue(4).
    for (int i = 0; i < 7; ++i)
        page.Float(pageLengths[i], [i](TQRPage* p, double v) { p->SetValue(i, v); }, [i](TQRPage* p) { return double(p->GetValue(i)); });

    // These switches go through setters and getters of the bands object, so the object decides
    // what turning one on does and what it answers when read. They belong to the report as a
    // whole, while the bands themselves are registered as components of their own in
    // registerBands.
    RegisterPropertyClass<TRororAvuBands>("TRororAvuBands")
        .Bool("HasTitle", [](TRororAvuBands* b, bool v) { b->SetHasTitle(v); }, [](TRororAvuBands* b) { return b->HasTitle(); })
        .Bool("HasPageHeader", [](TRororAvuBands* b, bool v) { b->SetHasPageHeader(v); },
              [](TRororAvuBands* b) { return b->HasPageHeader(); })
        .Bool("HasColumnHeader", [](TRororAvuBands* b, bool v) { b->SetHasColumnHeader(v); },
              [](TRororAvuBands* b) { return b->HasColumnHeader(); })
        .Bool("HasDetail", [](TRororAvuBands* b, bool v) { b->SetHasDetail(v); }, [](TRororAvuBands* b) { return b->HasDetail(); })
        .Bool("HasPageFooter", [](TRororAvuBands* b, bool v) { b->SetHasPageFooter(v); },
              [](TRororAvuBands* b) { return b->HasPageFooter(); })
        .Bool("HasSummary", [](TRororAvuBands* b, bool v) { b->SetHasSummary(v); }, [](TRororAvuBands* b) { return b->HasSummary(); });

    // All of these are bound to the fields directly, so no setter runs and no range is checked
    // when a value is loaded: a FirstPage above LastPage is stored as it stands. Code that uses
    // the settings has to cope with such values. The report's own settings class below names this
    // one as its parent and adds a single entry.
    RegisterPropertyClass<TQRPrinterSettings>("TQRPrinterSettings")
        .IntField("Copies", &TQRPrinterSettings::FCopies)
        .EnumField<TQRBin>("OutputBin", bins(), &TQRPrinterSettings::FOutputBin)
        .BoolField("Duplex", &TQRPrinterSettings::FDuplex)
        .IntField("FirstPage", &TQRPrinterSettings::FFirstPage)
        .IntField("LastPage", &TQRPrinterSettings::FLastPage)
        .BoolField("UseStandardprinter", &TQRPrinterSettings::FUseStandardPrinter)
        .BoolField("UseCustomBinCode", &TQRPrinterSettings::FUseCustomBinCode)
        .IntField("CustomBinCode", &TQRPrinterSettings::FCustomBinCode)
        .IntField("ExtendedDuplex", &TQRPrinterSettings::FExtendedDuplex)
        .BoolField("UseCustomPaperCode", &TQRPrinterSettings::FUseCustomPaperCode)
        .IntField("CustomPaperCode", &TQRPrinterSettings::FCustomPaperCode)
        .IntField("MemoryLimit", &TQRPrinterSettings::FMemoryLimit)
        .IntField("PrintQuality", &TQRPrinterSettings::FPrintQuality)
        .IntField("Collate", &TQRPrinterSettings::FCollate)
        .IntField("ColorOption", &TQRPrinterSettings::FColorOption);
    // The report's settings keep their metafile switch in a field of their own, which the
    // preview entry points read.
    PublishedProperties<TRororAvuPrinterSettings>(ClassRegistry::Register("TRororAvuPrinterSettings", "TQRPrinterSettings", nullptr))
        .BoolField("PrintMetaFile", &TRororAvuPrinterSettings::FPrintMetaFile);
}

// Registers the report classes from the base down: the panel, the custom report with what all
// reports publish, then the two report classes that can be placed, and last the preview
// controller. The panel is registered here but is also the parent of TQRCustomBand, so changes to
// its entries reach the bands as well.
void registerReport()
{
    // The report places its bands itself, so a panel's alignment is the designer's only.
    PublishedProperties<TQRBasePanel>(ClassRegistry::Register("TQRBasePanel", "TCustomControl", nullptr))
        .Object("Frame", "TQRFrame", [](TQRBasePanel* p) { return p->Frame(); })
        .Ignored("Align");

    // What every report publishes (the abstract report no more than this).
    PublishedProperties<TCustomRororAvu>(ClassRegistry::Register("TCustomRororAvu", "TQRBasePanel", nullptr))
        .Object("Page", "TQRPage", [](TCustomRororAvu* r) { return r->Page(); })
        .Object("Bands", "TRororAvuBands", [](TCustomRororAvu* r) { return r->Bands(); })
        .Object("PrinterSettings", "TRororAvuPrinterSettings", [](TCustomRororAvu* r) { return r->PrinterSettings(); })
        .Object("Description", "TStrings", [](TCustomRororAvu* r) { return r->Description(); },
                [](TCustomRororAvu* r, TObject* v) {
                    // The registry hands over a plain TObject, so its class is tested first. A
                    // null pointer or an object that is not a string list fails the cast, and the
                    // report then keeps the description it had.
                    if (auto* lines = dynamic_cast<TStrings*>(v))
                        r->SetDescription(lines);
                })
        .Object("Functions", "TQREvEnvironment", [](TCustomRororAvu* r) { return r->Functions(); })
        .Enum<TQRUnit>("Units", units, [](TCustomRororAvu* r, TQRUnit v) { r->SetUnits(v); }, false,
                       [](TCustomRororAvu* r) { return r->Units(); })
        .Int("Zoom", [](TCustomRororAvu* r, int v) { r->SetZoom(v); }, [](TCustomRororAvu* r) { return r->Zoom(); })
        .StrField("ReportTitle", &TCustomRororAvu::ReportTitle)
        .Bool("PrintIfEmpty", [](TCustomRororAvu* r, bool v) { r->SetPrintIfEmpty(v); },
              [](TCustomRororAvu* r) { return r->PrintIfEmpty(); })
        .BoolField("ShowingPreview", &TCustomRororAvu::ShowingPreview)
        .Set<TQRReportOption>("Options", reportOptions, [](TCustomRororAvu* r, TQRReportOptions v) { r->Options = v; },
                              [](TCustomRororAvu* r) { return r->Options; })
        .HandlerField<TQRAfterPrintEvent>("AfterPrint", &TCustomRororAvu::AfterPrint)
        .HandlerField<TQRAfterPreviewEvent>("AfterPreview", &TCustomRororAvu::AfterPreview)
        .HandlerField<TQRReportBeforePrintEvent>("BeforePrint", &TCustomRororAvu::BeforePrint)
        .HandlerField<TQRNotifyEvent>("OnStartPage", &TCustomRororAvu::OnStartPage)
        .HandlerField<TQRNotifyEvent>("OnEndPage", &TCustomRororAvu::OnEndPage)
        .HandlerField<TNotifyEvent>("OnPreview", &TCustomRororAvu::OnPreview)
        .HandlerField<TQRAfterPreviewEvent>("OnPreviewShowing", &TCustomRororAvu::OnPreviewShowing);

    // This registration passes a function that makes the report with the given owner, where the
    // base classes above pass nullptr and so only lend their entries to descendants.
    ClassInfo& report = ClassRegistry::Register("TRororAvu", "TCustomRororAvu",
                                                [](TComponent* owner) -> TComponent* { return new TRororAvu(owner); });
    // Entries with a setter, such as PreviewWidth and DataSet, let the report react to the value,
    // while those bound to a field only store it. A plain field that later needs checking must
    // change its entry here too, or loading will go round the new setter. DataSet and
    // PreviewController refer to other components instead of holding objects of the report's own,
    // which is why they are Reference entries and Page or Bands are Object entries.
    PublishedProperties<TRororAvu>(report)
        .StrField("BackImageControl", &TRororAvu::BackImageControl)
        .BoolField("ShowProgress", &TRororAvu::ShowProgress)
        .BoolField("SnapToGrid", &TRororAvu::SnapToGrid)
        .ColorField("BackgroundColor", &TRororAvu::BackgroundColor)
        .EnumField<TFormStyle>("PrevFormStyle", formStyles, &TRororAvu::PrevFormStyle)
        .EnumField<TWindowState>("PreviewInitialState", windowStates, &TRororAvu::PreviewInitialState)
        // A size not positive reads as 500, the window's own.
        .Int("PreviewWidth", [](TRororAvu* r, int v) { r->SetPreviewWidth(v); }, [](TRororAvu* r) { return r->PreviewWidth(); })
        .Int("PreviewHeight", [](TRororAvu* r, int v) { r->SetPreviewHeight(v); }, [](TRororAvu* r) { return r->PreviewHeight(); })
        .IntField("PreviewLeft", &TRororAvu::PreviewLeft)
        .IntField("PreviewTop", &TRororAvu::PreviewTop)
        .BoolField("PrevShowThumbs", &TRororAvu::PrevShowThumbs)
        .BoolField("PrevShowSearch", &TRororAvu::PrevShowSearch)
        .EnumField<TQRZoomState>("PrevInitialZoom", zoomStates, &TRororAvu::PrevInitialZoom)
        .EnumField<TPrevSaveType>("PreviewDefaultSaveType", saveTypes, &TRororAvu::PreviewDefaultSaveType)
        .IntField("PagesInPreview", &TRororAvu::PagesInPreview)
        .BoolField("StartNewPageInComposite", &TRororAvu::StartNewPageInComposite)
        .BoolField("CreateInBGThread", &TRororAvu::CreateInBGThread)
        .Reference<TDataSet>("DataSet", [](TRororAvu* r, TDataSet* v) { r->SetDataSet(v); },
                             [](TRororAvu* r) { return r->DataSet(); }, "a data set")
        .Reference<TQRPreviewController>("PreviewController",
                                         [](TRororAvu* r, TQRPreviewController* v) { r->SetPreviewController(v); },
                                         [](TRororAvu* r) { return r->PreviewController(); }, "a preview controller")
        .HandlerField<TQROnNeedDataEvent>("OnNeedData", &TRororAvu::OnNeedData)
        .HandlerField<TQRPrinterSettingsEvent>("OnGetPrinterSettings", &TRororAvu::OnGetPrinterSettings)
        .HandlerField<TQRPrinterSettingsEvent>("OnApplyPrinterSettings", &TRororAvu::OnApplyPrinterSettings)
        .HandlerField<TQRPreviewXEvent>("OnPrevXEvent", &TRororAvu::OnPrevXEvent)
        .HandlerField<TQRStandPrevEvent>("OnStandPrevEvent", &TRororAvu::OnStandPrevEvent)
        .HandlerField<TQRStandPrevMouseEvent>("onStandPrevMouseEvent", &TRororAvu::onStandPrevMouseEvent)
        .HandlerField<TQRExportEvent>("OnExport", &TRororAvu::OnExport);
    // This class stands beside TRororAvu, not below it. The entries added just above, such as
    // DataSet, OnNeedData and the preview window's settings, therefore do not apply to it.
    RegisterComponentClass<TQuickAbstractRep>("TQuickAbstractRep", "TCustomRororAvu");

    // Everything here is a plain field, so loading a controller has no side effects. Several
    // settings match one of the report's under another name: the report's PreviewInitialState is
    // PrevInitState here, and its PreviewDefaultSaveType is PrevDefaultSaveType. Entries cannot be
    // carried from one to the other by name, although the value texts are the same.
    RegisterComponentClass<TQRPreviewController>("TQRPreviewController", "TComponent")
        .BoolField("ShowMinimise", &TQRPreviewController::ShowMinimise)
        .BoolField("ShowMaximise", &TQRPreviewController::ShowMaximise)
        .BoolField("ShowSysMenu", &TQRPreviewController::ShowSysMenu)
        .BoolField("ShowSaveReportButton", &TQRPreviewController::ShowSaveReportButton)
        .BoolField("ShowLoadReportButton", &TQRPreviewController::ShowLoadReportButton)
        .BoolField("ShowPrintButton", &TQRPreviewController::ShowPrintButton)
        .BoolField("ShowPrintSetupButton", &TQRPreviewController::ShowPrintSetupButton)
        .BoolField("ShowFindButton", &TQRPreviewController::ShowFindButton)
        .BoolField("ShowCopyButton", &TQRPreviewController::ShowCopyButton)
        .BoolField("ShowGotoButton", &TQRPreviewController::ShowGotoButton)
        .BoolField("ShowZoomFitButton", &TQRPreviewController::ShowZoomFitButton)
        .BoolField("ShowZoom100Button", &TQRPreviewController::ShowZoom100Button)
        .BoolField("ShowZoomToWidthButton", &TQRPreviewController::ShowZoomToWidthButton)
        .BoolField("ShowCancelButton", &TQRPreviewController::ShowCancelButton)
        .BoolField("ShowZoomPickButton", &TQRPreviewController::ShowZoomPickButton)
        .BoolField("ShowFirstButton", &TQRPreviewController::ShowFirstButton)
        .BoolField("ShowNextButton", &TQRPreviewController::ShowNextButton)
        .BoolField("ShowPrevButton", &TQRPreviewController::ShowPrevButton)
        .BoolField("ShowLastButton", &TQRPreviewController::ShowLastButton)
        .BoolField("ShowThumbs", &TQRPreviewController::ShowThumbs)
        .IntField("PagesInPreview", &TQRPreviewController::PagesInPreview)
        .IntField("prevInitWidth", &TQRPreviewController::prevInitWidth)
        .IntField("prevInitHeight", &TQRPreviewController::prevInitHeight)
        .IntField("PrevInitLeft", &TQRPreviewController::PrevInitLeft)
        .IntField("PrevInitTop", &TQRPreviewController::PrevInitTop)
        .EnumField<TPrevSaveType>("PrevDefaultSaveType", saveTypes, &TQRPreviewController::PrevDefaultSaveType)
        .EnumField<TFormStyle>("PrevWindowStyle", formStyles, &TQRPreviewController::PrevWindowStyle)
        .EnumField<TWindowState>("PrevInitState", windowStates, &TQRPreviewController::PrevInitState)
        .EnumField<TQRZoomState>("PrevInitZoom", zoomStates, &TQRPreviewController::PrevInitZoom);
}

void registerBands()
{
    // The common band class has no making function, so a description has to name one of the
    // concrete classes below, which take their shared entries from here through the parent name.
    ClassInfo& band = ClassRegistry::Register("TQRCustomBand", "TQRBasePanel", nullptr);
    // Layout switches go through setters, while the two print events are stored in fields.
    // LinkBand takes any band class, as its type is the common TQRCustomBand.
    PublishedProperties<TQRCustomBand>(band)
        .Enum<TQRBandType>("BandType", bandTypes, [](TQRCustomBand* b, TQRBandType v) { b->SetBandType(v); }, false,
                           [](TQRCustomBand* b) { return b->BandType(); })
        .Object("Size", "TQRBandSize", [](TQRCustomBand* b) { return b->Size(); })
        .Bool("AlignToBottom", [](TQRCustomBand* b, bool v) { b->SetAlignToBottom(v); }, [](TQRCustomBand* b) { return b->AlignToBottom(); })
        .Bool("ForceNewColumn", [](TQRCustomBand* b, bool v) { b->SetForceNewColumn(v); }, [](TQRCustomBand* b) { return b->ForceNewColumn(); })
        .Bool("ForceNewPage", [](TQRCustomBand* b, bool v) { b->SetForceNewPage(v); }, [](TQRCustomBand* b) { return b->ForceNewPage(); })
        .Bool("TransparentBand", [](TQRCustomBand* b, bool v) { b->SetTransparentBand(v); },
              [](TQRCustomBand* b) { return b->TransparentBand(); })
        .Bool("PreCaluculateBandHeight", [](TQRCustomBand* b, bool v) { b->SetPreCaluculateBandHeight(v); },
              [](TQRCustomBand* b) { return b->PreCaluculateBandHeight(); })
        .Bool("KeepOnOnePage", [](TQRCustomBand* b, bool v) { b->SetKeepOnOnePage(v); }, [](TQRCustomBand* b) { return b->KeepOnOnePage(); })
        // A child band is a component of its own in the description, which names its parent.
        .Ignored("HasChild")
        .HandlerField<TQRBandBeforePrintEvent>("BeforePrint", &TQRCustomBand::BeforePrint)
        .HandlerField<TQRBandAfterPrintEvent>("AfterPrint", &TQRCustomBand::AfterPrint)
        .Reference<TQRCustomBand>("LinkBand", [](TQRCustomBand* b, TQRCustomBand* v) { b->SetLinkBand(v); },
                                  [](TQRCustomBand* b) { return b->LinkBand(); }, "a band");
    RegisterComponentClass<TQRBand>("TQRBand", "TQRCustomBand");
    // Printing on request only, so its one published switch always reads false.
    RegisterComponentClass<TQRWildBand>("TQRWildBand", "TQRCustomBand")
        .Bool("PrintNow", [](TQRWildBand* b, bool v) { b->SetPrintNow(v); }, [](TQRWildBand* b) { return b->PrintNow(); });

    // The tie between a child band and its parent is loaded from this side, through ParentBand,
    // which is why the parent's HasChild can be passed over. PrintOrder here has nothing to do
    // with the page's property of that name: it has its own type and its own three texts.
    RegisterComponentClass<TQRChildBand>("TQRChildBand", "TQRCustomBand")
        .Enum<TCBPrintOrder>("PrintOrder",
                             {{"cboBeforeParent", cboBeforeParent}, {"cboAfterParent", cboAfterParent},
                              {"cboBeforeAndAfter", cboBeforeAndAfter}},
                             [](TQRChildBand* b, TCBPrintOrder v) { b->SetPrintOrder(v); }, false,
                             [](TQRChildBand* b) { return b->PrintOrder(); })
        .Reference<TQRCustomBand>("ParentBand", [](TQRChildBand* b, TQRCustomBand* v) { b->SetParentBand(v); },
                                  [](TQRChildBand* b) { return b->ParentBand(); }, "a band");

    // FooterBand accepts only a band, but Master is typed as a plain TComponent, so any component
    // passes at this level and SetMaster has to deal with whatever it is given.
    RegisterComponentClass<TQRGroup>("TQRGroup", "TQRCustomBand")
        .Str("Expression", [](TQRGroup* g, const UnicodeString& v) { g->SetExpression(v); }, [](TQRGroup* g) { return g->Expression(); })
        .Bool("ReprintOnNewPage", [](TQRGroup* g, bool v) { g->SetReprintOnNewPage(v); }, [](TQRGroup* g) { return g->ReprintOnNewPage(); })
        .Reference<TQRCustomBand>("FooterBand", [](TQRGroup* g, TQRCustomBand* v) { g->SetFooterBand(v); },
                                  [](TQRGroup* g) { return g->FooterBand(); }, "a band")
        .Reference<TComponent>("Master", [](TQRGroup* g, TComponent* v) { g->SetMaster(v); }, [](TQRGroup* g) { return g->Master(); });
}

// Registers the common part of the printable controls with no making function. Frame, Size and the
// alignment entries go through the control, while the spreadsheet and export choices and
// ActiveInPreview are stored directly in fields.
void registerPrintableBase()
{
    // Shapes, images and the text controls name this class as their parent.
    PublishedProperties<TQRPrintable>(ClassRegistry::Register("TQRPrintable", "TCustomControl", nullptr))
        .Object("Frame", "TQRFrame", [](TQRPrintable* p) { return p->Frame(); })
        .Object("Size", "TQRPrintableSize", [](TQRPrintable* p) { return p->Size(); })
        .Enum<TAlignment>("Alignment", AlignmentNames, [](TQRPrintable* p, TAlignment v) { p->SetAlignment(v); }, false,
                          [](TQRPrintable* p) { return p->Alignment(); })
        .Bool("AlignToBand", [](TQRPrintable* p, bool v) { p->SetAlignToBand(v); }, [](TQRPrintable* p) { return p->AlignToBand(); })
        .Bool("Transparent", [](TQRPrintable* p, bool v) { p->SetTransparent(v); }, [](TQRPrintable* p) { return p->Transparent(); })
        .IntField("XLColumn", &TQRPrintable::XLColumn)
        .EnumField<TXLNumFormat>("XLNumFormat", numberFormats, &TQRPrintable::XLNumFormat)
        .EnumField<TExportType>("ExportAs", {{"exptText", exptText}, {"exptNumeric", exptNumeric}, {"exptFormula", exptFormula}},
                                &TQRPrintable::ExportAs)
        .BoolField("ActiveInPreview", &TQRPrintable::ActiveInPreview);
}

} // namespace

// Builds a new list at each call from the fixed name array, so a caller may change its copy
// freely. As that array holds only constants, the function does not depend on the order of static
// initialisation, unlike the tables kept as vectors.
std::vector<std::pair<const char*, TQRPaperSize>> QRPaperSizeNames()
{
    std::vector<std::pair<const char*, TQRPaperSize>> names;
    // As with the bins, the position is the value: i = 9 gives "A4" with TQRPaperSize(9). A new
    // paper size must get its name at the same position in the array as in the enumeration.
    for (int i = 0; i < QRPaperSizeCount; ++i)
        names.emplace_back(paperNames[i], TQRPaperSize(i));
    return names;
}

// The one entry point for the classes above. The order puts parents and nested classes first: the
// holders come before the components that name them, and registerReport comes before registerBands
// because it registers TQRBasePanel, the parent of the bands. Keep that order when adding a step.
void RegisterReportModelClasses()
{
    registerHolders();
    registerReport();
    registerBands();
    registerPrintableBase();
}
