#include "JPEGImage.h"

#include "JpegLibrary.h"
#include "PictureLimits.h"

#include "platform/rtl/BoundedFile.h"

#include <QPainter>
#include <QSysInfo>
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// libjpeg reports fatal errors through this hook; the message becomes a C++ exception that
// unwinds back to our caller (libjpeg keeps no state across the call).
[[noreturn]] void throwJpegError(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, message);
    throw std::runtime_error(message);
}

void silentWarning(j_common_ptr, int) {}

// Called by libjpeg as it reads: a picture of more than MaxJpegScans scans stops there.
void countScans(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MaxJpegScans)
        throw std::runtime_error("the picture has more than " + std::to_string(MaxJpegScans) + " scans");
}

// The memory libjpeg keeps for a picture of several scans: every coefficient of every block.
std::int64_t coefficientBytes(const JpegLibrary& jpeg, const jpeg_decompress_struct& info)
{
    if (!jpeg.jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info)))
        return 0;
    std::int64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        bytes += std::int64_t(component.width_in_blocks) * component.height_in_blocks * std::int64_t(sizeof(JBLOCK));
    }
    return bytes;
}

// Where the decoder takes its bytes, as it asks for them (libjpeg's source manager): the bytes of
// a picture in memory, or the head of a file and then the rest of it a block at a time, each block
// read only when the decoder has used the one before. Of a file no more is read than `Limit`, the
// most a picture of the size its frame header states may take, and while the decoder looks for
// the next marker (before the first scan, between scans, after the last) no more than
// MaxJpegTableBytes: a run of bytes that holds no marker holds no picture data, and ends the
// picture there as the end of the file does.
class JpegInput {
public:
    // The picture's bytes, all of them.
    explicit JpegInput(const QByteArray& bytes) : held_(bytes) { init(); }
    // The first bytes of `file` (its head), the rest read as the decoder asks, up to `limit`.
    JpegInput(const QByteArray& head, const TBoundedFile& file, qint64 limit) : held_(head), file_(&file), limit_(limit)
    {
        init();
    }
    JpegInput(const JpegInput&) = delete;
    JpegInput& operator=(const JpegInput&) = delete;

    // The source manager to hand the decoder.
    jpeg_source_mgr* Manager() { return &source_.manager; }
    // The bytes the decoder took, from the first: the picture as the file holds it.
    QByteArray Used() const
    {
        const bool inHeld = !ended_ && manager_.bytes_in_buffer <= size_t(held_.size());
        return inHeld ? held_.left(held_.size() - qsizetype(manager_.bytes_in_buffer)) : held_;
    }

private:
    void init()
    {
        manager_.init_source = [](j_decompress_ptr) {};
        manager_.fill_input_buffer = [](j_decompress_ptr info) -> boolean { return self(info)->fill(info); };
        manager_.skip_input_data = [](j_decompress_ptr info, long count) { self(info)->skip(info, count); };
        manager_.resync_to_restart = LoadJpegLibrary().jpeg_resync_to_restart;
        manager_.term_source = [](j_decompress_ptr) {};
        manager_.next_input_byte = reinterpret_cast<const JOCTET*>(held_.constData());
        manager_.bytes_in_buffer = size_t(held_.size());
    }

    // The manager the decoder holds, first in a record that leads back to its input.
    struct Source {
        jpeg_source_mgr manager;
        JpegInput* input;
    };

    static JpegInput* self(j_decompress_ptr info) { return reinterpret_cast<Source*>(info->src)->input; }

