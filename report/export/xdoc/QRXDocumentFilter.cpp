/*
 * Writes a report as a QRX XML document. The output calls turn texts, shapes, pictures, bands and
 * vectors into Item elements, which are gathered as lines in finalDoc and reach a file or memory
 * stream only when Finish encodes them. Start writes the prologue and header, NewPage opens a
 * page, and the item calls belong between NewPage and EndPage. In single page mode there is no
 * prologue, and EndPage hands each page's lines to FQRXDocument instead. TextOutRec leaves the
 * control's frame in a file-wide record that TextOut reads.
 */
#include "report/export/xdoc/QRXDocumentFilter.h"

#include "report/export/QRExportRunState.h"
#include "report/export/pdf/Lzw.h"
#include "report/export/xdoc/QRXDocument.h"
#include "report/export/xdoc/QRXDrawingCodes.h"

#include "report/controls/QRGrImgCtrl.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRShape.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/expr/QRDataSet.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/rtl/Classes.h"
#include "platform/xml/XmlDom.h"

#include <QDate>

#include <cmath>
#include <string_view>

namespace QRXMLUnit {
// One value shared by all filters: SetEncoding on one filter changes what every other one writes,
// and Finish reads it only when it encodes the document.
TExportTextEncoding TextEncoding = UTF8Encoding;
} // namespace QRXMLUnit

