/*
 * Fills the class registry through which report descriptions are read. RegisterReportFormClasses
 * is the entry point and does its work once per process, calling one registration function per
 * group of classes. The model group is built here in three steps: held objects such as frames,
 * sizes and pages, then reports and bands, then the base of the printable controls. A component
 * entry joins a class name to its parent's name, a factory if the class can be created, and
 * lambdas that apply typed values to the live object. The enum tables turn stored words into the
 * enumerators those lambdas receive.
 */
#include "QRFormClasses.h"

#include "QRBands.h"
#include "QRComponentReference.h"
#include "QRController.h"
#include "QRFrame.h"
#include "RororAvu.h"

#include "platform/gui/ClassRegistry.h"
#include "platform/rtl/Streams.h"

#include <atomic>

void RegisterReportFormClasses()
{
    static std::atomic<bool> registered{false};
    // exchange returns the old value, so the first caller alone goes on and later calls return at
    // once, which keeps this path from registering a class twice.
    if (registered.exchange(true))
        return;
    // The model classes go first because later groups name them as parents: TQRControllerBand, for
    // example, names TQRCustomBand, and TQRPRororavu names TRororAvu.
    RegisterReportModelClasses();
    RegisterTextControlClasses();
    RegisterGraphicControlClasses();
    RegisterDataTextClasses();
    RegisterPreviewControlClasses();
    RegisterExtraReportClasses();
    RegisterRichTextClasses();
    RegisterExtendedControlClasses();
    RegisterGridReportClasses();
    RegisterWebControlClasses();
}

