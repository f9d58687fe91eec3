// The scripts of a web form: every inline block passes Node.js's syntax check, and a copy of the
// page with a small test script appended calls the generated functions in Chromium and writes
// what they did into the page.
#include "ExportRun.h"
#include "HtmlBrowser.h"
#include "WebFormReport.h"

#include "report/export/html/QRHTMLDocumentFilter.h"

#include "report/controls/QRWebFrames.h"
#include "report/controls/QRWebScriptControls.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"

#include "platform/win/MessageBoxScript.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A web page report: a band 250 mm high holding the controls a test adds, 25 x 8 mm unless given.
struct WebForm : exporttest::WebFormReport {
    WebForm() : WebFormReport(250) {}
    template <class T>
    T* add(const char* name, Extended left, Extended top, Extended width = 25, Extended height = 8)
    {
        return place<T>(name, left, top, width, height);
    }
};

// Every inline script block of the page checked by Node.js; an empty text when all pass.
QString NodeCheck(const QString& html, const QString& folder)
{
    // The callers look for node first and skip the test when it is missing, so the path is used
    // here without a check.
    const QString node = htmltest::Tool(QStringLiteral("node"));
    QString problems;
    // The group is lazy, so each match ends at the first closing tag, and the dot also matches
    // line breaks because a block spans several lines. A closing tag left unescaped inside a
    // generated string would cut its block short, and the rest of a string without its end then
    // fails the syntax check. Script tags with a src attribute do not match.
    const QRegularExpression block(QStringLiteral("<script type=\"text/javascript\">(.*?)</script>"),
                                   QRegularExpression::DotMatchesEverythingOption);
    // Serves both as the number in the file name and as the count of blocks found.
    int k = 0;
    for (auto it = block.globalMatch(html); it.hasNext(); ++k) {
        const QString file = folder + QStringLiteral("/block%1.js").arg(k);
        testsupport::writeFile(file, it.next().captured(1).toUtf8());
        QByteArray out;
        // With --check node parses the file without running it, so browser names such as document
        // and window need not exist. The output is kept only on a failing exit code, and the loop
        // goes on so that one run reports each bad block.
        if (testsupport::runProgram(node, {QStringLiteral("--check"), file}, &out) != 0)
            problems += QString::fromUtf8(out);
    }
    // A page in which the pattern finds nothing would otherwise give the empty text and count as
    // passed.
    return k == 0 ? QStringLiteral("no script block") : problems;
}

// The page with a script appended that runs `test` after the page's own load function and
// writes the value of `result` into #testresult.
QString WithTest(QString html, const QString& test)
{
    // The test pushes its values into r, and join turns numbers and booleans into text with a bar
    // between them, so no value may hold a bar itself. The test text needs no semicolon at its end
    // because one is put after it. The page is taken by value, so the caller's copy stays as
    // exported.
    html.replace(QStringLiteral("</body>"),
                 QStringLiteral("<div id=\"testresult\"></div><script>window.addEventListener('load',function(){var r=[];") +
                     test + QStringLiteral(";document.getElementById('testresult').textContent=r.join('|');});</script></body>"));
    return html;
}

// The page saved as `copy` with `test` appended and loaded in the browser, which must run it
// without an uncaught error; *result gets what the test wrote into #testresult.
void RunTestScript(const QString& html, const QString& test, const QString& copy, QString* result)
{
    // The callers read the page with fromLatin1, so toLatin1 gives back the exported bytes
    // unchanged. Characters of the appended test must therefore lie within Latin-1, as the ö in
    // the form test does.
    ASSERT_TRUE(testsupport::writeFile(copy, WithTest(html, test).toLatin1()));
    const htmltest::BrowserRun run = htmltest::LoadPages({copy}, QFileInfo(copy).path());
    // A failed ASSERT only leaves this function, which must return void for it; that is why the
    // result comes back through a pointer and the callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(run.ran);
    EXPECT_TRUE(run.uncaught.isEmpty()) << run.uncaught.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(run.pages.size(), 1);
    *result = run.pages[0].toObject()[QStringLiteral("result")].toString();
}

} // namespace

