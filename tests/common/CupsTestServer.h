// A private CUPS scheduler for tests that print through the real print system: its own folder,
// a local socket and no TCP port, and one raw queue whose output lands in a file of that folder.
// Starting it points this process's CUPS clients (Qt's print support included) at it.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace testsupport {

class CupsTestServer {
public:
    // True when the scheduler and the client tools are installed; otherwise *whyNot says what is missing.
    static bool Available(QString* whyNot);
    // Starts a scheduler with its queue and points this process's CUPS clients at it; nullptr
    // with *whyNot set when it cannot. One at a time in a process: they share the environment.
    static std::unique_ptr<CupsTestServer> Start(QString* whyNot);
    // Stops the scheduler, removes its folder and gives the environment back.
    ~CupsTestServer();
    CupsTestServer(const CupsTestServer&) = delete;
    CupsTestServer& operator=(const CupsTestServer&) = delete;

    // Name of the queue (also the server's default).
    QString PrinterName() const { return QStringLiteral("LedgrinTest"); }
    // File the queue writes each job to, byte for byte as it was sent.
    QString OutputPath() const { return dir_->filePath(QStringLiteral("job.out")); }
    // Socket the scheduler listens on (the value of CUPS_SERVER).
    QString SocketPath() const { return dir_->filePath(QStringLiteral("cups.sock")); }
    // Waits until no job is pending and the output of the last one is there, then returns it and
    // removes the file so the next job can be awaited; empty on timeout or a failed job (see LastError).
    QByteArray WaitForJobOutput(int timeoutMs);
    // Why the last wait came back empty, with the scheduler's error lines.
    QString LastError() const { return lastError_; }
    // Runs a CUPS client tool that takes -h (lpstat, lpadmin, lp) against this scheduler; returns
    // its exit code, its output in *out.
    int RunTool(const QString& tool, QStringList args, QByteArray* out = nullptr) const;

private:
    CupsTestServer() = default;
    bool start(QString* whyNot);
    bool setUpFolder(QString* whyNot);
    void pointClientsHere();
    QString errorLines() const;

    std::unique_ptr<QTemporaryDir> dir_;
    QProcess cupsd_;
    QString lastError_;
    // Jobs of the queue that had finished when the last wait returned.
    int finishedJobs_ = 0;
    // Environment variables changed by pointClientsHere, with their old values (null when unset).
    std::vector<std::pair<QByteArray, QByteArray>> savedEnv_;
};

// Tests that print to one private scheduler shared by their suite; they skip when CUPS is not
// installed and fail when it is but cannot start.
class CupsQueueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    // The next job the queue received, as a PDF file `name` in the test's folder, checked with
    // qpdf; empty (and a failure) when none came.
    QString ReceivedPdf(const QString& name);

    static inline std::unique_ptr<CupsTestServer> server_;
    static inline QString why_;
    QTemporaryDir dir_;
};

} // namespace testsupport
