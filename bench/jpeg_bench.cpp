// Times the JPEG reader on pictures of a few hundred bytes to a megabyte that state the largest
// size the picture bound allows (8192 x 8192): the time to read each and the memory the process
// took for it, at the peak, each picture in a process of its own. A baseline picture is decoded
// at a reduced scale, into no more pixels than a document's largest picture has; progressive
// ones are read whole first: one of libjpeg's ten scans, and hostile ones whose last scan is
// repeated to 2,660 scans, with the colour at half resolution and at full resolution. Then
// pictures given by their file names, as a picture control is, each file 3 GB of which all but
// the first bytes are a hole: a frame header of 255 components, one of three components with no
// scan after it, and a baseline picture without its end marker.
//   build/bench/bench_jpeg_bench
#include "ProcessFigures.h"
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PictureLimits.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QtEndian>

#include <chrono>
#include <cstdio>
#include <jpeglib.h>
#include <sys/resource.h>
#include <vector>

namespace {

// A 16 x 16 picture of one colour as libjpeg writes it: baseline, or progressive by its own
// script of ten scans; the colour at half resolution each way or at full resolution.
QByteArray smallJpeg(bool progressive, bool fullColour)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    if (fullColour)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(16 * 3, 120);
    for (JSAMPROW line = row.data(); info.next_scanline < info.image_height;)
        jpeg_write_scanlines(&info, &line, 1);
    jpeg_finish_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&info);
    free(out);
    return bytes;
}

// The picture with its frame header stating `side` x `side` (its scans cover the first blocks,
// and libjpeg fills the rest) and its last scan repeated until there are `scans`.
QByteArray claimingJpeg(QByteArray bytes, int side, int scans)
{
    qsizetype at = 2, lastScan = -1;
    int found = 0;
    while (at + 4 <= bytes.size() && quint8(bytes[at + 1]) != 0xD9) {
        const auto marker = quint8(bytes[at + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            qToBigEndian<quint16>(quint16(side), bytes.data() + at + 5);
            qToBigEndian<quint16>(quint16(side), bytes.data() + at + 7);
        }
        const qsizetype start = at;
        at += 2 + qFromBigEndian<quint16>(bytes.constData() + at + 2);
        if (marker != 0xDA)
            continue;
        lastScan = start;
        ++found;
        // The scan's coded data runs to the next marker that is not a stuffed or restart byte.
        while (at + 1 < bytes.size() && !(quint8(bytes[at]) == 0xFF && quint8(bytes[at + 1]) != 0 &&
                                          (quint8(bytes[at + 1]) < 0xD0 || quint8(bytes[at + 1]) > 0xD7)))
            ++at;
    }
    if (lastScan < 0 || scans <= found)
        return bytes;
    const QByteArray repeated = bytes.mid(lastScan, at - lastScan).repeated(scans - found);
    return bytes.insert(at, repeated);
}

// A frame header stating 8192 x 8192 pixels in `components` components, each sampled alike,
// after the start of the picture and before nothing.
QByteArray frameHeaderOnly(int components)
{
    QByteArray bytes("\xFF\xD8\xFF\xC0", 4);
    const int length = 8 + 3 * components;
    bytes += char(length >> 8);
    bytes += char(length & 0xFF);
    bytes += QByteArray("\x08\x20\x00\x20\x00", 5);
    bytes += char(components);
    for (int c = 1; c <= components; ++c)
        bytes += QByteArray(1, char(c)) + QByteArray("\x11\x00", 2);
    return bytes;
}

enum class Source { Bytes, File };

struct Case {
    const char* name;
    Source source;
    bool progressive, fullColour;
    int scans;
};
const Case cases[] = {
    {"baseline", Source::Bytes, false, false, 1},
    {"progressive", Source::Bytes, true, false, 10},
    {"progressive-2660-scans", Source::Bytes, true, false, 2660},
    {"progressive-full-colour-2660-scans", Source::Bytes, true, true, 2660},
    {"file-255-components", Source::File, false, false, 0},
    {"file-frame-without-scan", Source::File, false, false, 0},
    {"file-baseline-without-end", Source::File, false, false, 1},
};

// The file of a case: its first bytes, then a hole up to 3 GB.
void measureFile(const Case& c)
{
    QByteArray head;
    if (c.scans == 0) {
        head = frameHeaderOnly(QByteArray(c.name) == "file-255-components" ? 255 : 3);
    } else {
        head = claimingJpeg(smallJpeg(false, false), 8192, 1);
        head.chop(2);  // the end marker
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("picture.jpg")));
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() || !file.resize(qint64(3) << 30)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(file.fileName()));
        return;
    }
    file.close();
    const double before = peakMegabytes();
    const auto start = std::chrono::steady_clock::now();
    TPicture picture;
    QString outcome;
    try {
        picture.LoadFromFile(file.fileName());
        const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.Graphic());
        outcome = QStringLiteral("decoded into %1 x %2 pixels, %3 bytes kept")
                      .arg(picture.Graphic()->ImageForDrawing().width())
                      .arg(picture.Graphic()->ImageForDrawing().height())
                      .arg(jpeg ? jpeg->SaveToBytes().size() : 0);
    } catch (const Exception& e) {
        outcome = QStringLiteral("refused (%1)").arg(e.Message);
    }
    std::printf("%s, %lld bytes then a hole to 3 GB, by file name: %s in %.0f ms, peak %.0f MB (%.0f MB before)\n", c.name,
                static_cast<long long>(head.size()), qPrintable(outcome), msSince(start), peakMegabytes(), before);
}

void measure(const Case& c)
{
    if (c.source == Source::File) {
        measureFile(c);
        return;
    }
    const QByteArray bytes = claimingJpeg(smallJpeg(c.progressive, c.fullColour), 8192, c.scans);
    const double before = peakMegabytes();
    const auto start = std::chrono::steady_clock::now();
    TJPEGImage jpeg;
    QString outcome;
    try {
        jpeg.LoadFromBytes(bytes);
        const QImage pixels = jpeg.ImageForDrawing();
        outcome = QStringLiteral("decoded into %1 x %2 pixels").arg(pixels.width()).arg(pixels.height());
    } catch (const EInvalidGraphic& e) {
        outcome = QStringLiteral("refused (%1)").arg(e.Message);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s, a %lld-byte JPEG stating 8192 x 8192: %s in %.0f ms, peak %.0f MB (%.0f MB before)\n", c.name,
                static_cast<long long>(bytes.size()), qPrintable(outcome), ms, peakMegabytes(), before);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return MeasureEachCaseAlone(argc, argv, cases, measure);
}
