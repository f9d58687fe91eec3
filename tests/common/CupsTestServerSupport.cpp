#include "CupsTestServer.h"
#include "PdfTools.h"
#include "TestSupport.h"
#include "TestWatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <dlfcn.h>

namespace testsupport {

namespace {

// The queue's device: a backend of our own. The stock file: device writes only what a filter
// hands it, and a raw queue runs no filter, so its jobs would end without output.
const char kBackendScheme[] = "capture";

// Called without arguments the scheduler asks which devices the backend can find: none.
// Called for a job it copies the document, unchanged, to the path of the device URI.
const char kBackendScript[] = R"(#!/bin/sh
[ "$#" -eq 0 ] && exit 0
out=${DEVICE_URI#*:}
# A raw queue hands over the spooled file; a filter in front would write to standard input.
if [ "$#" -ge 6 ]; then cat -- "$6"; else cat; fi > "$out.part" || exit 1
# Renamed when whole, so that a waiting test never reads half a job.
mv -f -- "$out.part" "$out"
)";

// Sockets live in sun_path, 108 bytes with the terminating zero.
constexpr int kMaxSocketPath = 100;

// The CUPS client library reads its server once per thread and keeps it. When it is already in
// the process (Qt's print support loads it), it is told to read CUPS_SERVER again.
void forgetCachedServer()
{
    void* lib = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib)
        return;
    using SetServer = void (*)(const char*);
    if (auto setServer = reinterpret_cast<SetServer>(dlsym(lib, "cupsSetServer")))
        setServer(nullptr);
    dlclose(lib);
}

QString findTool(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) // the scheduler and lpadmin live in sbin, often not on a user's PATH
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                     QStringLiteral("/usr/local/sbin")});
    return path;
}

// The scheduler starts backends through this helper from its ServerBin folder.
QString findExecHelper()
{
    for (const char* dir : {"/usr/lib/cups", "/usr/libexec/cups", "/usr/local/lib/cups"}) {
        const QString path = QString::fromLatin1(dir) + QStringLiteral("/daemon/cups-exec");
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

bool writeText(const QString& path, const QByteArray& text, QFile::Permissions permissions)
{
    return writeFile(path, text) && QFile::setPermissions(path, permissions);
}

QByteArray lastLines(const QByteArray& text, int count)
{
    QList<QByteArray> lines = text.trimmed().split('\n');
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines.join('\n');
}

} // namespace

bool CupsTestServer::Available(QString* whyNot)
{
    if (findTool(QStringLiteral("cupsd")).isEmpty() || findExecHelper().isEmpty()) {
        *whyNot = QStringLiteral("the CUPS scheduler is not installed (Debian package cups-daemon)");
        return false;
    }
    for (const char* tool : {"lpadmin", "lpstat"}) {
        if (findTool(QString::fromLatin1(tool)).isEmpty()) {
            *whyNot = QStringLiteral("%1 is not installed (Debian package cups-client)").arg(QLatin1String(tool));
            return false;
        }
    }
    return true;
}

std::unique_ptr<CupsTestServer> CupsTestServer::Start(QString* whyNot)
{
    if (!Available(whyNot))
        return nullptr;
    std::unique_ptr<CupsTestServer> server(new CupsTestServer);
    if (!server->start(whyNot))
        return nullptr;
    return server;
}

CupsTestServer::~CupsTestServer()
{
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(5000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }
    for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it) {
        if (it->second.isNull())
            qunsetenv(it->first.constData());
        else
            qputenv(it->first.constData(), it->second);
    }
    forgetCachedServer();
}

