// Program start: the window system, the engine, the main window and the message loop.
#include "ProgramStart.h"

#include "platform/gui/Application.h"
#include "platform/gui/GuiProgram.h"
#include "platform/gui/QtMessageBoxes.h"
#include "platform/rtl/SystemTexts.h"

#include <cstdio>
#include <new>

int main(int argc, char** argv)
{
    UnicodeString reason;
    // Tested before the program object is made, so that a missing display ends in one line on
    // stderr and exit status 1.
    if (!TGuiProgram::DisplayAvailable(reason)) {
        std::fprintf(stderr, "ledgrin: %s\n", reason.toLocal8Bit().constData());
        return 1;
    }
    TGuiProgram program(argc, argv);
    InstallQtMessageBoxes();
    StartProgramServices();
    {
        // The inner block ends the application object's life before StopProgramServices runs; the
        // services were started before it and outlast it.
        TApplication application;
        try {
            application.Initialize();
            CreateStartForms(application);
            application.Run();
        } catch (Exception& e) {
            // An exception from any of the three steps is shown here and ends the run; the message
            // loop is not entered again, and the exit status is still 0.
            application.ShowException(e);
        } catch (const std::bad_alloc&) {
            application.ShowException(Exception(SystemText(TSystemText::OutOfMemory)));
        } catch (...) {
            application.ShowException(Exception(SystemText(TSystemText::UnknownError)));
        }
    }
    StopProgramServices();
    return 0;
}
