#include "report/export/pdf/QRPDFFilter.h"

#include "report/export/QRExportRunState.h"
#include "report/export/pdf/QRPDFFonts.h"

#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include "platform/rtl/CodePageConvert.h"
#include "platform/rtl/ReplacedFile.h"

#include <QDateTime>

#include <cstring>

namespace QRPDFFilt {
UnicodeString Codepage = QStringLiteral("932");
TExportTextEncoding TextEncoding = DefaultEncoding;
bool SuppressDateTime = false;

TStringList& MetaData()
{
    static TStringList list;
    return list;
}
} // namespace QRPDFFilt

namespace {

// The engine's name in the document information.
const char* const kProductName = "Ledgrin";

// The document's code page: the setting as a number, 1252 when it is none.
UINT documentCodePage()
{
    bool ok = false;
    const int value = QRPDFFilt::Codepage.trimmed().toInt(&ok);
    return ok && value > 0 ? UINT(value) : 1252;
}

} // namespace

// -- TQRPAbstractExportFilter ---------------------------------------------------------------

TQRPAbstractExportFilter::TQRPAbstractExportFilter(const UnicodeString& FileName) : TQRExportFilter(FileName) {}

UnicodeString TQRPAbstractExportFilter::GetFilterName()
{
    return QStringLiteral("QRAbstract");
}

UnicodeString TQRPAbstractExportFilter::GetDescription()
{
    return UnicodeString();
}

UnicodeString TQRPAbstractExportFilter::GetExtension()
{
    return UnicodeString();
}

void TQRPAbstractExportFilter::CreateStream(const UnicodeString&) {}

void TQRPAbstractExportFilter::CloseStream() {}

void TQRPAbstractExportFilter::ProcessPage()
{
    FPageProcessed = true;
    StorePage();
}

void TQRPAbstractExportFilter::StorePage() {}

void TQRPAbstractExportFilter::WriteToStream(const UnicodeString& S)
{
    if (!FStream)
        return;
    const QByteArray bytes = UnicodeToCodePage(S, documentCodePage());
    FStream->Write(bytes.constData(), int(bytes.size()));
}

void TQRPAbstractExportFilter::WriteLnToStream(const UnicodeString& S)
{
    WriteToStream(S + QStringLiteral("\r\n"));
}

// -- TQRPDFDocumentFilter -------------------------------------------------------------------

TQRPDFDocumentFilter::TQRPDFDocumentFilter(const UnicodeString& FileName) : TQRPAbstractExportFilter(FileName)
{
    FDocCreator = QString::fromLatin1(kProductName);
    FSubstitutedFonts.Add(QStringLiteral("Arial:Helvetica"));
    FSubstitutedFonts.Add(QStringLiteral("Times New Roman:Times"));
    FSubstitutedFonts.Add(QStringLiteral("Courier New:Courier"));
}

TQRPDFDocumentFilter::~TQRPDFDocumentFilter() = default;

UnicodeString TQRPDFDocumentFilter::GetFilterName()
{
    return QStringLiteral("PDF document");
}

UnicodeString TQRPDFDocumentFilter::GetDescription()
{
    return QStringLiteral("PDF document filter");
}

UnicodeString TQRPDFDocumentFilter::GetExtension()
{
    return QStringLiteral("PDF");
}

bool TQRPDFDocumentFilter::GetStreaming()
{
    return false;
}

void TQRPDFDocumentFilter::Start(int PaperWidth, int PaperHeight, TFont* Font)
{
    TQRPAbstractExportFilter::Start(PaperWidth, PaperHeight, Font);
    FPaperWidth = PaperWidth;
    FPaperHeight = PaperHeight;
    CreateStream(FFilename);
    if (auto* report = dynamic_cast<TCustomRororAvu*>(FOwner))
        setParentReport(report);
    else
        FParentReport = nullptr;
}

