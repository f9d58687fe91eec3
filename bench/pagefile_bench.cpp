// Times storing 1,000 recorded pages in a page list, saving and reloading them as a page file,
// and reading every page back, for plain and for coded pages; and the preview window's load
// command on the largest files a page file's offsets allow, made sparse: one of zeros, which
// must be refused from its header, and one page followed by zeros, which must load by its page
// alone; and a file of one page whose picture holds a comment record of 1 GB of zeros, also a
// hole, which must load and show the page. Each case runs in a process of its own, so that each
// peak memory is its own.
//   bench_pagefile_bench [pages|zeros|padded|comment]   one case alone
#include "BenchSupport.h"

#include "platform/graphics/MetafileCanvas.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ToolBar.h"
#include "platform/print/FakePrinterBackend.h"
#include "platform/win/MessageBoxScript.h"
#include "report/device/QRPageList.h"
#include "report/device/QRPrinter.h"
#include "report/preview/QRPreview.h"
#include "report/preview/QRStandardPreview.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

struct Case {
    const char* name;
};

TMetafile invoicePage(int n)
{
    TMetafile mf;
    mf.SetWidth(794);
    mf.SetHeight(1123);
    TMetafileCanvas c(&mf);
    c.Font()->SetName("IPAGothic");
    c.Font()->SetHeight(-14);
    c.TextOut(60, 40, QStringLiteral("請求書 No.%1").arg(n));
    c.Brush()->SetStyle(bsClear);
    for (int row = 0; row < 20; ++row) {
        c.Rectangle(60, 120 + row * 30, 734, 151 + row * 30);
        c.TextOut(70, 128 + row * 30, QStringLiteral("品目 %1 - %2").arg(row + 1).arg(n * 100 + row));
        c.TextOut(600, 128 + row * 30, QStringLiteral("¥%1").arg((n + row) * 1250));
    }
    return mf;
}

void storeAndLoadPages(const BenchProgram& program)
{
    const int pages = 1000;
    std::vector<TMetafile> recorded;
    recorded.reserve(pages);
    const auto recordStart = std::chrono::steady_clock::now();
    for (int i = 1; i <= pages; ++i)
        recorded.push_back(invoicePage(i));
    std::printf("recording: %d pages in %.1f ms (%d bytes a page)\n", pages, msSince(recordStart),
                int(recorded.front().Bytes().size()));
    const QString path = program.filePath(QStringLiteral("pages.vor"));
    for (bool coded : {false, true}) {
        const auto storeStart = std::chrono::steady_clock::now();
        {
            TQRStream stream(1000000);
            TQRPageList list;
            list.SetCompression(coded);
            list.SetStream(&stream);
            for (const TMetafile& page : recorded)
                list.AddPage(&page);
            list.Finish();
            list.SaveToFile(path);
        }
        const double store = msSince(storeStart);
        const auto loadStart = std::chrono::steady_clock::now();
        TQRPageList loaded;
        loaded.LoadFromFile(path);
        qsizetype bytes = 0;
        for (int n = 1; n <= loaded.PageCount(); ++n)
            bytes += loaded.GetPage(n)->Bytes().size();
        const double load = msSince(loadStart);
        std::printf("%s pages: store and save %.1f ms, load and read all %.1f ms (file %lld bytes, %lld picture bytes)\n",
                    coded ? "coded" : "plain", store, load, static_cast<long long>(QFileInfo(path).size()),
                    static_cast<long long>(bytes));
    }
}

// A device holding `pages` finished pages, as a run leaves it.
std::unique_ptr<TQRPrinter> deviceWithPages(int pages)
{
    auto device = std::make_unique<TQRPrinter>();
    device->BeginDoc();
    for (int n = 1; n <= pages; ++n) {
        device->NewPage();
        device->GetCanvas()->TextOut(80, 300, QStringLiteral("Page %1").arg(n));
    }
    device->EndDoc();
    return device;
}

