// Times the check that runs before Ctrl+S writes over the open document's file, and the save the
// answer はい then makes with the backup on, where another program put a sparse file in the
// document's place: one as long as a document file may be (the most a check reads), one of 2 GB
// and one of 1 TB. The time each takes and the memory the process took for it, at the peak, each
// case in a process of its own.
//   build/bench/bench_changed_file_bench
#include "DocFileChangeName.h"
#include "ProcessFigures.h"
#include "model/DocFile.h"
#include "model/DocFileLimits.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Case {
    const char* name;
    long long bytes;
    bool save;  // the save with the backup, after the check
};

const Case cases[] = {
    {"check-limit", (long long)MaxDocFileBytes, false},
    {"save-limit", (long long)MaxDocFileBytes, true},
    {"check-2GB", 2LL << 30, false},
    {"save-2GB", 2LL << 30, true},
    {"check-1TB", 1LL << 40, false},
    {"save-1TB", 1LL << 40, true},
};

void measure(const Case& c)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.lgd"));
    typDocument document;
    document.Data[0].CustomerName = QStringLiteral("株式会社ベンチマーク");
    if (!SaveDocFile(document, file)) {
        std::fprintf(stderr, "save failed\n");
        return;
    }
    // Another program's sparse file renamed into the document's place.
    const QString sparse = dir.filePath(QStringLiteral("sparse"));
    const int fd = ::open(QFile::encodeName(sparse).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, c.bytes) != 0 || ::close(fd) != 0
        || ::rename(QFile::encodeName(sparse).constData(), QFile::encodeName(file).constData()) != 0) {
        std::fprintf(stderr, "%s: the sparse file cannot be made here\n", c.name);
        return;
    }
    document.Modified = true;
    const double before = peakMegabytes();
    const auto start = std::chrono::steady_clock::now();
    QString outcome;
    try {
        TFileRefusal unread;
        const bool changed = DocFileChanged(document, &unread);
        outcome = DocFileChangeName(changed, unread);
        if (c.save) {
            typDocSaveFailure failure;
            const bool saved = SaveDocFile(document, file, &failure, DocBackup::Make);
            outcome += saved ? QStringLiteral(", saved") : QStringLiteral(", not saved (%1)").arg(QString::fromStdString(RefusalTrace(failure.Refusal)));
            const QFileInfo backup(DocBackupFileName(file));
            outcome += backup.exists() ? QStringLiteral(", backup of %1 bytes").arg(backup.size()) : QStringLiteral(", no backup");
        }
    } catch (const std::exception& e) {
        outcome = QStringLiteral("exception %1").arg(QString::fromLocal8Bit(e.what()));
    }
    std::printf("%s, a sparse file of %lld bytes in the document's place: %s in %.0f ms, peak %.0f MB (%.0f MB before)\n",
                c.save ? "check and save with the backup" : "check", c.bytes, qPrintable(outcome), msSince(start),
                peakMegabytes(), before);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return MeasureEachCaseAlone(argc, argv, cases, measure);
}
