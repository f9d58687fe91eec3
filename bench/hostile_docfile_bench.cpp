// Times the document reader's two roads on cabinets laid out as an attacker lays them (written by
// tools/make_hostile_cabinet.py): opening one (LoadDocFile) and the check before a save when one
// stands in the open document's place (DocFileChanged), each with the process's peak memory so
// far. Both must refuse them in time and memory in proportion to the file and the document
// limits, never to the members times the folder's size. A document of the program's own is
// timed beside them. Times are the mean of five runs.
// Each case runs in a process of its own, so that each peak is its own.
//   bench_hostile_docfile_bench [own|far|near-end|shared]   one case alone
#include "DocFileChangeName.h"
#include "ProcessFigures.h"
#include "model/DocFile.h"
#include "model/Globals.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

struct Case {
    const char* name;
    const char* what;
    QStringList arguments;  // of the generator, after the output path; none for the document itself
};

bool generate(const QString& path, const QStringList& arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(LEDGRIN_SOURCE_DIR "/tools/make_hostile_cabinet.py"), path} + arguments);
    return python.waitForFinished(-1) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// Opens `file`, then checks it as the file standing where `own` was saved, each timed (the mean
// of five runs).
void run(const char* what, const QString& own, const QString& file)
{
    constexpr int runs = 5;
    typDocument document;
    bool opened = false;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        opened = LoadDocFile(document, file, {});
    const double open = msSince(start) / runs;

    typDocument saved;
    const QString place = own + QStringLiteral(".in-place");
    QFile::remove(place);
    if (!QFile::copy(own, place) || !LoadDocFile(saved, place, {}) || !QFile::remove(place) || !QFile::copy(file, place)) {
        std::fprintf(stderr, "cannot put %s in the document's place\n", qPrintable(file));
        return;
    }
    bool changed = false;
    TFileRefusal unread;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        changed = DocFileChanged(saved, &unread);
    const double check = msSince(start) / runs;
    QFile::remove(place);
    std::printf("%s (%lld bytes): open %.1f ms (%s), check before a save %.1f ms (%s), peak memory %.1f MB\n", what,
                static_cast<long long>(QFileInfo(file).size()), open, opened ? "opened" : "refused", check,
                qPrintable(DocFileChangeName(changed, unread)), peakMegabytes());
}

void measure(const Case& c)
{
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("own.lgd"));
    if (!SaveDocFile(Document, own)) {
        std::fprintf(stderr, "save failed\n");
        return;
    }
    const QString file = c.arguments.isEmpty() ? own : dir.filePath(QLatin1String(c.name) + QStringLiteral(".lgd"));
    if (!c.arguments.isEmpty() && !generate(file, c.arguments)) {
        std::fprintf(stderr, "cannot write %s\n", c.name);
        return;
    }
    run(c.what, own, file);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Case cases[] = {
        {"own", "a document of the program's own", {}},
        {"far", "1,000 members one byte apart far into one folder", {QStringLiteral("far"), QStringLiteral("--names"), QStringLiteral("doc")}},
        {"near-end", "4,400 members of 32,769 bytes near the end of 65,000 blocks",
         {QStringLiteral("far"), QStringLiteral("--blocks"), QStringLiteral("65000"), QStringLiteral("--members"),
          QStringLiteral("4400"), QStringLiteral("--names"), QStringLiteral("doc")}},
        {"shared", "5,000 folders on one chain of blocks", {QStringLiteral("shared"), QStringLiteral("--names"), QStringLiteral("doc")}},
    };
    return MeasureEachCaseAlone(argc, argv, cases, measure);
}
