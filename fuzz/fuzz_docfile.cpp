// Feeds arbitrary bytes to the whole document reader. The first byte chooses the road: odd
// bytes are a document file (cabinet) opened with LoadDocFile; even bytes are the settings text
// of an unpacked document, read with LoadDocFolder (which reaches the layout, the data rows and
// the upgrade far more often than random cabinets would). Nothing may crash or leak, and a
// document that was read must save and open again.
#include "model/DocFile.h"
#include "model/Globals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

bool writeFile(const QString& path, const char* data, qsizetype size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data, size) == size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static QTemporaryDir dir;
    const bool asCabinet = data[0] & 1;
    const char* body = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = static_cast<qsizetype>(size - 1);

    bool read = false;
    if (asCabinet) {
        const QString file = dir.filePath(QStringLiteral("in.lgd"));
        if (!writeFile(file, body, length))
            return 0;
        read = LoadDocFile(Document, file);
    } else {
        const QString folder = dir.filePath(QStringLiteral("unpacked"));
        QDir().mkpath(folder);
        if (!writeFile(folder + QStringLiteral("/TEMP_LGD.ini"), body, length))
            return 0;
        read = LoadDocFolder(Document, QStringLiteral("/fuzz.lgd"), folder);
        if (!read)
            std::abort();  // the settings text is there: reading must succeed
    }
    if (read) {
        const QString out = dir.filePath(QStringLiteral("out.lgd"));
        if (!SaveDocFile(Document, out) || !LoadDocFile(Document, out))
            std::abort();
    }
    return 0;
}
