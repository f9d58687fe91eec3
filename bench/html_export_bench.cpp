// Times the HTML export on the calls of a 200-page report, 40 texts and 5 shapes a page, from
// Start to the written files: as one document (target under 0.5 s) and as page files (target
// under 1 s); and a web form of 100 controls with their scripts (target under 0.1 s).
#include "report/controls/QRShape.h"
#include "report/controls/QRWebFrames.h"
#include "report/controls/QRWebScriptControls.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "report/export/html/QRHTMLDocumentFilter.h"

#include "platform/gui/Forms.h"

#include "BenchSupport.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int kPages = 200;
constexpr int kTexts = 40;
constexpr int kShapes = 5;

// Runs one export from the filter's creation to Finish and returns milliseconds. The return value
// is worked out before the locals are destroyed, so the filter's destructor is not counted.
double exportReport(const QString& file, bool multiPage, TFont& font, TQRShape& box, TQRShape& line)
{
    const auto start = std::chrono::steady_clock::now();
    TQRGHTMLDocumentFilter filter(file);
    // Page files and the links between them are switched together, and before Start, so the whole
    // export runs in one mode.
    filter.setMultiPage(multiPage);
    filter.setPageLinks(multiPage);
    filter.Start(2100, 2970, &font);
    for (int page = 1; page <= kPages; ++page) {
        // Closes the page before; on the first turn no page is open yet. The last page is closed
        // after the loop.
        filter.EndPage();
        filter.NewPage();
        for (int i = 0; i < kTexts; ++i) {
            // Four texts to a row, by whole division: text 39 stands in the tenth row, at x 1550,
            // y 740. Only the first column is aligned left.
            const Extended y = 200 + (i / 4) * 60;
            const TAlignment align = i % 4 == 0 ? taLeftJustify : taRightJustify;
            // The ampersand and angle brackets have a meaning in HTML, so each text makes the
            // filter escape: page 3, text 5 reads "品目 3 R&D <5> 御請求".
            filter.TextOut(200 + (i % 4) * 450, y, &font, clWhite, align,
                           QStringLiteral("品目 %1 R&D <%2> 御請求").arg(page).arg(i));
        }
        // The same two shapes are passed again and again at new places, three boxes and two lines
        // a page. The cast gives both arms of the choice the type TControl*.
        for (int i = 0; i < kShapes; ++i)
            filter.AcceptGraphic(40 + i * 60, 900 + i * 20, i % 2 ? static_cast<TControl*>(&line) : &box);
    }
    filter.EndPage();
    filter.Finish();
    return msSince(start);
}

// A web form of 100 controls: labels, buttons that fetch, drop lists, inputs, check boxes,
// frames, menus with options and collapse splitters, in rows on one band.
double exportWebForm(const QString& file)
{
    TForm form(nullptr);
    auto* report = new TRororAvu(&form);
    report->SetParent(&form);
    report->ShowProgress = false;
    TQRBand* band = report->CreateBand(rbTitle);
    band->SetHeight(2000);
    // The frame is the first of the 100 controls, the loop adds the other 99. It has its name
    // before any button refers to it as "Frame0".
    auto* frame = new TQRReportFrame(&form);
    frame->SetName(QStringLiteral("Frame0"));
    frame->SetParent(band);
    frame->SetBounds(600, 10, 300, 300);
    for (int i = 1; i < 100; ++i) {
        TQRPrintable* c = nullptr;
        const QString name = QStringLiteral("C%1").arg(i);
        // The remainder picks the kind, so the six kinds are spread evenly: 16 or 17 of each among
        // the 99.
        switch (i % 6) {
        case 0: {
            auto* b = new TQRWebButton(&form);
            b->ButtonAction = baGet;
            b->RequestURL = QStringLiteral("r.htm");
            c = b;
            break;
        }
        case 1: {
            auto* l = new TQRWebDropList(&form);
            l->Items()->Add(QStringLiteral("One"));
            l->Items()->Add(QStringLiteral("Two"));
            c = l;
            break;
        }
        case 2: c = new TQRWebInput(&form); break;
        case 3: c = new TQRWebCheckBox(&form); break;
        case 4: {
            auto* s = new TQRWebSplitter(&form);
            s->ActionMode = click;
            c = s;
            break;
        }
        // Only remainder 5 comes here. Its caption, such as "Label <5>", also holds characters
        // that HTML must escape.
        default: {
            auto* l = new TQRWebLabel(&form);
            l->SetCaption(QStringLiteral("Label <%1>").arg(i));
            c = l;
        }
        }
        c->SetName(name);
        c->SetParent(band);
        // Five columns of 110 pixels: control 99 lies at x 450, y 580 and ends at 550, left of the
        // frame at 600 and well inside the band's height of 2000.
        c->SetBounds(10 + (i % 5) * 110, 10 + (i / 5) * 30, 100, 24);
        // c is held as the common base type, so the cast finds the buttons; for the other kinds it
        // gives null and the step is passed over.
        if (auto* b = dynamic_cast<TQRWebButton*>(c))
            b->SetDisplayControl(QStringLiteral("Frame0"));
    }
    // The form and its controls are complete by now, so only the filter and the export are timed.
    const auto start = std::chrono::steady_clock::now();
    TQRGHTMLDocumentFilter filter(file);
    report->ExportWebForm(&filter);
    return msSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv);
    TFont font;
    SetReportFont(font, QStringLiteral("IPAGothic"));
    // Both shapes have no parent and live in main until the end; the exports take them by
    // reference, so no time goes into making shapes.
    TQRShape box(nullptr);
    box.SetBounds(0, 0, 200, 40);
    box.Brush()->SetStyle(bsClear);
    TQRShape line(nullptr);
    line.SetBounds(0, 0, 300, 4);
    line.SetShape(qrsHorLine);

    // A full export whose time is thrown away, so that first-use costs do not fall on the measured
    // run. The web form below is warmed in the same way, under a file name of its own.
    exportReport(program.filePath(QStringLiteral("warm.htm")), false, font, box, line);
    const double one = exportReport(program.filePath(QStringLiteral("one.htm")), false, font, box, line);
    std::printf("HTML document: %d pages of %d texts and %d shapes in %.1f ms%s\n", kPages, kTexts, kShapes, one,
                one < 500 ? " [target 500 ms met]" : " [target 500 ms missed]");
    const double paged = exportReport(program.filePath(QStringLiteral("paged.htm")), true, font, box, line);
    std::printf("HTML page files: %d files in %.1f ms%s\n", kPages, paged,
                paged < 1000 ? " [target 1000 ms met]" : " [target 1000 ms missed]");
    exportWebForm(program.filePath(QStringLiteral("warm-form.htm")));
    const double form = exportWebForm(program.filePath(QStringLiteral("form.htm")));
    std::printf("HTML web form: 100 controls in %.1f ms%s\n", form,
                form < 100 ? " [target 100 ms met]" : " [target 100 ms missed]");
    return 0;
}
