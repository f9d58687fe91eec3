// A desktop of its own for a test: a virtual X server with a window manager that decorates
// windows as a user's desktop does, the program started on it, and the X tools that drive it and
// read back where its windows are.
#pragma once

#include "tests/common/TestWatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QRegularExpression>
#include <QRect>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <ostream>

// Rectangles in failure messages read as left, top, width x height.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.left() << ", " << r.top() << ", " << r.width() << " x " << r.height();
}
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << p.x() << ", " << p.y();
}

namespace desktoptest {

// The tools a desktop session needs, or the first one missing.
inline QString missingTool()
{
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    return QString();
}

// The program built beside the test programs.
inline QString programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/ledgrin");
}

// Polls `done` every 50 ms for up to `ms` milliseconds of the clock (a poll may take time of its own).
inline bool waitFor(const std::function<bool()>& done, int ms = testsupport::Patience)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QThread::msleep(50);
    }
    return done();
}

class DesktopSession {
public:
    DesktopSession() = default;
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;
    ~DesktopSession()
    {
        for (const std::unique_ptr<QProcess>& p : others_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        for (QProcess* p : {&program_, &wm_, &server_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // How long one try of the display server and the window manager may take to come up, and
    // how many tries a start makes. Under load they come up in about a second; a server or a
    // window manager that has not come up long after that has hung (on a busy two-core machine
    // one has sat for over two minutes), and a fresh one is started in its place.
    static constexpr int StartLimit = 15000;
    static constexpr int StartTries = 3;

    // Starts the X server at a free display and the window manager on it; false when no try
    // brought both up. Each try that fails says why on the standard error.
    bool start()
    {
        for (int attempt = 1; attempt <= StartTries; ++attempt) {
            const QString failure = tryStart();
            if (failure.isEmpty())
                return true;
            std::fprintf(stderr, "desktop session, try %d of %d: %s\n", attempt, StartTries, failure.toLocal8Bit().constData());
            for (QProcess* p : {&wm_, &server_}) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        return false;
    }

    // Starts the program on the desktop, with its settings where the environment says.
    bool startProgram()
    {
        program_.setProcessEnvironment(environment());
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.start(programPath(), {});
        return program_.waitForStarted(-1);
    }
    // Starts one more instance of the program with these arguments; its process id, or 0.
    qint64 startAnother(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(environment());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(programPath(), args);
        if (!p->waitForStarted(-1))
            return 0;
        others_.push_back(std::move(p));
        return others_.back()->processId();
    }
    // The id of a shown, framed window of the process other than `except`, once one comes;
    // empty when none does.
    QString windowOf(qint64 pid, const QString& except = QString(), int ms = testsupport::Patience)
    {
        QString id;
        waitFor([&] {
            id.clear();
            const QList<QByteArray> ids = x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)}).split('\n');
            for (const QByteArray& raw : ids) {
                const QString candidate = QString::fromLatin1(raw.trimmed());
                if (!candidate.isEmpty() && candidate != except && frameExtents(candidate).has_value())
                    id = candidate;
            }
            return !id.isEmpty();
        }, ms);
        return id;
    }
    // The size of a window's client area.
    QSize clientSize(const QString& id)
    {
        const QRect outer = frame(id);
        const QMargins m = frameExtents(id).value_or(QMargins());
        return outer.marginsRemoved(m).size();
    }
    // Clicks at a point of a window's client area.
    void clickIn(const QString& id, const QPoint& p)
    {
        x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(p.x()), QString::number(p.y()),
                                      QStringLiteral("click"), QStringLiteral("1")});
        settle();
    }
    // Types text into the window with the keyboard focus.
    void type(const QString& text)
    {
        x(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
        settle();
    }

    // Waits until the desktop has taken in what was sent to it: the X server, the window manager
    // and every program started on it waiting, none of their threads running or in the kernel,
    // at three looks in a row. That takes a moment on an idle machine and longer on a busy one;
    // a desktop still busy after SettleLimit is left to go on, as a user goes on typing.
    void settle() const
    {
        const QDeadlineTimer deadline(SettleLimit);
        for (int quiet = 0; quiet < 3 && !deadline.hasExpired();) {
            QThread::msleep(20);
            quiet = allWaiting() ? quiet + 1 : 0;
        }
    }
    static constexpr int SettleLimit = 10000;

    // True while the window is mapped and viewable.
    bool shown(const QString& id) const
    {
        return x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains("Map State: IsViewable");
    }

    // Waits for the program to end; true when it ended by itself.
    bool programEnds() { return program_.waitForFinished(testsupport::Patience); }

    // The id of the shown window whose title matches `pattern`, once it is mapped and framed;
    // empty when none comes.
    QString window(const QString& pattern)
    {
        QString id;
        waitFor([&] {
            const QList<QByteArray> ids = x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern}).split('\n');
            id = ids.isEmpty() ? QString() : QString::fromLatin1(ids.first().trimmed());
            return !id.isEmpty() && frameExtents(id).has_value();
        });
        return id;
    }
    // The window's frame on the screen: its client area grown by the decoration the window
    // manager put around it.
    QRect frame(const QString& id)
    {
        const QByteArray info = x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        const auto value = [&](const char* label) {
            const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
            return re.match(QString::fromLatin1(info)).captured(1).toInt();
        };
        const QMargins m = frameExtents(id).value_or(QMargins());
        return QRect(value("Absolute upper-left X") - m.left(), value("Absolute upper-left Y") - m.top(),
                     value("Width") + m.left() + m.right(), value("Height") + m.top() + m.bottom());
    }
    // The decoration's size on each side, once the window manager has said it.
    std::optional<QMargins> frameExtents(const QString& id)
    {
        const QString text = QString::fromLatin1(x(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(text);
        if (!m.hasMatch())
            return std::nullopt;
        return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
    }
    // Waits until the window's frame is `wanted`; returns the frame it has then.
    QRect frameBecomes(const QString& id, const std::function<bool(const QRect&)>& wanted)
    {
        QRect now;
        waitFor([&] { return wanted(now = frame(id)); });
        return now;
    }

    // Makes the window the active one and types keys ("alt+f", "Escape") into it.
    void keys(const QString& id, const QStringList& keys)
    {
        x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        for (const QString& k : keys) {
            x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), k});
            settle();
        }
    }
    // Types text into the window as the keyboard would.
    void typeText(const QString& id, const QString& text)
    {
        x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        x(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"), QStringLiteral("60"), text});
        settle();
    }
    // The id of the window that has the keyboard focus.
    QString focusedWindow() { return QString::fromLatin1(x(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed()); }
    // Clicks (twice for a double click) at a screen point.
    void click(const QPoint& p, int times = 1)
    {
        x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
                                      QStringLiteral("--repeat"), QString::number(times), QStringLiteral("1")});
    }
    // Presses the left button at one screen point and lets go at another, moving in steps.
    void drag(const QPoint& from, const QPoint& to)
    {
        x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
        x(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = from + (to - from) * step / 4;
            settle();
            x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        }
        settle();
        x(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
        settle();
    }
    // Saves the whole screen as a picture (for a person to look at).
    void grab(const QString& path) { x(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}); }
    // A window's client area as the screen shows it now.
    QImage picture(const QString& id) const
    {
        return QImage::fromData(x(QStringLiteral("import"), {QStringLiteral("-window"), id, QStringLiteral("png:-")}), "PNG");
    }

    // The process id of the program started on the desktop.
    qint64 programId() const { return program_.processId(); }
    // Where the program's pop-up menu lies on the screen once one shows (a shown window of the
    // program that the window manager leaves alone); empty when none comes.
    QRect popupMenu(int ms = testsupport::Patience)
    {
        QRect found;
        waitFor([&] {
            const QList<QByteArray> ids = x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(programId())}).split('\n');
            for (const QByteArray& raw : ids) {
                const QString id = QString::fromLatin1(raw.trimmed());
                if (!id.isEmpty() && x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains("Override Redirect State: yes")) {
                    found = frame(id);
                    return true;
                }
            }
            return false;
        }, ms);
        return found;
    }

