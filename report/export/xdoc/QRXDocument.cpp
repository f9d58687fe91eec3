/*
 * Holds a report as an XML tree and carries it from loading or building to viewing, searching,
 * printing and saving. The string, file and stream loaders parse into a separate candidate tree,
 * and that tree replaces the current one only after its header has been read. A running report
 * instead starts from an empty document and hands over its pages one at a time. The page nodes are
 * cached, so code that changes the tree must also drop that cache. Viewing works through one
 * preview interface shared by the whole unit, which is created before the drawing and deleted when
 * the viewing call ends.
 */
#include "report/export/xdoc/QRXDocument.h"

#include "report/export/xdoc/QRXDocumentFilter.h"
#include "report/export/xdoc/QRXMLPreviewInterface.h"
#include "report/export/xdoc/QRXStandardViewer.h"

#include "report/core/QRCompositeReport.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/device/QRPrinterSettings.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/rtl/CodePage.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QRXDocumentUnit {
// An inch has 25.4 mm, so at 96 pixels per inch one millimetre is about 3.78 pixels, and a page
// 210 mm wide takes about 794.
double mmToPix = 96 / 25.4;
} // namespace QRXDocumentUnit

namespace {

// Owned by this unit: makePreviewInterface creates the object and freePreviewInterface deletes it.
// It is null between viewings, so acceptPage and FinishReport test it before each call.
TQRXMLPreviewInterface* currentInterface = nullptr;

const UnicodeString kHeader = QStringLiteral("Header");
const UnicodeString kPage = QStringLiteral("Page");

} // namespace

TQRXMLPreviewInterface* CurrentXMLPreviewInterface()
{
    return currentInterface;
}

TQRXMLPreviewInterfaceClass QRXMLPreviewInterfaceBaseClass()
{
    // The function makes the plain base interface, the same kind makePreviewInterface falls back
    // on.
    return {QStringLiteral("TQRXMLPreviewInterface"),
            [](TComponent* Owner) -> TComponent* { return new TQRXMLPreviewInterface(Owner); }};
}

void StartXMLReportDocuments()
{
    // Works on a copy of the registered services and changes two entries, so the other services
    // are handed back as they were.
    TQRExportServices services = QRExportServices();
    services.CreateXDocument = [](TComponent* Owner) -> TComponent* { return new TQRXDocument(Owner); };
    services.XMLStandardPreviewInterface = QRXMLStandardPreviewInterfaceClass();
    RegisterExportServices(services);
}

// The value is written only on success, so a caller's variable keeps its content when the text is
// refused. "12,5" gives 12.5, while "1,234.5" becomes "1.234.5" and is refused, because the number
// ends before the text does.
bool ReadDocumentNumber(const UnicodeString& text, Extended* value)
{
    // Documents written under a decimal-comma locale still read.
    const QByteArray bytes = Trim(text).replace(u',', u'.').toLatin1();
    // Plain decimal numbers only: no hexadecimal, infinity or not-a-number spellings.
    if (bytes.isEmpty() ||
        std::any_of(bytes.begin(), bytes.end(), [](char c) { return !std::strchr("0123456789+-.eE", c); }))
        return false;
    const char* end = nullptr;
    const long double v = CStrToLongDouble(bytes.constData(), &end);
    // The whole text must have been used up. The cast catches numbers such as 1e400, which a long
    // double may hold but a double cannot.
    if (end != bytes.constData() + bytes.size() || !std::isfinite(double(v)))
        return false;
    *value = v;
    return true;
}

QByteArray DecodeHexText(const UnicodeString& text)
{
    // "4A6" gives one byte: 4 waits in high, A completes it as 4 * 16 + 10 = 74, and the 6 finds
    // no partner.
    QByteArray out;
    out.reserve(text.size() / 2);
    // The first digit of a pair waits here; -1 means that none is waiting, since 0 is a valid
    // digit.
    int high = -1;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        // A skipped character leaves high alone, so a pair may be split by spaces or line breaks.
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            out.append(char(high * 16 + digit));
            high = -1;
        }
    }
    return out;
}

