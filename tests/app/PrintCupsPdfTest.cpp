// The print command through the system's own print scheduler, on a queue that writes PDF files
// (the cups-pdf backend): where such a queue is configured the printed page is read back with
// poppler; elsewhere the test skips and says why.
#include "MainWindowSupport.h"

#include "platform/print/Printers.h"
#include "tests/common/PdfTools.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The first queue of the running scheduler whose device is the cups-pdf backend, or empty with
// *why saying what is missing.
QString cupsPdfQueue(QString* why)
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-v")});
    if (!lpstat.waitForStarted(-1)) {
        *why = QStringLiteral("lpstat is not installed (cups-client)");
        return QString();
    }
    lpstat.waitForFinished(-1);
    const QString out = QString::fromLocal8Bit(lpstat.readAllStandardOutput());
    const QRegularExpression device(QStringLiteral(R"(device for (\S+): cups-pdf:)"));
    const auto m = device.match(out);
    if (!m.hasMatch()) {
        *why = QStringLiteral("no print queue with the cups-pdf backend is configured (printer-driver-cups-pdf, "
                              "and a running CUPS scheduler)");
        return QString();
    }
    return m.captured(1);
}

// Folders cups-pdf may write to: its configured output folder and its spool.
QStringList cupsPdfFolders()
{
    QStringList folders;
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : conf.readAll().split('\n')) {
            const QString text = QString::fromLocal8Bit(line).trimmed();
            if (text.startsWith(QStringLiteral("Out ")))
                folders << text.mid(4).trimmed().replace(QStringLiteral("${HOME}"), QDir::homePath());
        }
    }
    folders << QDir::homePath() + QStringLiteral("/PDF") << QStringLiteral("/var/spool/cups-pdf");
    return folders;
}

// The newest PDF file under the folders written after `since`, or empty.
QString newestPdf(const QStringList& folders, const QDateTime& since)
{
    QString newest;
    QDateTime newestTime = since;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.lastModified() > newestTime) {
                newestTime = info.lastModified();
                newest = info.filePath();
            }
        }
    }
    return newest;
}

} // namespace

TEST(PrintCupsPdf, ThePrintCommandReachesACupsPdfQueue)
{
    QString why;
    const QString queue = cupsPdfQueue(&why);
    if (queue.isEmpty())
        GTEST_SKIP() << why.toStdString();
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    // The queue becomes this process's default printer; the print system is the real one.
    const QByteArray oldPrinter = qgetenv("PRINTER");
    qputenv("PRINTER", queue.toLocal8Bit());
    SetPrinterBackendFactory(nullptr);
    SetPrinter(nullptr);

    apptest::MainWindow w;
    w.typeField("NameEdit", QStringLiteral("CUPS-PDF test customer"));
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    w.form->PrintBtnClick(w.form.get());
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();

    QString printed;
    QElapsedTimer waited;
    waited.start();
    while (printed.isEmpty() && waited.elapsed() < apptest::Patience) {
        QTest::qWait(200);
        printed = newestPdf(cupsPdfFolders(), start);
    }
    if (oldPrinter.isNull())
        qunsetenv("PRINTER");
    else
        qputenv("PRINTER", oldPrinter);
    SetPrinter(nullptr);
    ASSERT_FALSE(printed.isEmpty()) << "no file appeared in " << cupsPdfFolders().join(u' ').toStdString();
    EXPECT_EQ(PdfPageCount(PdfInfo(printed)), 1);
    EXPECT_TRUE(PdfPageText(printed, 1).contains(QStringLiteral("CUPS-PDF test customer")));
}
