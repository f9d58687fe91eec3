// The yardstick for the program's start: a bare Qt Widgets program, none of the program's code,
// that shows a main window much as the program's first window looks (a menu bar, a tool bar, a
// status bar and one panel of 50 line edits) and is timed as bench_startup_bench times the
// program, from a fresh process's launch to its window shown (bench/ColdStart.h). It stands for
// what any Qt program of this size pays to start on this machine: tools/bench.sh runs the two in
// turn and holds the program's start to at most 1.3 times this one. Built with the program's
// compile and link options (bench/CMakeLists.txt) but linked with Qt Widgets alone.
//   build/bench/bench_startup_anchor [--runs N]
#include "ColdStart.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace {

using namespace coldstart;

constexpr int ColdRuns = 5;
constexpr int LineEdits = 50;
constexpr int Columns = 5;

// A tool button's picture: 16 by 16 pixels of one colour, made in memory as a program's own
// pictures are (a style's standard icons are looked up in the icon themes, which costs more than
// the rest of the window).
QIcon commandIcon(int index)
{
    QPixmap picture(16, 16);
    picture.fill(QColor::fromHsv(index * 60, 160, 200));
    return QIcon(picture);
}

// The window: menus and tool buttons for the commands a document program has, and the panel.
void buildWindow(QMainWindow& window)
{
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    QToolBar* tools = window.addToolBar(QStringLiteral("Standard"));
    int index = 0;
    for (const char* text : {"&New", "&Open...", "&Save", "&Print...", "&Close"})
        tools->addAction(file->addAction(commandIcon(index++), QString::fromLatin1(text)));
    for (const char* title : {"&Edit", "&View", "&Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 1; i <= 4; ++i)
            menu->addAction(QStringLiteral("Command %1").arg(i));
    }
    window.statusBar()->addWidget(new QLabel(QStringLiteral("Ready")));
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    for (int i = 0; i < LineEdits; ++i)
        grid->addWidget(new QLineEdit(QStringLiteral("Field %1").arg(i + 1)), i / Columns, i % Columns);
    window.setCentralWidget(panel);
    window.resize(1000, 700);
}

// The child: the window made and shown; once the message loop has painted it, the figures.
int childMain(int argc, char** argv)
{
    const auto mainStart = Clock::now();
    const double beforeMain = sinceLaunch(mainStart);
    QApplication application(argc, argv);
    QMainWindow window;
    buildWindow(window);
    const double created = millisecondsSince(mainStart);
    window.show();
    QTimer::singleShot(1, &application, [&] {
        QCoreApplication::processEvents();
        std::printf("shown %.1f %.1f %.1f %.1f\n", millisecondsSince(mainStart), beforeMain, created,
                    processorTimeSoFar());
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return application.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        return childMain(argc, argv);
    // The child runs in a folder of its own: name this program by its whole path.
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    const int runs = coldRuns(argc, argv, ColdRuns);
    std::vector<double> launch, inMain, beforeMain, created, processor;
    for (int run = 0; run < runs; ++run) {
        const ChildRun child = runChild(self, "shown");
        double main = 0, before = 0, made = 0, used = 0;
        if (!child.ended ||
            std::sscanf(child.output.constData(), "shown %lf %lf %lf %lf", &main, &before, &made, &used) != 4 ||
            before <= 0) {
            std::fprintf(stderr, "startup_anchor: the window did not show\n");
            return 1;
        }
        // The child's own clock at its shown line: launch to main, then main to shown.
        const double shown = before + main;
        std::printf("run %d: launch to window shown %.1f ms (%.1f ms before main, %.1f ms in main of which "
                    "%.1f ms creating the main window; %.1f ms of processor time)\n",
                    run + 1, shown, before, main, made, used);
        processor.push_back(used);
        launch.push_back(shown);
        inMain.push_back(main);
        beforeMain.push_back(before);
        created.push_back(made);
    }
    std::printf("start to main window with its panel (median of %d cold runs): %.1f ms (%.1f ms in main, %.1f ms "
                "of processor time)\n",
                runs, median(launch), median(inMain), median(processor));
    std::printf("start split (medians): %.1f ms before main, %.1f ms from main to the main window created, "
                "%.1f ms from there to its panel shown\n",
                median(beforeMain), median(created), median(inMain) - median(created));
    return 0;
}
