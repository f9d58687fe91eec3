// A PDF page drawn by poppler, MuPDF and Ghostscript at one resolution, and the ink of page
// pictures compared: where two drawings of one page put their dark pixels.
#pragma once

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace pagerenders {

// One reader's drawing of a page; `image` is null when the reader failed.
struct Render {
    QString reader;
    QImage image;
};

// Page 1 of the file drawn at `dpi` by the named readers ("poppler", "mupdf", "ghostscript"; all
// three when none is named) into `folder`, the readers running side by side, in that order. They
// write plain pixel maps, read and then removed: packing a page of tens of millions of pixels into
// PNG and out again cost more than drawing it.
inline std::vector<Render> RenderWithReaders(const QString& pdf, int dpi, const QString& folder,
                                             const QStringList& readers = {})
{
    const QString r = QString::number(dpi);
    const struct {
        const char* reader;
        QString program;
        QStringList arguments;
        QString picture;
    } runs[] = {
        {"poppler", QStringLiteral("pdftoppm"),
         {QStringLiteral("-r"), r, QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
          QStringLiteral("-l"), QStringLiteral("1"), pdf, folder + QStringLiteral("/poppler")},
         folder + QStringLiteral("/poppler.ppm")},
        {"mupdf", QStringLiteral("mutool"),
         {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), r, QStringLiteral("-o"),
          folder + QStringLiteral("/mupdf.ppm"), pdf, QStringLiteral("1")},
         folder + QStringLiteral("/mupdf.ppm")},
        {"ghostscript", QStringLiteral("gs"),
         {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"), QStringLiteral("-dSAFER"),
          QStringLiteral("-sDEVICE=ppmraw"), QStringLiteral("-r") + r, QStringLiteral("-dFirstPage=1"),
          QStringLiteral("-dLastPage=1"), QStringLiteral("-o"), folder + QStringLiteral("/ghostscript.ppm"), pdf},
         folder + QStringLiteral("/ghostscript.ppm")},
    };
    std::vector<const std::remove_reference_t<decltype(runs[0])>*> chosen;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const auto& run : runs) {
        if (!readers.isEmpty() && !readers.contains(QLatin1String(run.reader)))
            continue;
        chosen.push_back(&run);
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(run.program, run.arguments);
    }
    std::vector<Render> renders;
    for (size_t i = 0; i < processes.size(); ++i) {
        processes[i]->waitForFinished(-1);
        renders.push_back({QString::fromLatin1(chosen[i]->reader), QImage(chosen[i]->picture).convertToFormat(QImage::Format_RGB32)});
        QFile::remove(chosen[i]->picture);
    }
    return renders;
}

// Page 1 of the file drawn by poppler, MuPDF and Ghostscript (see RenderWithReaders).
inline std::vector<Render> RenderWithThreeReaders(const QString& pdf, int dpi, const QString& folder)
{
    return RenderWithReaders(pdf, dpi, folder);
}

// A pixel's grey as qGray weighs it, written out: the sanitizer build compiles test code
// unoptimised, where Qt's chain of small functions costs more than the sum itself.
inline int Grey(QRgb pixel)
{
    return (int((pixel >> 16) & 0xFF) * 11 + int((pixel >> 8) & 0xFF) * 16 + int(pixel & 0xFF) * 5) / 32;
}

// Dark enough to be ink: text, lines and the colours of a stamp, not the grey of a faint edge.
constexpr int InkGrey = 160;
inline bool Ink(QRgb pixel)
{
    return Grey(pixel) < InkGrey;
}

// Any mark at all, an anti-aliased edge included.
constexpr int MarkGrey = 235;
inline bool Mark(QRgb pixel)
{
    return Grey(pixel) < MarkGrey;
}

