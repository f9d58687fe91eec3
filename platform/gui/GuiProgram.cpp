#include "GuiProgram.h"

#include "ApplicationStyle.h"
#include "SystemTranslations.h"

#include "platform/graphics/FontSetup.h"
#include "platform/rtl/StartHeap.h"
#include "platform/rtl/SystemTexts.h"

#include <QApplication>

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
    if ((wantsX11 && hasX11) || (wantsWayland && hasWayland) || (!wantsX11 && !wantsWayland && (hasX11 || hasWayland)))
        return true;
    reason = SystemText(TSystemText::NoDisplay);
    return false;
}
