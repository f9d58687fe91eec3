#include "report/device/QRPageList.h"

#include "report/device/QRCompress.h"

#include "platform/rtl/BoundedFile.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FileReplacement.h"

#include <cstring>
#include <limits>
#include <string>

namespace {

// The largest picture a coded record may announce; a page is far smaller.
constexpr std::int64_t MaxCodedPicture = 256 * 1024 * 1024;
// Smallest payloads: a metafile header record, or a coded picture's length field.
constexpr std::int64_t MinPlainPayload = 88;
constexpr std::int64_t MinCodedPayload = 4;

std::int32_t getI32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
}

void putI32(char* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>(u >> (8 * i) & 0xFF);
}

void writeI32(TStream* stream, std::int64_t v)
{
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw EQRPageFileError("The page file would grow past 2 GB");
    char b[4];
    putI32(b, static_cast<std::int32_t>(v));
    stream->WriteBuffer(b, 4);
}

std::int32_t readI32(TStream* stream)
{
    char b[4];
    stream->ReadBuffer(b, 4);
    return getI32(b);
}

// What the program calls a page file, in the words of its refusals.
const TFileKind PageFileKind{"ページファイル", "a page file"};

// What was being done with a page file that was refused.
enum class PageFileAct { Load, Save };

// The error for the page file `fileName` refused as `refusal`: what is none of the program's to
// take in the reason's own words, else the system's reason beside what was not done.
EQRPageFileError pageFileRefused(const UnicodeString& fileName, const TFileRefusal& refusal, PageFileAct act)
{
    const auto words = [](const std::string& text) { return QString::fromStdString(text); };
    switch (refusal.Fault) {
    case TFileFault::NotAFile:
    case TFileFault::TooLong:
        return EQRPageFileError(QStringLiteral("ファイル[%1]は%2%3。")
                                    .arg(fileName, words(RefusalCause(refusal, PageFileKind)),
                                         act == PageFileAct::Load ? QStringLiteral("読み込めません") : QStringLiteral("保存しませんでした")),
                                refusal);
    case TFileFault::NotOfKind:
        return EQRPageFileError(QStringLiteral("ファイル[%1]は%2。").arg(fileName, words(RefusalStatement(refusal, PageFileKind))), refusal);
    default:
        break;
    }
    const QString why = words(RefusalSystemWords(refusal, PageFileKind));
    if (act == PageFileAct::Load)
        return EQRPageFileError(QStringLiteral("ページファイル[%1]を開けません（%2）。").arg(fileName, why), refusal);
    return EQRPageFileError(QStringLiteral("ページファイル[%1]の保存に失敗しました（%2）。").arg(fileName, why), refusal);
}

// The error for the page file `fileName` that is damaged, `why` saying how as a clause that "ため"
// follows.
EQRPageFileError pageFileDamaged(const UnicodeString& fileName, const UnicodeString& why)
{
    return EQRPageFileError(QStringLiteral("ページファイル[%1]は、%2ため、読み込めません。").arg(fileName, why), {TFileFault::Damaged});
}

// Reads `n` bytes at `offset`; false when the stream holds fewer.
bool readAt(TStream* stream, std::int64_t offset, char* buffer, int n)
{
    stream->SetPosition(offset);
    return stream->Read(buffer, n) == n;
}

QByteArray headerBytes(int pageCount, bool coded)
{
    QByteArray h(QRPageFileHeaderSize, '\0');
    h[0] = 3;
    h[2] = 60;
    putI32(h.data() + 8, pageCount);
    const double now = Now();
    std::memcpy(h.data() + 16, &now, 8);  // little-endian IEEE double, as the file stores it
    h[25] = coded ? 1 : 0;
    std::memset(h.data() + 26, 'H', 100);
    return h;
}