bool CupsTestServer::start(QString* whyNot)
{
    QString base = QDir::tempPath();
    if (base.size() + 40 > kMaxSocketPath)
        base = QStringLiteral("/tmp");
    dir_ = std::make_unique<QTemporaryDir>(base + QStringLiteral("/ledgrin-cups-XXXXXX"));
    if (!dir_->isValid()) {
        *whyNot = QStringLiteral("cannot create a folder for the scheduler: %1").arg(dir_->errorString());
        return false;
    }
    if (!setUpFolder(whyNot))
        return false;
    pointClientsHere();

    cupsd_.setWorkingDirectory(dir_->path());
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    cupsd_.setStandardOutputFile(dir_->filePath(QStringLiteral("log/cupsd.out")));
    cupsd_.start(findTool(QStringLiteral("cupsd")),
                 {QStringLiteral("-f"), QStringLiteral("-c"), dir_->filePath(QStringLiteral("cupsd.conf")),
                  QStringLiteral("-s"), dir_->filePath(QStringLiteral("cups-files.conf"))});
    if (!cupsd_.waitForStarted(-1)) {
        *whyNot = QStringLiteral("cupsd did not start: %1").arg(cupsd_.errorString());
        return false;
    }

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QByteArray out;
        if (QFileInfo::exists(SocketPath()) && RunTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out) == 0 &&
            out.startsWith("scheduler is running"))
            break;
        if (cupsd_.state() == QProcess::NotRunning || clock.elapsed() > Patience) {
            *whyNot = QStringLiteral("cupsd did not answer on %1:\n%2").arg(SocketPath(), errorLines());
            return false;
        }
        QThread::msleep(10);
    }

    const QString device = QStringLiteral("%1:%2").arg(QLatin1String(kBackendScheme), OutputPath());
    QByteArray out;
    if (RunTool(QStringLiteral("lpadmin"),
                {QStringLiteral("-p"), PrinterName(), QStringLiteral("-E"), QStringLiteral("-v"), device,
                 QStringLiteral("-m"), QStringLiteral("raw")},
                &out) != 0 ||
        RunTool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), PrinterName()}, &out) != 0) {
        *whyNot = QStringLiteral("lpadmin could not add the queue: %1\n%2")
                      .arg(QString::fromLocal8Bit(out.trimmed()), errorLines());
        return false;
    }
    return true;
}

bool CupsTestServer::setUpFolder(QString* whyNot)
{
    const QDir d(dir_->path());
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "home", "bin/backend", "bin/daemon"}) {
        if (!d.mkpath(QString::fromLatin1(sub))) {
            *whyNot = QStringLiteral("cannot create %1").arg(d.filePath(QString::fromLatin1(sub)));
            return false;
        }
    }
    // The scheduler runs only programs that nobody but their owner can change, folders included.
    const auto dirMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    for (const char* sub : {"bin", "bin/backend", "bin/daemon"})
        QFile::setPermissions(d.filePath(QString::fromLatin1(sub)), dirMode);

    const QByteArray root = QFile::encodeName(d.path());
    const QByteArray files = "ServerRoot " + root + "\n" +
                             "ServerBin " + root + "/bin\n" +
                             "RequestRoot " + root + "/spool\n" +
                             "TempDir " + root + "/tmp\n" +
                             "CacheDir " + root + "/cache\n" +
                             "StateDir " + root + "/state\n" +
                             "ErrorLog " + root + "/log/error_log\n" +
                             "AccessLog " + root + "/log/access_log\n" +
                             "PageLog " + root + "/log/page_log\n" +
                             // Otherwise it writes the system's printcap under /run.
                             "Printcap " + root + "/printcap\n";
    // Anyone on this machine may do anything over the socket; nothing listens elsewhere.
    const QByteArray conf = "LogLevel info\n"
                            "MaxLogSize 0\n"
                            "Listen " + root + "/cups.sock\n"
                            "Browsing No\n"
                            "WebInterface No\n"
                            "DefaultAuthType None\n"
                            // A failing backend ends its job instead of stopping the queue, so a
                            // waiting test learns of it at once.
                            "ErrorPolicy abort-job\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n"
                            "  JobPrivateAccess all\n  JobPrivateValues none\n"
                            "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                            "  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n"
                            "</Policy>\n";
    const auto confMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // Owner-only execution makes a root scheduler run the backend as root, which may write into
    // this folder; a scheduler of an ordinary user runs everything as that user anyway.
    const auto backendMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (!writeText(d.filePath(QStringLiteral("cups-files.conf")), files, confMode) ||
        !writeText(d.filePath(QStringLiteral("cupsd.conf")), conf, confMode) ||
        !writeText(d.filePath(QStringLiteral("client.conf")), QByteArray(), confMode) ||
        !writeText(d.filePath(QStringLiteral("bin/backend/")) + QLatin1String(kBackendScheme), kBackendScript,
                   backendMode) ||
        !QFile::link(findExecHelper(), d.filePath(QStringLiteral("bin/daemon/cups-exec")))) {
        *whyNot = QStringLiteral("cannot write the scheduler's files in %1").arg(d.path());
        return false;
    }
    return true;
}

