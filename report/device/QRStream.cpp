#include "report/device/QRStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The system's reason for `error`; a short write without an error number is a disk that took no more.
UnicodeString storeReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error ? error : ENOSPC));
}

} // namespace

EQRPageStoreError::EQRPageStoreError(const UnicodeString& folder, int error)
    : EStreamError(QStringLiteral("一時フォルダー[%1]にページを書き込めません（%2）。").arg(folder, storeReason(error)), error),
      Folder(folder), Reason(storeReason(error))
{
}

TQRStream::TQRStream(int memoryLimit) : MemoryStream(std::make_unique<TMemoryStream>()), FMemoryLimit(memoryLimit) {}

TQRStream::~TQRStream()
{
    TCriticalSectionLock lock(FLock);
    MemoryStream.reset();
    FileStream.reset();
}

TStream* TQRStream::current() const
{
    return FInMemory ? static_cast<TStream*>(MemoryStream.get()) : static_cast<TStream*>(FileStream.get());
}

int TQRStream::Read(void* buffer, int count)
{
    TCriticalSectionLock lock(FLock);
    return current()->Read(buffer, count);
}

int TQRStream::Write(const void* buffer, int count)
{
    TCriticalSectionLock lock(FLock);
    errno = 0;
    const int written = current()->Write(buffer, count);
    if (!FInMemory && written != count)
        throw EQRPageStoreError(GetTempPath(), errno);
    if (FInMemory && MemoryStream->Size() > FMemoryLimit)
        moveToFile();
    return written;
}

void TQRStream::moveToFile()
{
    // Past the limit the pages live in a private temporary file; the position carries over.
    std::unique_ptr<TTempFile> file;
    try {
        file = std::make_unique<TTempFile>(QStringLiteral("VOR"));
    } catch (const EFCreateError& e) {
        throw EQRPageStoreError(GetTempPath(), e.ErrorCode);
    }
    const std::int64_t pos = MemoryStream->Position();
    const int size = int(MemoryStream->Size());
    errno = 0;
    if (file->Write(MemoryStream->Memory(), size) != size)
        throw EQRPageStoreError(GetTempPath(), errno);
    file->SetPosition(pos);
    FileStream = std::move(file);
    MemoryStream.reset();
    FInMemory = false;
}

std::int64_t TQRStream::Seek(std::int64_t offset, int origin)
{
    TCriticalSectionLock lock(FLock);
    return current()->Seek(offset, origin);
}

std::int64_t TQRStream::Size()
{
    TCriticalSectionLock lock(FLock);
    return current()->Size();
}

UnicodeString TQRStream::FileName() const { return FileStream ? FileStream->FileName() : UnicodeString(); }

void TQRStream::SaveToStream(TStream* stream)
{
    TCriticalSectionLock lock(FLock);
    const std::int64_t pos = Position();
    SetPosition(0);
    std::vector<char> block(10240);
    for (;;) {
        const int n = Read(block.data(), int(block.size()));
        if (n <= 0)
            break;
        stream->WriteBuffer(block.data(), n);
    }
    SetPosition(pos);
}

int TQRStream::HeaderSize()
{
    TCriticalSectionLock lock(FLock);
    return PageFileHeaderSize(this);
}

int PageFileHeaderSize(TStream* stream)
{
    constexpr std::int64_t told = QRPageFileHeaderTold;
    const std::int64_t pos = stream->Position();
    const std::int64_t size = stream->Size();
    std::string first(size_t(std::min(size, told)), '\0');
    stream->SetPosition(0);
    first.resize(size_t(std::max(stream->Read(first.data(), int(first.size())), 0)));
    stream->SetPosition(pos);
    const auto bytesAt = [&](std::int64_t offset, const char* text, int length) {
        return offset + length <= std::int64_t(first.size()) && first.compare(size_t(offset), size_t(length), text, size_t(length)) == 0;
    };
    int result = 0;
    // A current file carries its marks: 3 and 60, then a hundred letters H at byte 26. This is
    // tested first, so that the bytes of a coded page are never mistaken for an older header.
    static const char marks[4] = {3, 0, 60, 0};
    const std::string letters(100, 'H');
    if (bytesAt(0, marks, 4) && bytesAt(26, letters.data(), 100)) {
        result = QRPageFileHeaderSize;
    } else if (size >= 176) {
        // Older headers are found by where their first plain page's "EMF" signature lies.
        static const struct {
            int offset, header;
        } probes[] = {{173, 124}, {169, 120}, {145, 96}, {177, 128}};
        for (const auto& probe : probes)
            if (bytesAt(probe.offset, "EMF", 3)) {
                result = probe.header;
                break;
            }
        if (result == 0) {
            const std::int64_t last = std::min<std::int64_t>(size - 4, 1001);
            for (std::int64_t p = 50; p <= last && result == 0; ++p)
                if (bytesAt(p, "EMF", 3))
                    result = int(p - 49);
        }
        // Without the signature only the marks can tell a (coded) page file.
        if (result == 0 && bytesAt(0, marks, 4))
            result = QRPageFileHeaderSize;
    } else if (size >= QRPageFileHeaderSize && bytesAt(0, marks, 4)) {
        result = QRPageFileHeaderSize;
    }
    if (result == 0)
        throw EQRPageFileError("The data is not a page file");
    return result;
}