namespace {

// The strings are the words a description uses. Pen styles, band types and number formats keep the
// enumerator's prefix, while units are scoped enumerators and stand without one, as in "MM".
const std::vector<std::pair<const char*, TPenStyle>> penStyles = {
    {"psSolid", psSolid}, {"psDash", psDash}, {"psDot", psDot}, {"psDashDot", psDashDot},
    {"psDashDotDot", psDashDotDot}, {"psClear", psClear}, {"psInsideFrame", psInsideFrame}};
const std::vector<std::pair<const char*, TQRUnit>> units = {
    {"MM", TQRUnit::MM}, {"Inches", TQRUnit::Inches}, {"Pixels", TQRUnit::Pixels},
    {"Characters", TQRUnit::Characters}, {"Native", TQRUnit::Native}};
const std::vector<std::pair<const char*, TQRBandType>> bandTypes = {
    {"rbTitle", rbTitle}, {"rbPageHeader", rbPageHeader}, {"rbDetail", rbDetail}, {"rbPageFooter", rbPageFooter},
    {"rbSummary", rbSummary}, {"rbGroupHeader", rbGroupHeader}, {"rbGroupFooter", rbGroupFooter},
    {"rbSubDetail", rbSubDetail}, {"rbColumnHeader", rbColumnHeader}, {"rbOverlay", rbOverlay}, {"rbWild", rbWild},
    {"rbChild", rbChild}};
const std::vector<std::pair<const char*, TXLNumFormat>> numberFormats = {
    {"nfGeneral", nfGeneral}, {"nfInteger", nfInteger}, {"nfDec2", nfDec2}, {"nfIntRound", nfIntRound},
    {"nfCurrencyNS", nfCurrencyNS}, {"nfCurrency", nfCurrency}, {"nfCurrency2", nfCurrency2},
    {"nfCurrencyDec", nfCurrencyDec}, {"nfCurrencyDec2", nfCurrencyDec2}, {"nfPercent", nfPercent},
    {"nfPercentDec2", nfPercentDec2}, {"nfFraction", nfFraction}, {"nfFraction2", nfFraction2},
    {"nfDate1", nfDate1}, {"nfDate2", nfDate2}, {"nfDate3", nfDate3}, {"nfDate4", nfDate4},
    {"nfTime1", nfTime1}, {"nfTime2", nfTime2}, {"nfTime3", nfTime3}, {"nfTime4", nfTime4},
    {"nfDateTime", nfDateTime}};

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

// Pairs each name with its index cast to TQRPaperSize, so the position in paperNames is the value:
// "Default" gives 0, "Letter" 1 and "A4" 9. Inserting or moving a name shifts the sizes after it.
// Too many names for QRPaperSizeCount fail to compile, but too few compile and leave null pointers
// at the end.
std::vector<std::pair<const char*, TQRPaperSize>> paperSizes()
{
    std::vector<std::pair<const char*, TQRPaperSize>> names;
    for (int i = 0; i < QRPaperSizeCount; ++i)
        names.emplace_back(paperNames[i], TQRPaperSize(i));
    return names;
}

// The stored "Values" of a size holder: its lengths in one binary block.
void readValues(TQRUnitBase* holder, const QByteArray& data)
{
    // ReadValues takes a stream, so the block is copied into one in memory. Taking the holder as
    // TQRUnitBase lets printable sizes, band sizes and pages share this function.
    TMemoryStream stream;
    stream.WriteBuffer(data.constData(), int(data.size()));
    // Writing leaves the position at the end of the data, where ReadValues would find nothing left
    // to read.
    stream.Seek(0, soFromBeginning);
    holder->ReadValues(&stream);
}

// The class table of a component class the description can make, for properties of other kinds.
template <class C>
ClassInfo& RegisterComponentClassInfo(const char* name, const char* parent)
{
    // Gives back the class entry, so that a caller can open the property chain on it with
    // PublishedProperties and then add component references to the same entry.
    return ClassRegistry::Register(name, parent, [](TComponent* owner) -> TComponent* { return new C(owner); });
}

// Registers the objects that components hold as properties. The names entered here are the ones
// later Object calls quote, such as "TQRFrame" for Frame, so both spellings must change together.
// Lengths are set by index through SetValue, and an index has meaning only within its own class: 0
// is Height in a printable size but BottomMargin in a page.
void registerHolders()
{
    RegisterPropertyClass<TQRFrame>("TQRFrame")
        .Color("Color", [](TQRFrame* f, TColor v) { f->SetColor(v); })
        .Enum<TPenStyle>("Style", penStyles, [](TQRFrame* f, TPenStyle v) { f->SetStyle(v); })
        .Int("Width", [](TQRFrame* f, int v) { f->SetWidth(v); })
        .Bool("DrawTop", [](TQRFrame* f, bool v) { f->SetDrawTop(v); })
        .Bool("DrawBottom", [](TQRFrame* f, bool v) { f->SetDrawBottom(v); })
        .Bool("DrawLeft", [](TQRFrame* f, bool v) { f->SetDrawLeft(v); })
        .Bool("DrawRight", [](TQRFrame* f, bool v) { f->SetDrawRight(v); });
    // Lengths one by one are read in the holder's unit; stored layouts carry them in "Values".
    RegisterPropertyClass<TQRPrintableSize>("TQRPrintableSize")
        .Binary("Values", [](TQRPrintableSize* s, const QByteArray& v) { readValues(s, v); })
        .Float("Height", [](TQRPrintableSize* s, double v) { s->SetValue(0, v); },
               [](TQRPrintableSize* s) { return double(s->GetValue(0)); })
        .Float("Left", [](TQRPrintableSize* s, double v) { s->SetValue(1, v); },
               [](TQRPrintableSize* s) { return double(s->GetValue(1)); })
        .Float("Top", [](TQRPrintableSize* s, double v) { s->SetValue(2, v); },
               [](TQRPrintableSize* s) { return double(s->GetValue(2)); })
        .Float("Width", [](TQRPrintableSize* s, double v) { s->SetValue(3, v); },
               [](TQRPrintableSize* s) { return double(s->GetValue(3)); });
    // Height and Length both write index 0, so they are two names for one value, and if a
    // description gives both, the one applied last stays. Width is index 1 here, not 3 as in
    // TQRPrintableSize.
    RegisterPropertyClass<TQRBandSize>("TQRBandSize")
        .Binary("Values", [](TQRBandSize* s, const QByteArray& v) { readValues(s, v); })
        .Float("Height", [](TQRBandSize* s, double v) { s->SetValue(0, v); })
        .Float("Length", [](TQRBandSize* s, double v) { s->SetValue(0, v); })
        .Float("Width", [](TQRBandSize* s, double v) { s->SetValue(1, v); });
    // The page's lengths use indexes 0 to 6, which must agree with the order TQRPage keeps them
    // in. Exchanging 2 and 3, for instance, would load the top margin into the page width.
    RegisterPropertyClass<TQRPage>("TQRPage")
        .Binary("Values", [](TQRPage* p, const QByteArray& v) { readValues(p, v); })
        .Enum<TQRPaperSize>("PaperSize", paperSizes(), [](TQRPage* p, TQRPaperSize v) { p->SetPaperSize(v); })
        .Enum<TPrinterOrientation>("Orientation", {{"poPortrait", poPortrait}, {"poLandscape", poLandscape}},
                                   [](TQRPage* p, TPrinterOrientation v) { p->SetOrientation(v); })
        .Int("Columns", [](TQRPage* p, int v) { p->SetColumns(v); })
        .Bool("Ruler", [](TQRPage* p, bool v) { p->SetRuler(v); })
        .Bool("Continuous", [](TQRPage* p, bool v) { p->Continuous = v; })
        .Enum<TQRPrintOrder>("PrintOrder",
                             {{"ColByCol", TQRPrintOrder::ColByCol}, {"RowByRow", TQRPrintOrder::RowByRow}},
                             [](TQRPage* p, TQRPrintOrder v) { p->SetPrintOrder(v); })
        .Float("BottomMargin", [](TQRPage* p, double v) { p->SetValue(0, v); })
        .Float("Length", [](TQRPage* p, double v) { p->SetValue(1, v); })
        .Float("TopMargin", [](TQRPage* p, double v) { p->SetValue(2, v); })
        .Float("Width", [](TQRPage* p, double v) { p->SetValue(3, v); })
        .Float("LeftMargin", [](TQRPage* p, double v) { p->SetValue(4, v); })
        .Float("RightMargin", [](TQRPage* p, double v) { p->SetValue(5, v); })
        .Float("ColumnSpace", [](TQRPage* p, double v) { p->SetValue(6, v); });
}

// Registers the panel, report and band classes from base to derived. The entries with a null
// factory hold properties for the classes that name them as parent; TRororAvu, TQRBand,
// TQRChildBand and TQRGroup have factories and can be made from a description.
void registerReportAndBands()
{
    PublishedProperties<TQRBasePanel>(ClassRegistry::Register("TQRBasePanel", "TCustomControl", nullptr))
        .Object("Frame", "TQRFrame", [](TQRBasePanel* p) { return p->Frame(); });

    // Page is published through a getter alone, so the nested values go into the page the report
    // already holds; that page must exist before its properties are read.
    PublishedProperties<TCustomRororAvu>(ClassRegistry::Register("TCustomRororAvu", "TQRBasePanel", nullptr))
        .Object("Page", "TQRPage", [](TCustomRororAvu* r) { return r->Page(); })
        .Enum<TQRUnit>("Units", units, [](TCustomRororAvu* r, TQRUnit v) { r->SetUnits(v); })
        .Int("Zoom", [](TCustomRororAvu* r, int v) { r->SetZoom(v); })
        .Str("ReportTitle", [](TCustomRororAvu* r, const UnicodeString& v) { r->ReportTitle = v; })
        .Bool("ShowProgress", [](TCustomRororAvu* r, bool v) { r->ShowProgress = v; })
        .Bool("PrintIfEmpty", [](TCustomRororAvu* r, bool v) { r->SetPrintIfEmpty(v); })
        .Bool("SnapToGrid", [](TCustomRororAvu* r, bool v) { r->SnapToGrid = v; })
        .Color("BackgroundColor", [](TCustomRororAvu* r, TColor v) { r->BackgroundColor = v; })
        .Set<TQuickRepOption>("Options",
                              {{"FirstPageHeader", FirstPageHeader}, {"LastPageFooter", LastPageFooter},
                               {"Compression", Compression}},
                              [](TCustomRororAvu* r, TQuickRepOptions v) { r->Options = v; })
        .Handler<TQRReportBeforePrintEvent>("BeforePrint", [](TCustomRororAvu* r, const TQRReportBeforePrintEvent& e) {
            // The template argument fixes the handler's signature. Bands publish a BeforePrint
            // too, but with TQRBandBeforePrintEvent, so the two handlers are not interchangeable.
            r->BeforePrint = e;
        })
        .Handler<TQRNotifyEvent>("OnStartPage", [](TCustomRororAvu* r, const TQRNotifyEvent& e) { r->OnStartPage = e; })
        .Handler<TQRNotifyEvent>("OnEndPage", [](TCustomRororAvu* r, const TQRNotifyEvent& e) { r->OnEndPage = e; })
        .Handler<TQROnNeedDataEvent>("OnNeedData",
                                     [](TCustomRororAvu* r, const TQROnNeedDataEvent& e) { r->OnNeedData = e; });
    // Adds no properties to those of its parent; the entry is there to make the class creatable.
    RegisterComponentClass<TRororAvu>("TRororAvu", "TCustomRororAvu");

    ClassInfo& band = ClassRegistry::Register("TQRCustomBand", "TQRBasePanel", nullptr);
    PublishedProperties<TQRCustomBand>(band)
        .Enum<TQRBandType>("BandType", bandTypes, [](TQRCustomBand* b, TQRBandType v) { b->SetBandType(v); })
        .Object("Size", "TQRBandSize", [](TQRCustomBand* b) { return b->Size(); })
        .Bool("AlignToBottom", [](TQRCustomBand* b, bool v) { b->SetAlignToBottom(v); })
        .Bool("ForceNewColumn", [](TQRCustomBand* b, bool v) { b->SetForceNewColumn(v); })
        .Bool("ForceNewPage", [](TQRCustomBand* b, bool v) { b->SetForceNewPage(v); })
        .Bool("TransparentBand", [](TQRCustomBand* b, bool v) { b->SetTransparentBand(v); })
        .Bool("PreCaluculateBandHeight", [](TQRCustomBand* b, bool v) { b->SetPreCaluculateBandHeight(v); })
        .Bool("KeepOnOnePage", [](TQRCustomBand* b, bool v) { b->SetKeepOnOnePage(v); })
        // A child band is a component of its own in the description, which names its parent.
        .Ignored("HasChild")
        .Handler<TQRBandBeforePrintEvent>(
            "BeforePrint", [](TQRCustomBand* b, const TQRBandBeforePrintEvent& e) { b->BeforePrint = e; })
        .Handler<TQRBandAfterPrintEvent>(
            "AfterPrint", [](TQRCustomBand* b, const TQRBandAfterPrintEvent& e) { b->AfterPrint = e; });
    RegisterComponentReference<TQRCustomBand, TQRCustomBand>(band, "LinkBand",
                                                      [](TQRCustomBand* b, TQRCustomBand* v) { b->SetLinkBand(v); });
    RegisterComponentClass<TQRBand>("TQRBand", "TQRCustomBand");

    // The entry is kept in a variable because ParentBand is added to it below, whereas TQRBand
    // adds no reference and needs no variable.
    ClassInfo& child = RegisterComponentClassInfo<TQRChildBand>("TQRChildBand", "TQRCustomBand");
    PublishedProperties<TQRChildBand>(child).Enum<TCBPrintOrder>(
        "PrintOrder",
        {{"cboBeforeParent", cboBeforeParent}, {"cboAfterParent", cboAfterParent},
         {"cboBeforeAndAfter", cboBeforeAndAfter}},
        [](TQRChildBand* b, TCBPrintOrder v) { b->SetPrintOrder(v); });
    RegisterComponentReference<TQRChildBand, TQRCustomBand>(child, "ParentBand",
                                                     [](TQRChildBand* b, TQRCustomBand* v) { b->SetParentBand(v); });

    ClassInfo& group = RegisterComponentClassInfo<TQRGroup>("TQRGroup", "TQRCustomBand");
    PublishedProperties<TQRGroup>(group)
        .Str("Expression", [](TQRGroup* g, const UnicodeString& v) { g->SetExpression(v); })
        .Bool("ReprintOnNewPage", [](TQRGroup* g, bool v) { g->SetReprintOnNewPage(v); });
    RegisterComponentReference<TQRGroup, TQRCustomBand>(group, "FooterBand",
                                                 [](TQRGroup* g, TQRCustomBand* v) { g->SetFooterBand(v); });
    // Master is typed TComponent, wider than the band type of FooterBand, so that a component
    // other than a band can be named.
    RegisterComponentReference<TQRGroup, TComponent>(group, "Master", [](TQRGroup* g, TComponent* v) { g->SetMaster(v); });
}

// Publishes what printable controls have in common. Alignment, AlignToBand and Transparent pass a
// getter besides the setter, so their values can also be read back; the plain values after them
// can only be set. The false in Alignment fills the parameter that stands before the getter.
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
        .Int("XLColumn", [](TQRPrintable* p, int v) { p->XLColumn = v; })
        .Enum<TXLNumFormat>("XLNumFormat", numberFormats, [](TQRPrintable* p, TXLNumFormat v) { p->XLNumFormat = v; })
        .Enum<TExportType>("ExportAs",
                           {{"exptText", exptText}, {"exptNumeric", exptNumeric}, {"exptFormula", exptFormula}},
                           [](TQRPrintable* p, TExportType v) { p->ExportAs = v; })
        .Bool("ActiveInPreview", [](TQRPrintable* p, bool v) { p->ActiveInPreview = v; });
}

} // namespace

// Held objects come first, since the reports, bands and printables entered afterwards refer to
// them by class name in their Object properties. The once-only guard sits in the caller,
// RegisterReportFormClasses, so registration should be started from there.
void RegisterReportModelClasses()
{
    registerHolders();
    registerReportAndBands();
    registerPrintableBase();
}
