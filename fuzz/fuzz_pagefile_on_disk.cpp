// Feeds arbitrary bytes to the page-file reader as a file, which it looks at where the header and
// the records lie before it reads the file up to the last record, and as a stream: both roads
// must take or refuse the same bytes, and a file taken gives the same pages either way.
#include "report/device/QRPageList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>

namespace {

QString filePath;

// The list loaded by `load`, or none when it refused the bytes.
template <typename Load>
std::unique_ptr<TQRPageList> loaded(Load load)
{
    auto list = std::make_unique<TQRPageList>();
    try {
        load(*list);
    } catch (const EQRPageFileError&) {
        return nullptr;
    }
    return list;
}

// Page n's bytes, or a mark for a picture the list refused.
QByteArray pageBytes(TQRPageList& list, int n)
{
    try {
        const auto page = list.GetPage(n);
        if (!page)
            __builtin_trap();
        return page->Bytes();
    } catch (const EInvalidGraphic&) {
        return QByteArrayLiteral("damaged");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The file goes to memory where the system has a memory file system.
    static QTemporaryDir scratch(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                     ? QStringLiteral("/dev/shm/fuzz_pagefile_on_disk-XXXXXX")
                                     : QDir::temp().filePath(QStringLiteral("fuzz_pagefile_on_disk-XXXXXX")));
    filePath = scratch.filePath(QStringLiteral("input.vor"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        __builtin_trap();
    file.close();
    const auto onDisk = loaded([](TQRPageList& list) { list.LoadFromFile(filePath); });
    const auto inMemory = loaded([&](TQRPageList& list) {
        TMemoryStream stream;
        stream.WriteBuffer(data, static_cast<int>(size));
        list.LoadFromStream(&stream);
    });
    if (!onDisk != !inMemory)
        __builtin_trap();
    if (!onDisk)
        return 0;
    if (onDisk->PageCount() != inMemory->PageCount() || onDisk->Compression() != inMemory->Compression())
        __builtin_trap();
    for (int n = onDisk->PageCount(); n >= 1; --n)
        if (pageBytes(*onDisk, n) != pageBytes(*inMemory, n))
            __builtin_trap();
    return 0;
}