// Reads the header at the start of `stream`: returns its size and sets the count and flag.
int readHeaderFields(TStream* stream, int& pageCount, bool& coded)
{
    const int size = PageFileHeaderSize(stream);
    char rec[QRPageFileHeaderSize] = {};
    stream->SetPosition(0);
    stream->ReadBuffer(rec, std::min(size, QRPageFileHeaderSize));
    if (size == 128 || size == 124)
        pageCount = getI32(rec + 8);
    else if (size == 120)
        pageCount = getI32(rec + 5);
    coded = (size == 124 ? rec[21] : rec[25]) == 1;
    stream->SetPosition(size);
    return size;
}

// What is wrong with the record of page `number` at `pos`, as a clause that "ため" may follow,
// or an empty text.
QString checkRecord(TStream* stream, std::int64_t size, std::int64_t pos, int number, bool coded, std::int64_t& next)
{
    char head[12];
    if (pos + 12 > size || !readAt(stream, pos, head, 8))
        return QStringLiteral("%1ページ目の記録が途中で切れている").arg(number);
    if (getI32(head) != number)
        return QStringLiteral("%1ページ目の番号が%2になっている").arg(number).arg(getI32(head));
    next = getI32(head + 4);
    const std::int64_t minPayload = coded ? MinCodedPayload : MinPlainPayload;
    if (next < pos + 12 + minPayload || next > size)
        return QStringLiteral("%1ページ目の記録がファイルの外を指している").arg(number);
    const std::int64_t payload = next - pos - 12;
    if (coded) {
        char len[4];
        readAt(stream, pos + 8, len, 4);
        const std::int64_t length = getI32(len);
        if (length < MinPlainPayload || length > MaxCodedPicture || length > 8 * (payload - 4))
            return QStringLiteral("%1ページ目の大きさがありえない値になっている").arg(number);
    } else {
        char emf[52];
        readAt(stream, pos + 8, emf, 52);
        const std::int64_t bytes = static_cast<std::uint32_t>(getI32(emf + 48));
        if (getI32(emf) != 1 || std::memcmp(emf + 40, " EMF", 4) != 0)
            return QStringLiteral("%1ページ目に絵がない").arg(number);
        if (bytes < MinPlainPayload || bytes > payload)
            return QStringLiteral("%1ページ目の絵が記録からはみ出している").arg(number);
    }
    // The back link last: after the record's head and its payload's start, which lie together.
    if (!readAt(stream, next - 4, head + 8, 4) || getI32(head + 8) != pos)
        return QStringLiteral("%1ページ目の記録の戻り先が正しくない").arg(number);
    return QString();
}

// Holds a page stream's lock across several operations.
class StreamLock {
public:
    explicit StreamLock(TQRStream* stream) : stream_(stream) { stream_->LockStream(); }
    ~StreamLock() { stream_->UnlockStream(); }
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

private:
    TQRStream* stream_;
};

} // namespace

TQRPageRecords CheckPageRecords(TStream* stream, int headerSize, int headerCount, bool coded)
{
    TQRPageRecords records;
    std::vector<std::int64_t>& starts = records.Starts;
    const std::int64_t size = stream->Size();
    if (size > std::numeric_limits<std::int32_t>::max())
        throw EQRPageFileError(QString::fromStdString(RefusalClause({TFileFault::TooLong}, PageFileKind)));
    if (headerCount < 0 || headerCount > (size - headerSize) / (12 + MinCodedPayload))
        throw EQRPageFileError(QStringLiteral("見出しのページ数%1がファイルの大きさに合わない").arg(headerCount));
    std::int64_t pos = headerSize;
    for (int number = 1;; ++number) {
        const bool announced = number <= headerCount;
        if (!announced && pos >= size)
            break;
        std::int64_t next = 0;
        const QString problem = checkRecord(stream, size, pos, number, coded, next);
        if (!problem.isEmpty()) {
            if (announced)
                throw EQRPageFileError(problem);
            break;  // bytes after the last page are not read
        }
        starts.push_back(pos);
        pos = next;
    }
    records.End = pos;
    return records;
}