TQRXDocument::TQRXDocument(TComponent* AOwner) : TComponent(AOwner)
{
    QRXDocumentUnit::mmToPix = 96 / 25.4;
    currentInterface = nullptr;
}

TQRXDocument::~TQRXDocument()
{
    ClearLists();
}

// The lists own their entries, so this also ends the life of the index entries that FindText
// handed out as objects. The hints are not touched and outlast a change of document.
void TQRXDocument::ClearLists()
{
    FPageItems.clear();
    FPageBands.clear();
    FTextindex.clear();
}

void TQRXDocument::ClearTextIndex()
{
    FTextindex.clear();
}

void TQRXDocument::SetRororavu(TCustomRororAvu* report)
{
    if (!report)
        throw EQRError(QStringLiteral("Cannot assign a nil Rororavu property"));
    SetReference(FCurrentQR, report);
}

void TQRXDocument::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != opRemove)
        return;
    // A report freed first leaves no pointer behind: the document's events and page range read
    // it later.
    if (component == FCurrentQR)
        FCurrentQR = nullptr;
    // Tested separately from the field above because after ExternalLoadFromFile both fields point
    // to the same report. Once this one is null, the next external load makes a new report.
    if (component == FOwnReport)
        FOwnReport = nullptr;
}

void TQRXDocument::SetFPOrientation(TPrinterOrientation value)
{
    // Print reads FOrientation. A document loaded later may overwrite that field from its
    // Orientation element, while FPOrientation keeps the value set here.
    FPOrientation = value;
    FOrientation = value;
}

void TQRXDocument::AddHint(const UnicodeString& controlName, const UnicodeString& hintText)
{
    // Duplicates are not looked for. GetHint returns the first match, so a second hint added for
    // the same name is stored but not found.
    auto item = std::make_unique<THintItem>();
    item->controlID = controlName;
    item->hint = hintText;
    FHintlist.push_back(std::move(item));
}

UnicodeString TQRXDocument::GetHint(const UnicodeString& cName) const
{
    for (const auto& item : FHintlist)
        if (item->controlID == cName)
            return item->hint;
    // An unknown name gives an empty text, the same answer as a hint that is itself empty.
    return {};
}

// ---- loading -----------------------------------------------------------------------------

bool TQRXDocument::readQXDDocument(TXMLDocument& candidate)
{
    const TXMLNode root = candidate.DocumentElement();
    const TXMLNode header = root.FirstElement(kHeader);
    if (!header.Assigned())
        return false;
    // Sizes are read into locals and reach the fields only after both have proved to be numbers,
    // so a refused document does not disturb the page size of the current one.
    Extended width = 0, height = 0;
    UnicodeString text;
    if (!header.GetAttribute(QStringLiteral("Pagewidth"), &text) || !ReadDocumentNumber(text, &width))
        return false;
    if (!header.GetAttribute(QStringLiteral("Pageheight"), &text) || !ReadDocumentNumber(text, &height))
        return false;
    UnicodeString paper;
    if (!header.GetAttribute(QStringLiteral("PaperName"), &paper))
        paper = QStringLiteral("Unknown");
    FPagewidth = width;
    FPageheight = height;
    FPapername = paper;
    // Without this element the former orientation stays. Letter case and surrounding blanks do not
    // matter, and any text other than "portrait" counts as landscape.
    const TXMLNode orientation = root.FirstElement(QStringLiteral("Orientation"));
    if (orientation.Assigned())
        FOrientation = SameText(Trim(orientation.Text()), QStringLiteral("portrait")) ? poPortrait : poLandscape;
    return true;
}

bool TQRXDocument::adopt(TXMLDocument& candidate)
{
    // A document is taken only when its header reads; until then the loaded one stays.
    if (!readQXDDocument(candidate))
        return false;
    // After the swap the candidate holds the old tree, which is released together with the
    // caller's local variable.
    FDomDocument.Swap(candidate);
    // The cached nodes belong to the old tree, so the cache must be dropped before pages() is
    // asked for the new count.
    pagesKnown_ = false;
    FPagecount = int(pages().size());
    FDocumentLoaded = true;
    // The range covers the whole document, counted from 1; a document without pages gets 1 to 0.
    FirstPage = 1;
    LastPage = FPagecount;
    ClearLists();
    return true;
}