// A form whose only action is a GET request gets the request function, but none of the post,
// search and index scripts, which belong to controls it does not have.
TEST(WebScripts, OptionalSectionsFollowTheControls)
{
    WebForm f;
    f.add<TQRReportFrame>("Content", 10, 100, 120, 60);
    auto* get = f.add<TQRWebButton>("Fetch", 40, 35);
    get->ButtonAction = baGet;
    get->RequestURL = QStringLiteral("r.htm");
    // The name must be set for the click code to be generated: the next test shows that a GET
    // button without a display control gets a message instead.
    get->SetDisplayControl(QStringLiteral("Content"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("get.htm"));
    f.exportWeb(file);
    const QString html = QString::fromLatin1(testsupport::readFile(file));
    EXPECT_TRUE(html.contains(QStringLiteral("function initHTTPRequest(")));
    EXPECT_FALSE(html.contains(QStringLiteral("function makePost(")));
    EXPECT_FALSE(html.contains(QStringLiteral("qrhilitor.js")));
    EXPECT_FALSE(html.contains(QStringLiteral("function makeIndex(")));
    // Checked apart from the page text: neither the reference to the highlighter nor the file
    // itself may appear without a finder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("qrhilitor.js"))));
}

// Puts many kinds of web control on one form, exports it once, and then checks it in three steps:
// the messages of the export, the syntax of the inline blocks, and the effect of the generated
// functions when a test script calls them in the browser.
TEST(WebScripts, AWebFormsScriptsRunWithoutErrors)
{
    if (htmltest::Tool(QStringLiteral("chromium-headless-shell")).isEmpty())
        GTEST_SKIP() << "chromium-headless-shell is missing: install the package chromium-headless-shell";
    if (htmltest::Tool(QStringLiteral("node")).isEmpty())
        GTEST_SKIP() << "node is missing: install the package nodejs";
    WebForm f;
    auto* content = f.add<TQRReportFrame>("Content", 10, 100, 120, 60);
    auto* status = f.add<TQRWebLabel>("Status", 10, 5, 80, 8);
    auto* list = f.add<TQRWebDropList>("Choice", 10, 20);
    list->Items()->Add(QStringLiteral("One"));
    // The quotes must survive the way into the generated script: after the item is chosen the list
    // has to show this text unchanged.
    list->Items()->Add(QStringLiteral("Two \"2\""));
    list->ContentFlashColor = clRed;
    auto* clock = f.add<TQRWebData>("Clock", 40, 20);
    // With the fixed time of 9:05:07 used by the test script this gives "9:5", hours and minutes
    // without leading zeros.
    clock->DataType = wTimehhmm;
    auto* day = f.add<TQRWebData>("Day", 70, 20);
    day->DataType = wDay;
    auto* name = f.add<TQRWebInput>("Name", 100, 20);
    // Chosen for the posted text: ö becomes its two UTF-8 bytes %C3%B6, the blank %20 and the
    // ampersand %26, which would otherwise start a new field. The finder below searches for the
    // same value.
    name->InitialValue = QString::fromUtf16(u"Jö & co");
    auto* age = f.add<TQRWebInput>("Age", 130, 20);
    age->InitialValue = QStringLiteral("4 2");
    auto* post = f.add<TQRWebButton>("Send", 10, 35);
    post->ButtonAction = baPost;
    // The quotes would end a script string and the closing tag would end the whole script block if
    // they were written as they are. Nothing is sent to this address, because the test script
    // replaces makePost before it clicks.
    post->RequestURL = QStringLiteral("http://127.0.0.1:9/post?a=\"1\"</script>");
    // The order of the names is the order of the fields in the posted text: Name first, then Age.
    post->SetWebInputName(QStringLiteral("Name,Age"));
    post->SetDisplayControl(QStringLiteral("Content"));
    auto* get = f.add<TQRWebButton>("Fetch", 40, 35);
    get->ButtonAction = baGet;
    get->RequestURL = QStringLiteral("missing.htm");
    get->SetDisplayControl(QStringLiteral("Content"));
    get->SetWebStatusLabel(QStringLiteral("Status"));
    // Quotes, a line break and a closing script tag in one message; it must reach the status label
    // character for character when the mouse enters the button.
    get->WebStatusMessage = QStringLiteral("Loads \"the\" report\n</script>");
    // Left without a display control on purpose. The export reports it in the one expected message
    // and leaves out BrokenClick, but still writes BrokenMouseEnter.
    auto* broken = f.add<TQRWebButton>("Broken", 70, 35);
    broken->ButtonAction = baGet;
    broken->RequestURL = QStringLiteral("x.htm");
    auto* next = f.add<TQRWebButton>("NextPage", 100, 35);
    next->ButtonAction = baNext;
    next->SetDisplayControl(QStringLiteral("Content"));
    next->SetWebPageLabel(QStringLiteral("Status"));
    // Has no display control either, yet the export raises no message for it. The test script sets
    // Target_Control itself before it calls PrevPageClick.
    auto* prev = f.add<TQRWebButton>("PrevPage", 130, 35);
    prev->ButtonAction = baPrev;
    prev->SetWebPageLabel(QStringLiteral("Status"));
    auto* drop = f.add<TQRDropDown>("Drop", 10, 50);
    // Opening pushes the label Below, which lies under the control, down by these 40 pixels, and
    // closing brings it back to a difference of 0.
    drop->DropHeight = 40;
    // The text shown while the control is open, so it offers the closing; the first click
    // therefore shows "Close".
    drop->HTMLOpen = QStringLiteral("Close");
    drop->HTMLClosed = QStringLiteral("Open");
    auto* below = f.add<TQRWebLabel>("Below", 10, 70);
    auto* toggle = f.add<TQRWebCheckBox>("Toggle", 40, 50);
    toggle->CheckBoxStyle = cbText;
    toggle->Text = QStringLiteral("off");
    // The first click therefore gives "off" and the second "on" again.
    toggle->CheckedText = QStringLiteral("on");  // checked at the start
    auto* canvas = f.add<TQRWebCanvas>("Paper", 140, 100, 30, 30);
    auto* display = f.add<TQRReportFrame>("Display", 10, 170, 120, 40);
    auto* pageInput = f.add<TQRWebInput>("PageNo", 70, 50);
    auto* pick = f.add<TQRWebButton>("Pick", 100, 50);
    // Two extractors with the same frames, input, button and label: the page must still hold
    // extractPage once.
    for (const char* n : {"Ex1", "Ex2"}) {
        auto* ex = f.add<TQRWebPageExtractor>(n, 150, 50, 5, 5);
        ex->SetContentFrame(QStringLiteral("Content"));
        ex->SetDisplayFrame(QStringLiteral("Display"));
        ex->SetPageInput(QStringLiteral("PageNo"));
        ex->SetSelectButton(QStringLiteral("Pick"));
        ex->SetPageLabel(QStringLiteral("Status"));
    }
    auto* find = f.add<TQRWebButton>("Find", 130, 50);
    auto* finder = f.add<TQRWebFinder>("Finder", 160, 50, 5, 5);
    finder->SetTargetFrame(QStringLiteral("Content"));
    finder->SetSearchButton(QStringLiteral("Find"));
    // The input starts with "Jö & co", so the search has to find a text that the page's markup
    // writes with an escaped ampersand.
    finder->SetSearchInput(QStringLiteral("Name"));
    finder->SetSearchLabel(QStringLiteral("Status"));
    // Families whose scripts are checked for syntax, and the index by its result.
    auto* indexFrame = f.add<TQRReportFrame>("IndexList", 140, 140, 30, 40);
    auto* loader = f.add<TQRReportFrame>("Loader", 140, 190, 30, 20);
    // The page asks for this file by itself at load, and the test never creates it. The failed
    // request must not end in an uncaught error, which RunTestScript would report.
    loader->AutoLoad = true;
    loader->RequestURL = QStringLiteral("nothing-here.htm");
    f.add<TQRWebButton>("IdxBtn", 160, 5);
    auto* index = f.add<TQRWebIndex>("Index", 165, 50, 5, 5);
    index->SetContentFrame(QStringLiteral("Content"));
    index->SetIndexFrame(QStringLiteral("IndexList"));
    index->SetIndexButton(QStringLiteral("IdxBtn"));
    // The index collects the elements of the content frame that have this id; the test script
    // supplies two of them and one with another id, which must be left out.
    index->IndexControl = QStringLiteral("Row");
    // Buttons for further actions, which the test script does not click; their code only has to
    // parse and load without an error.
    const TQRButtonAction actions[] = {baZoom, baFirst, baLast, baInWindow, baTestEcho, baScripted};
    int k = 0;
    for (TQRButtonAction a : actions) {
        const QByteArray name = QStringLiteral("Act%1").arg(k).toLatin1();
        // Each button is 25 mm wide, so a step of 25 sets them side by side from 10 to 135 mm.
        auto* b = f.add<TQRWebButton>(name.constData(), 10 + 25 * k, 80);
        ++k;
        b->ButtonAction = a;
        b->SetDisplayControl(QStringLiteral("Content"));
        b->SetWebInputName(QStringLiteral("PageNo"));
        // The quote sits inside the name, so each action that writes the address into a script
        // string has to escape it.
        b->RequestURL = QStringLiteral("win\"dow.htm");
    }
    (void)indexFrame;
    (void)content, (void)status, (void)below, (void)display, (void)pageInput, (void)pick, (void)find;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("form.htm"));
    // Must exist before the export starts, since it collects the message boxes raised while the
    // export runs.
    TMessageBoxScript boxes;
    f.exportWeb(file);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.Boxes()[0].Text.toStdString();
    EXPECT_EQ(boxes.Boxes()[0].Text, QStringLiteral("Broken has no DisplayControl. No code generated."));
    // The test gave the canvas no drawing code, so the four lines found after the export are the
    // default ones, with the function named after the control.
    ASSERT_EQ(canvas->RenderCode()->Count(), 4) << "the default drawing stays with the canvas";
    EXPECT_EQ(canvas->RenderCode()->Get(0), QStringLiteral("function PaperDraw(){"));

    const QString html = QString::fromLatin1(testsupport::readFile(file));
    // Comes before the browser run, so that a syntax error is shown with node's text rather than
    // as functions missing from the page.
    EXPECT_EQ(NodeCheck(html, dir.path()), QString());
    EXPECT_EQ(html.count(QStringLiteral("function extractPage(")), 1) << "one shared function for two extractors";
    EXPECT_TRUE(html.contains(QStringLiteral("function BrokenMouseEnter(")));
    EXPECT_FALSE(html.contains(QStringLiteral("function BrokenClick(")));
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"qrhilitor.js\"")));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("qrhilitor.js")))) << "the finder's highlighter is written";

    // Date is replaced first so that the clock and the day are fixed: months count from 0, so
    // 2026,0,4 is 4 January, a Sunday. The content frame then gets two page markers, at 0 and
    // 1000. Going back from page 1 stays on 1, and going forward twice stops at 2. The extractor
    // asked for page 2 copies only "second". The content is replaced once more before the index
    // runs, so its rows are the last step.
    const QString test = QStringLiteral(
        "var RealDate=Date; Date=function(){return new RealDate(2026,0,4,9,5,7);};"
        "ClocksetData(); DaysetData(); r.push(getText('Clock'), getText('Day'));"
        "ChoiceClick(); r.push(document.getElementById('Choicei1').style.visibility);"
        "ChoiceItemClick(1); r.push(getText('Choice'), document.getElementById('Choicei1').style.visibility);"
        "var sent=''; makePost=function(u,s,c){sent=s;}; SendClick(); r.push(sent);"
        "var below=document.getElementById('Below').offsetTop; DropClick();"
        "r.push(getText('Drop'), document.getElementById('Below').offsetTop-below); DropClick();"
        "r.push(document.getElementById('Below').offsetTop-below);"
        "ToggleClick(); r.push(getText('Toggle')); ToggleClick(); r.push(getText('Toggle'));"
        "FetchMouseEnter(); r.push(getText('Status'));"
        "var c=document.getElementById('Content'); c.innerHTML='<a class=\"pagemarker\" style=\"position:absolute;top:0px\"></a>"
        "<div style=\"position:absolute;top:10px\">first Jö &amp; co</div><a class=\"pagemarker\" style=\"position:absolute;top:1000px\"></a>"
        "<div style=\"position:absolute;top:1010px\">second</div>';"
        "Target_Control='Content'; PrevPageClick(); r.push(CurrentPage); NextPageClick(); NextPageClick(); r.push(CurrentPage, getText('Status'));"
        "setInputValue('PageNo','2'); PickClick(); r.push(getText('Display').trim(), getText('Status'));"
        "FindClick(); r.push(getText('Status'), c.getElementsByTagName('EM').length);"
        "c.innerHTML='<div id=\"Row\">pear</div><div id=\"Row\">apple</div><div id=\"Other\">x</div>';"
        "IdxBtnClick(); r.push(document.getElementById('IndexList').getElementsByTagName('div').length,"
        " document.getElementById('IndexList').getElementsByTagName('div')[0].textContent.trim())");
    QString result;
    // The copy lies in the export folder, so relative names such as qrhilitor.js still lead to the
    // exported files.
    ASSERT_NO_FATAL_FAILURE(RunTestScript(html, test, dir.filePath(QStringLiteral("form.test.html")), &result));
    const QStringList got = result.split(QLatin1Char('|'));
    // One entry for each pushed value, in the order of the pushes: a push added in the script
    // needs its entry at the same place here.
    const QStringList want{QStringLiteral("9:5"), QStringLiteral("Sunday"),
                           QStringLiteral("visible"), QStringLiteral("Two \"2\""), QStringLiteral("hidden"),
                           QStringLiteral("Name=J%C3%B6%20%26%20co&Age=4%202"),
                           QStringLiteral("Close"), QStringLiteral("40"), QStringLiteral("0"),
                           QStringLiteral("off"), QStringLiteral("on"),
                           QStringLiteral("Loads \"the\" report\n</script>"),
                           QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Page 2"),
                           QStringLiteral("second"), QStringLiteral("Page 2"),
                           QStringLiteral("found 1"), QStringLiteral("1"),
                           QStringLiteral("2"), QStringLiteral("apple")};
    EXPECT_EQ(got, want) << result.toStdString();
}