TQRPageList::TQRPageList() = default;

TQRPageList::~TQRPageList() = default;

void TQRPageList::Clear()
{
    TCriticalSectionLock lock(FLock);
    FPageCount = 0;
    recordStarts_.clear();
}

void TQRPageList::SetStream(TQRStream* stream)
{
    TCriticalSectionLock lock(FLock);
    ownedStream_.reset();
    FStream = stream;
    FPageCount = 0;
    recordStarts_.clear();
    headerSize_ = QRPageFileHeaderSize;
}

void TQRPageList::WriteFileHeader()
{
    TCriticalSectionLock lock(FLock);
    if (!FStream)
        return;
    const QByteArray h = headerBytes(FPageCount, FCompression);
    StreamLock streamLock(FStream);
    FStream->SetPosition(0);
    FStream->WriteBuffer(h.constData(), int(h.size()));
    FStream->Seek(0, soEnd);
}

void TQRPageList::Finish() { WriteFileHeader(); }

int TQRPageList::ReadFileHeader()
{
    TCriticalSectionLock lock(FLock);
    if (!FStream)
        return 0;
    StreamLock streamLock(FStream);
    headerSize_ = readHeaderFields(FStream, FPageCount, FCompression);
    return headerSize_;
}

std::int64_t TQRPageList::beginRecord()
{
    const std::int64_t start = FStream->Seek(0, soEnd);
    writeI32(FStream, FPageCount);
    writeI32(FStream, start + 4);  // placeholder for the next record's offset
    return start;
}

void TQRPageList::endRecord(std::int64_t start)
{
    writeI32(FStream, start);
    const std::int64_t end = FStream->Position();
    FStream->SetPosition(start + 4);
    writeI32(FStream, end);
    FStream->Seek(0, soEnd);
}

void TQRPageList::writePayload(const TMetafile* page, const std::vector<THyperlink>* links, bool withLinks)
{
    if (!FCompression) {
        page->SaveToStream(FStream);
        if (!withLinks)
            return;
        writeI32(FStream, links ? std::int64_t(links->size()) : 0);
        if (!links)
            return;
        for (const THyperlink& link : *links) {
            writeI32(FStream, link.Area.Left);
            writeI32(FStream, link.Area.Top);
            writeI32(FStream, link.Area.Right);
            writeI32(FStream, link.Area.Bottom);
            writeI32(FStream, link.Link.size());
            QByteArray text(link.Link.size() * 2, '\0');
            for (qsizetype i = 0; i < link.Link.size(); ++i) {
                text[2 * i] = static_cast<char>(link.Link[i].unicode() & 0xFF);
                text[2 * i + 1] = static_cast<char>(link.Link[i].unicode() >> 8);
            }
            FStream->WriteBuffer(text.constData(), int(text.size()));
        }
        return;
    }
    const QByteArray& picture = page->Bytes();
    const QByteArray code = TQRCompress::Encode(picture);
    writeI32(FStream, picture.size());
    FStream->WriteBuffer(code.constData(), int(code.size()));
}

void TQRPageList::AddPage(const TMetafile* page) { addPage(page, nullptr, false); }

void TQRPageList::AddPageEx(const TMetafile* page, const std::vector<THyperlink>* links) { addPage(page, links, true); }

void TQRPageList::addPage(const TMetafile* page, const std::vector<THyperlink>* links, bool withLinks)
{
    TCriticalSectionLock lock(FLock);
    if (!FStream)
        throw EQRPageFileError("No page stream to add a page to");
    if (!page || page->Empty())
        throw EQRPageFileError("A stored page needs a picture");
    StreamLock streamLock(FStream);
    ++FPageCount;
    try {
        if (FPageCount == 1)
            WriteFileHeader();
        const std::int64_t start = beginRecord();
        writePayload(page, links, withLinks);
        endRecord(start);
        recordStarts_.push_back(start);
    } catch (...) {
        --FPageCount;
        throw;
    }
}