bool TQRXDocument::loaded(TXMLDocument& candidate, bool parsed)
{
    // The string, file and byte loaders all end here, so LoadError is set or cleared in one place:
    // the parser's message for broken XML, a fixed one for XML without a usable header.
    if (!parsed) {
        LoadError = candidate.ParseError();
        return false;
    }
    if (!adopt(candidate)) {
        LoadError = QStringLiteral("not an XML report document: no header with the page's width and height");
        return false;
    }
    LoadError.clear();
    return true;
}

bool TQRXDocument::LoadQXDString(const UnicodeString& text)
{
    TXMLDocument candidate;
    return loaded(candidate, candidate.LoadXML(text));
}

bool TQRXDocument::LoadQXDFile(const UnicodeString& filename)
{
    TXMLDocument candidate;
    return loaded(candidate, candidate.LoadFromFile(filename));
}

bool TQRXDocument::LoadFromFile(const UnicodeString& filename)
{
    const bool loaded = LoadQXDFile(filename);
    // LoadQXDFile does the same load without recording a name.
    CurrentFile = loaded ? filename : UnicodeString();
    return loaded;
}

bool TQRXDocument::LoadFromStream(TStream* instream)
{
    if (!instream)
        return false;
    // The position is moved to the start because a stream just written by an export filter stands
    // at its end.
    instream->SetPosition(0);
    // The size is tested before the buffer is allocated, so an oversized stream costs no memory.
    if (instream->Size() > kXMLMaxDocumentBytes) {
        LoadError = XMLDocumentTooLarge();
        return false;
    }
    QByteArray bytes(qsizetype(instream->Size()), Qt::Uninitialized);
    // Read may deliver fewer bytes than asked for. The buffer is cut to that number, since the
    // rest was never initialised.
    bytes.resize(instream->Read(bytes.data(), int(bytes.size())));
    const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    // Only the part before "?>" is searched, so the word "encoding" in the report's own text does
    // not count as a declaration.
    const bool declared = bytes.startsWith("<?xml") && bytes.left(bytes.indexOf("?>")).contains("encoding");
    if (marked || declared) {
        TXMLDocument candidate;
        return loaded(candidate, candidate.LoadFromBytes(bytes));
    }
    // Without a mark or declaration: UTF-8 when the bytes are valid UTF-8, else code page 932.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // hasError has a meaning only after the decoding has run, so the text is decoded first and
    // judged afterwards.
    const UnicodeString asUtf8 = utf8(bytes);
    if (!utf8.hasError())
        return LoadQXDString(asUtf8);
    return LoadQXDString(AnsiToUnicode(bytes.constData(), int(bytes.size())));
}

bool TQRXDocument::ExternalLoadFromFile(const UnicodeString& filename)
{
    if (!LoadFromFile(filename))
        return false;
    // Made once and reused by later loads. It is owned by this document as a component and gives
    // Print and FireEvent a report to ask although none was run.
    if (!FOwnReport)
        FOwnReport = new TCustomRororAvu(this);
    SetReference(FCurrentQR, FOwnReport);
    return true;
}

void TQRXDocument::SetDocumentFile(const UnicodeString& filename)
{
    if (LoadFromFile(filename))
        RenderPage(FCurrentPage);
    // The name is kept even when the load failed; CurrentFile and LoadError tell how it went.
    FDocumentFile = filename;
}

// ---- building ----------------------------------------------------------------------------

void TQRXDocument::InitialiseDoc(const UnicodeString& title, Extended pagewidth, Extended pageheight,
                                 const UnicodeString& papername, const UnicodeString& orient,
                                 const UnicodeString& stylesheetURI)
{
    // The filter writes an empty document as text, which then goes through the normal loading
    // path. The page size and orientation fields are therefore read back from that text, and the
    // page count and lists start afresh.
    TQRXDocumentFilter filter(UnicodeString{});
    filter.XLStyleURL = stylesheetURI;
    filter.Title = title;
    TStringList lines;
    filter.NewDocument(lines, pagewidth, pageheight, papername, orient);
    if (LoadQXDString(lines.Text()))
        FDocumentLoaded = true;
}

