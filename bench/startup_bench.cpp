// Times the program's start as a user meets it and the page rebuild behind the paper and zoom
// commands: (a) a cold process, offscreen, from its launch to the main window shown with the
// page of a new invoice, target under 100 ms on a quiet machine; (b) a zoom or paper change
// rebuilding that page (its 48 objects), target under 30 ms.
//   build/bench/bench_startup_bench [--runs N]
// Each run is a fresh process (bench/ColdStart.h); bench_startup_anchor times a bare Qt window
// the same way, and tools/bench.sh runs the two in turn and prints the ratio. With the child's
// variable set to "shown" the child ends once its window is up, for profiling the start alone.
// The child starts as the program does (app/ProgramStart.h) and splits the time: before main
// (loading and relocating the libraries, static initialisers), the main window's creation
// (mostly reading its description) and the rest up to the window shown with its page (the first
// show, the page, the first paint).
#include "ColdStart.h"

#include "app/MainForm.h"
#include "app/ProgramStart.h"

#include "model/Globals.h"
#include "platform/gui/Application.h"
#include "platform/gui/GuiProgram.h"
#include "platform/gui/QtMessageBoxes.h"
#include "platform/gui/Timer.h"

#include <QFileInfo>

#include <cstdio>
#include <vector>

namespace {

using namespace coldstart;

constexpr int ColdRuns = 5;
constexpr int Rebuilds = 10;

// Objects of the page on screen: the current paper's and kind's records.
int pageObjects()
{
    int count = 0;
    for (typDocCompo* compo : Document.Compos)
        count += compo->PaperIndex == Document.PaperIndex && compo->KindIndex == Document.KindIndex;
    return count;
}

// One rebuild after changing the document's zoom or paper, painted before the clock stops.
double timedRebuild(int paper, int zoomIndex)
{
    const auto start = Clock::now();
    Document.PaperIndex = paper;
    Document.ZoomIndex = zoomIndex;
    MainForm->RebuildPage();
    Application->ProcessMessages();
    return millisecondsSince(start);
}

// Once the message loop runs the window is up: report, time the rebuilds, and end.
void windowShown(Clock::time_point mainStart, double beforeMain, double created)
{
    Application->ProcessMessages();
    std::printf("shown %.1f %d %.1f %.1f %.1f\n", millisecondsSince(mainStart), pageObjects(), beforeMain, created,
                processorTimeSoFar());
    std::fflush(stdout);
    if (qgetenv(ChildVariable) == "shown") {
        Application->Terminate();
        return;
    }
    const int paper = Document.PaperIndex;
    const int zoom = Document.ZoomIndex;
    std::vector<double> zoomTimes;
    std::vector<double> paperTimes;
    // The first change of paper makes that paper's records and controls; later ones reuse them.
    const double firstPaper = timedRebuild(paper == 2 ? 3 : 2, zoom);
    timedRebuild(paper, zoom);
    for (int i = 0; i < Rebuilds; ++i) {
        zoomTimes.push_back(timedRebuild(paper, zoom == 1 ? 2 : 1));
        zoomTimes.push_back(timedRebuild(paper, zoom));
        // Portrait and landscape A4 are the two templates the other papers scale.
        paperTimes.push_back(timedRebuild(paper == 2 ? 3 : 2, zoom));
        paperTimes.push_back(timedRebuild(paper, zoom));
    }
    std::printf("rebuild %.1f %.1f %.1f %d\n", median(zoomTimes), median(paperTimes), firstPaper, pageObjects());
    std::fflush(stdout);
    Application->Terminate();
}

// The program's own start sequence, with a timer that fires once the window is up.
int childMain(int argc, char** argv)
{
    const auto mainStart = Clock::now();
    const double beforeMain = sinceLaunch(mainStart);
    UnicodeString reason;
    if (!TGuiProgram::DisplayAvailable(reason)) {
        std::fprintf(stderr, "startup_bench: %s\n", reason.toLocal8Bit().constData());
        return 1;
    }
    TGuiProgram program(argc, argv);
    InstallQtMessageBoxes();
    StartProgramServices();
    {
        TApplication application;
        application.Initialize();
        CreateStartForms(application);
        // The welcome dialog of a first start would wait for the user.
        MainForm->WelcomeAtStart = false;
        const double created = millisecondsSince(mainStart);
        TTimer shown(nullptr);
        shown.SetInterval(1);
        shown.OnTimer = [&](TObject*) {
            shown.SetEnabled(false);
            windowShown(mainStart, beforeMain, created);
        };
        shown.SetEnabled(true);
        application.Run();
    }
    StopProgramServices();
    return 0;
}

struct ChildResult {
    double launchToShown = 0;
    double mainToShown = 0;
    double beforeMain = 0;
    double created = 0;
    double processor = 0;
    double zoom = 0;
    double paper = 0;
    double firstPaper = 0;
    int objects = 0;
};

// Starts the child cold and reads its figures; false when it failed.
bool runOnce(const QString& self, ChildResult& result)
{
    const ChildRun run = runChild(self, "1");
    const QByteArray& out = run.output;
    int shownObjects = 0;
    int rebuildObjects = 0;
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("shown "))
            std::sscanf(line.constData(), "shown %lf %d %lf %lf %lf", &result.mainToShown, &shownObjects,
                        &result.beforeMain, &result.created, &result.processor);
        else if (line.startsWith("rebuild "))
            std::sscanf(line.constData(), "rebuild %lf %lf %lf %d", &result.zoom, &result.paper, &result.firstPaper,
                        &rebuildObjects);
    }
    // The child's own clock at its shown line: launch to main, then main to shown.
    result.launchToShown = result.beforeMain + result.mainToShown;
    result.objects = shownObjects;
    return run.ended && result.beforeMain > 0 && shownObjects > 0 && rebuildObjects == shownObjects;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        return childMain(argc, argv);
    // The child runs in a folder of its own: name this program by its whole path.
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    const int runs = coldRuns(argc, argv, ColdRuns);
    std::vector<double> launch, inMain, beforeMain, created, processor, zoom, paper, firstPaper;
    for (int run = 0; run < runs; ++run) {
        ChildResult r;
        if (!runOnce(self, r)) {
            std::fprintf(stderr, "startup_bench: the program did not start and show its page\n");
            return 1;
        }
        std::printf("run %d: launch to window shown %.1f ms (%.1f ms before main, %.1f ms in main of which "
                    "%.1f ms creating the main window; %.1f ms of processor time), %d page objects; rebuild on "
                    "zoom %.1f ms, on paper %.1f ms (first paper change %.1f ms)\n",
                    run + 1, r.launchToShown, r.beforeMain, r.mainToShown, r.created, r.processor, r.objects, r.zoom,
                    r.paper, r.firstPaper);
        launch.push_back(r.launchToShown);
        inMain.push_back(r.mainToShown);
        beforeMain.push_back(r.beforeMain);
        created.push_back(r.created);
        processor.push_back(r.processor);
        zoom.push_back(r.zoom);
        paper.push_back(r.paper);
        firstPaper.push_back(r.firstPaper);
    }
    std::printf("start to main window with its page (median of %d cold runs): %.1f ms (%.1f ms in main, %.1f ms "
                "of processor time); target under 100 ms\n",
                runs, median(launch), median(inMain), median(processor));
    std::printf("start split (medians): %.1f ms before main, %.1f ms from main to the main window created, "
                "%.1f ms from there to its page shown (no target)\n",
                median(beforeMain), median(created), median(inMain) - median(created));
    std::printf("page rebuild (median): zoom change %.1f ms, paper change %.1f ms, first change to a new "
                "paper %.1f ms; target under 30 ms\n",
                median(zoom), median(paper), median(firstPaper));
    return 0;
}