std::unique_ptr<TMetafile> TQRPageList::GetPage(int pageNumber) { return readPage(pageNumber, nullptr); }

std::unique_ptr<TMetafile> TQRPageList::GetPageEx(int pageNumber, std::unique_ptr<std::vector<THyperlink>>& links)
{
    links.reset();
    return readPage(pageNumber, &links);
}

std::unique_ptr<TMetafile> TQRPageList::readPage(int pageNumber, std::unique_ptr<std::vector<THyperlink>>* links)
{
    TCriticalSectionLock lock(FLock);
    if (!FStream || pageNumber < 1 || pageNumber > FPageCount || std::size_t(pageNumber) > recordStarts_.size())
        return nullptr;
    StreamLock streamLock(FStream);
    const std::int64_t start = recordStarts_[std::size_t(pageNumber) - 1];
    FStream->SetPosition(start + 4);
    const std::int64_t next = readI32(FStream);
    auto page = std::make_unique<TMetafile>();
    if (!FCompression) {
        page->LoadFromStream(FStream);
        std::int64_t left = next - 4 - FStream->Position();
        if (links && left >= 4) {
            const std::int32_t count = readI32(FStream);
            left -= 4;
            if (count > 0 && count <= left / 20) {
                auto list = std::make_unique<std::vector<THyperlink>>();
                for (std::int32_t i = 0; i < count && left >= 20; ++i) {
                    THyperlink link;
                    link.Area.Left = readI32(FStream);
                    link.Area.Top = readI32(FStream);
                    link.Area.Right = readI32(FStream);
                    link.Area.Bottom = readI32(FStream);
                    const std::int64_t chars = readI32(FStream);
                    left -= 20;
                    if (chars < 0 || chars * 2 > left)
                        break;
                    QByteArray text(chars * 2, Qt::Uninitialized);
                    FStream->ReadBuffer(text.data(), int(text.size()));
                    left -= chars * 2;
                    link.Link.resize(chars);
                    for (qsizetype c = 0; c < chars; ++c)
                        link.Link[c] = QChar(static_cast<char16_t>(static_cast<unsigned char>(text[2 * c]) | static_cast<unsigned char>(text[2 * c + 1]) << 8));
                    list->push_back(link);
                }
                *links = std::move(list);
            }
        }
    } else {
        const std::int64_t length = readI32(FStream);
        const std::int64_t codeBytes = next - start - 16;
        if (length < 0 || length > MaxCodedPicture || codeBytes < 0 || length > 8 * codeBytes)
            throw EInvalidGraphic(QStringLiteral("Stored page %1 is damaged").arg(pageNumber));
        QByteArray code(codeBytes, Qt::Uninitialized);
        FStream->ReadBuffer(code.data(), int(codeBytes));
        // Only what draws is kept of the picture, as of a plain one.
        page->LoadFromBytes(DrawnMetafileBytes(TQRCompress::Decode(code, length)));
    }
    FStream->SetPosition(next);
    return page;
}

void TQRPageList::SeekToFirst()
{
    if (FStream)
        FStream->SetPosition(headerSize_);
}

void TQRPageList::SeekToLast()
{
    if (FStream && !recordStarts_.empty())
        FStream->SetPosition(recordStarts_.back());
}

void TQRPageList::SeekToPage(int pageNumber)
{
    if (!FStream || pageNumber < 1 || std::size_t(pageNumber) > recordStarts_.size())
        return;
    FStream->SetPosition(recordStarts_[std::size_t(pageNumber) - 1]);
}