private:
    // One start of the X server and the window manager; empty when both came up, else what did not.
    QString tryStart()
    {
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp")});
        if (!server_.waitForStarted(-1))
            return QStringLiteral("Xvfb did not start");
        QByteArray number;
        if (!waitFor([&] {
                server_.waitForReadyRead(50);
                number += server_.readAllStandardOutput();
                return number.contains('\n');
            }, StartLimit))
            return QStringLiteral("Xvfb named no display");
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        wm_.setProcessEnvironment(environment());
        wm_.start(QStringLiteral("openbox"), {});
        if (!wm_.waitForStarted(-1))
            return QStringLiteral("openbox did not start");
        if (!waitFor([&] { return x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).contains("window id"); },
                     StartLimit))
            return QStringLiteral("openbox did not take display ") + display_;
        return QString();
    }

    // True when every process of the session waits: none of its threads runnable or in an
    // uninterruptible sleep (the states of /proc/<pid>/task/<tid>/stat).
    bool allWaiting() const
    {
        std::vector<qint64> pids;
        for (const QProcess* p : {&server_, &wm_, &program_})
            if (p->state() == QProcess::Running)
                pids.push_back(p->processId());
        for (const std::unique_ptr<QProcess>& p : others_)
            if (p->state() == QProcess::Running)
                pids.push_back(p->processId());
        for (const qint64 pid : pids) {
            const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
            for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
                if (!stat.open(QIODevice::ReadOnly))
                    continue;  // the thread has ended
                // "pid (name) state ...": the name may hold blanks and brackets of its own.
                const QByteArray line = stat.readAll();
                const qsizetype after = line.lastIndexOf(')') + 2;
                if (after >= 2 && after < line.size() && (line[after] == 'R' || line[after] == 'D'))
                    return false;
            }
        }
        return true;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/.config"));
        return env;
    }
    // Runs an X tool on the desktop and returns what it printed.
    QByteArray x(const QString& tool, const QStringList& args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(tool, args);
        if (!p.waitForFinished(testsupport::Patience)) {
            p.kill();
            p.waitForFinished(1000);
        }
        return p.readAllStandardOutput();
    }

    QTemporaryDir home_;
    QString display_;
    QProcess server_;
    QProcess wm_;
    QProcess program_;
    std::vector<std::unique_ptr<QProcess>> others_;
};

} // namespace desktoptest
