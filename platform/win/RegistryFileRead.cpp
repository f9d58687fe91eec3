/*
 * Feeds an open file to the registry parser through a callback that hands out chunks, after a
 * check of its size, and turns refusals and read errors into ERegistryException with the source's
 * name as Path.
 */
#include "RegistryFileRead.h"

#include "platform/rtl/BoundedFile.h"

#include <algorithm>

namespace {

[[noreturn]] void tooLarge(const UnicodeString& sourceName, qint64 size)
{
    TRegistryFailure failure;
    failure.Refusal = {TFileFault::TooLong};
    failure.Path = sourceName;
    failure.Size = size;
    throw ERegistryException(QStringLiteral("Registry file '%1' is too large: %2 bytes, more than the %3 a settings file may hold")
                                 .arg(sourceName)
                                 .arg(size)
                                 .arg(MaxRegistryFileBytes),
                             failure);
}

} // namespace

void ThrowRegistryFileUnread(const UnicodeString& sourceName, const TFileRefusal& refusal)
{
    TRegistryFailure failure;
    // Kept whole, so a catcher can tell a system error from a file fault without parsing the
    // message.
    failure.Refusal = refusal;
    failure.Path = sourceName;
    throw ERegistryException(QStringLiteral("Cannot read the registry file '%1': %2")
                                 .arg(sourceName, QString::fromStdString(RefusalSystemWords(refusal))),
                             failure);
}

TRegistryTree ReadRegistryFile(int fd, const UnicodeString& sourceName, QStringList* leftOut,
                               std::vector<TRegistryKeyLeftOut>* keysLeftOut)
{
    TBoundedFile file(fd, MaxRegistryFileBytes);
    if (!file.Opened())
        ThrowRegistryFileUnread(sourceName, file.Refusal());
    // Tested before the parser runs, so a file refused here adds nothing to either list.
    if (file.TooLong())
        tooLarge(sourceName, file.Size());
    // The parser takes a count of zero or less as the end of the text, so a failed read must throw
    // here; returned as -1, it would pass for a complete, shorter file.
    const TRegistryByteSource read = [&](char* into, qsizetype room) -> qsizetype {
        const long long n = file.ReadNext(into, room);
        // A file that grew past the bound while it was read holds a byte past it at least.
        if (n < 0 && file.Refusal().Fault == TFileFault::TooLong)
            tooLarge(sourceName, std::max<qint64>(MaxRegistryFileBytes + 1, file.Size()));
        if (n < 0)
            ThrowRegistryFileUnread(sourceName, file.Refusal());
        return qsizetype(n);
    };
    // The lists fill as parsing goes, so they may already hold entries when a later line or read
    // throws.
    return ParseRegistryText(read, sourceName, leftOut, keysLeftOut);
}