    // Hands the decoder the next block, or the end of the picture.
    boolean fill(j_decompress_ptr info)
    {
        const qint64 at = held_.size();
        qint64 count = file_ && !ended_ ? std::min<qint64>(BlockBytes, limit_ - at) : 0;
        // Before the first scan's data, or after a scan's last row, the decoder looks for a marker.
        const bool lookingForMarker = info->input_scan_number == 0 || info->input_iMCU_row >= info->total_iMCU_rows;
        if (lookingForMarker && count > 0) {
            if (markerScan_ != info->input_scan_number) {
                markerScan_ = info->input_scan_number;
                markerBytes_ = 0;
            }
            count = std::min(count, MaxJpegTableBytes - markerBytes_);
            markerBytes_ += std::max<qint64>(count, 0);
        }
        const QByteArray more = count > 0 ? file_->Part<QByteArray>(at, count) : QByteArray();
        if (more.isEmpty()) {
            // The end, as libjpeg's own sources mark it: a picture cut short shows what it holds.
            static const JOCTET end[] = {0xFF, JPEG_EOI};
            ended_ = true;
            manager_.next_input_byte = end;
            manager_.bytes_in_buffer = sizeof end;
            return TRUE;
        }
        held_ += more;
        manager_.next_input_byte = reinterpret_cast<const JOCTET*>(held_.constData()) + at;
        manager_.bytes_in_buffer = size_t(more.size());
        return TRUE;
    }

    void skip(j_decompress_ptr info, long count)
    {
        while (count > 0 && size_t(count) > manager_.bytes_in_buffer) {
            count -= long(manager_.bytes_in_buffer);
            manager_.bytes_in_buffer = 0;
            fill(info);
        }
        if (count > 0) {
            manager_.next_input_byte += count;
            manager_.bytes_in_buffer -= size_t(count);
        }
    }

    // Bytes read from the file at once: no more than the system reads ahead anyway.
    static constexpr qint64 BlockBytes = 64 * 1024;

    Source source_{{}, this};
    jpeg_source_mgr& manager_ = source_.manager;
    QByteArray held_;
    const TBoundedFile* file_ = nullptr;
    qint64 limit_ = 0;
    bool ended_ = false;
    int markerScan_ = -1;
    qint64 markerBytes_ = 0;
};