namespace {

// What the last TextOutRec said about its control, for the texts that follow it.
struct KeptControl {
    // OX and OY are in millimetres, as TextOutRec divides them by ten; IW and IH are stored just
    // as they arrive.
    Extended OX = 0, OY = 0, IW = 0, IH = 0;
    TTextLayout VAlignment = tlTop;
};
// Belongs to the file and not to a filter. A direct call of TextOut writes what the last
// TextOutRec left here, or zeros and top alignment before the first one.
KeptControl kept;

// Millimetres per screen pixel: the screen counts as 96 pixels per inch.
constexpr Extended kMmPerPixel = 25.4L / ScreenPixelsPerInch;

// The cast fits the plain %f formats, since a long double would need %Lf. A width in the format
// pads short numbers, so "%6.2f" turns 99.5 into " 99.50" with a leading space inside the
// attribute.
UnicodeString num(const char* format, Extended value)
{
    return QString::fromStdString(CFormat(format, double(value)));
}

// Rounds by the current floating-point mode, which by default takes halves to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
long long nearest(Extended v)
{
    return static_cast<long long>(std::nearbyint(v));
}

// Surrogate halves, U+FFFE, U+FFFF and the control characters other than tab, line feed and
// carriage return fall outside these ranges.
bool isXMLChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// A shape's code in the document.
TQRXShapeCode shapeCode(TQRShapeType shape)
{
    switch (shape) {
    case qrsRectangle: return xsRectangle;
    case qrsCircle: return xsCircle;
    case qrsHorLine: return xsHorLine;
    case qrsVertLine: return xsVertLine;
    case qrsTopAndBottom: return xsTopAndBottom;
    case qrsRightAndLeft: return xsRightAndLeft;
    case qrsRoundRect: return xsRoundRect;
    case qrsLeftDiagonal: return xsLeftDiagonal;
    case qrsRightDiagonal: return xsRightDiagonal;
    }
    // Reached only by a value that matches no case above.
    return xsRectangle;
}

// LoadDTD writes these in the order given here, ahead of the attribute declarations. The order of
// names inside Header matters too: writeHeaderLines must write its children in the same sequence
// for the document to be valid.
const char* const kElementDecls[] = {
    "<!ELEMENT QXDocument (Header, Page*)>",
    "<!ELEMENT Header (Title*, DocType*, Creator*, Author*, Date*, Copyright*, Orientation*)>",
    "<!ELEMENT DocType (#PCDATA)>", "<!ELEMENT Title (#PCDATA)>", "<!ELEMENT Creator (#PCDATA)>",
    "<!ELEMENT Author (#PCDATA)>", "<!ELEMENT Date (#PCDATA)>", "<!ELEMENT Copyright (#PCDATA)>",
    "<!ELEMENT Orientation (#PCDATA)>", "<!ELEMENT Page (Item*)>", "<!ELEMENT Item (#PCDATA)>",
    "<!ELEMENT Contents (#PCDATA)>",
};

// One row becomes one ATTLIST line with a CDATA type and a default value.
struct AttributeDecl {
    const char* element;
    const char* attribute;
    const char* defaultValue;
};
// By the rules of XML a default here stands in for an attribute that an item leaves out, so
// changing one can change the meaning of items that do not write it. LoadDTD puts the defaults
// into the markup unescaped, so they must hold no quote, '<' or '&'.
constexpr AttributeDecl kAttributeDecls[] = {
    {"Header", "Units", "mm"}, {"Header", "Pagewidth", "210"}, {"Header", "Pageheight", "297"},
    {"Header", "PaperName", "A4"}, {"Header", "Layers", "3"}, {"Item", "Type", "Text"}, {"Item", "X", "0"},
    {"Item", "Y", "0"}, {"Item", "Font", "Arial"}, {"Item", "Height", "12"}, {"Item", "Color", "#000000"},
    {"Item", "BC", "#FFFFFF"}, {"Item", "FW", "Normal"}, {"Item", "FR", "0"}, {"Item", "Dec", "None"},
    {"Item", "Width", "1"}, {"Item", "SP", "0"}, {"Item", "CID", "000000"}, {"Item", "DBR", "0"},
    {"Item", "LW", "1"}, {"Item", "FT", "0"}, {"Item", "HA", "L"}, {"Item", "VA", "T"}, {"Item", "IW", "10"},
    {"Item", "IH", "10"}, {"Item", "OX", "10"}, {"Item", "OY", "10"}, {"Item", "LY", "0"}, {"Item", "Op", "1"},
    {"Item", "ImageFile", ""}, {"Item", "Cmp", "None"}, {"Item", "XS", "1.0"}, {"Item", "YS", "1.0"},
    {"Item", "Extra", ""}, {"Page", "Number", "1"},
};

// The attributes the format declares for one element.
constexpr int declaredAttributes(std::string_view element)
{
    int count = 0;
    // The string_view compares the characters; comparing the bare pointers would test addresses.
    // Each match adds 1.
    for (const AttributeDecl& decl : kAttributeDecls)
        count += std::string_view(decl.element) == element;
    return count;
}
// Item has 29 rows at present. A new row that goes past the reader's limit stops the build here,
// before any document is written that could not be read back.
static_assert(declaredAttributes("Item") <= kXMLMaxAttributes, "the reader refuses what the writer writes");

// The encoding's name in the prologue; empty where the byte-order mark says it.
const char* declaredEncodingName(TByteEncoding encoding)
{
    // EncodeXMLDocument puts a name from here into the XML declaration; an empty one leaves the
    // declaration as LoadDTD wrote it.
    switch (encoding) {
    case TByteEncoding::CodePage1252: return "windows-1252";
    case TByteEncoding::Ascii: return "US-ASCII";
    case TByteEncoding::Utf7: return "UTF-7";
    case TByteEncoding::CodePage932: return "Windows-31J";
    case TByteEncoding::Utf8:
    case TByteEncoding::Utf16BE:
    case TByteEncoding::Utf16LE: return "";
    }
    return "";
}

// DefaultEncoding is a fixed choice, code page 932, and does not follow the system's own code
// page.
TByteEncoding xmlByteEncoding(TExportTextEncoding encoding)
{
    switch (encoding) {
    case AnsiEncoding: return TByteEncoding::CodePage1252;
    case ASCIIEncoding: return TByteEncoding::Ascii;
    case BigEndianUnicodeEncoding: return TByteEncoding::Utf16BE;
    case DefaultEncoding: return TByteEncoding::CodePage932;
    case UnicodeEncoding: return TByteEncoding::Utf16LE;
    case UTF7Encoding: return TByteEncoding::Utf7;
    case UTF8Encoding: return TByteEncoding::Utf8;
    }
    return TByteEncoding::Utf8;
}

// A line in an encoding that may lack characters: those become character references.
QByteArray encodeWithReferences(const UnicodeString& line, TByteEncoding encoding)
{
    // A character the encoding lacks comes back as '?'. Equal counts of '?' before and after
    // therefore mean nothing was lost, and the quick result can be used. With "a€?" in ASCII the
    // line has one and the bytes have two, so the slow path below runs.
    const QByteArray whole = EncodeText(line, encoding);
    if (whole.count('?') == line.count(u'?'))
        return whole;
    QByteArray out;
    for (int i = 0; i < line.size();) {
        // A surrogate pair is taken as one unit so that the reference carries the whole code
        // point: U+1F600 becomes "&#128512;", where two halves would give two references XML
        // forbids.
        const int len = (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) ? 2 : 1;
        const UnicodeString ch = line.mid(i, len);
        const QByteArray bytes = EncodeText(ch, encoding);
        // The second test lets a real question mark through as itself. The reference's '&' must
        // not be escaped again, which holds because the lines were escaped before they got here.
        if (bytes == "?" && ch != QStringLiteral("?"))
            out += "&#" + QByteArray::number(uint(ch.toUcs4().value(0))) + ';';
        else
            out += bytes;
        i += len;
    }
    return out;
}

} // namespace