// Calls the calculation of the limits directly, without an export or a browser. First there is
// only a frame above the bar, then one on either side.
TEST(WebScripts, DragLimitsComeFromTheFramesBesideTheSplitter)
{
    WebForm f;
    auto* upper = f.add<TQRReportFrame>("Upper", 0, 0);
    // SetBounds takes left, top, width and height in pixels and replaces the place given to add.
    // The frame ends 5 pixels above the bar.
    upper->SetBounds(20, 40, 200, 50);  // bottom 90
    upper->MinimumHeight = 50;
    auto* bar = f.add<TQRWebSplitter>("Bar", 0, 0);
    bar->SetBounds(10, 95, 300, 6);
    bar->ActionMode = drag;
    // The frame's top of 40 and its minimum height of 50 would allow 90, which the floor of 100
    // overrides. With no frame below, the list after stays empty.
    const auto limits = TQRGHTMLDocumentFilter::DragLimits(bar, f.band);
    EXPECT_EQ(limits.min, 100) << "the floor of 100 wins over 40 + 50";
    EXPECT_EQ(limits.before, QStringList{QStringLiteral("Upper")});
    EXPECT_TRUE(limits.after.isEmpty());
    auto* lower = f.add<TQRReportFrame>("Lower", 0, 0);
    // The bar runs from 95 to 101 and this frame from 110 to 410.
    lower->SetBounds(20, 110, 200, 300);  // 9 pixels below the bar
    lower->MinimumHeight = 80;
    // Higher than the 100 found before, so it becomes the new lower limit.
    bar->PositionMin = 120;
    const auto both = TQRGHTMLDocumentFilter::DragLimits(bar, f.band);
    EXPECT_EQ(both.min, 120);
    // The bar may go down until the lower frame, whose end stays at 410, has only its minimum
    // height of 80 left: 330.
    EXPECT_EQ(both.max, 410 - 80);
    EXPECT_EQ(both.after, QStringList{QStringLiteral("Lower")});
}

