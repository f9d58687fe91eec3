// Drives the PDF writer's text with any text, font names, sizes, alignments and rectangles, then
// saves: no crash, no hang, and a document that libharu wrote whole.
#include "pdf/PdfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Takes the next n bytes of the input (zeros past its end).
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t take(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | (pos_ < size_ ? data_[pos_++] : 0);
        return v;
    }
    bool more() const { return pos_ < size_; }
    // A text of up to `max` UTF-16 units from the input.
    QString text(int max)
    {
        const int n = int(take(1)) % (max + 1);
        QString s;
        for (int i = 0; i < n && more(); ++i)
            s += QChar(char16_t(take(2)));
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

const char* const Faces[] = {"MS-PGothic", "MS-Gothic,Bold", "MS-Mincyo", "MS-PMincyo,BoldItalic", "MS-Mincho,Italic",
                             "Arial", ""};

} // namespace

// The scratch file goes to memory where the system has a memory file system: the save's flush
// to disk would otherwise cost more than the drawing.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    // One writer for the whole run: each input is a new document on it, and the Japanese
    // encodings are built once.
    static PdfWriter writer;
    if (!writer.Create())
        std::abort();
    writer.AddPage(in.take(1) % 13, int(in.take(1) % 2), in.take(2) % 500, in.take(2) % 500);
    writer.SetSourceSize(1 + in.take(2), 1 + in.take(2));
    for (int call = 0; call < 8 && in.more(); ++call) {
        const TRect r{int16_t(in.take(2)), int16_t(in.take(2)), int16_t(in.take(2)), int16_t(in.take(2))};
        const uint32_t face = in.take(1);
        const QString font = face < std::size(Faces) ? QString::fromLatin1(Faces[face]) : in.text(12);
        const double fontSize = int16_t(in.take(2)) / 4.0;
        const uint8_t alignment = uint8_t(in.take(1));
        const bool centre = in.take(1) & 1;
        const double margin = in.take(1) / 8.0;
        writer.DrawText(r, font, fontSize, alignment, centre, in.text(200), margin);
    }
    const QString file = QDir::temp().filePath(QStringLiteral("fuzz_pdf_text-%1.pdf").arg(getpid()));
    if (!writer.SaveToFile(file))
        std::abort();  // drawing errors are never allowed to spoil the save
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.readAll().startsWith("%PDF-"))
        std::abort();
    f.remove();
    return 0;
}