namespace {

// What a page file holds: its header and where the records of its pages lie.
struct PageFileLayout {
    int HeaderSize = 0;
    int Count = 0;
    bool Coded = false;
    TQRPageRecords Records;
};

// The layout of the page file in `stream`, from the file `origin`; raises EQRPageFileError, naming
// it and saying why, when it is none or is damaged. Only its header and its records' own fields
// are read, each where it lies.
PageFileLayout layoutOf(TStream* stream, const UnicodeString& origin)
{
    PageFileLayout layout;
    // The record check says why; a read that ran short says only that the file is damaged.
    const auto damaged = [&](const UnicodeString& why) { return pageFileDamaged(origin, why); };
    const UnicodeString cutShort = QStringLiteral("途中で切れている");
    try {
        layout.HeaderSize = readHeaderFields(stream, layout.Count, layout.Coded);
    } catch (const EQRPageFileError&) {
        throw pageFileRefused(origin, {TFileFault::NotOfKind}, PageFileAct::Load);
    } catch (const EStreamError&) {
        throw damaged(cutShort);
    }
    try {
        // An old 96-byte header tells no count: its records are walked only to know where they end.
        layout.Records = CheckPageRecords(stream, layout.HeaderSize, layout.HeaderSize == 96 ? 0 : layout.Count, layout.Coded);
    } catch (const EQRPageFileError& e) {
        throw damaged(e.Message);
    } catch (const EStreamError&) {
        throw damaged(cutShort);
    }
    return layout;
}

// The bytes from `from` to `to` of `source`, appended to `target`.
void copyBytes(TStream* source, std::int64_t from, std::int64_t to, TStream* target)
{
    source->SetPosition(from);
    target->CopyFrom(source, to - from);
}

// Copies the links that follow a plain page's picture in `source`, up to `end`, as a reader takes
// them: a count, then for each link its area, its length and its UTF-16 text; the links after
// one that does not fit are not taken. Nothing is written where no count fits.
void copyLinks(TStream* source, std::int64_t end, TStream* target)
{
    std::int64_t left = end - source->Position();
    if (left < 4)
        return;
    const std::int32_t count = readI32(source);
    left -= 4;
    std::vector<QByteArray> links;
    if (count > 0 && count <= left / 20) {
        for (std::int32_t i = 0; i < count && left >= 20; ++i) {
            QByteArray link(20, Qt::Uninitialized);
            source->ReadBuffer(link.data(), 20);
            const std::int64_t chars = getI32(link.constData() + 16);
            left -= 20;
            if (chars < 0 || chars * 2 > left)
                break;
            link.resize(20 + chars * 2);
            source->ReadBuffer(link.data() + 20, int(chars * 2));
            left -= chars * 2;
            links.push_back(link);
        }
    }
    writeI32(target, std::int64_t(links.size()));
    for (const QByteArray& link : links)
        target->WriteBuffer(link.constData(), int(link.size()));
}

// The pages of the page file in `source`, laid out as `layout` says, in memory: the header as it
// is, and every page's record, numbered and linked where it now lies, holding of a plain page's
// picture only what draws (TMetafile::LoadFromStream reads no other record: a comment of any
// length is passed over) and of its links those a reader takes; a coded page's code as it is.
// Raises EQRPageFileError naming the file `origin` for a page whose picture cannot be read.
std::unique_ptr<TQRStream> drawnPages(TStream* source, const PageFileLayout& layout, const UnicodeString& origin)
{
    // What is kept is no more than the file holds: it stays in memory.
    auto kept = std::make_unique<TQRStream>(int(std::min<std::int64_t>(layout.Records.End + 1000, 0x7FFFFFFF)));
    if (layout.HeaderSize == 96) {
        // No page is taken from that old layout: only what tells it apart is kept.
        copyBytes(source, 0, std::min<std::int64_t>(layout.Records.End, QRPageFileHeaderTold), kept.get());
        return kept;
    }
    copyBytes(source, 0, layout.HeaderSize, kept.get());
    int number = 0;
    for (const std::int64_t start : layout.Records.Starts) {
        ++number;
        source->SetPosition(start + 4);
        const std::int64_t next = readI32(source);
        const std::int64_t at = kept->Position();
        writeI32(kept.get(), number);
        writeI32(kept.get(), at + 4);  // the next record's offset, once known
        if (layout.Coded) {
            copyBytes(source, start + 8, next - 4, kept.get());
        } else {
            TMetafile page;
            try {
                page.LoadFromStream(source);
            } catch (const EInvalidGraphic&) {
                throw pageFileDamaged(origin, QStringLiteral("%1ページ目の絵を読めない").arg(number));
            }
            page.SaveToStream(kept.get());
            copyLinks(source, next - 4, kept.get());
        }
        writeI32(kept.get(), at);
        const std::int64_t end = kept->Position();
        kept->SetPosition(at + 4);
        writeI32(kept.get(), end);
        kept->Seek(0, soEnd);
    }
    return kept;
}

// The page file in `source` as the list keeps it (drawnPages), from the file `origin`; raises
// EQRPageFileError, naming it and saying why, when it is none or is damaged.
std::unique_ptr<TQRStream> keptPages(TStream* source, const UnicodeString& origin)
{
    const PageFileLayout layout = layoutOf(source, origin);
    try {
        return drawnPages(source, layout, origin);
    } catch (const EQRPageFileError&) {
        throw;
    } catch (const EStreamError&) {
        throw pageFileDamaged(origin, QStringLiteral("途中で切れている"));
    }
}

} // namespace