// Exports menus, tabs, splitters and a cross tab together, then sets their boxes to round pixel
// values in the browser so that the expected positions can be worked out by hand.
TEST(WebScripts, MenusTabsSplittersAndTheCrossTabInTheBrowser)
{
    if (htmltest::Tool(QStringLiteral("chromium-headless-shell")).isEmpty())
        GTEST_SKIP() << "chromium-headless-shell is missing: install the package chromium-headless-shell";
    if (htmltest::Tool(QStringLiteral("node")).isEmpty())
        GTEST_SKIP() << "node is missing: install the package nodejs";
    WebForm f;
    auto* mainMenu = f.add<TQRWebMenu>("Main", 10, 10);
    mainMenu->Border.BorderPixelWidth = 1;
    // The options and submenus are placed on top of one another; opening the menu sets their
    // positions.
    for (const char* n : {"Open", "Save"})
        f.add<TQRWebMenuOption>(n, 10, 30)->SetParentMenu(QStringLiteral("Main"));
    // SubB stays without options: opening it before SubA must do no harm to the submenu opened
    // next.
    for (const char* n : {"SubA", "SubB"}) {
        auto* sub = f.add<TQRWebMenu>(n, 10, 30);
        sub->MenuMode = subMenu;
        sub->SetParentMenu(QStringLiteral("Main"));
    }
    f.add<TQRWebMenuOption>("Deep", 10, 30)->SetParentMenu(QStringLiteral("SubA"));
    f.add<TQRWebButton>("T1", 60, 10);
    f.add<TQRWebButton>("T2", 90, 10);
    auto* tabs = f.add<TQRWebTabs>("Tabs", 150, 10, 5, 5);
    // These names are separated by a blank, while the input names of a button in the form test are
    // separated by a comma.
    tabs->SetTabButtons(QStringLiteral("T1 T2"));
    // Counts from 0, so T2 is the selected tab at load. Its colour #FF0000 reads back from the
    // style as "rgb(255, 0, 0)", and T1 must differ.
    tabs->InitialTab = 1;
    tabs->SetSelectedColor(QStringLiteral("#FF0000"));
    auto* top = f.add<TQRWebSplitter>("TopBar", 10, 60, 100, 2);
    top->ActionMode = marker;
    top->InitialState = isClosed;  // a marker has nothing to close: no error at load
    f.add<TQRWebLabel>("Between", 10, 70);
    auto* fold = f.add<TQRWebSplitter>("Fold", 10, 90, 100, 2);
    fold->ActionMode = toSplitter;
    // A click on Fold hides what lies between the two bars and moves what lies below upwards; a
    // second click restores both.
    fold->SetTopSplitterName(QStringLiteral("TopBar"));
    f.add<TQRWebLabel>("Under", 10, 120);
    auto* drag = f.add<TQRWebSplitter>("Drag", 120, 60, 2, 60);
    // The local variable hides the enumeration value of the same name, so the value needs the
    // global scope in front.
    drag->ActionMode = ::drag;
    drag->Direction = LeftRight;
    f.add<TQRReportFrame>("Data", 10, 150, 50, 20);
    f.add<TQRReportFrame>("Table", 70, 150, 100, 60);
    f.add<TQRWebButton>("XBtn", 120, 10);
    auto* x = f.add<TQRWebCrossTab>("Xtab", 160, 10, 5, 5);
    x->SetContentFrame(QStringLiteral("Data"));
    x->SetDisplayFrame(QStringLiteral("Table"));
    x->SetXTabButton(QStringLiteral("XBtn"));
    // The three field names are the ids of the elements that the test script creates in the Data
    // frame, one set for each record.
    x->RowField = QStringLiteral("Row");
    x->ColumnField = QStringLiteral("Col");
    x->DataVariable = QStringLiteral("Val");
    x->DoRowTotals = true;
    x->DoColumnTotals = true;
    // Angle brackets and quotes must show up as text in the first table row, not as markup.
    x->XTabTitle = QStringLiteral("Sales <by> \"region\"");
    // Without frames it gives the one expected message and no code, so doXtab appears once, for
    // the complete cross tab.
    auto* bad = f.add<TQRWebCrossTab>("Broken", 165, 10, 5, 5);
    (void)bad;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.htm"));
    TMessageBoxScript boxes;
    f.exportWeb(file);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text, QStringLiteral("Broken has frames and/or input not specified. No code written."));
    const QString html = QString::fromLatin1(testsupport::readFile(file));
    EXPECT_EQ(NodeCheck(html, dir.path()), QString());
    EXPECT_EQ(html.count(QStringLiteral("function doXtab(")), 1);

    // Main is at top 100 with height 20, so Open goes to 121 and Save, after a height of 18, to
    // 140: one pixel more at each step. Folding lifts Under from 200 to 136. The five records sum
    // to A/X 1 + 10 = 11, A/Y 2, B/X 3 and B/Y 4, so row A reads "A", 11, 2, 13 and the last cell
    // holds the grand total 20. The five table rows are the title, the column heads, A, B and the
    // totals.
    const QString test = QStringLiteral(
        "function px(id,t,h,l){var e=document.getElementById(id); e.style.top=t+'px'; e.style.height=h+'px'; if(l!==undefined) e.style.left=l+'px'; e.style.borderWidth='0px';}"
        "function st(id){return document.getElementById(id).style;}"
        "r.push(st('T2').backgroundColor, st('T1').backgroundColor==st('T2').backgroundColor);"
        "px('Main',100,20,30); px('Open',0,18); px('Save',0,18); px('SubA',0,18); px('SubB',0,18); px('Deep',0,18);"
        "MainClick(); r.push(st('Open').top, st('Save').top, st('Open').left, st('Save').visibility);"
        "SubBClick(); SubAClick(); r.push(st('Deep').top==st('SubA').top, parseInt(st('Deep').left)>parseInt(st('SubA').left));"
        "MainClick(); r.push(st('Open').visibility, st('Deep').visibility);"
        "px('TopBar',50,4); px('Between',80,10); px('Fold',120,4); px('Under',200,10);"
        "FoldClick(); r.push(st('Between').visibility, st('Under').top); FoldClick(); r.push(st('Between').visibility, st('Under').top);"
        "r.push(numval('1,234.56'), numval('-7'));"
        "var d=document.getElementById('Data'); var rows=[['A','X','1'],['A','Y','2'],['B','X','3'],['B','Y','4'],['A','X','10']];"
        "for(var i=0;i<rows.length;i++){ ['Row','Col','Val'].forEach(function(f,k){ var e=document.createElement('div'); e.id=f; e.textContent=rows[i][k]; d.appendChild(e); }); }"
        "XBtnClick(); var t=document.getElementById('table1'); var tr=t.getElementsByTagName('tr');"
        "r.push(tr.length, tr[0].textContent, tr[tr.length-1].lastChild.textContent, tr[2].textContent)");
    QString result;
    ASSERT_NO_FATAL_FAILURE(RunTestScript(html, test, dir.filePath(QStringLiteral("layout.test.html")), &result));
    const QStringList got = result.split(QLatin1Char('|'));
    const QStringList want{QStringLiteral("rgb(255, 0, 0)"), QStringLiteral("false"),
                           QStringLiteral("121px"), QStringLiteral("140px"), QStringLiteral("30px"), QStringLiteral("visible"),
                           QStringLiteral("true"), QStringLiteral("true"),
                           QStringLiteral("hidden"), QStringLiteral("hidden"),
                           QStringLiteral("hidden"), QStringLiteral("136px"), QStringLiteral("visible"), QStringLiteral("200px"),
                           QStringLiteral("1234"), QStringLiteral("7"),
                           QStringLiteral("5"), QStringLiteral("Sales <by> \"region\""), QStringLiteral("20"), QStringLiteral("A11213")};
    EXPECT_EQ(got, want) << result.toStdString();
}
