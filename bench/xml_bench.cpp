// Times the XML report document on a 100-page report (60 texts, ten shapes and one 120 x 60
// picture a page): written through the filter to a file (target under 100 ms), then loaded with
// its text index built (target under 100 ms), and one page drawn on the screen's bitmap. Then
// one element of 100,000 attributes, which the reader refuses, and hostile documents read from
// their files as the viewer and the conversions read them: an item of 200,000 attributes in
// EBCDIC and in UTF-7, and a document type giving an item 20,000 and 100,000 defaults or 5,000
// identifiers (the argument "hostile" runs these alone, or those whose name contains the next
// argument). With the argument "limit" also a document of text pages just under the reader's
// size limit, loaded and converted to PDF, with the peak memory of the process.
#include "platform/graphics/Bitmap.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRShape.h"
#include "report/export/xdoc/QRXDocument.h"
#include "report/export/xdoc/QRXDocumentFilter.h"
#include "platform/xml/XmlDom.h"

#include "BenchSupport.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iconv.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kPages = 100;

// Processor time of this process in milliseconds, for figures taken on a busy machine.
double cpuMs()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

double writeDocument(const QString& file, TFont& font, std::vector<std::unique_ptr<TQRShape>>& shapes, TQRImage& image,
                     int pages = kPages)
{
    const auto start = std::chrono::steady_clock::now();
    TQRXDocumentFilter filter(file);
    filter.Start(2100, 2970, &font);
    for (int page = 0; page < pages; ++page) {
        filter.EndPage();
        filter.NewPage();
        for (int line = 0; line < 60; ++line) {
            TExportInfoRec rec;
            rec.Xpos = 200 + (line % 3) * 500;
            rec.Ypos = 300 + (line / 3) * 120;
            rec.Font = &font;
            rec.Alignment = line % 3 == 2 ? taRightJustify : taLeftJustify;
            rec.Text = QStringLiteral("品目 %1 御請求明細 %2").arg(page).arg(line);
            filter.TextOutRec(rec);
        }
        for (int s = 0; s < 10; ++s)
            filter.AcceptGraphic(40, 100 + s * 90, shapes[size_t(s)].get());
        filter.AcceptGraphic(500, 40, &image);
    }
    filter.EndPage();
    filter.Finish();
    return msSince(start);
}

// The text in an encoding of glibc's converters ("IBM037", "UTF-7").
QByteArray encodedIn(const QString& text, const char* encoding)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out(utf8.size() * 4 + 16, '\0');
    const iconv_t cd = iconv_open(encoding, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    char* in = const_cast<char*>(utf8.constData());
    char* to = out.data();
    size_t inLeft = size_t(utf8.size()), outLeft = size_t(out.size());
    iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv(cd, nullptr, nullptr, &to, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - qsizetype(outLeft));
    return out;
}

// Loads the file as the viewer opens it and prints how long that took and what came of it.
void loadHostile(const QString& file, const char* what)
{
    const double cpu = cpuMs();
    const auto start = std::chrono::steady_clock::now();
    TQRXDocument doc(nullptr);
    const bool loaded = doc.LoadFromFile(file);
    std::printf("%s (%lld bytes): %s in %.1f ms (%.1f ms processor)\n", what,
                static_cast<long long>(QFileInfo(file).size()),
                loaded ? "READ" : qPrintable(QStringLiteral("refused: ") + doc.LoadError), msSince(start), cpuMs() - cpu);
}

void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
}