// Little-endian 32-bit fields of a page file and its pictures.
std::uint32_t u32At(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.constData() + at, 4);
    return v;
}

void setU32(QByteArray& bytes, qsizetype at, std::uint32_t v)
{
    std::memcpy(bytes.data() + at, &v, 4);
}

// Writes at `path` the page file of one page whose picture holds, before its end record, a comment
// record of `comment` bytes of zeros, left as a hole. False when the file cannot be made.
bool writePageWithComment(const QString& path, std::uint32_t comment)
{
    deviceWithPages(1)->Save(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    // The one record: its number and the next record's offset, the picture, the back link.
    const qsizetype picture = 128 + 8;
    const qsizetype end = picture + u32At(bytes, picture + 48);
    const qsizetype eof = end - 20;  // the end-of-file record the recorder writes
    const std::uint32_t size = 12 + comment;
    setU32(bytes, picture + 48, u32At(bytes, picture + 48) + size);
    setU32(bytes, picture + 52, u32At(bytes, picture + 52) + 1);
    setU32(bytes, 128 + 4, u32At(bytes, 128 + 4) + size);
    QByteArray record(12, '\0');
    setU32(record, 0, 70);  // a comment
    setU32(record, 4, size);
    setU32(record, 8, comment);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.left(eof) + record) != eof + 12
        || !file.seek(eof + size))
        return false;
    return file.write(bytes.mid(eof)) == bytes.size() - eof;
}

// The preview window over two pages loads the file of the case by its load command.
void loadInPreview(const BenchProgram& program, const char* name)
{
    const bool padded = std::strcmp(name, "padded") == 0;
    const bool comment = std::strcmp(name, "comment") == 0;
    const QString path = program.filePath(QLatin1String(name) + QStringLiteral(".VOR"));
    if (padded)
        deviceWithPages(1)->Save(path);
    if (comment && !writePageWithComment(path, 1u << 30)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
        return;
    }
    QFile file(path);
    const qint64 content = file.size();
    if (!comment && (!file.open(QIODevice::ReadWrite) || !file.resize(0x7FFFFFFF))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
        return;
    }
    const std::unique_ptr<TQRPrinter> shown = deviceWithPages(2);
    auto* window = new TQRStandardPreview(nullptr, shown.get());
    window->Show();
    TMessageBoxScript boxes;
    TScopedFileDialogHandler open([&](TFileDialogRequest& r) { return r.FileName = path, true; });
    const auto start = std::chrono::steady_clock::now();
    window->LoadReport->Click();
    const double load = msSince(start);
    // The page shown, drawn as the window paints it.
    const auto drawStart = std::chrono::steady_clock::now();
    window->QRPreview->Widget()->grab();
    const double draw = msSince(drawStart);
    TQRStream* kept = shown->PageList()->Stream();
    std::printf("load of %s (%s, %lld bytes%s): %.1f ms, %s, %lld bytes kept, drawn in %.1f ms, peak memory %.1f MB\n", name,
                comment ? "one page, its picture holding a comment of 1 GB"
                : padded ? "one page padded with zeros"
                         : "zeros",
                static_cast<long long>(content), comment ? "" : " of content in 2 GB - 1", load,
                boxes.Boxes().empty() ? qPrintable(QStringLiteral("%1 page shown").arg(shown->PageCount()))
                                      : "refused",
                static_cast<long long>(kept ? kept->Size() : 0), draw, peakMegabytes());
    delete window;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv, [] {
        SetPrinterBackendFactory([] { return std::make_unique<TFakePrinterBackend>(std::vector<TFakePrinterBackend::Printer>{}, 0); });
    });
    const Case cases[] = {{"pages"}, {"zeros"}, {"padded"}, {"comment"}};
    return MeasureEachCaseAlone(argc, argv, cases, [&](const Case& c) {
        if (std::strcmp(c.name, "pages") == 0)
            storeAndLoadPages(program);
        else
            loadInPreview(program, c.name);
    });
}
