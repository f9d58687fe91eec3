// Times storing 1,000 recorded pages in a page list, saving and reloading them as a page file,
// and reading every page back, for plain and for coded pages.
#include "ProcessFigures.h"
#include "platform/graphics/MetafileCanvas.h"
#include "report/device/QRPageList.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <cstdio>

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int pages = 1000;
    std::vector<TMetafile> recorded;
    recorded.reserve(pages);
    const auto recordStart = std::chrono::steady_clock::now();
    for (int i = 1; i <= pages; ++i)
        recorded.push_back(invoicePage(i));
    std::printf("recording: %d pages in %.1f ms (%d bytes a page)\n", pages, msSince(recordStart),
                int(recorded.front().Bytes().size()));
    const QString path = QDir::temp().filePath(QStringLiteral("ledgrin-pagefile-bench.vor"));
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
    QFile::remove(path);
    return 0;
}