// The box of the ink inside `area` (empty when there is none).
inline QRect InkBox(const QImage& image, const QRect& area)
{
    const QRect a = area.intersected(image.rect());
    QRect box;
    for (int y = a.top(); y <= a.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = a.left(); x <= a.right(); ++x) {
            if (Ink(line[x]))
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

// How much ink a row or a column of a word must hold to count as part of it: half a pixel's.
constexpr double WordInkPerLine = 0.5;

// The box of a text's ink inside `area`, a word's box grown by `margin` on every side: the rows
// and columns that hold at least `WordInkPerLine` of its ink, counted in pixels of full ink. A
// stroke thinner than a pixel has as much ink wherever it falls, while a pixel of it may be
// dark on one drawing and split into two light ones on another. Rows in which marks run on
// unbroken for the word's whole width are a rule line under or over the text, drawn a little
// heavier by one road than by another, and are left out.
inline QRect TextInkBox(const QImage& image, const QRect& area, int margin)
{
    const QRect a = area.intersected(image.rect());
    if (a.isEmpty())
        return {};
    const int ruleLength = std::max(1, area.width() - 2 * margin);
    std::vector<double> rows(size_t(a.height())), columns(size_t(a.width()));
    for (int y = a.top(); y <= a.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int run = 0, longest = 0;
        for (int x = a.left(); x <= a.right(); ++x) {
            run = Mark(line[x]) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= ruleLength)
            continue;
        for (int x = a.left(); x <= a.right(); ++x) {
            if (!Mark(line[x]))
                continue;
            const double ink = (255 - Grey(line[x])) / 255.0;
            rows[size_t(y - a.top())] += ink;
            columns[size_t(x - a.left())] += ink;
        }
    }
    const auto first = [](const std::vector<double>& lines) {
        return int(std::find_if(lines.begin(), lines.end(), [](double ink) { return ink >= WordInkPerLine; }) -
                   lines.begin());
    };
    const auto last = [](const std::vector<double>& lines) {
        return int(lines.rend() -
                   std::find_if(lines.rbegin(), lines.rend(), [](double ink) { return ink >= WordInkPerLine; })) - 1;
    };
    const int left = first(columns), top = first(rows);
    if (left >= a.width() || top >= a.height())
        return {};
    return QRect(QPoint(a.left() + left, a.top() + top), QPoint(a.left() + last(columns), a.top() + last(rows)));
}

// Where a picture has a mark within some pixels (a square around each pixel): one flag a pixel,
// row by row.
struct NearMarks {
    int width = 0, height = 0;
    std::vector<unsigned char> flags;
};

// Where `image` has a mark within `radius` pixels. The marks of each row are counted in a window sliding along it, then those
// rows in a window sliding down the page, a count a column: every pass reads the buffers in
// order, as the sanitizer build compiles test code unoptimised and a page has millions of pixels.
inline NearMarks MarksNear(const QImage& image, int radius)
{
    const int w = image.width(), h = image.height();
    std::vector<unsigned char> acrossFlags(size_t(w) * size_t(h)), nearFlags(size_t(w) * size_t(h));
    std::vector<unsigned char> marksBuffer(size_t(w) + 1);
    std::vector<int> countsBuffer(size_t(w) + 1);
    unsigned char* const across = acrossFlags.data();
    unsigned char* const near = nearFlags.data();
    unsigned char* const marks = marksBuffer.data();
    int* const counts = countsBuffer.data();
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        unsigned char* const row = across + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            marks[x] = Grey(line[x]) < MarkGrey ? 1 : 0;
        // The window of x = 0 is [0, radius]; each step takes in x + radius + 1 and lets x - radius go.
        int count = 0;
        for (int x = 0; x <= radius && x < w; ++x)
            count += marks[x];
        for (int x = 0; x < w; ++x) {
            row[x] = count > 0 ? 1 : 0;
            if (x + radius + 1 < w)
                count += marks[x + radius + 1];
            if (x - radius >= 0)
                count -= marks[x - radius];
        }
    }
    for (int y = 0; y <= radius && y < h; ++y) {
        const unsigned char* const row = across + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            counts[x] += row[x];
    }
    for (int y = 0; y < h; ++y) {
        unsigned char* const nearRow = near + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            nearRow[x] = counts[x] > 0 ? 1 : 0;
        if (y + radius + 1 < h) {
            const unsigned char* const entering = across + size_t(y + radius + 1) * size_t(w);
            for (int x = 0; x < w; ++x)
                counts[x] += entering[x];
        }
        if (y - radius >= 0) {
            const unsigned char* const leaving = across + size_t(y - radius) * size_t(w);
            for (int x = 0; x < w; ++x)
                counts[x] -= leaving[x];
        }
    }
    return {w, h, std::move(nearFlags)};
}

// The ink of `image` that has no mark of another picture of its size near it: its pixel count and
// the box around it.
struct StrayInk {
    int pixels = 0;
    QRect box;
};
inline StrayInk InkWithoutCounterpart(const QImage& image, const NearMarks& other)
{
    StrayInk stray;
    const unsigned char* const near = other.flags.data();
    const int w = std::min(image.width(), other.width), h = std::min(image.height(), other.height);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const unsigned char* const nearRow = near + size_t(y) * size_t(other.width);
        for (int x = 0; x < w; ++x) {
            if (!nearRow[x] && Ink(line[x])) {
                ++stray.pixels;
                stray.box = stray.box.united(QRect(x, y, 1, 1));
            }
        }
    }
    return stray;
}

// The ink of `image` that has no mark of `other` within `radius` pixels. The two images must be of
// one size.
inline StrayInk InkWithoutCounterpart(const QImage& image, const QImage& other, int radius)
{
    return InkWithoutCounterpart(image, MarksNear(other, radius));
}

} // namespace pagerenders
