// Web-only report controls: their checked settings, the style controller, menus, the design face,
// and the elements an HTML web-form export writes for each family, read back by Chromium.
#include "ExportRun.h"
#include "HtmlBrowser.h"
#include "WebFormReport.h"

#include "report/export/html/QRHTMLDocumentFilter.h"
#include "report/export/text/QRAsciiExportFilter.h"

#include "report/controls/QRWebFrames.h"
#include "report/controls/QRWebScriptControls.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"

#include "platform/win/MessageBoxScript.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A web page report: a band 200 mm high holding the controls a test adds, 30 x 8 mm at 10, 10
// unless given.
struct WebForm : exporttest::WebFormReport {
    WebForm() : WebFormReport(200) {}
    // Passes its arguments on to place(), which puts the control on the title band when `on` is
    // null. Controls left at the default bounds lie on top of each other, so a test that looks at
    // the exported layout should give its own positions.
    template <class T>
    T* add(const char* name, Extended left = 10, Extended top = 10, Extended width = 30, Extended height = 8,
           TQRBand* on = nullptr)
    {
        return place<T>(name, left, top, width, height, on);
    }
};

// Finds the entry for an element id among those the browser reported for the page. An unknown id
// gives an empty object, whose fields would all read as empty strings, so callers check isEmpty()
// first.
QJsonObject element(const QJsonObject& page, const QString& id)
{
    for (const QJsonValue& v : page[QStringLiteral("ids")].toArray())
        if (v.toObject()[QStringLiteral("id")].toString() == id)
            return v.toObject();
    return {};
}

} // namespace

TEST(WebControls, ColourTextsAndReferencesAreChecked)
{
    WebForm f;
    auto* label = f.add<TQRWebLabel>("Label1");
    const struct {
        QString text;
        bool taken;
    } colours[] = {{QStringLiteral("#ff8000"), true},  {QStringLiteral("ff8000"), false}, {QStringLiteral("#ff80"), false},
                   {QStringLiteral("#GG8000"), false}, {QStringLiteral("#FF8000 "), false}};
    // The colour is reset before each text, so a refused one shows up as the old value in both
    // properties. "#ff8000" is stored with its lower-case letters and also sets Color to RGB(255,
    // 128, 0); a missing "#", too few digits, a letter beyond F or a trailing blank changes
    // nothing.
    for (const auto& c : colours) {
        label->SetQRWebColor(QStringLiteral("#000010"));
        label->SetQRWebColor(c.text);
        EXPECT_EQ(label->QRWebColor(), c.taken ? c.text : QStringLiteral("#000010")) << c.text.toStdString();
        EXPECT_EQ(label->Color(), c.taken ? RGB(0xFF, 0x80, 0x00) : RGB(0, 0, 0x10)) << c.text.toStdString();
    }

    auto* frame = f.add<TQRReportFrame>("Frame1");
    auto* button = f.add<TQRWebButton>("Button1");
    (void)frame;
    // The name is looked up among the existing controls, so the frame has to be created first. A
    // refused name leaves the last accepted one in place.
    button->SetDisplayControl(QStringLiteral("Frame1"));
    button->SetDisplayControl(QStringLiteral("Label1"));
    EXPECT_EQ(button->DisplayControl(), QStringLiteral("Frame1")) << "a label is no frame";
    button->SetDisplayControl(QStringLiteral("Nothing"));
    EXPECT_EQ(button->DisplayControl(), QStringLiteral("Frame1"));
    // While loading, even a name that would be refused is stored as it stands, and EndLoading does
    // not check it again.
    button->BeginLoading();
    button->SetDisplayControl(QStringLiteral("Label1"));
    button->EndLoading();
    EXPECT_EQ(button->DisplayControl(), QStringLiteral("Label1")) << "stored unchecked while loading";
    button->SetDisplayControl(QString());
    EXPECT_EQ(button->DisplayControl(), QString());

    // Lists of names: split at "," when there is one, else at blanks; a bad entry is named.
    f.add<TQRWebButton>("Tab1");
    f.add<TQRWebButton>("Tab2");
    auto* tabs = f.add<TQRWebTabs>("Tabs");
    // Collects the message boxes raised from here on. The counts below add up over the whole test:
    // the bad tab list gives the first box and the bad input list the second.
    TMessageBoxScript boxes;
    tabs->SetTabButtons(QStringLiteral("Tab1, Tab2"));
    EXPECT_EQ(SplitWebNames(tabs->TabButtons()), (QStringList{QStringLiteral("Tab1"), QStringLiteral("Tab2")}));
    tabs->SetTabButtons(QStringLiteral("Tab1 Tab2"));
    EXPECT_EQ(SplitWebNames(tabs->TabButtons()), (QStringList{QStringLiteral("Tab1"), QStringLiteral("Tab2")}));
    // One bad entry refuses the whole list: Tab1 is valid, yet the property keeps its earlier
    // "Tab1 Tab2" instead of taking part of the new text.
    tabs->SetTabButtons(QStringLiteral("Tab1,Label1"));
    EXPECT_EQ(tabs->TabButtons(), QStringLiteral("Tab1 Tab2"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text, QStringLiteral("'Label1' is not a TQRWebButton control name"));
    f.add<TQRWebInput>("Name");
    f.add<TQRWebDropList>("Age");
    // This list may mix two families, text inputs and drop lists, while the tab list above takes
    // buttons only.
    button->SetWebInputName(QStringLiteral("Name Age"));
    EXPECT_EQ(button->WebInputName(), QStringLiteral("Name Age"));
    button->SetWebInputName(QStringLiteral("Name,Frame1"));
    EXPECT_EQ(button->WebInputName(), QStringLiteral("Name Age"));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].Text, QStringLiteral("'Frame1' is not a WebInput or Dropdown control name"));
    tabs->SetSelectedColor(QStringLiteral("red"));
    EXPECT_EQ(tabs->SelectedColor(), QStringLiteral("#808080"));
}

