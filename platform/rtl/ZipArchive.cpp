#include "ZipArchive.h"

#include "SysUtils.h"

#include <zip.h>

namespace {

[[noreturn]] void fail(const UnicodeString& fileName, const QString& reason)
{
    throw EInOutError(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, reason));
}

} // namespace

void WriteZipArchive(const UnicodeString& fileName, const std::vector<TZipEntry>& entries, const QDateTime& time)
{
    int error = 0;
    const QByteArray path = fileName.toUtf8();
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        fail(fileName, reason);
    }
    auto abandon = [&]() {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);  // nothing written, the older file stays
        fail(fileName, reason);
    };
    for (const TZipEntry& entry : entries) {
        // libzip reads the buffer when the archive closes; the caller's entries live until then.
        zip_source_t* source = zip_source_buffer(archive, entry.second.constData(),
                                                 static_cast<zip_uint64_t>(entry.second.size()), 0);
        if (!source)
            abandon();
        const QByteArray name = entry.first.toUtf8();
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            abandon();
        }
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) < 0 ||
            zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), static_cast<time_t>(time.toSecsSinceEpoch()), 0) < 0)
            abandon();
    }
    if (zip_close(archive) < 0)
        abandon();
}
