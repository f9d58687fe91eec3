#include "GuiProgram.h"

#include "ApplicationStyle.h"
#include "SystemTranslations.h"

#include "platform/graphics/FontSetup.h"
#include "platform/rtl/StartHeap.h"
#include "platform/rtl/SystemTexts.h"

#include <QApplication>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

TGuiProgram::TGuiProgram(int& argc, char** argv)
{
    PrepareStartHeap();
    InitPlatformFonts();
    app_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setStyle(new TApplicationStyle(QApplication::style()));
    UseFormFaceForTheApplication();
    LoadSystemTranslations();
}

TGuiProgram::~TGuiProgram() = default;

namespace {

enum class Answer { Yes, No, Unknown };

// Connects `fd` to `address`, waiting at most a few seconds for a remote host.
Answer Connects(int fd, const sockaddr* address, socklen_t length)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (::connect(fd, address, length) == 0)
        return Answer::Yes;
    if (errno != EINPROGRESS)
        return Answer::No;
    pollfd waiting{fd, POLLOUT, 0};
    if (::poll(&waiting, 1, 3000) != 1)
        return Answer::Unknown;
    int error = 0;
    socklen_t size = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
    return error == 0 ? Answer::Yes : Answer::No;
}

// The X server's local socket, in the abstract namespace or as a file, as its clients try it.
Answer LocalServerAnswers(int number)
{
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (const bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return Answer::Unknown;
        const Answer answer = Connects(fd, reinterpret_cast<const sockaddr*>(&address), length);
        ::close(fd);
        if (answer == Answer::Yes)
            return answer;
    }
    return Answer::No;
}

Answer RemoteServerAnswers(const std::string& host, int number)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0)
        return Answer::No;
    Answer answer = Answer::No;
    for (addrinfo* each = found; each && answer != Answer::Yes; each = each->ai_next) {
        const int fd = ::socket(each->ai_family, each->ai_socktype | SOCK_CLOEXEC, each->ai_protocol);
        if (fd < 0)
            continue;
        answer = Connects(fd, each->ai_addr, each->ai_addrlen);
        ::close(fd);
        // A host that keeps silent is left to the window system after one wait, not one an address.
        if (answer == Answer::Unknown)
            break;
    }
    ::freeaddrinfo(found);
    return answer;
}

// Whether an X server answers at `display` ("[host]:number[.screen]"). The window system ends the
// process with a message of its own when it cannot connect, so the start asks first; a name it
// cannot read, or a host that does not answer in time, is left to the window system.
Answer XServerAnswers(const QByteArray& display)
{
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return Answer::Unknown;
    bool isNumber = false;
    const int number = display.mid(colon + 1).split('.').first().toInt(&isNumber);
    if (!isNumber || number < 0)
        return Answer::Unknown;
    const QByteArray host = display.left(colon);
    if (host.isEmpty() || host == "unix")
        return LocalServerAnswers(number);
    if (host.startsWith('/') || host.contains(':'))
        return Answer::Unknown;
    return RemoteServerAnswers(host.toStdString(), number);
}

} // namespace

bool TGuiProgram::DisplayAvailable(UnicodeString& reason)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Platforms that need no display of their own.
    for (const char* headless : {"offscreen", "minimal", "vnc", "eglfs", "linuxfb"}) {
        if (platform.startsWith(headless))
            return true;
    }
    const bool wantsWayland = platform.startsWith("wayland");
    const bool wantsX11 = platform.startsWith("xcb");
    const bool hasX11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool hasWayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const bool onlyX11 = wantsX11 || (!wantsWayland && !hasWayland);
    if (hasX11 && onlyX11) {
        const QByteArray display = qgetenv("DISPLAY");
        if (XServerAnswers(display) != Answer::No)
            return true;
        reason = SystemText(TSystemText::DisplayUnreachable, QString::fromLocal8Bit(display));
        return false;
    }
    if ((wantsWayland && hasWayland) || (!wantsX11 && !wantsWayland && (hasX11 || hasWayland)))
        return true;
    reason = SystemText(TSystemText::NoDisplay);
    return false;
}
