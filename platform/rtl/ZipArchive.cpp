/*
 * Builds a ZIP archive front to back: for each entry a local header and its deflated bytes are
 * written at once, while the matching central record gathers in memory. The directory and the end
 * record follow the last entry, and Commit then puts the file in place. Every failure goes through
 * fail, which throws, so no later step runs after one.
 */
#include "ZipArchive.h"

#include "FileReplacement.h"
#include "SysUtils.h"

#include <QFile>

#include <cstdint>
#include <limits>
#include <zlib.h>

namespace {

// The archive's records, each after its four-byte signature.
constexpr uint32_t LocalHeaderSignature = 0x04034b50;
constexpr uint32_t CentralHeaderSignature = 0x02014b50;
constexpr uint32_t EndSignature = 0x06054b50;
// Version 2.0: deflate and folders.
constexpr uint16_t Version = 20;
// General purpose flag bit 11: names are UTF-8.
constexpr uint16_t Utf8Names = 0x0800;
constexpr uint16_t Deflated = 8;

[[noreturn]] void fail(const UnicodeString& fileName, const QString& reason)
{
    throw EInOutError(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, reason));
}

// Low byte first, as the format wants: 0x0403 goes out as 03 04.
void put16(QByteArray& out, uint32_t value)
{
    out.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}

void put32(QByteArray& out, uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// Raw deflate (no zlib header), as the format stores it.
QByteArray deflated(const QByteArray& data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can take
    // all the input and end the stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const qsizetype size = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return QByteArray();
    out.truncate(size);
    return out;
}

// The entry's date and time in the MS-DOS form the format keeps, local time, from 1980 on.
void dosDateTime(const QDateTime& when, uint16_t& date, uint16_t& time)
{
    const QDateTime local = when.toLocalTime();
    const QDate d = local.date().year() < 1980 ? QDate(1980, 1, 1) : local.date();
    const QTime t = local.date().year() < 1980 ? QTime(0, 0) : local.time();
    // Seven bits of years since 1980, four of month, five of day: 15 March 2024 gives 44, 3 and
    // 15, packed as 0x586F.
    date = uint16_t(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    // Seconds are kept in steps of two to fit five bits: 13:45:31 is packed as 0x6DAF and reads
    // back as 13:45:30.
    time = uint16_t((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
}

// The fields a local and a central header share, from the version needed to the name's length.
void putCommon(QByteArray& out, uint16_t date, uint16_t time, uint32_t crc, uint32_t packed, uint32_t size,
               uint16_t nameLength)
{
    put16(out, Version);
    put16(out, Utf8Names);
    put16(out, Deflated);
    put16(out, time);
    put16(out, date);
    put32(out, crc);
    put32(out, packed);
    put32(out, size);
    put16(out, nameLength);
    put16(out, 0);  // no extra field
}

} // namespace

void WriteZipArchive(const UnicodeString& fileName, const std::vector<TZipEntry>& entries, const QDateTime& time)
{
    constexpr qint64 Limit = std::numeric_limits<uint32_t>::max();
    // The end record counts entries in 16 bits; checked before the file is opened.
    if (entries.size() > std::numeric_limits<uint16_t>::max())
        fail(fileName, QStringLiteral("Too many entries"));
    uint16_t dosDate = 0, dosTime = 0;
    dosDateTime(time, dosDate, dosTime);
    // A read-only file is refused, as every other export refuses it.
    TFileReplacement file(QFile::encodeName(fileName).toStdString());
    if (!file.Open())
        fail(fileName, QString::fromLocal8Bit(file.Reason()));
    auto write = [&](const QByteArray& bytes) {
        if (!file.Write(bytes.constData(), size_t(bytes.size())))
            fail(fileName, QString::fromLocal8Bit(file.Reason()));
    };
    QByteArray directory;
    qint64 offset = 0;
    for (const TZipEntry& entry : entries) {
        const QByteArray name = entry.first.toUtf8();
        // The headers hold the name's length in 16 bits, and the sizes and offset in 32; a larger
        // value would be cut short by the casts below.
        if (name.size() > std::numeric_limits<uint16_t>::max() || entry.second.size() > Limit || offset > Limit)
            fail(fileName, QStringLiteral("Archive too large"));
        const QByteArray packed = deflated(entry.second);
        // Even an entry of no bytes deflates to a short end-of-stream block, so an empty result
        // means only failure.
        if (packed.isEmpty())
            fail(fileName, QStringLiteral("Compression error"));
        // Taken over the bytes before compression, as a reader checks them after unpacking.
        const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(entry.second.constData()),
                                            uInt(entry.second.size())));
        QByteArray header;
        put32(header, LocalHeaderSignature);
        putCommon(header, dosDate, dosTime, crc, uint32_t(packed.size()), uint32_t(entry.second.size()),
                  uint16_t(name.size()));
        header.append(name);
        put32(directory, CentralHeaderSignature);
        put16(directory, Version);  // made by
        putCommon(directory, dosDate, dosTime, crc, uint32_t(packed.size()), uint32_t(entry.second.size()),
                  uint16_t(name.size()));
        put16(directory, 0);  // comment length
        put16(directory, 0);  // disk number
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        // Where this entry's local header begins, so it must be stored before offset moves on.
        put32(directory, uint32_t(offset));
        directory.append(name);
        write(header);
        write(packed);
        // The local header is 30 bytes plus the name: a 5-byte name with 100 packed bytes moves
        // the offset on by 135.
        offset += header.size() + packed.size();
    }
    // The check in the loop comes before each entry is added, so the last one's end is checked
    // here.
    if (offset > Limit)
        fail(fileName, QStringLiteral("Archive too large"));
    QByteArray end;
    put32(end, EndSignature);
    put16(end, 0);  // this disk
    put16(end, 0);  // the directory's disk
    put16(end, uint16_t(entries.size()));
    // The count appears twice: entries on this disk, then in the whole archive, the same for a
    // single-file archive.
    put16(end, uint16_t(entries.size()));
    put32(end, uint32_t(directory.size()));
    // After the loop, offset is the length of all entries, which is where the directory begins.
    put32(end, uint32_t(offset));
    put16(end, 0);  // comment length
    write(directory);
    write(end);
    if (!file.Commit())
        fail(fileName, QString::fromLocal8Bit(file.Reason()));
}
