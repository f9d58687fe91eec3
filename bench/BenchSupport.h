// What the benchmark programs share: the start of a program that runs the engine as the desktop
// program does (offscreen unless a platform is named), a temporary folder for what it writes, a
// report's font and the time a step took.
#pragma once

#include "ProcessFigures.h"

#include "platform/graphics/FontSetup.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/StartHeap.h"
#include "report/core/QREngine.h"

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

// The face and size of a report's font; the name as documents store it.
inline void SetReportFont(TFont& font, const QString& name, int points = 10)
{
    font.SetName(name);
    font.SetSize(points);
}

// A benchmark program from start to end: the application object over the platform's fonts, the
// engine started for its life and a temporary folder removed at its end.
class BenchProgram {
public:
    // The platform is chosen and the fonts set up before the application object reads them;
    // `beforeEngine` runs once the application object exists and before the engine starts (a
    // benchmark's fake printers go there, as a test's do).
    BenchProgram(int& argc, char** argv, const std::function<void()>& beforeEngine = {})
        : application_(argc, argv), beforeEngine_(beforeEngine)
    {
    }
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    // A path in the temporary folder.
    QString filePath(const QString& name) const { return folder_.filePath(name); }

private:
    // Runs before the application object is made: it prepares the heap as the program does, and
    // chooses the platform and sets up the fonts, which the application object reads.
    struct Platform {
        Platform()
        {
            // The program's heap and allocator thresholds, so that what is measured is its own.
            PrepareStartHeap();
            qputenv("QT_QPA_PLATFORM",
                    qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
            InitPlatformFonts();
        }
    };

    // The engine's life, inside the application object's. The folder is made after the engine
    // starts, as the programs always made it: made before, it changes the heap the engine starts on
    // and the CSV export's figure grows by a fifth.
    struct Engine {
        Engine() { QRStartEngine(); }
        ~Engine() { QRStopEngine(); }
    };

    // Runs the step it is given, in the order of the members.
    struct Step {
        explicit Step(const std::function<void()>& step)
        {
            if (step)
                step();
        }
    };

    Platform platform_;
    QApplication application_;
    Step beforeEngine_;
    Engine engine_;
    QTemporaryDir folder_;
};
