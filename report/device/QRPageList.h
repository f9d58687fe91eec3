// The stored pages of a report run and the page file: a header, then one linked record per page
// holding the page's metafile image, plain or splay-coded.
#pragma once

#include "report/device/QRStream.h"

#include "platform/graphics/Metafile.h"
#include "platform/rtl/Types.h"

#include <memory>
#include <vector>

// A link area of a stored page.
class THyperlink : public TObject {
public:
    TRect Area;
    UnicodeString Link;
};

// The pages of one run or of one loaded page file.
//
// Layout (little-endian, absolute 32-bit offsets): a 128-byte header (marks 3 and 60, page count
// at 8, write time at 16 as days since 1899-12-30, coded flag at 25, a hundred letters H at 26);
// then per page: page number, offset of the next record, payload, offset of this record. A plain
// payload is the metafile image; a coded one is its length and then its splay code.
//
// A file is checked whole when it is loaded: every record's number, next offset, back link and
// payload size must agree with the file, so a damaged file is refused with EQRPageFileError and
// no later read leaves the file. Pages found after the header's count (a run that stopped
// without rewriting its header) are kept. Loading looks at the header first and walks the
// records where they lie, then reads the file only up to the end of its last record: a file of
// another kind is refused unread, and what follows the last page is neither read nor kept.
class TQRPageList : public TObject {
public:
    TQRPageList();
    ~TQRPageList() override;
    TQRPageList(const TQRPageList&) = delete;
    TQRPageList& operator=(const TQRPageList&) = delete;

    // Forgets the pages (a stream handed in stays with its owner).
    void Clear();
    // The list's lock, taken around every whole-page operation (before the stream's own).
    void LockList() { FLock.Enter(); }
    void UnlockList() { FLock.Leave(); }

    // Hands in the stream a run writes to (not owned); the list starts empty.
    void SetStream(TQRStream* stream);
    // The page stream (nullptr before a run or a load).
    TQRStream* Stream() const { return FStream; }
    int PageCount() const { return FPageCount; }
    // Whether pages are (to be) coded.
    bool Compression() const { return FCompression; }
    void SetCompression(bool value) { FCompression = value; }

    // Appends a page; the first page writes the header (count 1).
    void AddPage(const TMetafile* page);
    // Appends a plain page followed by its links (a coded list writes no links).
    void AddPageEx(const TMetafile* page, const std::vector<THyperlink>* links);
    // Rewrites the header with the current page count and time.
    void Finish();
    // A copy of page `pageNumber`, or nullptr outside 1..PageCount. Raises EInvalidGraphic when
    // the stored picture is damaged.
    std::unique_ptr<TMetafile> GetPage(int pageNumber);
    // The page and its links (`links` is null when the record has none or the page is coded).
    std::unique_ptr<TMetafile> GetPageEx(int pageNumber, std::unique_ptr<std::vector<THyperlink>>& links);

    // Position the stream on the first, last or a given record.
    void SeekToFirst();
    void SeekToLast();
    void SeekToPage(int pageNumber);

    // Reads the header at the start of the stream: count and coded flag; returns its size.
    int ReadFileHeader();
    // Writes the 128-byte header at offset 0 and returns to the end of the stream.
    void WriteFileHeader();

    // Loads a page file; raises EQRPageFileError (naming the file and why) and keeps the current
    // pages when the file is not a sound page file or cannot be read.
    void LoadFromFile(const UnicodeString& fileName);
    // Loads a page file from a stream, with the same checks, keeping it up to its last record.
    void LoadFromStream(TStream* stream);
    // Writes the page stream to a file; the file is replaced only once it is complete. Raises
    // EQRPageFileError (naming the file and the system's reason) when it cannot be written.
    void SaveToFile(const UnicodeString& fileName);
    // Copies the page stream to another stream at its position.
    void SaveToStream(TStream* stream);
    // Outline entries are accepted and not kept.
    void AddOutline(int level, const UnicodeString& caption, int pageNumber, const UnicodeString& target);

private:
    void addPage(const TMetafile* page, const std::vector<THyperlink>* links, bool withLinks);
    void takeLoaded(std::unique_ptr<TQRStream> stream, const UnicodeString& origin);
    std::int64_t beginRecord();
    void endRecord(std::int64_t start);
    void writePayload(const TMetafile* page, const std::vector<THyperlink>* links, bool withLinks);
    std::unique_ptr<TMetafile> readPage(int pageNumber, std::unique_ptr<std::vector<THyperlink>>* links);

    TCriticalSection FLock;
    bool FCompression = false;
    int FPageCount = 0;
    TQRStream* FStream = nullptr;
    std::unique_ptr<TQRStream> ownedStream_;  // the stream of a loaded file
    std::vector<std::int64_t> recordStarts_;  // offset of each page's record
    int headerSize_ = QRPageFileHeaderSize;
};

// Where the records of a page file lie.
struct TQRPageRecords {
    // The offset of each page's record.
    std::vector<std::int64_t> Starts;
    // The offset just after the last record: the end of what the file holds.
    std::int64_t End = 0;
};

// Walks the records of a page file held in `stream` after its header, as far as they go, reading
// only each record's own fields. Raises EQRPageFileError, saying what is wrong as a Japanese
// clause that "ため" may follow, when one of the `headerCount` records disagrees with the file.
TQRPageRecords CheckPageRecords(TStream* stream, int headerSize, int headerCount, bool coded);