void CupsTestServer::pointClientsHere()
{
    auto set = [this](const char* name, const QByteArray& value) {
        savedEnv_.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    const QByteArray root = QFile::encodeName(dir_->path());
    set("CUPS_SERVER", QFile::encodeName(SocketPath()));
    // The client library reads client.conf and lpoptions from here and from ~/.cups: both are
    // this folder's, so no setting of the machine or the user picks another server, printer or option.
    set("CUPS_SERVERROOT", root);
    set("HOME", root + "/home");
    // A system bus that is not there: the client library would browse the network for printers
    // through it, and the scheduler would announce its queue to the machine's colour manager.
    set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + root + "/no-bus");
    set("LPDEST", QByteArray());
    set("PRINTER", QByteArray());
    forgetCachedServer();
}

int CupsTestServer::RunTool(const QString& tool, QStringList args, QByteArray* out) const
{
    args.prepend(SocketPath());
    args.prepend(QStringLiteral("-h"));
    return runProgram(findTool(tool), args, out);
}

QByteArray CupsTestServer::WaitForJobOutput(int timeoutMs)
{
    lastError_.clear();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QByteArray pending;
        const bool idle = RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), PrinterName()}, &pending) == 0 &&
                          pending.trimmed().isEmpty();
        if (idle) {
            QByteArray done;
            RunTool(QStringLiteral("lpstat"),
                    {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), PrinterName()}, &done);
            const int finished = done.trimmed().isEmpty() ? 0 : int(done.trimmed().count('\n')) + 1;
            if (QFileInfo::exists(OutputPath())) {
                finishedJobs_ = finished;
                const QByteArray bytes = readFile(OutputPath());
                QFile::remove(OutputPath());
                return bytes;
            }
            // A job finished since the last wait and left nothing: it failed. Without a new
            // finished job the job has not arrived yet.
            if (finished > finishedJobs_) {
                finishedJobs_ = finished;
                lastError_ = QStringLiteral("the job ended without output:\n%1").arg(errorLines());
                return {};
            }
        }
        if (clock.elapsed() > timeoutMs) {
            lastError_ = QStringLiteral("no job output after %1 ms; pending: %2\n%3")
                             .arg(timeoutMs)
                             .arg(QString::fromLocal8Bit(pending.trimmed()), errorLines());
            return {};
        }
        QThread::msleep(20);
    }
}

QString CupsTestServer::errorLines() const
{
    QByteArray text = readFile(dir_->filePath(QStringLiteral("log/cupsd.out")));
    const QByteArray log = readFile(dir_->filePath(QStringLiteral("log/error_log")));
    text += '\n' + lastLines(log, 15);
    return QString::fromLocal8Bit(text.trimmed());
}

void CupsQueueTest::SetUpTestSuite()
{
    if (CupsTestServer::Available(&why_))
        server_ = CupsTestServer::Start(&why_);
}

void CupsQueueTest::TearDownTestSuite()
{
    server_.reset();
}

void CupsQueueTest::SetUp()
{
    if (!server_ && !CupsTestServer::Available(&why_))
        GTEST_SKIP() << "no CUPS to print to: " << why_.toStdString();
    ASSERT_TRUE(server_) << why_.toStdString();
    ASSERT_TRUE(dir_.isValid());
}

QString CupsQueueTest::ReceivedPdf(const QString& name)
{
    const QByteArray job = server_->WaitForJobOutput(Patience);
    const QString path = dir_.filePath(name);
    if (!job.startsWith("%PDF-") || !writeFile(path, job)) {
        ADD_FAILURE() << "the queue got no PDF: " << server_->LastError().toStdString();
        return {};
    }
    QString report;
    EXPECT_TRUE(QpdfCheck(path, &report)) << report.toStdString();
    return path;
}

} // namespace testsupport