TEST(WebControls, AStyleControllerRestylesItsLabelsOnTheFirstBand)
{
    WebForm f;
    auto* blue = f.add<TQRWebLabel>("BlueOne");
    // The blanks around the name are ignored when it is matched with the controller's name.
    // CaptionIsHtml starts as true so that the check below can show the controller replacing it,
    // although the test gives no value for it.
    blue->WebStyle()->Add(QStringLiteral("  Blue "));
    blue->CaptionIsHtml = true;
    auto* other = f.add<TQRWebLabel>("Other");
    other->WebStyle()->Add(QStringLiteral("Red"));
    // This label names the right style but stands on a second band, so it must keep its defaults.
    // Together with "Other", which is on the first band under another style, it shows that both
    // the band and the name decide.
    TQRBand* second = f.report->CreateBand(rbDetail);
    auto* elsewhere = f.add<TQRWebLabel>("Elsewhere", 10, 10, 30, 8, second);
    elsewhere->WebStyle()->Add(QStringLiteral("Blue"));
    auto* controller = new TStyleController(&f.form);
    controller->SetName(QStringLiteral("Blue"));
    controller->SetQRWebColor(QStringLiteral("#0000FF"));
    TStyleController::Settings s;
    s.BorderStyle = b_dashed;
    s.CornerRadius = 7;
    s.Alignment = taCenter;
    controller->Set(s);
    TFont font;
    // Name and colour differ from what the label should have by itself, so their arrival can be
    // seen. Size 30 is there to be ignored: a controller's font leaves each label its own size.
    font.SetName(QStringLiteral("IPAGothic"));
    font.SetSize(30);
    font.SetColor(clRed);
    controller->SetFont(&font);

    EXPECT_EQ(blue->Color(), RGB(0, 0, 0xFF));
    EXPECT_EQ(blue->QRWebColor(), QStringLiteral("#0000FF"));
    EXPECT_FALSE(blue->CaptionIsHtml);
    EXPECT_EQ(blue->Border.BorderStyle, b_dashed);
    EXPECT_EQ(blue->CornerRadius, 7);
    EXPECT_EQ(blue->Alignment(), taCenter);
    EXPECT_EQ(blue->Font()->Name(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(blue->Font()->Color(), clRed);
    EXPECT_NE(blue->Font()->Size(), 30) << "the size is not taken";
    for (TQRWebLabel* untouched : {other, elsewhere}) {
        EXPECT_EQ(untouched->QRWebColor(), QStringLiteral("#FFFFFF"));
        EXPECT_EQ(untouched->Border.BorderStyle, b_none);
    }
}

TEST(WebControls, AMenuListsItsOptionsAndSubMenusAtPrepare)
{
    WebForm f;
    auto* main = f.add<TQRWebMenu>("Main");
    auto* sub = f.add<TQRWebMenu>("Sub");
    // Naming a parent is what puts a control in that menu's options; with MenuMode set to subMenu
    // it also appears in SubMenus. That is why "Sub" is found in both lists of Main.
    sub->SetParentMenu(QStringLiteral("Main"));
    sub->MenuMode = subMenu;
    f.add<TQRWebMenuOption>("Open")->SetParentMenu(QStringLiteral("Main"));
    f.add<TQRWebMenuOption>("Deep")->SetParentMenu(QStringLiteral("Sub"));
    auto* stray = f.add<TQRWebMenuOption>("Stray");
    stray->SetParentMenu(QStringLiteral("Open"));
    EXPECT_EQ(stray->ParentMenu(), QString()) << "an option is no menu";
    // The lists are read only after Prepare has run on each menu. They hold direct children only,
    // so "Deep" is missing from Main, and each name is followed by a comma, the last one too,
    // which makes a list without entries an empty string.
    main->Prepare();
    sub->Prepare();
    EXPECT_EQ(main->MenuOptions, QStringLiteral("Sub,Open,"));
    EXPECT_EQ(main->SubMenus, QStringLiteral("Sub,"));
    EXPECT_EQ(sub->MenuOptions, QStringLiteral("Deep,"));
    EXPECT_EQ(sub->SubMenus, QString());
}

TEST(WebControls, TheDesignFaceShowsOnlyWhileDesigning)
{
    WebForm f;
    auto* label = f.add<TQRWebLabel>("Face", 10, 10, 30, 10);
    label->SetQRWebColor(QStringLiteral("#00FF00"));
    label->SetCaption(QStringLiteral("Hello"));
    auto* frame = f.add<TQRReportFrame>("Box", 10, 30, 30, 20);
    frame->Border.BorderColor = clRed;
    // Paints a control onto a background colour that neither control uses, so a pixel still in
    // that colour was not painted. The painter is ended before the image is returned, since a
    // QImage must not be handed on while it is being painted.
    auto render = [](TCustomControl* c) {
        QImage image(c->Width(), c->Height(), QImage::Format_RGB32);
        image.fill(QColor(0x12, 0x34, 0x56));
        QPainter painter(&image);
        c->PaintTo(&painter);
        painter.end();
        return image;
    };
    const QImage idle = render(label);
    EXPECT_EQ(idle.pixel(idle.width() / 2, 2), QColor(0x12, 0x34, 0x56).rgb()) << "nothing drawn outside the designer";
    label->SetDesigning(true);
    frame->SetDesigning(true);
    const QImage face = render(label);
    // The point lies two pixels in from the bottom right corner, away from the caption, so the
    // background colour is read and not a letter. For the frame the outermost left column is read
    // at half height, where the border runs.
    EXPECT_EQ(face.pixel(face.width() - 2, face.height() - 2), QColor(0, 255, 0).rgb()) << "the background";
    const QImage box = render(frame);
    EXPECT_EQ(box.pixel(0, box.height() / 2), QColor(255, 0, 0).rgb()) << "the border pen";
}

TEST(WebControls, AWebFormWritesAnElementForEveryFamily)
{

    // The elements are checked as a real browser builds them, so without one the test is skipped
    // before anything is exported.
    if (htmltest::Tool(QStringLiteral("chromium-headless-shell")).isEmpty())
        GTEST_SKIP() << "chromium-headless-shell is missing: install the package chromium-headless-shell";
    WebForm f;
    // The caption holds markup characters and CaptionIsHtml is left alone, so the browser must
    // show them as text, with the blanks as no-break spaces. "Markup" below is the opposite case:
    // its tags take effect and only "it" remains as text.
    auto* label = f.add<TQRWebLabel>("Title", 10, 5, 60, 8);
    label->SetCaption(QStringLiteral("A <b> & \"c\""));
    label->RoundedCorners = true;
    label->CornerRadius = 2;
    label->Border.BorderStyle = b_solid;
    label->Border.BorderPixelWidth = 2;
    auto* html = f.add<TQRWebLabel>("Markup", 80, 5, 60, 8);
    html->SetCaption(QStringLiteral("<i>it</i>"));
    html->CaptionIsHtml = true;
    auto* frame = f.add<TQRReportFrame>("Content", 10, 60, 120, 60);
    frame->RoundedCorners = true;
    auto* button = f.add<TQRWebButton>("Fetch", 10, 20, 25, 8);
    button->SetCaption(QStringLiteral("Fetch"));
    // The blank and the brackets must come out percent-encoded, because in CSS a bracket would end
    // an unquoted url() early.
    button->URLUpImage = QStringLiteral("up (1).png");
    auto* plain = f.add<TQRWebButton>("Plain", 40, 20, 25, 8);
    plain->UseHTMLButton = true;
    auto* list = f.add<TQRWebDropList>("Choice", 70, 20, 25, 8);
    list->Items()->Add(QStringLiteral("One"));
    // Items are numbered from 0 in their element ids, so this one is "Choicei1". Its angle
    // brackets must reach the page as text and not as a tag.
    list->Items()->Add(QStringLiteral("<Two>"));
    auto* empty = f.add<TQRWebDropList>("Empty", 100, 20, 25, 8);
    (void)empty;
    auto* clock = f.add<TQRWebData>("Clock", 130, 20, 25, 8);
    clock->UpdateInterval = 2;
    auto* menu = f.add<TQRWebMenu>("Menu", 10, 35, 25, 8);
    auto* option = f.add<TQRWebMenuOption>("Item", 10, 45, 25, 8);
    option->SetParentMenu(QStringLiteral("Menu"));
    auto* drop = f.add<TQRDropDown>("Drop", 40, 35, 25, 8);
    drop->DropHeight = 50;
    auto* input = f.add<TQRWebInput>("Query", 70, 35, 25, 8);
    input->InitialValue = QStringLiteral("say \"hi\"");
    auto* tick = f.add<TQRWebCheckBox>("Tick", 100, 35, 25, 8);
    tick->Text = QStringLiteral("a<b");
    auto* text = f.add<TQRWebCheckBox>("Toggle", 130, 35, 25, 8);
    // In this style the box is written as a DIV showing its text instead of an INPUT. "Tick" keeps
    // the INPUT and gets a second element, "TickText", for its label.
    text->CheckBoxStyle = cbText;
    text->CheckedText = QStringLiteral("on & off");
    auto* canvas = f.add<TQRWebCanvas>("Paper", 140, 60, 30, 30);
    auto* splitter = f.add<TQRWebSplitter>("Bar", 10, 125, 120, 3);
    splitter->ActionMode = marker;
    auto* closed = f.add<TQRWebSplitter>("Fold", 10, 130, 120, 3);
    closed->ActionMode = click;
    closed->InitialState = isClosed;
    f.add<TQRWebFinder>("Finder", 140, 100, 10, 10);
    (void)menu;
    (void)input;
    (void)canvas;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("form.htm"));
    // Has to stand before the export, which raises a box for the drop list without items. Exactly
    // one box is expected, so a warning about any other control fails the test.
    TMessageBoxScript boxes;
    f.exportWeb(file);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text, QStringLiteral("Warning : Empty has no items.")) << "and the export went on";
    // The export changes the control itself: a radius of 2 becomes 5 and stays so, and a second
    // export would start from 5.
    EXPECT_EQ(label->CornerRadius, 5) << "the radius is raised for good";

    const htmltest::BrowserRun run = htmltest::LoadPages({file}, dir.path());
    ASSERT_TRUE(run.ran);
    ASSERT_EQ(run.pages.size(), 1) << run.dom.toStdString();
    const QJsonObject page = run.pages[0].toObject();
    // A null text means that the text is not compared, whereas the single blank given for
    // "Content" is a real expectation. One control can have several rows, such as "Drop" and
    // "DropCont".
    const struct {
        const char* id;
        const char* tag;
        const char* cont;
        QString text;
    } expected[] = {
        {"Title", "DIV", "TQRWebLabel", QStringLiteral("A\u00A0<b>\u00A0&\u00A0\"c\"")},
        {"Markup", "DIV", "TQRWebLabel", QStringLiteral("it")},
        {"Content", "DIV", "TQRReportFrame", QStringLiteral(" ")},
        {"Fetch", "DIV", "TQRWebButton", QStringLiteral("Fetch")},
        {"Plain", "BUTTON", "TQRWebButton", QString()},
        {"Choice", "DIV", "TQRWebDropList", QString()},
        {"Choicei1", "DIV", "", QStringLiteral("<Two>")},
        {"Clock", "DIV", "TQRWebData", QString()},
        {"Menu", "DIV", "TQRWebMenu", QString()},
        {"Item", "DIV", "TQRWebMenuOption", QString()},
        {"Drop", "DIV", "TQRDropDown", QString()},
        {"DropCont", "DIV", "TQRDropDown", QString()},
        {"Query", "INPUT", "TQRWebInput", QString()},
        {"Tick", "INPUT", "TQRWebCheckBox", QString()},
        {"TickText", "DIV", "", QStringLiteral("a<b")},
        {"Toggle", "DIV", "", QStringLiteral("on & off")},
        {"Paper", "CANVAS", "", QString()},
        {"Bar", "DIV", "", QString()},
        {"Fold", "DIV", "TQRWebSplitter", QString()},
    };
    for (const auto& e : expected) {
        const QJsonObject el = element(page, QString::fromLatin1(e.id));
        // This has to stop the test, since the checks after it would otherwise compare fields of
        // an empty object.
        ASSERT_FALSE(el.isEmpty()) << e.id;
        EXPECT_EQ(el[QStringLiteral("tag")].toString(), QString::fromLatin1(e.tag)) << e.id;
        EXPECT_EQ(el[QStringLiteral("cls")].toString(), QStringLiteral("qrcontrol")) << e.id;
        EXPECT_EQ(el[QStringLiteral("cont")].toString(), QString::fromLatin1(e.cont)) << e.id;
        if (!e.text.isNull()) {
            EXPECT_EQ(el[QStringLiteral("text")].toString(), e.text) << e.id;
        }
    }
    // Latin-1 turns each byte into one character, so the ASCII fragments searched for below are
    // found whatever other bytes the file holds.
    const QString written = QString::fromLatin1(testsupport::readFile(file));
    EXPECT_TRUE(written.contains(QStringLiteral("value=\"say &quot;hi&quot;\"")));
    EXPECT_TRUE(written.contains(QStringLiteral("background:url(up%20%281%29.png);")));
    // Shows what the export makes of the label's settings: the border width of 2 is written as 8px
    // and the corner radius of 2 as 5px.
    EXPECT_TRUE(written.contains(QStringLiteral("#Title{position: relative;border: 8px solid #666;\t-webkit-border-radius: 5px;")));
    EXPECT_TRUE(written.contains(QStringLiteral("   FoldClick();"))) << "a closed splitter is clicked at load";
    // UpdateInterval is in seconds and setInterval counts milliseconds, so 2 becomes 2000.
    EXPECT_TRUE(written.contains(QStringLiteral("setInterval( \"ClocksetData()\",2000);")));
    EXPECT_LT(written.indexOf(QStringLiteral("function formLoaded(){")), written.indexOf(QStringLiteral("\r\n</script>")));
}

