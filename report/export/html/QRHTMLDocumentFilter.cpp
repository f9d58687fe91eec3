/*
 * Turns the output of a report into absolutely positioned HTML elements, either in one document
 * with the pages stacked or in one file per page. Start fixes the encoding, NewPage opens an
 * anchor or a page file, the text and graphic calls add elements, and EndPage and Finish close the
 * markup. Script lines and style rules gather in side lists and are spliced into the head of
 * finalDoc just before it is encoded. Encoded pages and JPEGs are queued in FPictures and reach
 * their places together when Finish commits them. The options are shared variables, so one
 * filter's settings are seen by every other.
 */
#include "report/export/html/QRHTMLDocumentFilter.h"

#include "report/export/QRExportRunState.h"
#include "report/export/html/QRHTMLFilterEscape.h"

#include "report/controls/QRGrImgCtrl.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRShape.h"
#include "report/controls/QRWebFrames.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/expr/QRDataSet.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/TextMeasure.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace QRHTMLFilterUnit {
UnicodeString PictureDir;
bool MultiPage = false;
bool PageLinks = false;
bool FirstLastLinks = false;
int FinalPage = 0;
bool Concat = false;
int ConcatCount = 1;
int LinkFontSize = 12;
UnicodeString LinkFontName = QStringLiteral("Arial");
TExportTextEncoding TextEncoding = AnsiEncoding;
bool TransparentTextBG = false;

// The constructor calls this, so options set before a filter is created are lost; callers set them
// afterwards. A TextEncoding chosen earlier survives.
void ResetOptions()
{
    PictureDir.clear();
    MultiPage = false;
    PageLinks = false;
    FirstLastLinks = false;
    FinalPage = 0;
    Concat = false;
    ConcatCount = 1;
    LinkFontSize = 12;
    LinkFontName = QStringLiteral("Arial");
    TransparentTextBG = false;
}

TByteEncoding ByteEncoding(TExportTextEncoding Encoding)
{
    switch (Encoding) {
    case AnsiEncoding: return TByteEncoding::CodePage1252;
    case ASCIIEncoding:
    case DefaultEncoding: return TByteEncoding::Ascii;
    case BigEndianUnicodeEncoding: return TByteEncoding::Utf16BE;
    case UnicodeEncoding: return TByteEncoding::Utf16LE;
    case UTF7Encoding: return TByteEncoding::Utf7;
    case UTF8Encoding: return TByteEncoding::Utf8;
    }
    // Reached for a value that no case names, such as a number cast to the enumeration; it falls
    // back to ASCII as DefaultEncoding does.
    return TByteEncoding::Ascii;
}
} // namespace QRHTMLFilterUnit

namespace QRHTMLStrings {
const UnicodeString FirstPage = QStringLiteral("First page");
const UnicodeString PreviousPage = QStringLiteral("Previous page");
const UnicodeString NextPage = QStringLiteral("Next page");
const UnicodeString LastPage = QStringLiteral("Last page");
} // namespace QRHTMLStrings

namespace {

using namespace QRHTMLFilterUnit;

// Non-breaking spaces, because a browser collapses a run of ordinary ones into a single space and
// the links would stand too close.
const UnicodeString kSixSpaces = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");

int roundHalfEven(Extended v)
{
    // In the default rounding mode nearbyint sends halves to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4, where std::round would give 3 and 4.
    return static_cast<int>(std::nearbyint(v));
}

UnicodeString num(int v)
{
    return QString::number(v);
}

// The HTML label whose print token is Text, among the children of the report's bands.
TQRHTMLLabel* findHTMLLabel(TCustomRororAvu* report, const UnicodeString& Text)
{
    // Ordinary text leaves here, so the walk over bands and controls is made only for text in
    // token form, such as "%!Label1!%" for a control named Label1.
    if (!report || !Text.startsWith(QStringLiteral("%!")) || !Text.endsWith(QStringLiteral("!%")))
        return nullptr;
    for (TQRCustomBand* band : report->BandList()) {
        for (int i = 0; i < band->ControlCount(); ++i) {
            TControl* child = band->Controls(i);
            if (QStringLiteral("%!") + child->Name() + QStringLiteral("!%") != Text)
                continue;
            // A control that has the name but is not an HTML label does not end the search; the
            // remaining children are still tried.
            if (auto* label = dynamic_cast<TQRHTMLLabel*>(child))
                return label;
        }
    }
    return nullptr;
}

// Width and height a data-set picture is shown at in a control that does not stretch it.
void fitPicture(int pw, int ph, int& w, int& h, TFitMode mode)
{
    // A picture without a size has no aspect ratio. Leaving w and h as they are keeps the
    // control's own size and avoids a division by zero below.
    if (pw <= 0 || ph <= 0)
        return;
    const Extended aspect = Extended(pw) / ph;
    switch (mode) {
    case fmProportional:
        if (w > 0 && h > 0 && Extended(pw) / w >= Extended(ph) / h)
            w = static_cast<int>(std::trunc(h * aspect));
        else
            h = static_cast<int>(std::trunc(w / aspect));
        break;
    // A 400 by 200 picture has aspect 2, so a kept width of 100 gives height 50. Fractions are cut
    // off, not rounded.
    case fmKeepWidth: h = static_cast<int>(std::trunc(w / aspect)); break;
    case fmKeepHeight: w = static_cast<int>(std::trunc(h * aspect)); break;
    case fmInsideProp: break;
    }
}

} // namespace