void TQRPageList::takeLoaded(std::unique_ptr<TQRStream> stream, const UnicodeString& origin)
{
    // What is kept is checked, not only the file it came from, which may have changed meanwhile.
    PageFileLayout layout;
    {
        StreamLock streamLock(stream.get());
        layout = layoutOf(stream.get(), origin);
        stream->SetPosition(layout.HeaderSize);
    }
    if (layout.HeaderSize == 96)
        layout.Records.Starts.clear();  // that old layout is recognised, but no page is taken from it
    TCriticalSectionLock lock(FLock);
    ownedStream_ = std::move(stream);
    FStream = ownedStream_.get();
    FPageCount = int(layout.Records.Starts.size());
    FCompression = layout.Coded;
    recordStarts_ = std::move(layout.Records.Starts);
    headerSize_ = layout.HeaderSize;
}

void TQRPageList::LoadFromFile(const UnicodeString& fileName)
{
    // Offsets in a page file are 32 bits: a larger file is none, and is not read to learn so.
    const TBoundedFile file(NativePath(fileName), std::numeric_limits<std::int32_t>::max());
    if (!file.Opened())
        throw pageFileRefused(fileName, file.Refusal(), PageFileAct::Load);
    if (file.TooLong())
        throw pageFileRefused(fileName, {TFileFault::TooLong}, PageFileAct::Load);
    // The header and the records' fields are read where they lie in the file, then each page's
    // picture record by record, and only what draws is kept: whatever follows the last record,
    // and whatever a picture carries besides its drawing, is not kept, nor read where it is long.
    TBoundedFileStream onDisk(file);
    takeLoaded(keptPages(&onDisk, fileName), fileName);
}

void TQRPageList::LoadFromStream(TStream* stream)
{
    const UnicodeString origin = QStringLiteral("stream");
    takeLoaded(keptPages(stream, origin), origin);
}

void TQRPageList::SaveToStream(TStream* stream)
{
    TCriticalSectionLock lock(FLock);
    if (FStream) {
        FStream->SaveToStream(stream);
        return;
    }
    const QByteArray h = headerBytes(0, FCompression);
    stream->WriteBuffer(h.constData(), int(h.size()));
}

void TQRPageList::SaveToFile(const UnicodeString& fileName)
{
    TMemoryStream memory;
    SaveToStream(&memory);
    const QByteArray bytes = memory.Bytes();
    TFileReplacement file(NativePath(fileName));
    if (!file.Open() || !file.Write(bytes.constData(), size_t(bytes.size())) || !file.Commit())
        throw pageFileRefused(fileName, file.Refusal(), PageFileAct::Save);
}

void TQRPageList::AddOutline(int, const UnicodeString&, int, const UnicodeString&) {}