// Items of many attributes in encodings whose markup is not ASCII bytes, and a document type
// giving an item many defaults or identifiers; only those whose name contains `only`.
void hostileDocuments(const BenchProgram& program, const QString& only)
{
    const auto wanted = [&](const QString& what) { return what.contains(only); };
    QString attributes;
    for (int i = 0; i < 200000; ++i)
        attributes += QStringLiteral(" a%1=\"1\"").arg(i);
    const QString header = QStringLiteral("<Header Pagewidth=\"210\" Pageheight=\"297\"/>");
    for (const char* encoding : {"IBM037", "UTF-7"}) {
        const QString what = QStringLiteral("an item of 200000 attributes in %1").arg(QLatin1String(encoding));
        if (!wanted(what))
            continue;
        const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QLatin1String(encoding));
        const QString body = QStringLiteral("<QXDocument>%1<Page><Item%2/></Page></QXDocument>\n").arg(header, attributes);
        // EBCDIC whole; UTF-7 after a declaration in ASCII, which is how a reader finds it.
        const QByteArray bytes = QByteArray(encoding) == "UTF-7" ? declaration.toLatin1() + encodedIn(body, encoding)
                                                                 : encodedIn(declaration + body, encoding);
        const QString file = program.filePath(QStringLiteral("wide-%1.qrx").arg(QLatin1String(encoding)));
        writeBytes(file, bytes);
        loadHostile(file, qPrintable(what));
    }
    const struct {
        int count;
        const char* kind;
        const char* definition;
    } declared[] = {{20000, "defaults", "CDATA \"1\""}, {100000, "defaults", "CDATA \"1\""}, {5000, "identifiers", "ID #IMPLIED"}};
    for (const auto& d : declared) {
        const QString what = QStringLiteral("a document type of %1 %2 for an item").arg(d.count).arg(QLatin1String(d.kind));
        if (!wanted(what))
            continue;
        QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE QXDocument [\n");
        for (int i = 0; i < d.count; ++i)
            text += QStringLiteral("<!ATTLIST Item a%1 %2>\n").arg(i).arg(QLatin1String(d.definition));
        text += QStringLiteral("]>\n<QXDocument>%1<Page><Item/></Page></QXDocument>\n").arg(header);
        const QString file = program.filePath(QStringLiteral("declared.qrx"));
        writeBytes(file, text.toUtf8());
        loadHostile(file, qPrintable(what));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv);
    // "hostile" and a part of their names: those hostile documents alone.
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("hostile")) {
        hostileDocuments(program, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
        return 0;
    }
    TFont font;
    SetReportFont(font, QStringLiteral("IPAGothic"));
    std::vector<std::unique_ptr<TQRShape>> shapes;
    for (int s = 0; s < 10; ++s) {
        shapes.push_back(std::make_unique<TQRShape>(nullptr));
        shapes.back()->SetShape(TQRShapeType(s % 9));
        shapes.back()->SetBounds(0, 0, 300, 40);
    }
    TBitmap picture;
    picture.SetSize(120, 60);
    picture.MutableImage().fill(QColor(30, 90, 200));
    TQRImage image(nullptr);
    image.SetName(QStringLiteral("Logo"));
    image.Picture()->Assign(&picture);
    image.SetBounds(0, 0, 120, 60);

    const bool named = argc > 1 && QString::fromLocal8Bit(argv[1]) != QStringLiteral("limit");
    const QString file = named ? QString::fromLocal8Bit(argv[1]) : program.filePath(QStringLiteral("bench.qrx"));
    writeDocument(program.filePath(QStringLiteral("warm.qrx")), font, shapes, image);
    double cpu = cpuMs();
    const double writeMs = writeDocument(file, font, shapes, image);
    std::printf("write: %d pages (60 texts, 10 shapes, 1 picture each) in %.1f ms (%.1f ms processor), %lld bytes%s\n",
                kPages, writeMs, cpuMs() - cpu,
                static_cast<long long>(QFileInfo(file).size()), writeMs < 100 ? " [target 100 ms met]" : " [target 100 ms missed]");

    TQRXDocument doc(nullptr);
    cpu = cpuMs();
    auto start = std::chrono::steady_clock::now();
    const bool loaded = doc.LoadFromFile(file);
    const double parseMs = msSince(start);
    doc.MakeTextIndex();
    const double loadMs = msSince(start);
    std::printf("load and index: %d pages, %zu texts in %.1f ms (%.1f ms loading, %.1f ms processor)%s%s\n",
                doc.GetPageCount(), doc.FTextindex.size(), loadMs, parseMs, cpuMs() - cpu,
                loadMs < 100 ? " [target 100 ms met]" : " [target 100 ms missed]", loaded ? "" : " [LOAD FAILED]");

    start = std::chrono::steady_clock::now();
    doc.RenderPage(50);
    std::printf("draw one page at 100 %%: %.1f ms\n", msSince(start));

    QString wide = QStringLiteral("<?xml version=\"1.0\"?><QXDocument><Page><Item");
    for (int i = 0; i < 100000; ++i)
        wide += QStringLiteral(" a%1=\"1\"").arg(i);
    wide += QStringLiteral("/></Page></QXDocument>");
    start = std::chrono::steady_clock::now();
    TXMLDocument refused;
    const bool read = refused.LoadXML(wide);
    std::printf("one element of 100000 attributes (%lld bytes): %s in %.1f ms\n", static_cast<long long>(wide.size()),
                read ? "READ" : "refused", msSince(start));
    hostileDocuments(program, QString());

    if (argc > 1 && QString::fromLocal8Bit(argv[argc - 1]) == QStringLiteral("limit")) {
        // Pages of this report are about 17 KB each.
        const int pages = int(kXMLMaxDocumentBytes / 17500);
        const QString big = program.filePath(QStringLiteral("limit.qrx"));
        writeDocument(big, font, shapes, image, pages);
        const double before = peakMegabytes();
        start = std::chrono::steady_clock::now();
        TQRXDocument limit(nullptr);
        const bool ok = limit.LoadFromFile(big);
        limit.SaveAsPDFFile(program.filePath(QStringLiteral("limit.pdf")));
        std::printf("document of %d pages, %lld MB (limit %lld MB): %s, converted to PDF in %.0f ms, peak %.0f MB "
                    "(%.0f MB before)\n",
                    pages, static_cast<long long>(QFileInfo(big).size() >> 20),
                    static_cast<long long>(kXMLMaxDocumentBytes >> 20), ok ? "loaded" : "REFUSED", msSince(start),
                    peakMegabytes(), before);
    }
    return 0;
}