void TQRXDocument::acceptPage(const TStrings& plist)
{
    // The delivered lines are a fragment, so they get a declaration and are parsed as a small
    // document of their own.
    UnicodeString text = QStringLiteral("<?xml version=\"1.0\"?>\n");
    for (int i = 0; i < plist.Count(); ++i)
        text += plist.Get(i) + u'\n';
    TXMLDocument small;
    if (!small.LoadXML(text))
        return;
    const std::vector<TXMLNode> delivered = small.GetElementsByTagName(kPage);
    if (delivered.empty() || !FDomDocument.Loaded())
        return;
    // The node belongs to the small document, which ends with this method, so a deep copy is
    // appended. If several Page elements were delivered, only the first is taken.
    FDomDocument.AppendCopy(FDomDocument.DocumentElement(), delivered.front());
    // Dropped before the viewer is told, so that a page it asks for at once is found. For the
    // third page the viewer hears 3, while the index, which counts from 0, gets 2.
    pagesKnown_ = false;
    ++FPagecount;
    LastPage = FPagecount;
    if (currentInterface)
        currentInterface->newpage(FPagecount);
    IndexOnePage(FPagecount - 1);
}

void TQRXDocument::AddPage(TXMLNode pagenode)
{
    // Unlike acceptPage, this neither tells the viewer nor indexes the text nor moves LastPage.
    if (FDomDocument.AppendCopy(FDomDocument.DocumentElement(), pagenode).Assigned())
        ++FPagecount;
    pagesKnown_ = false;
}

void TQRXDocument::FinishReport()
{
    if (currentInterface)
        currentInterface->ReportCompleted(-1);
    FDisplayFinished = true;
}

// ---- viewing -----------------------------------------------------------------------------

TQRXMLPreviewInterface* TQRXDocument::makePreviewInterface()
{
    // Any earlier interface is deleted first, so a pointer kept from a previous call is no longer
    // valid.
    freePreviewInterface();
    // A globally set class takes precedence over the registered standard one.
    const TQRXMLPreviewInterfaceClass& cls =
        GlobalXMLPreviewInterface ? GlobalXMLPreviewInterface : QRExportServices().XMLStandardPreviewInterface;
    TComponent* made = cls ? cls.Create(nullptr) : nullptr;
    currentInterface = dynamic_cast<TQRXMLPreviewInterface*>(made);
    // Reached when no class is set or the made component is of another kind. Deleting null does
    // nothing, so both cases end with the base interface and callers need no null test.
    if (!currentInterface) {
        delete made;
        currentInterface = new TQRXMLPreviewInterface(nullptr);
    }
    return currentInterface;
}

void TQRXDocument::freePreviewInterface()
{
    delete currentInterface;
    currentInterface = nullptr;
}

void TQRXDocument::ViewReport(TComponent* QReport)
{
    viewReport(QReport, false);
}

void TQRXDocument::viewReport(TComponent* QReport, bool modal)
{
    auto* report = dynamic_cast<TCustomRororAvu*>(QReport);
    if (!report)
        return;
    FLoadedFromFile = false;
    SetReference(FCurrentQR, report);
    FTitle = report->ReportTitle;
    TQRXMLPreviewInterface* view = makePreviewInterface();
    FSearchText.clear();
    // Pages are drawn into this control, so it must be that of the new viewer before any drawing
    // starts.
    FImageControl = view->GetImageControl();
    TQRXDocumentFilter filter(UnicodeString{});
    filter.FQRXDocument = this;
    filter.CompressImages = true;
    QRXMLUnit::TextEncoding = UTF8Encoding;
    FDisplayFinished = false;
    FPagecount = 0;
    InitialiseDoc(FTitle, report->Page()->Width(), report->Page()->Length(), QStringLiteral("paper"),
                  QStringLiteral("portrait"), UnicodeString{});
    // The viewer gets the document only after InitialiseDoc has given it a header and page size;
    // its pages follow during the run.
    view->SetDocument(this);
    if (!modal)
        view->Show();
    filter.FSinglePageMode = true;
    report->ShowProgress = FShowprogress;
    try {
        report->ExportToFilter(&filter);
        // A modal viewer cannot wait while the run that fills it goes on in the same thread.
        if (modal)
            view->ShowModal();
    } catch (...) {
        // The shared pointer would otherwise outlive the failed run, and the error still has to
        // reach the caller.
        freePreviewInterface();
        throw;
    }
    freePreviewInterface();
}