TQRGHTMLDocumentFilter::TQRGHTMLDocumentFilter(const UnicodeString& FileName)
    : TQRGAbstractExportFilter(FileName),
      FSplittersToClose(std::make_unique<TStringList>()),
      FDropDownsToLoad(std::make_unique<TStringList>()),
      FStylesheet(std::make_unique<TStringList>()),
      javalist(std::make_unique<TStringList>())
{
    // The options do not belong to this object: the reset also reaches filters that already exist.
    ResetOptions();
}

TQRGHTMLDocumentFilter::~TQRGHTMLDocumentFilter() = default;

UnicodeString TQRGHTMLDocumentFilter::GetFilterName()
{
    return QStringLiteral("HTML document");
}

UnicodeString TQRGHTMLDocumentFilter::GetDescription()
{
    return QStringLiteral("HTML document for web publishing");
}

UnicodeString TQRGHTMLDocumentFilter::GetExtension()
{
    return QStringLiteral("HTM");
}

bool TQRGHTMLDocumentFilter::GetStreaming()
{
    return false;
}

// The values are only stored. bodyAttributes reads them when a head is written, so call this
// before Start for a single document; for page files a later call takes effect from the next page
// on.
void TQRGHTMLDocumentFilter::SetHTMLBody(TColor BodyColor, const UnicodeString& BackgroundPic,
                                         const UnicodeString& ExtraBody)
{
    FBodyColor = BodyColor;
    FBackgroundPic = BackgroundPic;
    FExtraBody = ExtraBody;
}

TQRPrinter* TQRGHTMLDocumentFilter::Device() const
{
    auto* report = dynamic_cast<TCustomRororAvu*>(FOwner);
    return report ? report->QRPrinter() : nullptr;
}

int TQRGHTMLDocumentFilter::XPos(Extended X) const
{
    const TQRPrinter* device = Device();
    // Without a device the screen resolution is used. An inch is 254 tenths of a millimetre, so X
    // = 254 gives ScreenPixelsPerInch and X = 127 half of it.
    return device ? device->XPos(X) : roundHalfEven(X * ScreenPixelsPerInch / 254.0);
}

int TQRGHTMLDocumentFilter::YPos(Extended Y) const
{
    const TQRPrinter* device = Device();
    return device ? device->YPos(Y) : roundHalfEven(Y * ScreenPixelsPerInch / 254.0);
}

int TQRGHTMLDocumentFilter::PageOffset() const
{
    if (MultiPage)
        return 0;
    // 480/127 is 96/25.4, the pixels in a millimetre at 96 per inch, and the paper height is in
    // tenths of a millimetre. A height of 2970 puts page 2 at 1123 and page 3 at 2245. Rounding
    // comes after the multiplication by the page count, so the error does not add up from page to
    // page.
    return roundHalfEven(480.0 / 127.0 * FPaperHeight / 10.0 * (FPageNumber - 1));
}

UnicodeString TQRGHTMLDocumentFilter::bodyAttributes() const
{
    UnicodeString body = QStringLiteral(" bgcolor=\"") + Qrwebscript::ColTrans(FBodyColor) + QStringLiteral("\" ");
    if (!FBackgroundPic.trimmed().isEmpty())
        body += QStringLiteral(" background=\"") + HtmlUrl(FBackgroundPic) + QLatin1Char('"');
    // Extra attributes are markup the caller writes on purpose.
    if (!FExtraBody.trimmed().isEmpty())
        body += QLatin1Char(' ') + FExtraBody;
    return body;
}

// The links, the document title and the saved file all take their name from here. Build page names
// nowhere else, or links will point at files that are not written.
UnicodeString TQRGHTMLDocumentFilter::pageFileName(int Page) const
{
    return Qrwebfilt::basename(FFilename) + num(Page) + QStringLiteral(".html");
}