void TQRPDFDocumentFilter::CreateStream(const UnicodeString& FileName)
{
    if (FileName.isEmpty() && !FStream) {
        // The caller reads and frees it; concatenated runs keep writing into the first one.
        FStream = new TMemoryStream();
        FFreeStream = false;
    }
}

void TQRPDFDocumentFilter::setParentReport(TCustomRororAvu* Report)
{
    FParentReport = Report;
    if (Report && Report->PrinterSettings()) {
        FPDFFirstPage = Report->PrinterSettings()->FFirstPage;
        FPDFLastPage = Report->PrinterSettings()->FLastPage;
    }
}

void TQRPDFDocumentFilter::EndPage() {}

void TQRPDFDocumentFilter::StorePage() {}

void TQRPDFDocumentFilter::SetMargins(int TopMarg, int Leftmarg)
{
    TopMargin = TopMarg;
    LeftMargin = Leftmarg;
}

void TQRPDFDocumentFilter::SetDocumentInfo(const UnicodeString& Creator, const UnicodeString& Author,
                                           const UnicodeString& Title, const UnicodeString& Subject)
{
    FDocCreator = Creator;
    FDocAuthor = Author;
    FDocTitle = Title;
    FDocSubject = Subject;
}

void TQRPDFDocumentFilter::AddFontMap(const UnicodeString& ssmap)
{
    const int colon = ssmap.indexOf(QLatin1Char(':'));
    const UnicodeString entry = colon < 0 ? ssmap.trimmed()
                                          : ssmap.left(colon).trimmed() + QLatin1Char(':') + ssmap.mid(colon + 1).trimmed();
    for (int i = 0; i < FSubstitutedFonts.Count(); ++i) {
        if (FSubstitutedFonts[i].compare(entry, Qt::CaseInsensitive) == 0) {
            FSubstitutedFonts.Put(i, entry);
            return;
        }
    }
    FSubstitutedFonts.Add(entry);
}

void TQRPDFDocumentFilter::AddTTFont(const UnicodeString& FontName)
{
    for (int i = 0; i < FEmbedFonts.Count(); ++i) {
        if (FEmbedFonts[i].compare(FontName, Qt::CaseInsensitive) == 0)
            return;
    }
    FEmbedFonts.Add(FontName);
}

void TQRPDFDocumentFilter::AddCustomWidths(const UnicodeString& FontName, const UnicodeString& widthstr)
{
    FCustomWidths.Add(FontName, widthstr);
}

void TQRPDFDocumentFilter::AddCustomEncoding(const UnicodeString& FontName, const UnicodeString& encodingstr)
{
    FCustomEncodings.Add(FontName, encodingstr);
}

void TQRPDFDocumentFilter::Finish()
{
    FReportFinished = true;
    if (Concatenating)
        return;
    if (!FMadeFirstPageFiles)
        StartPage();
    const QByteArray document = WriteDocument();
    if (!QRExportRunCancelled(*this))
        saveDocument(document);
    TQRPAbstractExportFilter::Finish();
}

void TQRPDFDocumentFilter::EndConcat()
{
    Concatenating = false;
    Finish();
}

void TQRPDFDocumentFilter::saveDocument(const QByteArray& document)
{
    if (FFilename.isEmpty()) {
        if (FStream) {
            FStream->SetSize(0);
            FStream->Write(document.constData(), int(document.size()));
            FStream->SetPosition(0);
        }
        return;
    }
    // Written beside the target and renamed over it: a failure leaves the earlier file whole.
    TReplacedFile file(FFilename);
    file.Write(document);
    file.Commit();
}