void TQRXDocument::ViewReportModal(TComponent* QReport)
{
    viewReport(QReport, true);
}

void TQRXDocument::ViewCompositeReport(TComponent* CReport)
{
    auto* composite = dynamic_cast<TQRCompositeReport*>(CReport);
    if (!composite)
        return;
    // The first report stands for the whole composite when Print reads the page range and
    // FireEvent looks for a handler.
    if (!composite->Reports().empty())
        SetReference(FCurrentQR, composite->Reports().front());
    FTitle = composite->ReportTitle;
    TQRXMLPreviewInterface* view = makePreviewInterface();
    FImageControl = view->GetImageControl();
    TQRXDocumentFilter filter(UnicodeString{});
    filter.CompressImages = true;
    try {
        composite->ExportToFilter(&filter);
    } catch (...) {
        freePreviewInterface();
        throw;
    }
    // The composite is exported completely and then loaded in one piece, instead of page by page.
    // This must happen while the filter exists, since the stream is obtained from it.
    if (filter.Stream() && LoadFromStream(filter.Stream())) {
        view->SetDocument(this);
        RenderPage(FCurrentPage);
        announceComplete(view);
        view->Show();
    }
    freePreviewInterface();
}

void TQRXDocument::ViewDocument(bool modal)
{
    if (!FDocumentLoaded)
        return;
    TQRXMLPreviewInterface* view = makePreviewInterface();
    FImageControl = view->GetImageControl();
    view->SetDocument(this);
    RenderPage(FCurrentPage);
    announceComplete(view);
    if (modal)
        view->ShowModal();
    else
        view->Show();
    freePreviewInterface();
}

void TQRXDocument::announceComplete(TQRXMLPreviewInterface* view)
{
    // A document shown whole is told as a run that delivered every page, so that the viewer's
    // navigation and output commands work on it.
    if (FPagecount > 0)
        view->newpage(FPagecount);
    // A document of five pages sends newpage(5) and then 5 here; an empty one sends only the 0.
    view->ReportCompleted(FPagecount);
}

void TQRXDocument::LoadAndViewXML(const UnicodeString& filename, TStream* inStream, bool modal)
{
    TQRXMLPreviewInterface* view = makePreviewInterface();
    FSearchText.clear();
    FImageControl = view->GetImageControl();
    bool loaded = false;
    // A given stream takes precedence, and the file is not tried when reading the stream fails. If
    // nothing loads, no viewer is shown.
    if (inStream)
        loaded = LoadFromStream(inStream);
    else if (FileExists(filename))
        loaded = LoadFromFile(filename);
    if (loaded) {
        FLoadedFromFile = true;
        view->SetDocument(this);
        RenderPage(FCurrentPage);
        view->ReportCompleted(FPagecount);
        if (modal)
            view->ShowModal();
        else
            view->Show();
    }
    FLoadedFromFile = false;
    freePreviewInterface();
}

bool TQRXDocument::SaveReportAsXML(TComponent* QReport, const UnicodeString& fileName)
{
    auto* report = dynamic_cast<TCustomRororAvu*>(QReport);
    if (!report)
        return false;
    TQRXDocumentFilter filter(UnicodeString{});
    filter.CompressImages = true;
    report->ShowProgress = FShowprogress;
    report->ExportToFilter(&filter);
    // The exported report replaces the document held here before it is saved, so it stays loaded
    // even if writing the file then fails.
    if (!filter.Stream() || !LoadFromStream(filter.Stream()))
        return false;
    return SaveToFile(fileName);
}