void TQRGHTMLDocumentFilter::Start(int PaperWidth, int PaperHeight, TFont* Font)
{
    // Chosen once, before the head is written, because the charset named in the head and the bytes
    // made when saving must agree. A document without a file name does not follow TextEncoding.
    FEncoding = FFilename.isEmpty() ? TByteEncoding::CodePage932 : ByteEncoding(TextEncoding);
    if (MultiPage) {
        // The page size still places the pages; the files begin at each page.
        FPaperWidth = PaperWidth;
        FPaperHeight = PaperHeight;
        return;
    }
    doneHintBox = false;
    TQRGAbstractExportFilter::Start(PaperWidth, PaperHeight, Font);
    // Only a nameless document needs a stream, which Finish fills. One that is already there is
    // kept.
    if (FStream == nullptr && FFilename.isEmpty())
        CreateStream(FFilename);
    writeDocumentHead(FFilename);
}

void TQRGHTMLDocumentFilter::writeDocumentHead(const UnicodeString& title)
{
    WriteToStream(QStringLiteral("<!DOCTYPE html>"));
    WriteToStream(QStringLiteral("<html>"));
    WriteToStream(QStringLiteral("<head>"));
    WriteToStream(QStringLiteral(" <meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
                  HtmlCharsetName(FEncoding) + QStringLiteral("\" />"));
    WriteToStream(QStringLiteral(" <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />"));
    WriteToStream(QStringLiteral(" <title>") + HtmlEscape(title) + QStringLiteral("</title>"));
    // The script block has to be in the head before FixUpJavascript runs, since that method looks
    // for its closing lines to find where the collected lines go.
    if (FEnableJavascript)
        WriteScriptBlock();
    WriteToStream(QStringLiteral("</head>"));
    // formLoaded is defined by appendLoadFunction and spliced in only with scripts on, so the
    // onload attribute depends on the same flag.
    WriteToStream(QStringLiteral("<body ") + bodyAttributes() +
                  (FEnableJavascript ? QStringLiteral(" onload=\"formLoaded()\">") : QStringLiteral(">")));
}

void TQRGHTMLDocumentFilter::NewPage()
{
    TQRGAbstractExportFilter::NewPage();
    if (!MultiPage) {
        // QString::arg replaces every occurrence of a marker, so one page number fills both name
        // and ID: page 2 gives "page2" twice.
        WriteToStream(QStringLiteral("<a name=\"page%1\" ID=\"page%1\" class=\"pagemarker\" "
                                     "style=\"position:absolute;left:0px;top:%2px;\"></a>")
                          .arg(FPageNumber)
                          .arg(PageOffset()));
        HTMFirstPage = false;
        return;
    }
    HTMFirstPage = false;
    // The link line is placed below the lowest element, so the measure must start afresh for each
    // page file.
    FPageMaxY = 0;
    const UnicodeString file = pageFileName(FPageNumber);
    CreateStream(file);
    writeDocumentHead(QFileInfo(file).fileName());
}

// Decides whether the page being ended is the last. A report with a data set is asked whether its
// records are used up; otherwise the printer's progress must have reached 100. Without either, the
// answer is no.
void TQRGHTMLDocumentFilter::lastPageTest()
{
    // In a concatenation of three, reports 1 and 2 do not count as having a last page, so their
    // pages keep a "Next page" link. The defaults, report 1 of 1, make this true.
    const bool lastReport = FReportNumber == ConcatCount;
    auto* report = dynamic_cast<TRororAvu*>(FOwner);
    TDataSet* data = report ? report->DataSet() : nullptr;
    if (data) {
        try {
            HTMLastPage = data->Eof() && lastReport;
        } catch (const std::exception&) {
            // A data set that cannot answer leaves the last page as it was.
        }
        return;
    }
    const TQRPrinter* device = Device();
    HTMLastPage = device && device->Progress() == 100 && lastReport;
}

void TQRGHTMLDocumentFilter::writePageLinks()
{
    if (!PageLinks) {
        WriteToStream(UnicodeString());
        return;
    }
    const int n = FPageNumber;
    // Links name the bare file so that they hold wherever the pages are put.
    auto link = [this](int page, const UnicodeString& caption) {
        return QStringLiteral("<a href=\"") + HtmlFileUrl(QFileInfo(pageFileName(page)).fileName()) +
               QStringLiteral("\">") + caption + QStringLiteral("</a>");
    };
    // The line starts 30 pixels below the largest top recorded for the page. FPageMaxY mostly
    // holds tops, not bottoms, so a tall element at the end reaches further down than this value
    // tells.
    UnicodeString line = QStringLiteral("<div style=\"position:absolute;top:%1px;left:10mm;font-family:")
                             .arg(FPageMaxY + 30) +
                         HtmlEscape(LinkFontName) +
                         QStringLiteral(";font-size:%1pt;text-decoration:none;text-align:left;\">").arg(LinkFontSize);
    // With first and last links on and FinalPage set to 3, page 1 gets Next and Last, page 2 gets
    // Previous and Next, and page 3 gets First and Previous. FinalPage has to be known before page
    // 1 ends.
    if (FirstLastLinks && HTMLastPage)
        line += link(1, QRHTMLStrings::FirstPage) + kSixSpaces;
    if (n > 1)
        line += link(n - 1, QRHTMLStrings::PreviousPage) + kSixSpaces;
    if (!HTMLastPage)
        line += link(n + 1, QRHTMLStrings::NextPage);
    if (FirstLastLinks && n == 1)
        line += kSixSpaces + link(FinalPage, QRHTMLStrings::LastPage);
    line += QStringLiteral("<br><br></div>");
    WriteToStream(line);
}

void TQRGHTMLDocumentFilter::EndPage()
{
    TQRGAbstractExportFilter::EndPage();
    // Must come before writePageLinks, which uses the result to leave out "Next page" and to offer
    // "First page".
    lastPageTest();
    // An end that arrives before any NewPage only clears the flag and does not count as a page. In
    // a single document the count alone moves the next page down, through PageOffset.
    if (!MultiPage || HTMFirstPage) {
        if (!HTMFirstPage)
            ++FPageNumber;
        HTMFirstPage = false;
        return;
    }
    writePageLinks();
    if (!doneHintBox)
        writeHintBox();
    WriteToStream(QStringLiteral("</body>"));
    WriteToStream(QStringLiteral("</html>"));
    // The order matters: the load function must be in javalist before the splice, the splice must
    // precede the encoding in saveLines, and the file name needs the page number before it
    // advances. Only then may finalDoc be emptied for the next page.
    appendLoadFunction();
    FixUpJavascript();
    saveLines(pageFileName(FPageNumber));
    FPageNumber = FPageNumber + 1;
    finalDoc->Clear();
    CloseStream();
}

void TQRGHTMLDocumentFilter::Finish()
{
    if (!MultiPage) {
        if (!doneHintBox)
            writeHintBox();
        WriteToStream(QStringLiteral("</body>"));
        WriteToStream(QStringLiteral("</html>"));
        appendLoadFunction();
    }
    FixUpJavascript();
    // In a concatenation nothing is saved here. EndConcat clears the flag and calls this method
    // again to write the result.
    if (Concat)
        return;
    if (QRExportRunCancelled(*this)) {
        // The files written so far are temporaries, which go with FPictures: nothing is replaced.
        TQRExportFilter::Finish();
        return;
    }
    if (!MultiPage) {
        if (FFilename.isEmpty()) {
            // Start creates this stream for a nameless document, and the code relies on it still
            // being there. It is rewound at the end so that a reader begins at the first byte.
            auto* memory = MemoryStream();
            const QByteArray bytes = EncodeHtmlLines(*finalDoc, FEncoding);
            memory->Write(bytes.constData(), static_cast<int>(bytes.size()));
            memory->Seek(0, soFromBeginning);
        } else {
            saveLines(FFilename);
        }
    }
    // Every file of the export replaces its older self only now, each whole.
    FPictures.Commit();
    FFont.reset();
    FActiveFont.reset();
    TQRExportFilter::Finish();
}

void TQRGHTMLDocumentFilter::EndConcat()
{
    // Both options are cleared so that Finish neither returns early nor takes the page-file path,
    // but saves finalDoc as one document. As they are shared, the change holds for other filters
    // too.
    Concat = false;
    MultiPage = false;
    Finish();
}

// Only encodes and queues the lines. The file takes its place at Commit, so a cancelled run leaves
// an existing file alone.
void TQRGHTMLDocumentFilter::saveLines(const UnicodeString& FileName)
{
    FPictures.Add(FileName, EncodeHtmlLines(*finalDoc, FEncoding));
}

void TQRGHTMLDocumentFilter::writeHintBox()
{
    doneHintBox = true;
    WriteToStream(QStringLiteral(
        "<DIV ID=\"hintbox\"  data-cont=\"TQRWebLabel\"  class=\"qrcontrol\" style=\"overflow:hidden;visibility:hidden;"
        "cursor:default;position:absolute;top:28px;left:13px;width:120px;height:40px;text-align:left;"
        "font-family:Arial;font-size:12pt;font-weight:normal;color:#808080;background-color:#FFFFD1;"
        "border-style:solid;border-color:#808080;border-width:1px;\">Hint</DIV>"));
    // The element's inline style outranks this rule, so its position and border win and the rule
    // adds the rounded corners and the shadow. It reaches the document only with scripts on, as
    // FixUpJavascript does nothing otherwise.
    FStylesheet->Add(QStringLiteral(
        "#hintbox{position: relative;border: 8px solid #666;\t-webkit-border-radius: 5px; -moz-border-radius: 5px;"
        "border-radius: 5px;-webkit-box-shadow: 2px 2px 4px #888;-moz-box-shadow: 2px 2px 4px #888;\tbox-shadow: "
        "2px 2px 4px #888;}"));
}

void TQRGHTMLDocumentFilter::appendLoadFunction()
{
    // Written even when both lists are empty, since the body's onload attribute calls the
    // function. A splitter entry "Split1" becomes the call "Split1Click();", while drop-down
    // entries are complete lines already.
    javalist->Add(QStringLiteral("function formLoaded(){"));
    for (int i = 0; i < FSplittersToClose->Count(); ++i)
        javalist->Add(QStringLiteral("   ") + FSplittersToClose->Get(i) + QStringLiteral("Click();"));
    for (int i = 0; i < FDropDownsToLoad->Count(); ++i)
        javalist->Add(QStringLiteral("   ") + FDropDownsToLoad->Get(i));
    javalist->Add(QStringLiteral("}"));
}

void TQRGHTMLDocumentFilter::FixUpJavascript()
{
    if (!FEnableJavascript)
        return;
    int scriptEnd = -1;
    for (int i = 0; i < finalDoc->Count() && scriptEnd < 0; ++i)
        if (finalDoc->Get(i) == QStringLiteral("</script>"))
            scriptEnd = i;
    // Also the way out after the last page file, when finalDoc has been emptied and holds no
    // script line.
    if (scriptEnd < 0)
        return;
    // Rebuilt in one pass instead of inserting line by line into a long list.
    auto insertBefore = [this](int at, const TStringList& lines) {
        TStringList rebuilt;
        for (int i = 0; i < at; ++i)
            rebuilt.Add(finalDoc->Get(i));
        for (int i = 0; i < lines.Count(); ++i)
            rebuilt.Add(lines.Get(i));
        for (int i = at; i < finalDoc->Count(); ++i)
            rebuilt.Add(finalDoc->Get(i));
        finalDoc->Assign(rebuilt);
    };
    insertBefore(scriptEnd, *javalist);
    // Searched only after the first splice, because that one moves the lines behind it. The loop
    // must stop after inserting, as the rules push the matched line further down and it would
    // match again.
    for (int i = 0; i < finalDoc->Count(); ++i) {
        if (finalDoc->Get(i) == QStringLiteral("</style>")) {
            insertBefore(i, *FStylesheet);
            break;
        }
    }
}

void TQRGHTMLDocumentFilter::CreateStream(const UnicodeString& FileName)
{
    if (FileName.isEmpty())
        FStream = std::make_unique<TMemoryStream>();
}

void TQRGHTMLDocumentFilter::CloseStream()
{
    // FFreeStream is off by default, which keeps the stream, and with it the pointer MemoryStream
    // returned, valid after the export.
    if (FFreeStream)
        FStream.reset();
}

TMemoryStream* TQRGHTMLDocumentFilter::MemoryStream() const
{
    return dynamic_cast<TMemoryStream*>(FStream.get());
}

void TQRGHTMLDocumentFilter::TextOutRec(const TExportInfoRec& ExportInfo)
{
    FControlName = ExportInfo.ControlName;
    // Tells TextOut to keep the name taken from the record instead of replacing it with
    // ExportingControlName.
    FFromRecord = true;
    TextOut(ExportInfo.Xpos, ExportInfo.Ypos, ExportInfo.Font, ExportInfo.BGColor, ExportInfo.Alignment,
            ExportInfo.Text);
    FFromRecord = false;
}

void TQRGHTMLDocumentFilter::TextOut(Extended X, Extended Y, TFont* Font, TColor, TAlignment Alignment,
                                     const UnicodeString& Text)
{
    UnicodeString plain = Text;
    UnicodeString linkText;
    TLinkDef linkType = ldHTTPJump;
    UnicodeString labelName;
    // A token is swapped for the label's caption and link. Other text goes on unchanged, without a
    // link.
    if (TQRHTMLLabel* label = findHTMLLabel(dynamic_cast<TCustomRororAvu*>(FOwner), Text)) {
        labelName = label->Name();
        plain = label->Caption();
        linkText = label->LinkText;
        linkType = label->LinkType;
    }
    // Escaped before the link is wrapped round it; the other way round, the link's own tags would
    // show as text.
    UnicodeString text = HtmlTextEscape(plain);
    if (!linkText.isEmpty()) {
        switch (linkType) {
        case ldHTTPJump:
            text = QStringLiteral("<a href=\"") + HtmlEscape(linkText) + QStringLiteral("\">") + text +
                   QStringLiteral("</a>");
            break;
        case ldNameJump:
            text = QStringLiteral("<a href=\"#") + HtmlEscape(linkText) + QStringLiteral("\">") + text +
                   QStringLiteral("</a>");
            break;
        // This marks the target that an ldNameJump with the same link text leads to. The empty
        // anchor takes the place of the caption, which is not written.
        case ldNameLabel:
            text = QStringLiteral("<a name=\"") + HtmlEscape(linkText) + QStringLiteral("\"></a>");
            break;
        }
    }
    // Measuring and styling use a copy, so a null Font falls back to the default font instead of
    // needing a test at each use.
    TFont measureFont;
    if (Font)
        measureFont.Assign(Font);
    int x = XPos(X);
    const int y = YPos(Y);
    if (Alignment != taLeftJustify) {
        // Measured on the unescaped text, since "&amp;" shows as a single character. With x = 200
        // and a width of 50, right alignment starts at 150 and centring at 175.
        const int width = measureFont.Measure().Width(plain);
        x = Alignment == taRightJustify ? x - width : x - width / 2;
    }
    // The link line that reads this exists only in page files, where PageOffset is 0 and y is
    // therefore already the final top.
    FPageMaxY = std::max(FPageMaxY, y);
    const int top = PageOffset() + y;
    // An HTML label hands its text straight to the filter, past the name other texts set.
    if (!labelName.isEmpty())
        FControlName = labelName;
    else if (!FFromRecord)
        FControlName = ExportingControlName;
    const UnicodeString id = HtmlEscape(FControlName);
    UnicodeString tag = QStringLiteral("<div ID=\"") + id + QStringLiteral("\" name=\"") + HtmlEscape(currentBandName) +
                        QStringLiteral("\" ");
    if (FEnableJavascript) {
        // A browser first decodes the attribute and then runs the script, so the name is quoted
        // for script first and for HTML second. Swapping the two would let a quote in a name end
        // the string or the attribute.
        const UnicodeString arg = HtmlEscape(JsString(FControlName));
        tag += QStringLiteral(" class=\"qrcontrol\" onclick=\"elemClick(") + arg +
               QStringLiteral(")\" onmouseenter=\"elemMouseEnter(") + arg +
               QStringLiteral(")\" onmouseleave=\"elemMouseLeave(") + arg + QStringLiteral(")\" ");
    }
    // The numbers are filled in before the font name is joined on, so a percent sign in that name
    // is not taken for a marker.
    tag += QStringLiteral(" style=\"cursor:default;position:absolute;top:%1px;left:%2px;font-family:").arg(top).arg(x) +
           HtmlEscape(measureFont.Name().trimmed()) + QStringLiteral(";font-size:%1pt;").arg(measureFont.Size());
    if (measureFont.Style().Contains(fsItalic))
        tag += QStringLiteral("font-style:italic;");
    if (measureFont.Style().Contains(fsBold))
        tag += QStringLiteral("font-weight:bold;");
    // System text colours that resolve to black count as black.
    if (ColorToRGB(measureFont.Color()) != 0)
        tag += QStringLiteral("color:") + Qrwebscript::ColTrans(measureFont.Color()) + QLatin1Char(';');
    tag += QStringLiteral("\">");
    WriteToStream(tag);
    WriteToStream(text);
    WriteToStream(QStringLiteral("</DIV>"));
}

// Band is inserted as it stands, so the caller must have escaped it. PenWidth serves both as the
// height of the box and as the size of the rule.
void TQRGHTMLDocumentFilter::writeRule(const UnicodeString& Band, int Left, int Top, int Width, int PenWidth,
                                       TColor PenColor)
{
    WriteToStream(QStringLiteral("<DIV name=\"") + Band +
                  QStringLiteral("\" style=\"position:absolute;left:%1px;top:%2px;height:%3px;\"><hr width=\"%4\" "
                                 "size=\"%3\" color=\"")
                      .arg(Left)
                      .arg(Top)
                      .arg(PenWidth)
                      .arg(Width) +
                  Qrwebscript::ColTrans(PenColor) + QStringLiteral("\"></div>"));
}

// HTML has no upright rule, so the line is an empty box as wide as the pen, filled with the pen's
// colour.
void TQRGHTMLDocumentFilter::writeVerticalLine(const UnicodeString& Band, int Left, int Top, int Height, int PenWidth,
                                               TColor PenColor)
{
    WriteToStream(QStringLiteral("<DIV name=\"") + Band +
                  QStringLiteral("\" style=\"position:absolute;left:%1px;top:%2px;height:%3px;width:%4px; "
                                 "background-color: ")
                      .arg(Left)
                      .arg(Top)
                      .arg(Height)
                      .arg(PenWidth) +
                  Qrwebscript::ColTrans(PenColor) + QStringLiteral("\"></div>"));
}

void TQRGHTMLDocumentFilter::writeShape(const UnicodeString& Band, int Left, int Top, int Width, int Height, int Shape,
                                        const TPen* Pen, const TBrush* Brush, int VertAdjust)
{
    const int right = Left + Width;
    const int bottom = Top + Height;
    switch (static_cast<TQRShapeType>(Shape)) {
    case qrsHorLine:
        writeRule(Band, Left, Top - 8, Width, Pen->Width(), Pen->Color());
        FPageMaxY = std::max(FPageMaxY, Top - 8);
        break;
    case qrsVertLine:
        // Drawn down the middle of the control: Left 100 and Width 20 give 110.
        writeVerticalLine(Band, (Left + right) / 2, Top, Height, Pen->Width(), Pen->Color());
        FPageMaxY = std::max(FPageMaxY, Top);
        break;
    case qrsRectangle:
        // A solid brush gives one filled box without an outline; the pen is used only for the
        // unfilled case, drawn as four strokes.
        if (Brush->Style() == bsSolid) {
            WriteToStream(QStringLiteral("<DIV name=\"") + Band +
                          QStringLiteral("\" style=\"position:absolute;left:%1px;top:%2px;height:%3px;width:%4px; "
                                         "background-color: ")
                              .arg(Left)
                              .arg(Top)
                              .arg(Height)
                              .arg(Width) +
                          Qrwebscript::ColTrans(Brush->Color()) + QStringLiteral("\"></div>"));
        } else {
            writeVerticalLine(Band, Left, Top, Height, Pen->Width(), Pen->Color());
            // The pen width is taken off so that the stroke stays inside the box: with Left 10,
            // Width 100 and a pen of 2 it covers 108 to 110.
            writeVerticalLine(Band, right - Pen->Width(), Top, Height, Pen->Width(), Pen->Color());
            writeRule(Band, Left, Top - 8 - VertAdjust, Width, Pen->Width(), Pen->Color());
            writeRule(Band, Left, bottom - 8, Width, Pen->Width(), Pen->Color());
            FPageMaxY = std::max(FPageMaxY, Top - 8 - VertAdjust);
        }
        break;
    // Other shape kinds write nothing and leave FPageMaxY alone.
    default:
        break;
    }
}

// Gives two paths for one picture: the result is where the file is written, Source is the address
// in the page. With PictureDir "img" and the document "/out/r.html", Logo.jpg is written to
// "/out/img/Logo.jpg" and addressed as "img/Logo.jpg". An absolute folder makes both the same.
UnicodeString TQRGHTMLDocumentFilter::pictureTarget(const UnicodeString& Name, UnicodeString* Source) const
{
    const UnicodeString dir = PictureDir.trimmed();
    *Source = dir.isEmpty() ? Name : QDir::cleanPath(dir) + QLatin1Char('/') + Name;
    if (QFileInfo(*Source).isAbsolute())
        return *Source;
    // A relative address counts from the page; the file goes where the page will look.
    const UnicodeString pageFolder = FFilename.isEmpty() ? UnicodeString() : QFileInfo(FFilename).path();
    return pageFolder.isEmpty() ? *Source : pageFolder + QLatin1Char('/') + *Source;
}

void TQRGHTMLDocumentFilter::writePicture(const UnicodeString& Band, int Left, int Top, TControl* Control)
{
    int width = Control->Width();
    int height = Control->Height();
    UnicodeString name;
    TBitmap bitmap;
    bool picture = true;
    if (auto* image = dynamic_cast<TQRPictureControl*>(Control)) {
        name = Control->Name() + QStringLiteral(".jpg");
        const TGraphic* graphic = image->Picture()->Graphic();
        if (const auto* held = dynamic_cast<const TBitmap*>(graphic)) {
            bitmap.Assign(held);
        } else {
            // A graphic that is not a bitmap is redrawn at the control's size. At least one pixel
            // each way keeps the bitmap from being empty when the control has no extent.
            bitmap.SetSize(std::max(1, width), std::max(1, height));
            if (graphic && !graphic->Empty())
                bitmap.Canvas()->StretchDraw(Rect(0, 0, bitmap.Width(), bitmap.Height()), graphic);
        }
    } else if (dynamic_cast<TQRDBImage*>(Control) || dynamic_cast<TQRGrDBImage*>(Control)) {
        // The same control shows another picture for each record, so a running number keeps the
        // files apart: Photo1.jpg, Photo2.jpg. It runs through the whole export and does not
        // restart on a page.
        ++FNextPicnum;
        name = Control->Name() + num(FNextPicnum) + QStringLiteral(".jpg");
        auto* dbImage = dynamic_cast<TQRDBImage*>(Control);
        auto* grImage = dynamic_cast<TQRGrDBImage*>(Control);
        TField* field = dbImage ? dbImage->Field() : grImage->Field();
        const bool stretch = dbImage ? dbImage->Stretch() : grImage->Stretch();
        TPicture fieldPicture;
        if (field && field->IsBlob()) {
            try {
                fieldPicture.LoadFromBytes(field->AsBytes());
            } catch (const std::exception&) {
                // A blob that holds no picture shows an empty one, as on paper.
            }
        }
        if (!stretch)
            fitPicture(fieldPicture.Width(), fieldPicture.Height(), width, height,
                       dbImage ? fmProportional : grImage->FitMode());
        if (fieldPicture.Graphic() && !fieldPicture.Graphic()->Empty()) {
            bitmap.SetSize(fieldPicture.Width(), fieldPicture.Height());
            bitmap.Canvas()->Draw(0, 0, fieldPicture.Graphic());
        } else {
            // An empty or unreadable field still gets a blank bitmap, so the address in the page
            // has a file behind it.
            bitmap.SetSize(std::max(1, width), std::max(1, height));
        }
    } else {
        picture = false;
    }
    UnicodeString source;
    if (picture) {
        const UnicodeString file = pictureTarget(name, &source);
        TJPEGImage jpeg;
        jpeg.Assign(&bitmap);
        // The bytes are made now, while the record is current; the file itself waits for Commit.
        FPictures.Add(file, jpeg.SaveToBytes());
    }
    WriteToStream(QStringLiteral("<DIV ID=\"") + HtmlEscape(Control->Name()) + QStringLiteral("\"") +
                  (dynamic_cast<TQRWebImage*>(Control) ? QStringLiteral(" class=\"qrcontrol\"")
                                                        : QStringLiteral(" data-cont=\"TQRImage\" ")) +
                  QStringLiteral(" name=\"") + Band +
                  QStringLiteral("\" style=\"position:absolute;left:%1px;top:%2px;width:%3px;height:%4px\">")
                      .arg(Left)
                      .arg(Top)
                      .arg(width)
                      .arg(height) +
                  QStringLiteral("<img src=\"") + HtmlFileUrl(source) + QStringLiteral("\"></div>"));
    FPageMaxY = std::max(FPageMaxY, Top + height);
}

void TQRGHTMLDocumentFilter::AcceptGraphic(Extended X, Extended Y, TControl* Control)
{
    if (!Control)
        return;
    // X and Y are pixels already and do not pass through XPos or YPos. X is cut off while Y is
    // rounded: 10.7 gives 10 across but 11 down.
    const int left = static_cast<int>(std::trunc(X));
    const int top = roundHalfEven(PageOffset() + roundHalfEven(Y));
    // Escaped once here for the write helpers, which put it into their markup unchanged; escaping
    // it there as well would double it.
    const UnicodeString band = HtmlEscape(currentBandName);
    if (auto* rule = dynamic_cast<TQRHRule*>(Control)) {
        writeRule(band, left, top, Control->Width(), rule->Pen()->Width(), rule->Pen()->Color());
        FPageMaxY = std::max(FPageMaxY, top);
    } else if (auto* shape = dynamic_cast<TQRShape*>(Control)) {
        writeShape(band, left, top, Control->Width(), Control->Height(), shape->Shape(), shape->Pen(), shape->Brush(),
                   shape->VertAdjust);
    } else if (auto* pdfShape = dynamic_cast<TQRPDFShape*>(Control)) {
        writeShape(band, left, top, Control->Width(), Control->Height(), pdfShape->ShapeType(), pdfShape->Pen(),
                   pdfShape->Brush(), pdfShape->VertAdjust);
    } else {
        writePicture(band, left, top, Control);
    }
}

void TQRGHTMLDocumentFilter::acceptHTMLTag(const UnicodeString& Text, int Y)
{
    UnicodeString tag = Text;
    // The caller's markup cannot know the page's offset, so it carries a marker for the top. With
    // Y = 40 on a page that starts at 1123, each marker becomes 1163.
    tag.replace(QStringLiteral("!xx!"), num(PageOffset() + Y));
    WriteToStream(tag);
}

// Points at the image's own address and saves no file. ImageControl must not be null, since its
// name is read without a test.
void TQRGHTMLDocumentFilter::acceptImageURL(TControl* ImageControl, int x, int y)
{
    auto* image = dynamic_cast<TQRHTMLImage*>(ImageControl);
    const UnicodeString address = image ? image->ImageURL() : UnicodeString();
    WriteToStream(QStringLiteral("<div ID=\"") + HtmlEscape(ImageControl->Name()) +
                  QStringLiteral("\" style=\"cursor:default;position:absolute;top:%1px;left:%2px;\"><img src=\"")
                      .arg(y + PageOffset())
                      .arg(x) +
                  HtmlUrl(address) + QStringLiteral("\"></div>"));
}

// Call this before the head is written, that is before Start or, for page files, before the first
// NewPage. A head written without the script block leaves FixUpJavascript no place for the
// collected lines.
void TQRGHTMLDocumentFilter::EnableJavascript(TComponent* Report)
{
    FEnableJavascript = true;
    parentreport = Report;
}