namespace {

// Opens a string in a page's text, followed by its font number, its size in points and its
// length in UTF-16 units (host order), then the UTF-16 text. Nothing else in page content is a
// control byte: the operators are printable and strings are escaped only when the document is
// written.
constexpr char kStringMark = '\x01';
constexpr qsizetype kStringHeader = 1 + 3 * qsizetype(sizeof(qint32));

// Calls `between` with each run of a page's text outside its marked strings and `string` with
// each string's font and text, in order.
template <typename Between, typename String>
void walkText(const QByteArray& text, Between between, String string)
{
    qsizetype pos = 0;
    for (qsizetype mark = text.indexOf(kStringMark); mark >= 0; mark = text.indexOf(kStringMark, pos)) {
        between(text.constData() + pos, mark - pos);
        qint32 header[3];
        std::memcpy(header, text.constData() + mark + 1, sizeof header);
        string(int(header[0]), int(header[1]),
               UnicodeString(reinterpret_cast<const QChar*>(text.constData() + mark + kStringHeader), header[2]));
        pos = mark + kStringHeader + 2 * qsizetype(header[2]);
    }
    between(text.constData() + pos, text.size() - pos);
}

// Each marked string of a page's text with its font.
template <typename String>
void forEachString(const QByteArray& text, String string)
{
    walkText(text, [](const char*, qsizetype) {}, string);
}

// Appends a page's text with each marked string replaced by its bytes in its font; false when
// the text is empty.
bool fillText(QByteArray& out, const QByteArray& text, TPDFFontWriter& fonts)
{
    walkText(
        text, [&](const char* bytes, qsizetype size) { out.append(bytes, size); },
        [&](int font, int size, const UnicodeString& string) { out.append(fonts.StringOf(font, size, string)); });
    return !text.isEmpty();
}

} // namespace

void TQRPDFDocumentFilter::addTextLine(const QByteArray& line)
{
    if (!current_->Text.isEmpty())
        current_->Text.append("\r\n");
    current_->Text.append(line);
}

void TQRPDFDocumentFilter::addText(int font, const TPDFItemRec& Item)
{
    // " 1 0 0 1 x y Tm " as the printf form writes it, without parsing a format per text.
    QByteArray& out = current_->Text;
    if (!out.isEmpty())
        out.append("\r\n");
    out.append(" 1 0 0 1 ");
    out.append(QByteArray::number(int(Item.XPos)));
    out.append(' ');
    out.append(QByteArray::number(int(Item.YPos)));
    out.append(" Tm ");
    const UnicodeString& text = Item.FText;
    const qint32 header[3] = {font, qint32(Item.FontSize), qint32(text.size())};
    out.append(kStringMark);
    out.append(reinterpret_cast<const char*>(header), sizeof header);
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
    out.append(" Tj");

    if (size_t(font) >= textsFitSingleBytes_.size())
        textsFitSingleBytes_.resize(size_t(font) + 1, true);
    if (textsFitSingleBytes_[size_t(font)])
        textsFitSingleBytes_[size_t(font)] = PDFTextHoldsInSingleBytes(text, CharsetCodePage(Item.FontCharset));
}

std::set<char32_t> TQRPDFDocumentFilter::CharactersOf(int n) const
{
    std::set<char32_t> characters;
    for (const TPDFPage& page : pages_) {
        forEachString(page.Text, [&](int font, int, const UnicodeString& string) {
            if (font == n) {
                for (const uint c : string.toUcs4())
                    characters.insert(char32_t(c));
            }
        });
    }
    return characters;
}

bool TQRPDFDocumentFilter::TextsFitSingleBytes(int n) const
{
    return n < 0 || size_t(n) >= textsFitSingleBytes_.size() || textsFitSingleBytes_[size_t(n)];
}

namespace {

// The document as bytes, with the byte offset at which each object begins.
class DocumentBytes {
public:
    void line(const QByteArray& text)
    {
        if (text.isEmpty())
            return;
        bytes.append(text);
        bytes.append("\r\n");
    }
    void raw(const QByteArray& data) { bytes.append(data); }
    // Object `number` begins here.
    void object(int number)
    {
        if (int(offsets.size()) < number)
            offsets.resize(size_t(number), 0);
        offsets[size_t(number - 1)] = bytes.size();
        line(PdfFormat("%d 0 obj", number));
    }
    QByteArray bytes;
    std::vector<qsizetype> offsets;
};

} // namespace