// Decodes a JPEG picture from `input`. A picture of more than MaxDecodedPicturePixels pixels is
// decoded at a half, a quarter or an eighth of its size, which libjpeg does at a fraction of the
// cost, into no more pixels than that; *width and *height receive the size the picture states.
QImage decode(JpegInput& input, int* width, int* height)
{
    const JpegLibrary& jpeg = LoadJpegLibrary();
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg.jpeg_std_error(&err);
    err.error_exit = throwJpegError;
    err.emit_message = silentWarning;
    jpeg.jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);
    // The decoder's memory is bounded whatever the picture asks for, and so are its scans.
    info.mem->max_memory_to_use = long(MaxJpegDecoderBytes);
    jpeg_progress_mgr progress{};
    progress.progress_monitor = countScans;
    info.progress = &progress;
    QImage image;
    try {
        info.src = input.Manager();
        jpeg.jpeg_read_header(&info, TRUE);
        // The header states the size; decoding allocates for it, so a forged one stops here.
        if (!PictureSizeAllowed(info.image_width, info.image_height))
            throw std::runtime_error("picture too large");
        *width = int(info.image_width);
        *height = int(info.image_height);
        // A picture of several scans is kept whole as coefficients before any row comes out.
        if (coefficientBytes(jpeg, info) > MaxJpegDecoderBytes)
            throw std::runtime_error("a picture of several scans too large to read");
        unsigned denominator = 1;
        while (denominator < 8 && std::int64_t((info.image_width + denominator - 1) / denominator) *
                                          ((info.image_height + denominator - 1) / denominator) >
                                      MaxDecodedPicturePixels)
            denominator *= 2;
        info.scale_num = 1;
        info.scale_denom = denominator;
        // Straight into the layout of the image's 32-bit pixels: no second copy to convert.
        info.out_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        jpeg.jpeg_start_decompress(&info);
        image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
        if (image.isNull())
            throw std::runtime_error("picture too large");
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = image.scanLine(int(info.output_scanline));
            jpeg.jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg.jpeg_finish_decompress(&info);
    } catch (const EInOutError&) {
        // The file could not be read: said as such, not as a damaged picture.
        jpeg.jpeg_destroy_decompress(&info);
        throw;
    } catch (const std::exception& e) {
        jpeg.jpeg_destroy_decompress(&info);
        throw EInvalidGraphic(QStringLiteral("Not a valid JPEG picture: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    jpeg.jpeg_destroy_decompress(&info);
    return image;
}

// JPEG has no transparency: see-through pixels (a stamp's surroundings) go onto white paper
// rather than turning into whatever colour they carry, often black.
QImage onWhite(const QImage& source)
{
    if (!source.hasAlphaChannel())
        return source.convertToFormat(QImage::Format_RGB888);
    QImage image(source.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, source);
    painter.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

QByteArray encode(const QImage& source, int quality)
{
    const QImage image = onWhite(source);
    const JpegLibrary& jpeg = LoadJpegLibrary();
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg.jpeg_std_error(&err);
    err.error_exit = throwJpegError;
    jpeg.jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    QByteArray result;
    try {
        jpeg.jpeg_mem_dest(&info, &out, &outSize);
        info.image_width = JDIMENSION(image.width());
        info.image_height = JDIMENSION(image.height());
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg.jpeg_set_defaults(&info);
        jpeg.jpeg_set_quality(&info, quality, TRUE);
        jpeg.jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<uchar*>(image.constScanLine(int(info.next_scanline)));
            jpeg.jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg.jpeg_finish_compress(&info);
        result = QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize));
    } catch (const std::exception& e) {
        jpeg.jpeg_destroy_compress(&info);
        free(out);
        throw EInvalidGraphic(QStringLiteral("Cannot encode a JPEG picture: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    jpeg.jpeg_destroy_compress(&info);
    free(out);
    return result;
}

// True for the markers that begin a frame header, which states the picture's size.
bool startsFrame(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The most components a JPEG picture has: grey, colour (YCbCr or RGB), or print colours (CMYK).
constexpr qint64 MaxJpegComponents = 4;

// The head of a JPEG file and how much of the file its picture may take.
struct JpegHead {
    // The file's first bytes, up to its frame header at least.
    QByteArray Bytes;
    // The most bytes of the file the picture its frame header states may take (PictureLimits.h).
    qint64 Limit = 0;
};

// Reads the head of a JPEG file, the segments before its frame header one after the other, and
// judges the frame header; throws EInvalidGraphic for a file that is no JPEG picture or states
// one too large, or of more components than a picture has, or sampled in a way none is.
JpegHead readJpegHead(const TBoundedFile& file)
{
    QByteArray bytes = file.Part<QByteArray>(0, 2);
    if (!bytes.startsWith("\xFF\xD8"))
        throw EInvalidGraphic(QStringLiteral("Not a valid JPEG picture: no start of image"));
    // The head is read in blocks as the walk over its segments needs them.
    const auto at = [&](qint64 offset, qint64 count) {
        while (qint64(bytes.size()) < offset + count) {
            const QByteArray more = file.Part<QByteArray>(bytes.size(), std::max<qint64>(count, 64 * 1024));
            if (more.isEmpty())
                throw EInvalidGraphic(QStringLiteral("Not a valid JPEG picture: it ends before its frame header"));
            bytes += more;
        }
        return reinterpret_cast<const std::uint8_t*>(bytes.constData()) + offset;
    };
    qint64 pos = 2;
    for (;;) {
        if (pos > MaxJpegHeadBytes)
            throw EInvalidGraphic(QStringLiteral("Not a valid JPEG picture: no frame header in its first %1 bytes").arg(MaxJpegHeadBytes));
        if (at(pos, 1)[0] != 0xFF)
            throw EInvalidGraphic(QStringLiteral("Not a valid JPEG picture: no marker at byte %1").arg(pos));
        const std::uint8_t marker = at(pos + 1, 1)[0];
        if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            // Fill bytes and markers that stand alone.
            pos += marker == 0xFF ? 1 : 2;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            throw EInvalidGraphic(QStringLiteral("Not a valid JPEG picture: no frame header before its data"));
        const std::uint8_t* length = at(pos + 2, 2);
        const qint64 segment = (qint64(length[0]) << 8) | length[1];
        if (segment < 2)
            throw EInvalidGraphic(QStringLiteral("Not a valid JPEG picture: a segment of %1 bytes").arg(segment));
        if (!startsFrame(marker)) {
            pos += 2 + segment;
            continue;
        }
        const std::uint8_t* frame = at(pos + 4, 6);
        const qint64 height = (qint64(frame[1]) << 8) | frame[2];
        const qint64 width = (qint64(frame[3]) << 8) | frame[4];
        const qint64 components = frame[5];
        if (!PictureSizeAllowed(width, height))
            throw EInvalidGraphic(QStringLiteral("Not a valid JPEG picture: a frame of %1 x %2 pixels").arg(width).arg(height));
        if (components == 0 || components > MaxJpegComponents || segment != 8 + 3 * components)
            throw EInvalidGraphic(QStringLiteral("Not a valid JPEG picture: a frame of %1 components").arg(components));
        // Each component's samples, at its share of the largest sampling factors.
        const std::uint8_t* sampling = at(pos + 10, 3 * components);
        qint64 most = 0, across = 1, down = 1;
        for (qint64 c = 0; c < components; ++c) {
            const int h = sampling[3 * c + 1] >> 4, v = sampling[3 * c + 1] & 0x0F;
            if (h < 1 || h > 4 || v < 1 || v > 4)
                throw EInvalidGraphic(QStringLiteral("Not a valid JPEG picture: a component sampled %1 x %2").arg(h).arg(v));
            across = std::max<qint64>(across, h);
            down = std::max<qint64>(down, v);
        }
        for (qint64 c = 0; c < components; ++c) {
            const int h = sampling[3 * c + 1] >> 4, v = sampling[3 * c + 1] & 0x0F;
            most += ((width * h + across - 1) / across) * ((height * v + down - 1) / down);
        }
        return JpegHead{bytes, pos + 2 + segment + MaxJpegTableBytes + MaxJpegSampleBytes * most};
    }
}

} // namespace

void TJPEGImage::LoadFromFile(const UnicodeString& fileName)
{
    const TBoundedFile file(NativePath(fileName), TBoundedFile::Unbounded);
    file.Require();
    const JpegHead head = readJpegHead(file);
    JpegInput input(head.Bytes, file, head.Limit);
    int width = 0, height = 0;
    QImage image = decode(input, &width, &height);
    take(std::move(image), width, height, input.Used());
}

void TJPEGImage::SaveToFile(const UnicodeString& fileName) const
{
    // Written beside the name and renamed over it: a pipe or a device there is refused, and a
    // failed write leaves the old file.
    WriteFileAtomically(fileName, SaveToBytes());
}

void TJPEGImage::Assign(const TGraphic* source)
{
    if (source == this)
        return;
    if (!source) {
        image_ = QImage();
        bytes_.clear();
        width_ = height_ = 0;
    } else if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(source)) {
        image_ = jpeg->image_;
        bytes_ = jpeg->bytes_;
        quality_ = jpeg->quality_;
        width_ = jpeg->width_;
        height_ = jpeg->height_;
    } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        image_ = bitmap->Image();
        bytes_.clear();
        width_ = image_.width();
        height_ = image_.height();
    } else {
        throw EConvertError(QStringLiteral("Cannot assign this picture to a JPEG picture"));
    }
    Changed();
}

void TJPEGImage::LoadFromBytes(const QByteArray& bytes)
{
    JpegInput input(bytes);
    int width = 0, height = 0;
    QImage image = decode(input, &width, &height);
    // Kept whole, as they were given.
    take(std::move(image), width, height, bytes);
}

void TJPEGImage::take(QImage image, int width, int height, const QByteArray& bytes)
{
    image_ = std::move(image);
    width_ = width;
    height_ = height;
    bytes_ = bytes;
    Changed();
}

QByteArray TJPEGImage::SaveToBytes() const
{
    if (bytes_.isEmpty() && !image_.isNull())
        bytes_ = encode(image_, quality_);
    return bytes_;
}

void TJPEGImage::SetCompressionQuality(int quality)
{
    quality_ = std::clamp(quality, 1, 100);
    bytes_.clear();
}
