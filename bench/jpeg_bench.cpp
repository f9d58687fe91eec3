// Times the JPEG reader on a picture of a few hundred bytes that states the largest size the
// picture bound allows (8192 x 8192): the time to decode it and the memory the process took
// for it, at the peak. Such a picture is decoded at a reduced scale, into no more pixels than a
// document's largest picture has.
//   build/bench/bench_jpeg_bench
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/PictureLimits.h"

#include <QCoreApplication>
#include <QtEndian>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A 16 x 8 JPEG picture whose frame header states `side` x `side`: its scan data covers the
// first blocks, and libjpeg fills the rest.
QByteArray claimingJpeg(int side)
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    TBitmap bitmap;
    bitmap.SetImage(image);
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    QByteArray bytes = jpeg.SaveToBytes();
    for (qsizetype at = 2; at + 9 <= bytes.size();) {
        const auto marker = quint8(bytes[at + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            qToBigEndian<quint16>(quint16(side), bytes.data() + at + 5);
            qToBigEndian<quint16>(quint16(side), bytes.data() + at + 7);
            break;
        }
        at += 2 + qFromBigEndian<quint16>(bytes.constData() + at + 2);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray bytes = claimingJpeg(8192);
    const double before = peakMegabytes();
    const auto start = std::chrono::steady_clock::now();
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(bytes);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const QImage pixels = jpeg.ImageForDrawing();
    std::printf("a %lld-byte JPEG stating %d x %d: decoded into %d x %d pixels in %.0f ms, peak %.0f MB (%.0f MB before)\n",
                static_cast<long long>(bytes.size()), jpeg.Width(), jpeg.Height(), pixels.width(), pixels.height(), ms,
                peakMegabytes(), before);
    return 0;
}