// ---- pages and zoom ----------------------------------------------------------------------

const std::vector<TXMLNode>& TQRXDocument::pages()
{
    // The tree is searched only after a change. Code that alters FDomDocument must clear
    // pagesKnown_, or the old nodes would be returned.
    if (!pagesKnown_) {
        pages_ = FDomDocument.GetElementsByTagName(kPage);
        pagesKnown_ = true;
    }
    return pages_;
}

int TQRXDocument::GetPageCount()
{
    return int(pages().size());
}

TXMLNode TQRXDocument::GetPage(int Pagenum)
{
    const std::vector<TXMLNode>& all = pages();
    // The count is refreshed from the tree on each call. With three pages, 0 to 2 are valid, while
    // -1 and 3 give an unassigned node.
    FPagecount = int(all.size());
    if (Pagenum < 0 || Pagenum >= FPagecount)
        return {};
    return all[size_t(Pagenum)];
}

void TQRXDocument::SetCurrentPage(int pagenum)
{
    // Choosing the current page again does not redraw it. FCurrentPage changes after the drawing,
    // so CurrentPage() still gives the old number meanwhile.
    if (pagenum != FCurrentPage) {
        PageHasChanged = true;
        RenderPage(pagenum);
    }
    FCurrentPage = pagenum;
}

void TQRXDocument::SetZoomFactor(Extended value)
{
    // Stored first because the redraw that follows reads it.
    FZoomfactor = value;
    RenderPage(FCurrentPage);
}

void TQRXDocument::ZoomToWidth(int reqWidth)
{
    // A page 210 mm wide takes about 794 pixels at 100 percent, so a requested width of 397 gives
    // a zoom of about 50. The test keeps a missing page size from becoming a division by zero.
    if (FPagewidth > 0)
        SetZoomFactor(reqWidth * 100.0L / (FPagewidth * QRXDocumentUnit::mmToPix));
}

void TQRXDocument::ZoomToHeight(int reqHeight)
{
    if (FPageheight > 0)
        SetZoomFactor(reqHeight * 100.0L / (FPageheight * QRXDocumentUnit::mmToPix));
}

// ---- search and hit testing --------------------------------------------------------------

void TQRXDocument::MakeTextIndex()
{
    // Loading a document empties the index, so this has to run before FindText can find anything
    // in it. Pages taken by acceptPage are indexed as they come.
    ClearTextIndex();
    const int count = GetPageCount();
    for (int pn = 0; pn < count; ++pn)
        IndexOnePage(pn);
}

void TQRXDocument::FindText(const UnicodeString& cText, bool matchCase, TStrings* resList)
{
    if (!resList)
        return;
    const UnicodeString wanted = matchCase ? cText : cText.toLower();
    for (const auto& entry : FTextindex) {
        const UnicodeString text = matchCase ? entry->cText : entry->cText.toLower();
        // An empty search text is contained in every text and so lists the whole index. The text
        // is added in its original case, with a pointer the index still owns.
        if (text.contains(wanted))
            resList->AddObject(entry->cText, entry.get());
    }
}

bool TQRXDocument::GetControlFromPosition(int x, int y, UnicodeString& cName, int& DBRecordNum, UnicodeString& cText)
{
    cName.clear();
    // Runs from the last entry to the first, so where items overlap the one added later wins. The
    // decrement inside the test lets the unsigned counter stop after 0 without wrapping.
    for (size_t i = FPageItems.size(); i-- > 0;) {
        const TPageItem& hit = *FPageItems[i];
        if (!(hit.xpos < x && x < hit.xpos + hit.width && hit.ypos < y && y < hit.ypos + hit.height))
            continue;
        // Several items at one place (the lines of a label): the first that names its control.
        const TPageItem* chosen = &hit;
        for (size_t j = i; j < FPageItems.size(); ++j) {
            const TPageItem& same = *FPageItems[j];
            if (same.xpos != hit.xpos || same.ypos != hit.ypos)
                continue;
            chosen = &same;
            if (!same.controlID.isEmpty())
                break;
        }
        cName = chosen->controlID;
        cText = chosen->cText;
        DBRecordNum = chosen->DBRecord;
        // An item without a control name gives false although its text and record are already
        // filled in. With no item at the point, those two stay as the caller left them.
        return !cName.isEmpty();
    }
    return false;
}

