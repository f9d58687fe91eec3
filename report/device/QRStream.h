// The page stream of a report run: held in memory up to a limit, then moved to a private
// temporary file for the rest of its life.
#pragma once

#include "platform/rtl/FileRefusal.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/rtl/TempFile.h"

#include <memory>

// A page file cannot be read or written: it is not one, it is damaged, or the system refuses it.
// The message is one Japanese sentence naming the file and why, for the user to read.
class EQRPageFileError : public EStreamError {
public:
    using EStreamError::EStreamError;
    // A refusal of the file `file`, told in `message`.
    EQRPageFileError(const UnicodeString& message, const TFileRefusal& refusal)
        : EStreamError(message, refusal.Error), Refusal(refusal)
    {
    }
    // Why the file was refused, where the thrower said (a load or a save of a file).
    TFileRefusal Refusal;
};

// The pages of a run could not be kept: past the memory limit they go to a temporary file, and
// the temporary folder took none, or the disk filled. The message is one Japanese sentence; the
// folder and the system's reason come apart for a caller that says what was not done.
class EQRPageStoreError : public EStreamError {
public:
    // The failure in `folder` with the system's error number `error`.
    EQRPageStoreError(const UnicodeString& folder, int error);
    // The temporary folder.
    UnicodeString Folder;
    // The system's reason, in the system's language.
    UnicodeString Reason;
};

// Header sizes of the page file: the current one and the older ones still read.
constexpr int QRPageFileHeaderSize = 128;
// The bytes at the start of a page file that tell its header: nothing past them is looked at (the
// older headers' signature lies at most at byte 1001).
constexpr int QRPageFileHeaderTold = 1005;

// The header size of the page file in `stream` (128, or 124/120/96 for older files), judged from
// its first bytes alone, read at once: a file of any other kind is told from them without being
// read further. The position is kept. Raises EQRPageFileError when it is not a page file.
int PageFileHeaderSize(TStream* stream);

// A stream that a report run writes its pages into while a preview on another thread reads them:
// every Read, Write and Seek holds the stream's own (re-entrant) lock.
class TQRStream : public TStream {
public:
    // An empty stream in memory that moves to a temporary file once it holds more than
    // `memoryLimit` bytes; a write that cannot go there raises EQRPageStoreError.
    explicit TQRStream(int memoryLimit);
    ~TQRStream() override;

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    std::int64_t Size() override;

    // The stream's lock, for a caller that needs several operations in a row.
    void LockStream() { FLock.Enter(); }
    void UnlockStream() { FLock.Leave(); }
    // Copies the whole content from its start to `stream`, in blocks of 10,240 bytes.
    void SaveToStream(TStream* stream);
    // The header size of the page file held (PageFileHeaderSize).
    int HeaderSize();
    // True until the content moved to the temporary file.
    bool InMemory() const { return FInMemory; }
    // Path of the temporary file after the move (empty before).
    UnicodeString FileName() const;
    // Bytes the stream may hold in memory.
    int MemoryLimit() const { return FMemoryLimit; }

private:
    TStream* current() const;
    void moveToFile();

    TCriticalSection FLock;
    std::unique_ptr<TMemoryStream> MemoryStream;
    std::unique_ptr<TTempFile> FileStream;  // made with mode 0600 and removed when freed
    bool FInMemory = true;
    int FMemoryLimit;
};
