// Times format editing on the page of a new invoice: (a) one rubber band over the whole page
// selecting all its objects, (b) one arrow-key nudge of that whole selection; each ends with
// one repaint of the page. Target under 30 ms each.
//   build/bench/bench_format_edit_bench
#include "app/MainForm.h"

#include "controls/PaintPanel.h"
#include "model/Globals.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/GuiProgram.h"
#include "platform/gui/QtMessageBoxes.h"
#include "platform/gui/VirtualKeys.h"
#include "report/core/QREngine.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Runs = 20;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    qputenv("LEDGRIN_REGISTRY_FILE", folder.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
    UnicodeString reason;
    if (!TGuiProgram::DisplayAvailable(reason)) {
        std::fprintf(stderr, "format_edit_bench: %s\n", reason.toLocal8Bit().constData());
        return 1;
    }
    TGuiProgram program(argc, argv);
    InstallQtMessageBoxes();
    QRStartEngine();
    {
        TApplication application;
        application.Initialize();
        IsFirstRun = false;
        application.CreateForm(MainForm);
        MainForm->Show();
        Application->ProcessMessages();
        MainForm->ResizeEnableBtn->SetDown(true);
        MainForm->ResizeEnableBtnClick(nullptr);
        Application->ProcessMessages();
        TPaintPanel* page = MainForm->MainPanel;
        std::vector<double> band, nudge;
        int selected = 0;
        for (int run = 0; run < Runs; ++run) {
            // The press arms a drag that only the mouse could carry on: it is let go, and the band
            // from the page's corner is timed from its drag step to its drop.
            MainForm->MainPanelMouseDown(page, mbLeft, TShiftState(), 0, 0);
            page->EndDrag(false);
            auto start = Clock::now();
            bool accept = true;
            MainForm->MainPanelDragOver(page, page, page->Width() - 1, page->Height() - 1, dsDragMove, accept);
            MainForm->MainPanelEndDrag(page, page, page->Width() - 1, page->Height() - 1);
            Application->ProcessMessages();
            band.push_back(millisecondsSince(start));
            selected = MainForm->SelectedFrames.GetCount();

            start = Clock::now();
            TMsg key;
            key.message = WM_KEYDOWN;
            key.wParam = run % 2 ? VK_LEFT : VK_RIGHT;
            bool handled = false;
            MainForm->ApplicationEventsMessage(key, handled);
            Application->ProcessMessages();
            nudge.push_back(millisecondsSince(start));
            MainForm->DeselectAll(true);
        }
        std::printf("band selecting %d objects (median of %d): %.2f ms; target under 30 ms\n", selected, Runs, median(band));
        std::printf("nudge of the whole selection (median of %d): %.2f ms; target under 30 ms\n", Runs, median(nudge));
    }
    QRStopEngine();
    return 0;
}