// Makes text fit for element content and for attribute values in either kind of quotes. It works
// in one pass over the input, so the '&' of an entity it has just written is never escaped a
// second time.
UnicodeString XMLEscape(const UnicodeString& text)
{
    UnicodeString out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A complete pair stands for a character above U+FFFF, which XML allows, so both halves
        // are copied and the index moves past the second.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        // Lone surrogates and forbidden control characters are dropped without a trace, as XML
        // cannot hold them even as references: "a", U+0001, "b" comes out as "ab".
        if (c.isSurrogate() || !isXMLChar(c.unicode()))
            continue;
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'\'': out += QStringLiteral("&apos;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

UnicodeString XMLColorText(TColor color)
{
    // Red sits in the low byte of the colour and is written first, so 0x0080FF gives "#FF8000".
    // ItemColour undoes this swap when the document is read.
    const unsigned rgb = unsigned(ColorToRGB(color));
    return QString::fromStdString(CFormat("#%02X%02X%02X", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
}

void AppendHexLines(const QByteArray& bytes, TStrings& lines)
{
    // Two digits a byte make lines of 4096 characters. 5000 bytes give two full lines and one of
    // 1808 digits; no bytes give no line at all.
    constexpr int kBytesPerLine = 2048;
    for (qsizetype at = 0; at < bytes.size(); at += kBytesPerLine)
        lines.Add(QString::fromLatin1(bytes.mid(at, kBytesPerLine).toHex().toUpper()));
}

// Joins the lines into the final bytes, adding a line break after each one. The lines must be
// finished, escaped markup.
QByteArray EncodeXMLDocument(const TStrings& lines, TExportTextEncoding textEncoding)
{
    const TByteEncoding encoding = xmlByteEncoding(textEncoding);
    const char* name = declaredEncodingName(encoding);
    // These encodings can hold every character, so their lines skip the search for characters that
    // need references.
    const bool unicode = encoding == TByteEncoding::Utf8 || encoding == TByteEncoding::Utf16BE ||
                         encoding == TByteEncoding::Utf16LE || encoding == TByteEncoding::Utf7;
    QByteArray out = ByteOrderMark(encoding);
    for (int i = 0; i < lines.Count(); ++i) {
        UnicodeString line = lines.Get(i);
        // The comparison is exact and applies to the first line only. Any change to the
        // declaration in LoadDTD must be made here as well, or documents in the named encodings
        // would no longer state their encoding.
        if (i == 0 && *name && line == QStringLiteral("<?xml version=\"1.0\"?>"))
            line = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QString::fromLatin1(name));
        out += unicode ? EncodeText(line, encoding) : encodeWithReferences(line, encoding);
        // The break goes through the encoder too, because in UTF-16 each of its characters takes
        // two bytes.
        out += EncodeText(QStringLiteral("\r\n"), encoding);
    }
    return out;
}

// ---- TQRXAbstractExportFilter ----

TQRXAbstractExportFilter::TQRXAbstractExportFilter(const UnicodeString& FileName) : TQRExportFilter(FileName) {}

TQRXAbstractExportFilter::~TQRXAbstractExportFilter() = default;

UnicodeString TQRXAbstractExportFilter::GetDescription()
{
    return {};
}

UnicodeString TQRXAbstractExportFilter::GetExtension()
{
    return {};
}

UnicodeString TQRXAbstractExportFilter::GetFilterName()
{
    return QStringLiteral("QRAbstract");
}

void TQRXAbstractExportFilter::Start(int PaperWidth, int PaperHeight, TFont* Font)
{
    CreateStream(FFilename);
    FFont = std::make_unique<TFont>();
    if (Font)
        FFont->Assign(Font);
    FActiveFont = std::make_unique<TFont>();
    // A size of zero or less falls back to 10 points, which also keeps the line count below from
    // dividing by zero.
    const int points = FFont->Size() > 0 ? FFont->Size() : 10;
    // Points become tenths of a millimetre, the unit of the paper size: 10 points give about
    // 35.28. A paper height of 2970 then holds 2970 / 35.28, rounded to 84 lines.
    FCharWidth = FCharHeight = points * 254.0L / 72.0L;
    FPaperWidth = PaperWidth;
    FPaperHeight = PaperHeight;
    FLineCount = int(nearest(FPaperHeight / FCharHeight));
    FPageProcessed = false;
    TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
}

void TQRXAbstractExportFilter::NewPage()
{
    FPageProcessed = false;
    // A fresh font for every page, so that no settings carry over from the page before.
    FActiveFont = std::make_unique<TFont>();
    TQRExportFilter::NewPage();
}

void TQRXAbstractExportFilter::EndPage()
{
    ProcessPage();
    TQRExportFilter::EndPage();
}

void TQRXAbstractExportFilter::Finish()
{
    // The fonts exist only between Start and this call; a further run needs Start to create them
    // again.
    FFont.reset();
    FActiveFont.reset();
    CloseStream();
    TQRExportFilter::Finish();
}

void TQRXAbstractExportFilter::CreateStream(const UnicodeString&)
{
    FStream = std::make_unique<TMemoryStream>();
}

void TQRXAbstractExportFilter::CloseStream()
{
    FStream.reset();
}

void TQRXAbstractExportFilter::ProcessPage()
{
    FPageProcessed = true;
}

void TQRXAbstractExportFilter::StorePage() {}

// Adds to the line list finalDoc and does not touch FStream. Empty text adds no entry, and text
// with line breaks in it stays a single entry.
void TQRXAbstractExportFilter::WriteToStream(const UnicodeString& Text)
{
    if (!Text.isEmpty())
        finalDoc->Add(Text);
}

// The break becomes part of the entry, and EncodeXMLDocument adds its own after it, so the entry
// is followed by a blank line in the output.
void TQRXAbstractExportFilter::WriteLnToStream(const UnicodeString& Text)
{
    WriteToStream(Text + QStringLiteral("\r\n"));
}

TExportTextEncoding TQRXAbstractExportFilter::GetEncoding() const
{
    return QRXMLUnit::TextEncoding;
}

void TQRXAbstractExportFilter::SetEncoding(TExportTextEncoding Value)
{
    QRXMLUnit::TextEncoding = Value;
}

// ---- TQRXDocumentFilter ----

TQRXDocumentFilter::TQRXDocumentFilter(const UnicodeString& FileName)
    : TQRXAbstractExportFilter(FileName), DocDate(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")))
{
}

UnicodeString TQRXDocumentFilter::GetDescription()
{
    return QStringLiteral("QRX document (XML)");
}

UnicodeString TQRXDocumentFilter::GetExtension()
{
    return QStringLiteral("QRX");
}

UnicodeString TQRXDocumentFilter::GetFilterName()
{
    return QStringLiteral("QRX document (XML)");
}

// The document is held whole in memory until Finish, because its lines are encoded in one go.
bool TQRXDocumentFilter::GetStreaming()
{
    return false;
}

void TQRXDocumentFilter::CreateStream(const UnicodeString&)
{
    FStream = std::make_unique<TMemoryStream>();
    // Makes CloseStream, which runs at the end of Finish, keep the stream so that its content can
    // still be read afterwards.
    FreeStream = false;
}

void TQRXDocumentFilter::CloseStream()
{
    // The in-memory document stays for a reader until the filter goes.
    if (FreeStream)
        FStream.reset();
}

void TQRXDocumentFilter::ProcessPage()
{
    FPageProcessed = true;
    StorePage();
}

// Appends the XML declaration, the stylesheet link and the internal DTD. The declaration must come
// first, as XML allows nothing before it and EncodeXMLDocument looks for it in the first line.
void TQRXDocumentFilter::LoadDTD(TStrings& dlist)
{
    dlist.Add(QStringLiteral("<?xml version=\"1.0\"?>"));
    // A stylesheet address of blanks counts as none and gets the default name.
    const UnicodeString sheet = Trim(XLStyleURL).isEmpty() ? QStringLiteral("QXDStylesheet.xsl") : XLStyleURL;
    dlist.Add(QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"") + XMLEscape(sheet) + QStringLiteral("\"?>"));
    dlist.Add(QStringLiteral("<!DOCTYPE QXDocument ["));
    for (const char* decl : kElementDecls)
        dlist.Add(QString::fromLatin1(decl));
    for (const AttributeDecl& decl : kAttributeDecls) {
        // Passing all three strings to a single arg call fills the places in one pass, so a '%'
        // followed by a digit in a value would not be taken for a place.
        dlist.Add(QStringLiteral("<!ATTLIST %1 %2 CDATA \"%3\">")
                      .arg(QString::fromLatin1(decl.element), QString::fromLatin1(decl.attribute),
                           QString::fromLatin1(decl.defaultValue)));
        if (qstrcmp(decl.attribute, "DBR") == 0)
            dlist.Add(QStringLiteral("<!-- 0=rect, 1=ellipse, 2=hline,3=vline,4=roundrect,5=rightdiag,6=leftdiag-->"));
    }
    dlist.Add(QStringLiteral("]>"));
}

// Takes millimetres and leaves the Header element open: both callers write the closing tag
// themselves.
void TQRXDocumentFilter::writeHeaderLines(Extended widthMm, Extended heightMm)
{
    WriteToStream(QStringLiteral("<Header Pagewidth=\"") + num("%6.2f", widthMm) + QStringLiteral("\" Pageheight=\"") +
                  num("%6.2f", heightMm) + QStringLiteral("\" PaperName=\"A4\" Units=\"mm\">"));
    // The order follows the content model of Header in kElementDecls. Pointers avoid copying the
    // strings, and an empty property still gets its element.
    const std::pair<const char*, const UnicodeString*> children[] = {
        {"Title", &Title}, {"DocType", &DocType}, {"Creator", &Creator}, {"Author", &Author},
        {"Date", &DocDate}, {"Copyright", &Copyright}, {"Orientation", &Orientation},
    };
    for (const auto& [tag, value] : children) {
        const UnicodeString name = QString::fromLatin1(tag);
        WriteToStream(QStringLiteral("   <") + name + u'>' + XMLEscape(*value) + QStringLiteral("</") + name + u'>');
    }
}

void TQRXDocumentFilter::NewDocument(TStrings& doclist, Extended PaperWidth, Extended PaperHeight,
                                     const UnicodeString&, const UnicodeString&)
{
    // Builds a complete document without pages in the caller's list. The paper size is in
    // millimetres here, whereas Start takes tenths.
    TStringList lines;
    LoadDTD(lines);
    doclist.AddStrings(lines);
    // WriteToStream can write only to finalDoc, so the pointer is turned to a local list for a
    // moment. It must be put back before that list goes out of scope, and the lines of a running
    // export stay untouched.
    TStringList* saved = finalDoc;
    TStringList body;
    finalDoc = &body;
    WriteToStream(QStringLiteral("<QXDocument>"));
    writeHeaderLines(PaperWidth, PaperHeight);
    WriteToStream(QStringLiteral("</Header>"));
    WriteToStream(QStringLiteral("</QXDocument>"));
    finalDoc = saved;
    doclist.AddStrings(body);
}

void TQRXDocumentFilter::SetDocumentProperties(const UnicodeString& author, const UnicodeString& title,
                                               const UnicodeString& copyright)
{
    Author = author;
    Title = title;
    Copyright = copyright;
}

// Goes through WriteToStream, so empty lines of the list are left out.
void TQRXDocumentFilter::AddToStream(const TStrings& xmlInlist)
{
    for (int i = 0; i < xmlInlist.Count(); ++i)
        WriteToStream(xmlInlist.Get(i));
}

void TQRXDocumentFilter::Start(int PaperWidth, int PaperHeight, TFont* Font)
{
    TQRXAbstractExportFilter::Start(PaperWidth, PaperHeight, Font);
    // In this mode finalDoc holds the lines of one page at a time, and a prologue would end up
    // inside the first page handed over.
    if (FSinglePageMode)
        return;
    TStringList prologue;
    LoadDTD(prologue);
    AddToStream(prologue);
    WriteToStream(QStringLiteral("<QXDocument>"));
    // The paper size arrives in tenths of a millimetre: 2100 by 2970 is written as 210.00 by
    // 297.00.
    writeHeaderLines(PaperWidth * 0.1L, PaperHeight * 0.1L);
    WriteToStream(QStringLiteral("</Header>\r\n"));
}

void TQRXDocumentFilter::NewPage()
{
    TQRXAbstractExportFilter::NewPage();
    // Outside single page mode EndPage writes no closing tag, so the page before is closed here
    // and the last one by Finish.
    if (!FSinglePageMode && pageOpen_)
        WriteToStream(QStringLiteral("</Page>"));
    // The number is written before it is raised, so the first page carries the value FPagenumber
    // had at the start.
    WriteToStream(QStringLiteral("<Page Number=\"") + QString::number(FPagenumber) + QStringLiteral("\">"));
    ++FPagenumber;
    pageOpen_ = true;
}

void TQRXDocumentFilter::EndPage()
{
    // The inherited work runs in both modes; what follows is for single page mode only.
    TQRXAbstractExportFilter::EndPage();
    if (!FSinglePageMode)
        return;
    if (pageOpen_)
        WriteToStream(QStringLiteral("</Page>"));
    // Cleared before the next NewPage or Finish, so that this page is not closed twice.
    pageOpen_ = false;
    if (finalDoc->Count() > 0 && FQRXDocument)
        FQRXDocument->acceptPage(*finalDoc);
    // The list is emptied as soon as acceptPage returns, so the receiver has to take what it needs
    // during the call. Without this the next page would carry this page's items along.
    finalDoc->Clear();
}

void TQRXDocumentFilter::Finish()
{
    // While reports are being joined, the end of one must not close the document or release the
    // fonts; EndConcat does the real finish.
    if (Concatenating)
        return;
    // The pages have already been handed over one by one, so there is nothing to encode or write;
    // the receiver is only told that the report is complete.
    if (FSinglePageMode) {
        if (FQRXDocument)
            FQRXDocument->FinishReport();
        TQRXAbstractExportFilter::Finish();
        return;
    }
    // Only an open page is closed, so a run without pages still gives a valid document.
    if (pageOpen_)
        WriteToStream(QStringLiteral("</Page>"));
    pageOpen_ = false;
    WriteToStream(QStringLiteral("</QXDocument>"));
    // Encoding has to wait until the closing tag is in the list, since this takes a snapshot of
    // all lines.
    const QByteArray bytes = EncodeXMLDocument(*finalDoc, QRXMLUnit::TextEncoding);
    if (QRExportRunCancelled(*this)) {
        // A cancelled run leaves the file that was there.
    } else if (!FFilename.isEmpty()) {
        // A file name takes precedence: the memory stream is filled only when there is none.
        WriteFileAtomically(FFilename, bytes);
    } else if (FStream) {
        FStream->Clear();
        FStream->WriteBuffer(bytes.constData(), int(bytes.size()));
        // Back to the beginning, or a reader would start behind the last byte and find nothing.
        FStream->SetPosition(0);
    }
    TQRXAbstractExportFilter::Finish();
}

void TQRXDocumentFilter::EndConcat()
{
    // Must be cleared first, as Finish returns at once while it is set.
    Concatenating = false;
    Finish();
}

void TQRXDocumentFilter::TextOutRec(const TExportInfoRec& ExportInfo)
{
    // The frame is stored before TextOut is called because TextOut has no parameters for it. The
    // division by ten turns tenths of a millimetre into millimetres.
    kept.OX = ExportInfo.controlLeft / 10;
    kept.OY = ExportInfo.controlTop / 10;
    kept.IW = ExportInfo.ControlWidth;
    kept.IH = ExportInfo.controlHeight;
    kept.VAlignment = ExportInfo.VAlignment;
    TextOut(ExportInfo.Xpos, ExportInfo.Ypos, ExportInfo.Font, ExportInfo.BGColor, ExportInfo.Alignment,
            ExportInfo.Text);
}

void TQRXDocumentFilter::TextOut(Extended X, Extended Y, TFont* Font, TColor, TAlignment Alignment,
                                 const UnicodeString& Text)
{
    // Stands in for a missing font, so that the code below needs no further null checks.
    TFont fallback;
    const TFont* font = Font ? Font : &fallback;
    Extended Xmm = X / 10 + LeftMarginAdjust;
    const Extended Ymm = Y / 10;
    UnicodeString HA = QStringLiteral("L");
    // For right-aligned and centred text X is the right edge or the middle. The item stores the
    // left edge, so the width of the text has to be measured and taken off.
    if (Alignment == taRightJustify || Alignment == taCenter) {
        const bool centred = Alignment == taCenter;
        auto* report = dynamic_cast<TCustomRororAvu*>(FOwner);
        TQRPrinter* printer = report ? report->QRPrinter() : nullptr;
        // Also keeps the division by XFactor below from meeting zero.
        if (printer && printer->GetCanvas() && printer->XFactor() > 0) {
            const Extended p = printer->XPos(X);
            TCanvas* canvas = printer->GetCanvas();
            // The font has to be on the canvas before TextWidth is called, or the width would be
            // that of the font used before. The text is measured trimmed, so blanks at its ends do
            // not shift it.
            canvas->SetFont(font);
            const Extended w = canvas->TextWidth(Trim(Text));
            // Works in device pixels and converts back to millimetres, XFactor being pixels per
            // tenth of a millimetre. With p = 1200, w = 200 and a factor of 0.5, right-aligned
            // text starts at 1000 * 0.1 / 0.5 = 200 mm and centred text at 220 mm.
            Xmm = nearest(centred ? p - w / 2 : p - w) * 0.1L / printer->XFactor();
        } else {
            // Without a device the text is measured in the font's own pixels (the screen's).
            const Extended w = font->Measure().Width(Trim(Text)) * 25.4L / font->PixelsPerInch();
            // Both terms are in millimetres: with X = 1000 and a width of 30, centred text starts
            // at 85 and right-aligned text at 70.
            Xmm = X / 10 - (centred ? w / 2 : w);
        }
        HA = centred ? QStringLiteral("C") : QStringLiteral("R");
    }
    const UnicodeString VA = kept.VAlignment == tlCenter   ? QStringLiteral("C")
                             : kept.VAlignment == tlBottom ? QStringLiteral("B")
                                                           : QStringLiteral("T");
    const TFontStyles style = font->Style();
    const UnicodeString FW = style.Contains(fsBold) ? QStringLiteral("Bold") : QStringLiteral("normal");
    // Three places separated by blanks: italic, underline, strike-out. The last stays empty
    // instead of "none", so a font with italics only gives "Italic none " with a trailing blank.
    const UnicodeString Dec = (style.Contains(fsItalic) ? QStringLiteral("Italic") : QStringLiteral("none")) + u' ' +
                              (style.Contains(fsUnderline) ? QStringLiteral("Underline") : QStringLiteral("none")) +
                              u' ' + (style.Contains(fsStrikeOut) ? QStringLiteral("Strike") : QString());
    const int points = font->Size() > 0 ? font->Size() : 10;
    WriteToStream(QStringLiteral("<Item Type=\"Text\" LY=\"0\" Font=\"") + XMLEscape(font->Name()) +
                  QStringLiteral("\" X=\"") + num("%-4.2f", Xmm) + QStringLiteral("\" Y=\"") + num("%-4.2f", Ymm) +
                  QStringLiteral("\" Height=\"") + QString::number(points) + QStringLiteral("\" Color=\"") +
                  XMLColorText(font->Color()) + QStringLiteral("\" FR=\"") +
                  QString::fromStdString(CFormat("%3d", font->Orientation())) + QStringLiteral("\" FW=\"") + FW +
                  QStringLiteral("\" Dec=\"") + Dec + QStringLiteral("\" CID=\"") + XMLEscape(ExportingControlName) +
                  QStringLiteral("\" DBR=\"") + QString::number(ExportingRecordnumber) + QStringLiteral("\" HA=\"") +
                  HA + QStringLiteral("\" VA=\"") + VA + QStringLiteral("\" OX=\"") + num("%-4.2f", kept.OX) +
                  QStringLiteral("\" OY=\"") + num("%-4.2f", kept.OY) + QStringLiteral("\" IW=\"") +
                  num("%-4.2f", kept.IW) + QStringLiteral("\" IH=\"") + num("%-4.2f", kept.IH) + QStringLiteral("\">"));
    // The text is an entry of its own, so a line break stands before and after it in the document;
    // ItemText removes just these two. Writing it in one entry with the tags would make ItemText
    // eat breaks that belong to the text.
    WriteToStream(XMLEscape(Text));
    WriteToStream(QStringLiteral("</Item>"));
}

void TQRXDocumentFilter::AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl)
{
    if (!GControl)
        return;
    // Graphics come in screen pixels, unlike text, which comes in tenths of a millimetre. At 96
    // pixels per inch 96 pixels become 25.4 mm.
    Extended Xmm = Xoff * kMmPerPixel + LeftMarginAdjust;
    Extended Ymm = Yoff * kMmPerPixel;
    // Anything that is not a shape is drawn into a bitmap and written as an image; the line
    // adjustments below are for shapes alone.
    auto* shape = dynamic_cast<TQRShape*>(GControl);
    if (!shape) {
        writeImage(Xmm, Ymm, GControl);
        return;
    }
    Ymm += VertLineAdjust;
    Xmm += HorizLineAdjust;
    const bool filled = shape->Brush()->Style() != bsClear;
    const bool outlined = shape->Pen()->Style() != psClear;
    UnicodeString LY = QStringLiteral("1");
    UnicodeString FT = QStringLiteral("Out");
    // Only rectangles and circles can be written as filled. Fill without outline gives "Fill" and
    // fill with outline "SF", both on layer 2; all other cases and shapes keep "Out" on layer 1.
    if (shape->Shape() == qrsRectangle || shape->Shape() == qrsCircle) {
        if (filled && !outlined) {
            LY = QStringLiteral("2");
            FT = QStringLiteral("Fill");
        } else if (filled && outlined) {
            LY = QStringLiteral("2");
            FT = QStringLiteral("SF");
        }
    }
    // Half a millimetre is the least size written: a line one pixel thick would measure 0.26 mm
    // and is written as 0.50.
    const Extended width = std::max<Extended>(shape->Width() * kMmPerPixel, 0.5L);
    const Extended height = std::max<Extended>(shape->Height() * kMmPerPixel, 0.5L);
    WriteToStream(QStringLiteral("<Item Type=\"Graphic\" LY=\"") + LY + QStringLiteral("\" X=\"") + num("%-4.2f", Xmm) +
                  QStringLiteral("\" Y=\"") + num("%-4.2f", Ymm) + QStringLiteral("\" LW=\"") +
                  num("%-4.2f", shape->Pen()->Width() * kMmPerPixel) + QStringLiteral("\" SP=\"") +
                  QString::number(shapeCode(shape->Shape())) + QStringLiteral("\" Width=\"") + num("%-4.2f", width) +
                  QStringLiteral("\" Height=\"") + num("%-4.2f", height) + QStringLiteral("\" Color=\"") +
                  XMLColorText(shape->Pen()->Color()) + QStringLiteral("\" BC=\"") +
                  XMLColorText(shape->Brush()->Color()) + QStringLiteral("\" FT=\"") + FT + QStringLiteral("\" CID=\"") +
                  XMLEscape(shape->Name()) + QStringLiteral("\" DBR=\"") + QString::number(ExportingRecordnumber) +
                  QStringLiteral("\">"));
    WriteToStream(QStringLiteral("</Item>"));
}

void TQRXDocumentFilter::writeImage(Extended Xmm, Extended Ymm, TControl* GControl)
{
    // W and H start as the control's size and end as the size written to the item. They may be
    // zero, whereas the bitmap is always at least one pixel each way so that it can be drawn on.
    int W = GControl->Width();
    int H = GControl->Height();
    Extended mmpxX = 1, mmpxY = 1;
    TBitmap bitmap;
    bitmap.SetSize(std::max(W, 1), std::max(H, 1));
    TCanvas* canvas = bitmap.Canvas();
    // Reads the size at the time of the call, because the branches below resize the bitmap.
    const auto fullRect = [&] { return TRect{0, 0, bitmap.Width(), bitmap.Height()}; };
    // Millimetres of the page per bitmap pixel, for a picture that covers pageW x pageH pixels.
    const auto setScale = [&](int pageW, int pageH) {
        mmpxX = pageW * kMmPerPixel / std::max(1, bitmap.Width());
        mmpxY = pageH * kMmPerPixel / std::max(1, bitmap.Height());
    };
    if (auto* grImage = dynamic_cast<TQRGrImage*>(GControl)) {
        TPicture* picture = grImage->Picture();
        const int pw = picture->Width(), ph = picture->Height();
        // The size checks keep the ratios below from dividing by zero; a picture without size is
        // not fitted.
        if (!grImage->Stretch() && grImage->FitMode() == fmInsideProp && pw > 0 && ph > 0 && W > 0 && H > 0) {
            // The side with the larger ratio fills the control and the other shrinks and is
            // centred. A 200 x 100 picture in a 100 x 100 control has ratios 2 and 1, so it is
            // drawn 100 x 50 and Ymm moves down by 25 pixels.
            if (Extended(ph) / H > Extended(pw) / W) {
                const int drawn = int(nearest(pw / (Extended(ph) / H)));
                Xmm += ((W - drawn) / 2) * kMmPerPixel;
                bitmap.SetSize(std::max(drawn, 1), bitmap.Height());
            } else {
                const int drawn = int(nearest(ph / (Extended(pw) / W)));
                Ymm += ((H - drawn) / 2) * kMmPerPixel;
                bitmap.SetSize(bitmap.Width(), std::max(drawn, 1));
            }
            // Fetched again after the resize, so that the drawing does not depend on the earlier
            // canvas pointer.
            canvas = bitmap.Canvas();
        }
        if (picture->Graphic())
            canvas->StretchDraw(fullRect(), picture->Graphic());
        // The fitted picture covers on the page just what its bitmap holds.
        setScale(bitmap.Width(), bitmap.Height());
    } else if (auto* image = dynamic_cast<TQRPictureControl*>(GControl)) {
        TPicture* picture = image->Picture();
        if (picture->Graphic()) {
            // Without Stretch the picture is drawn from the top left at its own size, and whatever
            // reaches beyond the control's area is cut off.
            if (image->Stretch())
                canvas->StretchDraw(fullRect(), picture->Graphic());
            else
                canvas->Draw(0, 0, picture->Graphic());
        }
        // The bitmap has the control's size here, so both scales are 25.4 / 96, written as "
        // 0.265".
        setScale(W, H);
    } else if (auto* dbImage = dynamic_cast<TQRDBImage*>(GControl); dbImage && dbImage->Field()) {
        TPicture picture;
        // A field that is no blob leaves the picture empty, and the bitmap then stays as it was
        // created.
        if (dbImage->Field()->IsBlob())
            picture.LoadFromBytes(dbImage->Field()->AsBytes());
        const int pw = picture.Width(), ph = picture.Height();
        if (!dbImage->Stretch()) {
            // The picture keeps its proportions: the bitmap takes the fitted size, so that a
            // reader drawing the item at its bitmap's size does not stretch it.
            if (pw > 0 && ph > 0 && W > 0 && H > 0) {
                // The larger ratio decides, as above, but the picture stays at the top left
                // instead of being centred. A 400 x 100 picture in a 100 x 100 control keeps W =
                // 100 and gets H = 100 / 4 = 25.
                if (Extended(pw) / W >= Extended(ph) / H)
                    H = int(nearest(ph / (Extended(pw) / W)));
                else
                    W = int(nearest(pw / (Extended(ph) / H)));
                bitmap.SetSize(std::max(W, 1), std::max(H, 1));
                canvas = bitmap.Canvas();
            }
            if (picture.Graphic())
                canvas->StretchDraw(fullRect(), picture.Graphic());
            setScale(W, H);
        } else {
            // A stretched picture keeps all its own pixels, and the scales do the stretching. A
            // 400 x 200 picture in a 100 x 100 control is stored at 400 x 200 with XS 0.066 and YS
            // 0.132.
            if (pw > 0 && ph > 0) {
                bitmap.SetSize(pw, ph);
                bitmap.Canvas()->Draw(0, 0, picture.Graphic());
                W = pw;
                H = ph;
            }
            setScale(GControl->Width(), GControl->Height());
        }
    }
    // The item's size is its bitmap's: readers draw and convert the picture at that size. A
    // control without area keeps its empty size, which readers skip.
    if (W > 0)
        W = bitmap.Width();
    if (H > 0)
        H = bitmap.Height();
    const Extended XS = mmpxX;
    const Extended YS = mmpxY;
    const UnicodeString cmp = CompressImages ? QStringLiteral("lzw") : QStringLiteral("None");
    const UnicodeString head = QStringLiteral("<Item Type=\"Image\" X=\"") + num("%-4.2f", Xmm) + QStringLiteral("\" Y=\"") +
                               num("%-4.2f", Ymm) + QStringLiteral("\" Width=\"") + QString::number(W) +
                               QStringLiteral("\" Height=\"") + QString::number(H) +
                               QStringLiteral("\" LY=\"1\" XS=\"") + num("%6.3f", XS) + QStringLiteral("\" YS=\"") +
                               num("%6.3f", YS) + QStringLiteral("\" Cmp=\"") + cmp + u'"';
    // The handler may replace the pixels by a link. If it sets byRef, the item holds only
    // ImageFile and the method ends here; otherwise the url is ignored and the picture is
    // embedded.
    if (OnImageURLNeeded) {
        UnicodeString url;
        bool byRef = false;
        OnImageURLNeeded(this, GControl, url, byRef);
        if (byRef) {
            WriteToStream(head + QStringLiteral(" ImageFile=\"") + XMLEscape(url) + QStringLiteral("\">"));
            WriteToStream(QStringLiteral("</Item>"));
            return;
        }
    }
    WriteToStream(head + QStringLiteral(" CID=\"") + XMLEscape(GControl->Name()) + QStringLiteral("\" DBR=\"") +
                  QString::number(ExportingRecordnumber) + QStringLiteral("\">"));
    // With DoImages off the item is still written with its place and size, but without content.
    if (DoImages) {
        QByteArray bytes = bitmap.SaveToBytes();
        // Compression comes before the hex coding, and ItemPictureBytes undoes the two in reverse
        // order. The packed bytes are copied out because their stream ends with this block.
        if (CompressImages) {
            TMemoryStream plain, packed;
            plain.WriteBuffer(bytes.constData(), int(bytes.size()));
            LZWEncode(&plain, &packed);
            bytes = QByteArray(static_cast<const char*>(packed.Memory()), int(packed.Size()));
        }
        AppendHexLines(bytes, *finalDoc);
    }
    WriteToStream(QStringLiteral("</Item>"));
}

void TQRXDocumentFilter::AcceptBand(TControl* aBand, Extended Xoff, Extended Yoff, Extended Expanded)
{
    // The whole element, closing tag included, is one entry. Expanded is rounded to a whole number
    // before it is added: a height of 40 expanded by 12.6 is written as 53.
    if (!aBand)
        return;
    WriteLnToStream(QStringLiteral("<Item Type=\"Band\" X=\"") + num("%-4.2f", Xoff) + QStringLiteral("\" Y=\"") +
                    num("%-4.2f", Yoff) + QStringLiteral("\" Width=\"") + QString::number(aBand->Width()) +
                    QStringLiteral("\" Height=\"") + QString::number(aBand->Height() + nearest(Expanded)) +
                    QStringLiteral("\" LY=\"1\" XS=\" 1.000\" YS=\" 1.000\" Cmp=\"none\" CID=\"") +
                    XMLEscape(aBand->Name()) + QStringLiteral("\" DBR=\"") + QString::number(ExportingRecordnumber) +
                    QStringLiteral("\"></Item>"));
}

void TQRXDocumentFilter::AcceptVector(const TStrings& comms)
{
    WriteToStream(QStringLiteral("<Item Type=\"Vector\">"));
    UnicodeString line;
    // The commands are joined by '!' and the last separator is cut off again, so "a" and "b" are
    // written as " a!b". An empty list gives an Item without content.
    for (int i = 0; i < comms.Count(); ++i)
        line += comms.Get(i) + u'!';
    if (!line.isEmpty()) {
        line.chop(1);
        WriteToStream(u' ' + XMLEscape(line));
    }
    WriteToStream(QStringLiteral("</Item>"));
}