QByteArray TQRPDFDocumentFilter::WriteDocument()
{
    FinishPage();
    const int P = int(pages_.size());
    TPDFFontWriter fonts(*this);
    fonts.Plan(4 + 2 * P);  // reads every TrueType font; errors leave nothing written
    const int infoObject = fonts.NextObject();
    const int procSetObject = infoObject + 1;

    DocumentBytes doc;
    // Room for every page as its marked text and graphics stand (a string's bytes may take up
    // to four times its UTF-16 units once escaped): growing a buffer of megabytes step by step
    // copies it each time into fresh memory.
    qsizetype contentBytes = 0;
    for (const TPDFPage& page : pages_) {
        contentBytes += 4 * page.Text.size() + 256;
        for (const QByteArray& line : page.Graphics)
            contentBytes += line.size() + 2;
    }
    doc.bytes.reserve(fonts.EmbeddedBytes() + contentBytes + 4096 * qsizetype(P + 16));
    QByteArray content;
    doc.line("%PDF-1.3");
    doc.raw(QByteArray("%\xC5\xAD\x6F\x81\r\n", 7));
    doc.object(1);
    for (const char* l : {"<<", "/Type /Catalog", "/Pages 3 0 R", "/Outlines 2 0 R",
                          "/ViewerPreferences << /HideToolbar false /FitWindow true >>", ">>", "endobj"})
        doc.line(l);
    doc.object(2);
    for (const char* l : {"<<", "/Type /Outlines", "/Count 0", ">>", "endobj"})
        doc.line(l);

    doc.object(3);
    doc.line("<<");
    doc.line("/Type /Pages");
    doc.line(PdfFormat("/Count %d", P));
    QByteArray kids;
    for (int i = 0; i < P; ++i)
        kids.append(PdfFormat("%d 0 R ", 4 + 2 * i));
    doc.line("/Kids [" + kids.trimmed() + "]");
    doc.line(PdfFormat("/MediaBox [0 0 %d %d]", int(pages_[0].PageWidth), int(pages_[0].PageHeight)));
    doc.line("/Resources << ");
    doc.line("/Font << ");
    for (int n = 0; n < FReportFonts.Count(); ++n)
        doc.line(PdfFormat("  /F%-2.2d %d 0 R ", n, fonts.FirstObject(n)));
    for (int k = 0; k < fonts.FallbackCount(); ++k)
        doc.line("  " + TPDFFontWriter::FallbackName(k) + PdfFormat(" %d 0 R ", fonts.FallbackObject(k)));
    doc.line("  >>");
    doc.line(PdfFormat("/ProcSet %d 0 R", procSetObject));
    doc.line(">>");
    doc.line(">>");
    doc.line("endobj");

    for (int i = 0; i < P; ++i) {
        const TPDFPage& page = pages_[size_t(i)];
        doc.object(4 + 2 * i);
        doc.line("<<");
        doc.line("/Type /Page");
        doc.line("/Parent 3 0 R");
        doc.line(PdfFormat("/Contents %d 0 R", 5 + 2 * i));
        doc.line(PdfFormat("/MediaBox [0 0 %d %d]", int(page.PageWidth), int(page.PageHeight)));
        doc.line(">>");
        doc.line("endobj");

        content.resize(0);
        const auto addText = [&content, &page, &fonts] {
            content.append("BT\r\n");
            if (fillText(content, page.Text, fonts))
                content.append("\r\n");
        };
        const auto addGraphics = [&content, &page] {
            // The lines joined by CR LF, with one after the last, unless they join to nothing.
            const std::vector<QByteArray>& lines = page.Graphics;
            if (lines.empty() || (lines.size() == 1 && lines[0].isEmpty()))
                return;
            for (const QByteArray& line : lines) {
                content.append(line);
                content.append("\r\n");
            }
        };
        if (FTextFirst) {
            addText();
            addGraphics();
        } else {
            addGraphics();
            addText();
        }
        doc.object(5 + 2 * i);
        doc.line(PdfFormat("<< /Length %lld >>", static_cast<long long>(content.size())));
        doc.line("stream");
        doc.raw(content);
        doc.line("endstream");
        doc.line("endobj");
    }

    fonts.WriteFonts([&doc](int number) { doc.object(number); }, [&doc](const QByteArray& l) { doc.line(l); },
                     [&doc](const QByteArray& b) { doc.raw(b); });

    doc.object(infoObject);
    doc.line("<<");
    if (!QRPDFFilt::SuppressDateTime)
        doc.line("/CreationDate " + PdfTextString(QDateTime::currentDateTime().toString(QStringLiteral("'D:'yyyyMMddHHmmss"))));
    doc.line("/Producer " + PdfTextString(QString::fromLatin1(kProductName) + QStringLiteral(" PDF Export")));
    doc.line("/Subject " + PdfTextString(FDocSubject + QLatin1Char(' ')));
    doc.line("/Creator " + PdfTextString(FDocCreator));
    doc.line("/Title " + PdfTextString(FDocTitle));
    doc.line("/Author " + PdfTextString(FDocAuthor));
    const TStringList& meta = QRPDFFilt::MetaData();
    for (int i = 0; i < meta.Count(); ++i) {
        QStringList parts;
        for (const QString& part : meta[i].split(QLatin1Char(','))) {
            if (!part.trimmed().isEmpty())
                parts.append(part.trimmed());
        }
        if (parts.size() == 2)
            doc.line(PdfName(parts[0]) + PdfTextString(parts[1]));
    }
    doc.line(">>");
    doc.line("endobj");
    doc.object(procSetObject);
    doc.line("[/PDF /Text]");
    doc.line("endobj");
    fonts.WriteToUnicode(procSetObject + 1, [&doc](int number) { doc.object(number); },
                         [&doc](const QByteArray& l) { doc.line(l); }, [&doc](const QByteArray& b) { doc.raw(b); });
    fonts.WriteFallbacks([&doc](int number) { doc.object(number); }, [&doc](const QByteArray& l) { doc.line(l); },
                         [&doc](const QByteArray& b) { doc.raw(b); });

    const int N = int(doc.offsets.size());
    const qsizetype xref = doc.bytes.size();
    doc.line("xref");
    doc.line(PdfFormat("0 %d", N + 1));
    doc.line("0000000000 65535 f");
    for (const qsizetype offset : doc.offsets)
        doc.line(PdfFormat("%-10.10lld 00000 n", static_cast<long long>(offset)));
    doc.line("trailer");
    doc.line("<<");
    doc.line(PdfFormat("/Size %d", N + 1));
    doc.line("/Root 1 0 R");
    doc.line(PdfFormat("/Info %d 0 R", infoObject));
    doc.line(">>");
    doc.line("startxref");
    doc.line(PdfFormat("%lld", static_cast<long long>(xref)));
    doc.line("%%EOF");
    return doc.bytes;
}

// -- registration ------------------------------------------------------------------------------

TQRExportFilterClass QRPDFDocumentFilterClass()
{
    return QRExportFilterClassOf<TQRPDFDocumentFilter>(QStringLiteral("TQRPDFDocumentFilter"));
}

void QRPDFFilterStart()
{
    TQRExportServices services = QRExportServices();
    services.PDFDocumentFilter = QRPDFDocumentFilterClass();
    RegisterExportServices(services);
}

TQRPDFFilter::TQRPDFFilter(TComponent* AOwner) : TComponent(AOwner)
{
    if (QRExportFilterLibrary)
        QRExportFilterLibrary->AddFilter(QRPDFDocumentFilterClass());
}

TQRPDFFilter::~TQRPDFFilter()
{
    if (QRExportFilterLibrary)
        QRExportFilterLibrary->RemoveFilter(QRPDFDocumentFilterClass());
}
