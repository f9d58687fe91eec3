#include "report/export/pdf/QRPDFFilter.h"

#include "report/export/QRExportRunState.h"
#include "report/export/pdf/PdfBuffer.h"
#include "report/export/pdf/QRPDFFonts.h"

#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include "platform/graphics/DrawnCharacters.h"

#include "platform/rtl/CodePageConvert.h"
#include "platform/rtl/ReplacedFile.h"

#include <QDateTime>

#include <charconv>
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
    FinishPage();
    if (!QRExportRunCancelled(*this))
        saveDocument();
    TQRPAbstractExportFilter::Finish();
}

void TQRPDFDocumentFilter::EndConcat()
{
    Concatenating = false;
    Finish();
}

void TQRPDFDocumentFilter::saveDocument()
{
    TPDFFontWriter fonts(*this);
    fonts.Plan(4 + 2 * int(pages_.size()));  // reads every TrueType font; errors leave nothing written
    if (FFilename.isEmpty()) {
        if (FStream) {
            FStream->SetSize(0);
            writeDocument(fonts, [this](const char* bytes, qsizetype size) { FStream->Write(bytes, int(size)); });
            FStream->SetPosition(0);
        }
        return;
    }
    // Written beside the target and renamed over it: a failure leaves the earlier file whole.
    TReplacedFile file(FFilename);
    writeDocument(fonts, [&file](const char* bytes, qsizetype size) { file.Write(QByteArray::fromRawData(bytes, size)); });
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
// each string's font, size and text (its UTF-16 units where they lie, at any address), in order.
template <typename Between, typename String>
void walkText(const QByteArray& text, Between between, String string)
{
    const char* const data = text.constData();
    const qsizetype size = text.size();
    qsizetype pos = 0;
    for (;;) {
        const void* found = std::memchr(data + pos, kStringMark, size_t(size - pos));
        if (!found)
            break;
        const qsizetype mark = static_cast<const char*>(found) - data;
        between(data + pos, mark - pos);
        qint32 header[3];
        std::memcpy(header, data + mark + 1, sizeof header);
        string(int(header[0]), int(header[1]), data + mark + kStringHeader, qsizetype(header[2]));
        pos = mark + kStringHeader + 2 * qsizetype(header[2]);
    }
    between(data + pos, size - pos);
}

// Each marked string of a page's text with its font.
template <typename String>
void forEachString(const QByteArray& text, String string)
{
    walkText(text, [](const char*, qsizetype) {}, string);
}

// Appends a page's text with each marked string replaced by its bytes in its font; false when
// the text is empty.
bool fillText(TPdfBuffer& out, const QByteArray& text, TPDFFontWriter& fonts)
{
    walkText(
        text, [&](const char* bytes, qsizetype size) { out.Append(bytes, size); },
        [&](int font, int size, const char* units, qsizetype length) { fonts.AppendString(out, font, size, units, length); });
    return !text.isEmpty();
}

// Appends the decimal digits of the number at p, returning the end.
char* decimal(char* p, int value)
{
    return std::to_chars(p, p + 12, value).ptr;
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
    // The colour and font lines, then " 1 0 0 1 x y Tm " as the printf form writes it and the
    // string's mark, added to the page in one step.
    QByteArray& out = current_->Text;
    const UnicodeString& text = Item.FText;
    char head[64];
    char* p = head;
    std::memcpy(p, "\r\n", 2);
    p += 2;
    std::memcpy(p, " 1 0 0 1 ", 9);
    p = decimal(p + 9, int(Item.XPos));
    *p++ = ' ';
    p = decimal(p, int(Item.YPos));
    std::memcpy(p, " Tm ", 4);
    p += 4;
    const qint32 header[3] = {font, qint32(Item.FontSize), qint32(text.size())};
    *p++ = kStringMark;
    std::memcpy(p, header, sizeof header);
    p += sizeof header;
    const qsizetype lead = out.isEmpty() ? 0 : 2;
    const qsizetype colourBytes = lastTextColourLine_.size();
    const qsizetype fontBytes = lastTextFontLine_.size();
    const qsizetype textBytes = text.size() * qsizetype(sizeof(char16_t));
    const qsizetype at = out.size();
    out.resize(at + lead + colourBytes + 2 + fontBytes + (p - head) + textBytes + 3);
    char* to = out.data() + at;
    const auto put = [&to](const char* bytes, qsizetype size) {
        std::memcpy(to, bytes, size_t(size));
        to += size;
    };
    put("\r\n", lead);
    put(lastTextColourLine_.constData(), colourBytes);
    put("\r\n", 2);
    put(lastTextFontLine_.constData(), fontBytes);
    put(head, p - head);
    put(reinterpret_cast<const char*>(text.utf16()), textBytes);
    put(" Tj", 3);

    if (size_t(font) >= textsFitSingleBytes_.size())
        textsFitSingleBytes_.resize(size_t(font) + 1, true);
    if (textsFitSingleBytes_[size_t(font)])
        textsFitSingleBytes_[size_t(font)] = PDFTextHoldsInSingleBytes(text, CharsetCodePage(Item.FontCharset));
}

std::vector<std::set<char32_t>> TQRPDFDocumentFilter::CharactersOfFonts(const std::vector<bool>& Wanted) const
{
    // The 16-bit characters a bit each, the others in their set: a text's characters are
    // mostly the same few again.
    std::vector<std::set<char32_t>> characters(Wanted.size());
    std::vector<std::vector<std::uint64_t>> bits(Wanted.size());
    for (size_t n = 0; n < Wanted.size(); ++n) {
        if (Wanted[n])
            bits[n].assign(0x10000 / 64, 0);
    }
    const auto drawableIn = [this](int font) { return PDFCharacterDrawable(FReportFonts[font].section(u'\t', 0, 0)); };
    for (const TPDFPage& page : pages_) {
        forEachString(page.Text, [&](int font, int, const char* units, qsizetype length) {
            if (font < 0 || size_t(font) >= Wanted.size() || !Wanted[size_t(font)])
                return;
            std::vector<std::uint64_t>& fontBits = bits[size_t(font)];
            // A text with combining marks or characters drawn as nothing draws other characters
            // than it holds: those are the ones its font needs.
            if (NeedsDrawnCharacters(units, length)) {
                UnicodeString text(length, Qt::Uninitialized);
                std::memcpy(text.data(), units, size_t(2 * length));  // the units lie at any address
                for (const TDrawnCharacter& d : DrawnCharacters(text, drawableIn(font))) {
                    if (d.Drawn > 0xFFFF)
                        characters[size_t(font)].insert(d.Drawn);
                    else if (d.Drawn)
                        fontBits[d.Drawn / 64] |= std::uint64_t(1) << (d.Drawn % 64);
                }
                return;
            }
            for (qsizetype i = 0; i < length;) {
                char16_t u;
                std::memcpy(&u, units + 2 * i++, sizeof u);
                char32_t c = u;
                if (u >= 0xD800 && u <= 0xDFFF) {
                    c = 0xFFFD;
                    char16_t low = 0;
                    if (u <= 0xDBFF && i < length)
                        std::memcpy(&low, units + 2 * i, sizeof low);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        ++i;
                        characters[size_t(font)].insert(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                        continue;
                    }
                }
                fontBits[c / 64] |= std::uint64_t(1) << (c % 64);
            }
        });
    }
    for (size_t n = 0; n < Wanted.size(); ++n) {
        std::set<char32_t>& set = characters[n];
        const auto beyond = set.begin();
        for (size_t w = 0; w < bits[n].size(); ++w) {
            for (std::uint64_t word = bits[n][w]; word; word &= word - 1)
                set.insert(beyond, char32_t(w * 64 + size_t(__builtin_ctzll(word))));
        }
    }
    return characters;
}

bool TQRPDFDocumentFilter::TextsFitSingleBytes(int n) const
{
    return n < 0 || size_t(n) >= textsFitSingleBytes_.size() || textsFitSingleBytes_[size_t(n)];
}

namespace {

// The document as it is written: pieces gathered in one buffer, each page's content encoded
// into it in place, and the bytes handed on at the end of each content stream; large pieces
// (font files) are handed on as they stand. Keeps the offset at which each object begins.
class DocumentOut {
public:
    using Sink = std::function<void(const char*, qsizetype)>;
    explicit DocumentOut(const Sink& sink) : sink_(sink) {}
    void line(const char* text) { line(text, qsizetype(std::strlen(text))); }
    void line(const QByteArray& text) { line(text.constData(), text.size()); }
    void raw(const QByteArray& data)
    {
        if (data.size() < kHandedOnWhole) {
            bytes_.Append(data);
            return;
        }
        flush();
        hand(data.constData(), data.size());
    }
    // Object `number` begins here.
    void object(int number)
    {
        if (int(offsets.size()) < number)
            offsets.resize(size_t(number), 0);
        offsets[size_t(number - 1)] = position();
        line(PdfFormat("%d 0 obj", number));
    }
    qsizetype position() const { return written_ + bytes_.Size(); }
    // A stream whose length is known once its bytes are in buffer(): its dictionary and
    // "stream" lines go in the room kept here before them, when the stream ends.
    void beginStream()
    {
        streamAt_ = bytes_.Size();
        bytes_.Room(kStreamHead);
        bytes_.Advance(kStreamHead);
    }
    TPdfBuffer& buffer() { return bytes_; }
    // Room for `size` bytes in all, made once.
    void reserve(qsizetype size) { bytes_.Reserve(size); }
    void endStream()
    {
        const qsizetype length = bytes_.Size() - streamAt_ - kStreamHead;
        const QByteArray head = PdfFormat("<< /Length %lld >>\r\nstream\r\n", static_cast<long long>(length));
        // The lines go at the end of the room; the few bytes before it move up to meet them.
        char* data = bytes_.Data();
        const qsizetype gap = kStreamHead - head.size();
        std::memcpy(data + streamAt_ + gap, head.constData(), size_t(head.size()));
        std::memmove(data + gap, data, size_t(streamAt_));
        hand(data + gap, bytes_.Size() - gap);
        bytes_.Clear();
    }
    void flush()
    {
        if (!bytes_.IsEmpty())
            hand(bytes_.Data(), bytes_.Size());
        bytes_.Clear();
    }
    std::vector<qsizetype> offsets;

private:
    static constexpr qsizetype kHandedOnWhole = 65536;
    static constexpr qsizetype kStreamHead = 64;
    void line(const char* text, qsizetype size)
    {
        if (size == 0)
            return;
        char* p = bytes_.Room(size + 2);
        std::memcpy(p, text, size_t(size));
        p[size] = '\r';
        p[size + 1] = '\n';
        bytes_.Advance(size + 2);
    }
    void hand(const char* data, qsizetype size)
    {
        sink_(data, size);
        written_ += size;
    }
    const Sink& sink_;
    TPdfBuffer bytes_;
    qsizetype written_ = 0;
    qsizetype streamAt_ = 0;
};

} // namespace

void TQRPDFDocumentFilter::writeDocument(TPDFFontWriter& fonts, const std::function<void(const char*, qsizetype)>& write)
{
    const int P = int(pages_.size());
    const int infoObject = fonts.NextObject();
    const int procSetObject = infoObject + 1;

    DocumentOut doc(write);
    // Room for the largest page as its marked text and graphics stand (a string's bytes may take
    // up to four times its UTF-16 units once escaped) and the objects before it.
    qsizetype largestPage = 0;
    for (const TPDFPage& page : pages_) {
        qsizetype bytes = 4 * page.Text.size();
        for (const QByteArray& line : page.Graphics)
            bytes += line.size() + 2;
        largestPage = std::max(largestPage, bytes);
    }
    doc.reserve(largestPage + 1024 + 16 * qsizetype(P + FReportFonts.Count()));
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

        doc.object(5 + 2 * i);
        doc.beginStream();
        TPdfBuffer& content = doc.buffer();
        const auto addText = [&content, &page, &fonts] {
            content.Append("BT\r\n");
            if (fillText(content, page.Text, fonts))
                content.Append("\r\n");
        };
        const auto addGraphics = [&content, &page] {
            // The lines joined by CR LF, with one after the last, unless they join to nothing.
            const std::vector<QByteArray>& lines = page.Graphics;
            if (lines.empty() || (lines.size() == 1 && lines[0].isEmpty()))
                return;
            for (const QByteArray& line : lines) {
                content.Append(line);
                content.Append("\r\n");
            }
        };
        if (FTextFirst) {
            addText();
            addGraphics();
        } else {
            addGraphics();
            addText();
        }
        doc.endStream();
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
    const qsizetype xref = doc.position();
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
    doc.flush();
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