bool TQRXDocument::GetBandFromPosition(int x, int y, UnicodeString& cName, int& DBRecordNum, UnicodeString& cText)
{
    cName.clear();
    for (size_t i = FPageBands.size(); i-- > 0;) {
        // With ypos 200 and height 50, the points from 151 to 199 are inside; the edges themselves
        // do not count.
        const TPageItem& band = *FPageBands[i];
        // A band lies above its reference point.
        if (band.xpos < x && x < band.xpos + band.width && band.ypos - band.height < y && y < band.ypos) {
            cName = band.controlID;
            cText = QStringLiteral("band");
            DBRecordNum = band.DBRecord;
            return true;
        }
    }
    return false;
}

void TQRXDocument::FireEvent(int eventNum, const UnicodeString& cName, const UnicodeString& CText, int rec)
{
    if (FCurrentQR && FCurrentQR->OnPrevXEvent)
        FCurrentQR->OnPrevXEvent(this, eventNum, cName, CText, rec);
}

// ---- output ------------------------------------------------------------------------------

void TQRXDocument::Print(TPrinter* aprinter)
{
    if (!FDocumentLoaded || !aprinter)
        return;
    FPixelsPerX = aprinter->LogPixelsX();
    FPixelsPerY = aprinter->LogPixelsY();
    aprinter->SetOrientation(FOrientation == poPortrait ? poPortrait : poLandscape);
    FZoomfactor = 100;
    // The range set at loading is replaced by that of the report; without a report both are 0,
    // which prints everything.
    FirstPage = FCurrentQR ? FCurrentQR->PrinterSettings()->FFirstPage : 0;
    LastPage = FCurrentQR ? FCurrentQR->PrinterSettings()->FLastPage : 0;
    const int count = GetPageCount();
    // 0 stands for "from the first" and "to the last"; the range is clamped to the document.
    const int first = std::max(1, FirstPage);
    const int last = (LastPage <= 0 || LastPage > count) ? count : LastPage;
    // With five pages, a range of 2 to 9 prints 2 to 5, while 7 to 9 leaves 7 to 5 and returns
    // here, before an empty print job is begun.
    if (first > last)
        return;
    aprinter->BeginDoc();
    // Converts the printer's offset from dots to millimetres: 100 dots at 600 per inch are about
    // 4.2 mm.
    FPrinterOffsetX = FPixelsPerX > 0 ? aprinter->PhysicalOffsetX() * 25.4L / FPixelsPerX : 0;
    FPrinterOffsetY = 0;
    bool printedOne = false;
    for (int i = first - 1; i <= last - 1 && aprinter->Printing(); ++i) {
        // BeginDoc has already opened the first page, so a new one is started only between pages.
        if (printedOne)
            aprinter->NewPage();
        RenderOnePage(i, int(std::nearbyint(FPagewidth)), int(std::nearbyint(FPageheight)), aprinter);
        printedOne = true;
    }
    // A job that was ended during the loop is not ended a second time.
    if (aprinter->Printing())
        aprinter->EndDoc();
    FPrinterOffsetX = 0;
}

bool TQRXDocument::SaveToFile(const UnicodeString& filename)
{
    return FDocumentLoaded && FDomDocument.SaveToFile(filename);
}

void TQRXDocument::SaveToStream(TStream* outstr)
{
    if (!FDocumentLoaded || !outstr)
        return;
    TStringList lines;
    for (const QString& line : FDomDocument.DocumentElement().XML().split(u'\n'))
        lines.Add(line);
    // The encoder takes a list of lines, which is why the text was split. The bytes go to the
    // stream's present position; it is not rewound first.
    const QByteArray bytes = EncodeXMLDocument(lines, DefaultEncoding);
    outstr->WriteBuffer(bytes.constData(), int(bytes.size()));
}