TEST(WebControls, PrintedOnPaperTheyLeaveNoTrace)
{
    WebForm f;
    // The three controls carry the same words, two as a caption and one as an initial value, so
    // one search of the text file covers them all.
    f.add<TQRWebLabel>("Label")->SetCaption(QStringLiteral("web only"));
    f.add<TQRWebButton>("Button")->SetCaption(QStringLiteral("web only"));
    f.add<TQRWebInput>("Input")->InitialValue = QStringLiteral("web only");
    QTemporaryDir dir;
    TQRAsciiExportFilter text(dir.filePath(QStringLiteral("paper.txt")));
    f.report->ExportToFilter(&text);
    EXPECT_FALSE(testsupport::readFile(dir.filePath(QStringLiteral("paper.txt"))).contains("web only"));
    // An HTML document that is no web form still gets the elements.
    TQRGHTMLDocumentFilter html(dir.filePath(QStringLiteral("doc.htm")));
    // The same report is exported again, this time to HTML through the ordinary ExportToFilter and
    // not ExportWebForm, so here the kind of filter decides whether the controls appear.
    f.report->ExportToFilter(&html);
    EXPECT_TRUE(testsupport::readFile(dir.filePath(QStringLiteral("doc.htm"))).contains("<DIV ID=\"Label\""));
}
