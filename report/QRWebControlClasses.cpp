/*
 * Registers the web controls by class name and ties each published property name to a small
 * function that writes it into a control. One public function runs four private helpers, one per
 * group of controls; each names a class's parent and then chains its properties. The enumeration
 * tables turn stored names into values and are shared by the controls that use the same type.
 * Border and cursor settings go through one template, and the style controller's plain settings
 * through another, which replaces its whole settings record at each change.
 */
#include "QRFormClasses.h"

#include "QRWebControls.h"
#include "QRWebFrames.h"
#include "QRWebScriptControls.h"

#include "platform/gui/ClassRegistry.h"

namespace {

// The stored value names of the web enumerations: the names the CSS and script tables use.
const std::vector<std::pair<const char*, TWebCursors>> webCursors = {
    {"default", wc_default}, {"auto", wc_auto}, {"crosshair", wc_crosshair}, {"e_resize", wc_e_resize},
    {"grab", wc_grab}, {"help", wc_help}, {"move", wc_move}, {"n_resize", wc_n_resize}, {"ne_resize", wc_ne_resize},
    {"nw_resize", wc_nw_resize}, {"pointer", wc_pointer}, {"progress", wc_progress}, {"s_resize", wc_s_resize},
    {"se_resize", wc_se_resize}, {"sw_resize", wc_sw_resize}, {"text", wc_text}, {"w_resize", wc_w_resize},
    {"wait", wc_wait}, {"not_allowed", wc_not_allowed}, {"no_drop", wc_no_drop}};
// Here the stored names equal the enumerators, prefix included, whereas the cursor table above
// drops its prefix: "b_solid" gives b_solid, but "wait" gives wc_wait. Keep both spellings as they
// are, since stored names are matched as text and a renamed entry no longer fits what was stored
// before.
const std::vector<std::pair<const char*, TQRWebBorderStyles>> borderStyles = {
    {"b_none", b_none}, {"b_hidden", b_hidden}, {"b_dotted", b_dotted}, {"b_dashed", b_dashed},
    {"b_solid", b_solid}, {"b_double", b_double}, {"b_groove", b_groove}, {"b_ridge", b_ridge},
    {"b_inset", b_inset}, {"b_outset", b_outset}, {"b_initial", b_initial}, {"b_inherit", b_inherit}};
// These named widths feed BorderWidth, while BorderPixelWidth is a separate number; publishing one
// leaves the other untouched.
const std::vector<std::pair<const char*, TQRWebBorderWidths>> borderWidths = {
    {"b_thin", b_thin}, {"b_medium", b_medium}, {"b_thick", b_thick}};
// The names drop the "ba" prefix and start in lower case, so "inWindow" gives baInWindow and
// "testEcho" gives baTestEcho. A new action needs an entry here before it can be stored by name.
const std::vector<std::pair<const char*, TQRButtonAction>> buttonActions = {
    {"null", baNull}, {"get", baGet}, {"post", baPost}, {"inWindow", baInWindow}, {"first", baFirst},
    {"prev", baPrev}, {"next", baNext}, {"last", baLast}, {"zoom", baZoom}, {"scripted", baScripted},
    {"testEcho", baTestEcho}};
// Used by both the web check box and the web finder, so a style added here becomes a stored name
// for each of them.
const std::vector<std::pair<const char*, TQRCheckBoxStyle>> checkBoxStyles = {
    {"cbHtml", cbHtml}, {"cbText", cbText}, {"cbImage", cbImage}};

// The border and cursor settings, published alike by every control that has them.
template <class C>
void publishBorder(PublishedProperties<C>& props)
{
    // The control type must have a public Border member with these five fields, or the template
    // does not compile for it. The word "template" before Enum is required because the type of
    // props depends on C; without it the compiler reads the angle bracket as a comparison. The
    // parameter is a non-const reference, so callers pass a named variable and not a temporary.
    props.template Enum<TWebCursors>("WebCursor", webCursors, [](C* c, TWebCursors v) { c->Border.WebCursor = v; })
        .template Enum<TQRWebBorderStyles>("BorderStyle", borderStyles,
                                           [](C* c, TQRWebBorderStyles v) { c->Border.BorderStyle = v; })
        .Color("BorderColor", [](C* c, TColor v) { c->Border.BorderColor = v; })
        .template Enum<TQRWebBorderWidths>("BorderWidth", borderWidths,
                                           [](C* c, TQRWebBorderWidths v) { c->Border.BorderWidth = v; })
        .Int("BorderPixelWidth", [](C* c, int v) { c->Border.BorderPixelWidth = v; });
}

// Registers the web label and the controls built on it. Parents come before the classes that name
// them: the label before the drop list, data, button and drop-down, and the button before the menu
// and menu option. Keep that order when adding a class.
void registerLabels()
{
    auto label = RegisterComponentClass<TQRWebLabel>("TQRWebLabel", "TQRLabel");
    // The two colour texts carry a second function that reads the current value back, and they are
    // written through setters; the flags and the corner radius go straight into public fields.
    // WebStyle has no setter at all: its function returns the label's own string list, to be
    // filled in place.
    label.Str("QRWebColor", [](TQRWebLabel* l, const UnicodeString& v) { l->SetQRWebColor(v); },
              [](TQRWebLabel* l) { return l->QRWebColor(); })
        .Str("QRWebFlashColor", [](TQRWebLabel* l, const UnicodeString& v) { l->SetQRWebFlashColor(v); },
             [](TQRWebLabel* l) { return l->QRWebFlashColor(); })
        .Bool("CaptionIsHtml", [](TQRWebLabel* l, bool v) { l->CaptionIsHtml = v; })
        .Object("WebStyle", "TStrings", [](TQRWebLabel* l) { return l->WebStyle(); })
        .Bool("RoundedCorners", [](TQRWebLabel* l, bool v) { l->RoundedCorners = v; })
        .Bool("UseShadow", [](TQRWebLabel* l, bool v) { l->UseShadow = v; })
        .Int("CornerRadius", [](TQRWebLabel* l, int v) { l->CornerRadius = v; });
    // Border settings are published on the label itself; the classes below that name it as parent
    // do not list them again.
    publishBorder(label);

    // Items hands out the control's own list, while Text is a separate string: writing one does
    // not change the other here.
    RegisterComponentClass<TQRWebDropList>("TQRWebDropList", "TQRWebLabel")
        .Object("Items", "TStrings", [](TQRWebDropList* d) { return d->Items(); })
        .Str("Text", [](TQRWebDropList* d, const UnicodeString& v) { d->Text = v; })
        .Color("ContentFlashColor", [](TQRWebDropList* d, TColor v) { d->ContentFlashColor = v; });

    // The names match the enumerators exactly, so "wTimehhmm" gives wTimehhmm. The table is
    // written in place because no other control here uses this type. UpdateInterval is stored as
    // given, with no lower limit applied at this point.
    RegisterComponentClass<TQRWebData>("TQRWebData", "TQRWebLabel")
        .Enum<TQRWebDataType>("DataType",
                              {{"wShortDate", wShortDate}, {"wLongDate", wLongDate}, {"wFullDateTime", wFullDateTime},
                               {"wTimehhmm", wTimehhmm}, {"wTimehhmmss", wTimehhmmss}, {"wDay", wDay},
                               {"wMonth", wMonth}, {"wLocale", wLocale}},
                              [](TQRWebData* d, TQRWebDataType v) { d->DataType = v; })
        .Int("UpdateInterval", [](TQRWebData* d, int v) { d->UpdateInterval = v; });

    // The four properties that name other controls (DisplayControl, WebStatusLabel, WebPageLabel
    // and WebInputName) go through setters, so whatever those setters do also happens on loading.
    // The others write public fields directly or, for ClickScript, hand out the list itself.
    // Nothing here checks ranges: a ReportWindowWidth of -5 is stored as -5.
    RegisterComponentClass<TQRWebButton>("TQRWebButton", "TQRWebLabel")
        .Object("ClickScript", "TStrings", [](TQRWebButton* b) { return b->ClickScript(); })
        .Color("FlashColor", [](TQRWebButton* b, TColor v) { b->FlashColor = v; })
        .Enum<TQRButtonDrawType>("DrawType", {{"standard", dtStandard}, {"canvas", dtCanvas}},
                                 [](TQRWebButton* b, TQRButtonDrawType v) { b->DrawType = v; })
        .Bool("UseHTMLButton", [](TQRWebButton* b, bool v) { b->UseHTMLButton = v; })
        .Str("DisplayControl", [](TQRWebButton* b, const UnicodeString& v) { b->SetDisplayControl(v); })
        .Str("WebStatusLabel", [](TQRWebButton* b, const UnicodeString& v) { b->SetWebStatusLabel(v); })
        .Str("WebPageLabel", [](TQRWebButton* b, const UnicodeString& v) { b->SetWebPageLabel(v); })
        .Str("WebInputName", [](TQRWebButton* b, const UnicodeString& v) { b->SetWebInputName(v); })
        .Str("URLUpImage", [](TQRWebButton* b, const UnicodeString& v) { b->URLUpImage = v; })
        .Str("URLOverImage", [](TQRWebButton* b, const UnicodeString& v) { b->URLOverImage = v; })
        .Str("WebStatusMessage", [](TQRWebButton* b, const UnicodeString& v) { b->WebStatusMessage = v; })
        .Enum<TQRButtonAction>("ButtonAction", buttonActions, [](TQRWebButton* b, TQRButtonAction v) { b->ButtonAction = v; })
        .Str("Text", [](TQRWebButton* b, const UnicodeString& v) { b->Text = v; })
        .Str("RequestURL", [](TQRWebButton* b, const UnicodeString& v) { b->RequestURL = v; })
        .Int("ReportWindowLeft", [](TQRWebButton* b, int v) { b->ReportWindowLeft = v; })
        .Int("ReportWindowTop", [](TQRWebButton* b, int v) { b->ReportWindowTop = v; })
        .Int("ReportWindowWidth", [](TQRWebButton* b, int v) { b->ReportWindowWidth = v; })
        .Int("ReportWindowHeight", [](TQRWebButton* b, int v) { b->ReportWindowHeight = v; });

    // The menu stands two steps from the label, through the button, so it lists only what is its
    // own. ParentMenu is passed on as text, not as a pointer; the function here looks nothing up,
    // so the named menu need not exist yet for this step itself.
    RegisterComponentClass<TQRWebMenu>("TQRWebMenu", "TQRWebButton")
        .Str("ParentMenu", [](TQRWebMenu* m, const UnicodeString& v) { m->SetParentMenu(v); })
        .Enum<TQRWebMenuMode>("MenuMode", {{"mainMenu", mainMenu}, {"subMenu", subMenu}},
                              [](TQRWebMenu* m, TQRWebMenuMode v) { m->MenuMode = v; })
        .Bool("InheritParentStyle", [](TQRWebMenu* m, bool v) { m->InheritParentStyle = v; })
        .Int("ExpansionPercent", [](TQRWebMenu* m, int v) { m->ExpansionPercent = v; })
        .Bool("DropOnRollover", [](TQRWebMenu* m, bool v) { m->DropOnRollover = v; })
        .Bool("ExpandOnClick", [](TQRWebMenu* m, bool v) { m->ExpandOnClick = v; });

    // The parent is the button and not the menu, so ParentMenu and InheritParentStyle are repeated
    // here with this class's own type. A change to how either is stored has to be made in both
    // registrations.
    RegisterComponentClass<TQRWebMenuOption>("TQRWebMenuOption", "TQRWebButton")
        .Str("ParentMenu", [](TQRWebMenuOption* m, const UnicodeString& v) { m->SetParentMenu(v); })
        .Bool("InheritParentStyle", [](TQRWebMenuOption* m, bool v) { m->InheritParentStyle = v; });

    // FlashColor is listed here as well as on the button, because this control comes from the
    // label, which does not publish it. The load method names equal their enumerators, including
    // "lm_none" for the case without loading.
    RegisterComponentClass<TQRDropDown>("TQRDropDown", "TQRWebLabel")
        .Int("DropHeight", [](TQRDropDown* d, int v) { d->DropHeight = v; })
        .Str("HTMLClosed", [](TQRDropDown* d, const UnicodeString& v) { d->HTMLClosed = v; })
        .Str("HTMLOpen", [](TQRDropDown* d, const UnicodeString& v) { d->HTMLOpen = v; })
        .Str("URLDropdownContent", [](TQRDropDown* d, const UnicodeString& v) { d->URLDropdownContent = v; })
        .Bool("DropScrolled", [](TQRDropDown* d, bool v) { d->DropScrolled = v; })
        .Color("FlashColor", [](TQRDropDown* d, TColor v) { d->FlashColor = v; })
        .Enum<TLoadContentMethod>("DropDownLoadMethod",
                                  {{"lm_text", lm_text}, {"lm_get", lm_get}, {"lm_fromFile", lm_fromFile}, {"lm_none", lm_none}},
                                  [](TQRDropDown* d, TLoadContentMethod v) { d->DropDownLoadMethod = v; });
}

// Registers the report frame, the input controls, the canvas, the splitter and the image. Their
// parents are all registered elsewhere, so the blocks here do not depend on each other's order
// through a parent name. Those that publish a border keep the registration in a variable first, as
// publishBorder needs one.
void registerFramesAndInputs()
{
    auto frame = RegisterComponentClass<TQRReportFrame>("TQRReportFrame", "TQRPrintable");
    // The corner and shadow settings repeat the label's names because a frame comes from
    // TQRPrintable and inherits nothing from the web label. WebStyle is held by value here, so its
    // address is returned; the pointer is good only as long as the frame lives.
    frame.Bool("RoundedCorners", [](TQRReportFrame* f, bool v) { f->RoundedCorners = v; })
        .Bool("UseShadow", [](TQRReportFrame* f, bool v) { f->UseShadow = v; })
        .Int("CornerRadius", [](TQRReportFrame* f, int v) { f->CornerRadius = v; })
        .Int("MinimumWidth", [](TQRReportFrame* f, int v) { f->MinimumWidth = v; })
        .Int("MinimumHeight", [](TQRReportFrame* f, int v) { f->MinimumHeight = v; })
        .Str("RequestURL", [](TQRReportFrame* f, const UnicodeString& v) { f->RequestURL = v; })
        .Str("IndexKeyname", [](TQRReportFrame* f, const UnicodeString& v) { f->IndexKeyname = v; })
        .Str("ContentFrame", [](TQRReportFrame* f, const UnicodeString& v) { f->ContentFrame = v; })
        .Bool("AutoLoad", [](TQRReportFrame* f, bool v) { f->AutoLoad = v; })
        .Object("WebStyle", "TStrings", [](TQRReportFrame* f) { return &f->WebStyle; })
        .Enum<TQRFrameMode>("FrameMode", {{"asNormal", asNormal}, {"subForm", subForm}},
                            [](TQRReportFrame* f, TQRFrameMode v) { f->FrameMode = v; });
    publishBorder(frame);

    auto input = RegisterComponentClass<TQRWebInput>("TQRWebInput", "TQRPrintable");
    // InitialValue is the only property of its own; the border settings follow from the shared
    // template.
    input.Str("InitialValue", [](TQRWebInput* i, const UnicodeString& v) { i->InitialValue = v; });
    publishBorder(input);

    auto check = RegisterComponentClass<TQRWebCheckBox>("TQRWebCheckBox", "TQRPCheckBox");
    // The checked and unchecked pictures and the checked text are independent strings. Setting
    // CheckBoxStyle only stores the choice and clears none of them, so values for a style not
    // chosen are kept.
    check.Enum<TQRCheckBoxStyle>("CheckBoxStyle", checkBoxStyles, [](TQRWebCheckBox* c, TQRCheckBoxStyle v) { c->CheckBoxStyle = v; })
        .Int("LeftMargin", [](TQRWebCheckBox* c, int v) { c->LeftMargin = v; })
        .Int("TopMargin", [](TQRWebCheckBox* c, int v) { c->TopMargin = v; })
        .Str("Text", [](TQRWebCheckBox* c, const UnicodeString& v) { c->Text = v; })
        .Str("CheckedText", [](TQRWebCheckBox* c, const UnicodeString& v) { c->CheckedText = v; })
        .Str("URLCheckedImage", [](TQRWebCheckBox* c, const UnicodeString& v) { c->URLCheckedImage = v; })
        .Str("URLUnCheckedImage", [](TQRWebCheckBox* c, const UnicodeString& v) { c->URLUnCheckedImage = v; })
        .Str("DesignBMPFile", [](TQRWebCheckBox* c, const UnicodeString& v) { c->DesignBMPFile = v; });
    publishBorder(check);

    auto canvas = RegisterComponentClass<TQRWebCanvas>("TQRWebCanvas", "TQRPrintable");
    // The drawing code is a string list owned by the canvas and filled in place, so there is no
    // setter that would see the lines arrive.
    canvas.Object("RenderCode", "TStrings", [](TQRWebCanvas* c) { return c->RenderCode(); });
    publishBorder(canvas);

    auto splitter = RegisterComponentClass<TQRWebSplitter>("TQRWebSplitter", "TQRShape");
    // PositionMin and PositionMax are written separately and never compared here, so a stored pair
    // with the minimum above the maximum is taken as it stands. TopSplitterName, QRWebColor and
    // WebStatusLabel go through setters; the frame names on either side are plain fields.
    splitter.Int("PositionMax", [](TQRWebSplitter* s, int v) { s->PositionMax = v; })
        .Int("PositionMin", [](TQRWebSplitter* s, int v) { s->PositionMin = v; })
        .Enum<TQRWebSplitterAction>("ActionMode",
                                    {{"marker", marker}, {"toSplitter", toSplitter}, {"drag", drag}, {"click", click}},
                                    [](TQRWebSplitter* s, TQRWebSplitterAction v) { s->ActionMode = v; })
        .Str("TopSplitterName", [](TQRWebSplitter* s, const UnicodeString& v) { s->SetTopSplitterName(v); })
        .Str("LeftFrame", [](TQRWebSplitter* s, const UnicodeString& v) { s->LeftFrame = v; })
        .Str("RightFrame", [](TQRWebSplitter* s, const UnicodeString& v) { s->RightFrame = v; })
        .Str("Text", [](TQRWebSplitter* s, const UnicodeString& v) { s->Text = v; })
        .Str("QRWebColor", [](TQRWebSplitter* s, const UnicodeString& v) { s->SetQRWebColor(v); },
             [](TQRWebSplitter* s) { return s->QRWebColor(); })
        .Str("TextClosed", [](TQRWebSplitter* s, const UnicodeString& v) { s->TextClosed = v; })
        .Color("FlashColor", [](TQRWebSplitter* s, TColor v) { s->FlashColor = v; })
        .Str("WebStatusMessage", [](TQRWebSplitter* s, const UnicodeString& v) { s->WebStatusMessage = v; })
        .Str("WebStatusLabel", [](TQRWebSplitter* s, const UnicodeString& v) { s->SetWebStatusLabel(v); })
        .Enum<TQRWebSplitterInitState>("InitialState", {{"isOpen", isOpen}, {"isClosed", isClosed}},
                                       [](TQRWebSplitter* s, TQRWebSplitterInitState v) { s->InitialState = v; })
        .Enum<TSplitterDirection>("Direction", {{"UpDown", UpDown}, {"LeftRight", LeftRight}},
                                  [](TQRWebSplitter* s, TSplitterDirection v) { s->Direction = v; })
        // The splitter's alignment places its text.
        .Enum<TAlignment>("Alignment", AlignmentNames, [](TQRWebSplitter* s, TAlignment v) { s->TextAlignment = v; });
    publishBorder(splitter);

    // Adds no properties of its own, so the returned registration is dropped; the call still makes
    // the class known by name.
    RegisterComponentClass<TQRWebImage>("TQRWebImage", "TQRImage");
}

// Registers the controls that work with other controls on the report, such as frames, buttons,
// inputs and labels. Those partners are stored as names and handed over as text, mostly through
// setters. All six classes name TQRPrintable as parent, and none publishes the shared border
// settings.
void registerScriptControls()
{
    // Each of the eight partner names has its own setter. The check box style and the message are
    // plain fields, and the style uses the same table as the web check box.
    RegisterComponentClass<TQRWebFinder>("TQRWebFinder", "TQRPrintable")
        .Enum<TQRCheckBoxStyle>("CheckBoxStyle", checkBoxStyles, [](TQRWebFinder* f, TQRCheckBoxStyle v) { f->CheckBoxStyle = v; })
        .Str("NoTextErrorMsg", [](TQRWebFinder* f, const UnicodeString& v) { f->NoTextErrorMsg = v; })
        .Str("TargetFrame", [](TQRWebFinder* f, const UnicodeString& v) { f->SetTargetFrame(v); })
        .Str("SearchButton", [](TQRWebFinder* f, const UnicodeString& v) { f->SetSearchButton(v); })
        .Str("NextButton", [](TQRWebFinder* f, const UnicodeString& v) { f->SetNextButton(v); })
        .Str("SearchCaseCheck", [](TQRWebFinder* f, const UnicodeString& v) { f->SetSearchCaseCheck(v); })
        .Str("SearchJumpCheck", [](TQRWebFinder* f, const UnicodeString& v) { f->SetSearchJumpCheck(v); })
        .Str("SearchWordCheck", [](TQRWebFinder* f, const UnicodeString& v) { f->SetSearchWordCheck(v); })
        .Str("SearchInput", [](TQRWebFinder* f, const UnicodeString& v) { f->SetSearchInput(v); })
        .Str("SearchLabel", [](TQRWebFinder* f, const UnicodeString& v) { f->SetSearchLabel(v); });

    // IndexControl is written directly to its field, while the other three names go through
    // setters; moving it behind a setter later needs a change only in this function.
    RegisterComponentClass<TQRWebIndex>("TQRWebIndex", "TQRPrintable")
        .Str("ContentFrame", [](TQRWebIndex* i, const UnicodeString& v) { i->SetContentFrame(v); })
        .Str("IndexFrame", [](TQRWebIndex* i, const UnicodeString& v) { i->SetIndexFrame(v); })
        .Str("IndexButton", [](TQRWebIndex* i, const UnicodeString& v) { i->SetIndexButton(v); })
        .Str("IndexControl", [](TQRWebIndex* i, const UnicodeString& v) { i->IndexControl = v; });

    // All five properties name partner controls and are passed through setters, so no field is
    // written directly from here.
    RegisterComponentClass<TQRWebPageExtractor>("TQRWebPageExtractor", "TQRPrintable")
        .Str("ContentFrame", [](TQRWebPageExtractor* e, const UnicodeString& v) { e->SetContentFrame(v); })
        .Str("DisplayFrame", [](TQRWebPageExtractor* e, const UnicodeString& v) { e->SetDisplayFrame(v); })
        .Str("SelectButton", [](TQRWebPageExtractor* e, const UnicodeString& v) { e->SetSelectButton(v); })
        .Str("PageInput", [](TQRWebPageExtractor* e, const UnicodeString& v) { e->SetPageInput(v); })
        .Str("PageLabel", [](TQRWebPageExtractor* e, const UnicodeString& v) { e->SetPageLabel(v); });

    // BorderWidth is a plain number here, unlike the property of the same name in publishBorder,
    // which takes names such as "b_thin". That is one reason the shared border template cannot
    // simply be applied to this class. The first four properties go through setters; the field
    // names, totals, colours and sizes are stored unchecked.
    RegisterComponentClass<TQRWebCrossTab>("TQRWebCrossTab", "TQRPrintable")
        .Str("DataFieldInput", [](TQRWebCrossTab* x, const UnicodeString& v) { x->SetDataFieldInput(v); })
        .Str("ContentFrame", [](TQRWebCrossTab* x, const UnicodeString& v) { x->SetContentFrame(v); })
        .Str("DisplayFrame", [](TQRWebCrossTab* x, const UnicodeString& v) { x->SetDisplayFrame(v); })
        .Str("XTabButton", [](TQRWebCrossTab* x, const UnicodeString& v) { x->SetXTabButton(v); })
        .Str("RowField", [](TQRWebCrossTab* x, const UnicodeString& v) { x->RowField = v; })
        .Str("ColumnField", [](TQRWebCrossTab* x, const UnicodeString& v) { x->ColumnField = v; })
        .Str("DataVariable", [](TQRWebCrossTab* x, const UnicodeString& v) { x->DataVariable = v; })
        .Str("DisplayTablename", [](TQRWebCrossTab* x, const UnicodeString& v) { x->DisplayTablename = v; })
        .Str("XTabTitle", [](TQRWebCrossTab* x, const UnicodeString& v) { x->XTabTitle = v; })
        .Bool("DoRowTotals", [](TQRWebCrossTab* x, bool v) { x->DoRowTotals = v; })
        .Bool("DoColumnTotals", [](TQRWebCrossTab* x, bool v) { x->DoColumnTotals = v; })
        .Bool("UseDataVarInput", [](TQRWebCrossTab* x, bool v) { x->UseDataVarInput = v; })
        .Color("BorderColor", [](TQRWebCrossTab* x, TColor v) { x->BorderColor = v; })
        .Color("HeadingColor", [](TQRWebCrossTab* x, TColor v) { x->HeadingColor = v; })
        .Color("HeadingBackground", [](TQRWebCrossTab* x, TColor v) { x->HeadingBackground = v; })
        .Color("CellColor", [](TQRWebCrossTab* x, TColor v) { x->CellColor = v; })
        .Color("CellBackground", [](TQRWebCrossTab* x, TColor v) { x->CellBackground = v; })
        .Int("BorderWidth", [](TQRWebCrossTab* x, int v) { x->BorderWidth = v; })
        .Int("FontSize", [](TQRWebCrossTab* x, int v) { x->FontSize = v; })
        .Int("RowHeight", [](TQRWebCrossTab* x, int v) { x->RowHeight = v; })
        .Int("Padding", [](TQRWebCrossTab* x, int v) { x->Padding = v; })
        .Int("TableOffsetX", [](TQRWebCrossTab* x, int v) { x->TableOffsetX = v; })
        .Int("TableOffsetY", [](TQRWebCrossTab* x, int v) { x->TableOffsetY = v; });

    RegisterComponentClass<TQRWebPageSelect>("TQRWebPageSelect", "TQRPrintable")
        .Str("TargetFrame", [](TQRWebPageSelect* p, const UnicodeString& v) { p->SetTargetFrame(v); })
        .Str("PageButton", [](TQRWebPageSelect* p, const UnicodeString& v) { p->SetPageButton(v); })
        .Str("PageInput", [](TQRWebPageSelect* p, const UnicodeString& v) { p->SetPageInput(v); })
        .Str("WebPageLabel", [](TQRWebPageSelect* p, const UnicodeString& v) { p->SetWebPageLabel(v); });

    // The selected tab's colours are texts, not TColor values, and each has a reader beside its
    // setter. InitialTab is stored without comparing it with the number of tabs, and TabButtons
    // arrives as one string whose splitting, if any, is left to the setter.
    RegisterComponentClass<TQRWebTabs>("TQRWebTabs", "TQRPrintable")
        .Str("SelectedColor", [](TQRWebTabs* t, const UnicodeString& v) { t->SetSelectedColor(v); },
             [](TQRWebTabs* t) { return t->SelectedColor(); })
        .Str("SelectedFontColor", [](TQRWebTabs* t, const UnicodeString& v) { t->SetSelectedFontColor(v); },
             [](TQRWebTabs* t) { return t->SelectedFontColor(); })
        .Int("InitialTab", [](TQRWebTabs* t, int v) { t->InitialTab = v; })
        .Str("TabButtons", [](TQRWebTabs* t, const UnicodeString& v) { t->SetTabButtons(v); });
}

// A style controller's plain setting, changed through Set so that its labels follow.
template <class V>
std::function<void(TStyleController*, V)> styleSetting(V TStyleController::Settings::*field)
{
    // The member pointer is captured by value, so the returned function stays valid after
    // styleSetting has returned. V follows from the field's type: &S::CornerRadius yields a
    // function taking the number that Int passes, and &S::UseShadow one taking a bool.
    return [field](TStyleController* s, V v) {
        // Works on a copy, because Set takes the whole record. For a CornerRadius of 8, all
        // current values are copied, the radius becomes 8, and the rest go back as they were, so
        // properties may be loaded in any order without one resetting another.
        TStyleController::Settings values = s->Values();
        values.*field = v;
        // Handing the record back is what makes the change take effect; without this call only the
        // local copy would differ.
        s->Set(values);
    };
}

// Registers the style controller, which is a plain component and not a printable control. Its
// general colour and the two web colour texts have setters of their own; the other values, apart
// from the font object, go through styleSetting. A new field in Settings can be published with one
// more line of that kind.
void registerStyleController()
{
    using S = TStyleController::Settings;
    // The enumeration tables are the ones used for the labels' borders and cursors, so a stored
    // name means the same on a controller as on a label. publishBorder cannot serve here, since
    // the values sit in Settings and must pass through Set rather than be written into a Border
    // member.
    RegisterComponentClass<TStyleController>("TStyleController", "TComponent")
        // Where the designer placed the component; nothing reads it.
        .Ignored("Left")
        .Ignored("Top")
        .Color("Color", [](TStyleController* s, TColor v) { s->SetColor(v); })
        .Str("QRWebColor", [](TStyleController* s, const UnicodeString& v) { s->SetQRWebColor(v); },
             [](TStyleController* s) { return s->QRWebColor(); })
        .Str("QRWebFlashColor", [](TStyleController* s, const UnicodeString& v) { s->SetQRWebFlashColor(v); },
             [](TStyleController* s) { return s->QRWebFlashColor(); })
        .Enum<TWebCursors>("WebCursor", webCursors, styleSetting(&S::WebCursor))
        .Enum<TQRWebBorderStyles>("BorderStyle", borderStyles, styleSetting(&S::BorderStyle))
        .Color("BorderColor", styleSetting(&S::BorderColor))
        .Color("FlashColor", styleSetting(&S::FlashColor))
        .Enum<TQRWebBorderWidths>("BorderWidth", borderWidths, styleSetting(&S::BorderWidth))
        .Int("BorderPixelWidth", styleSetting(&S::BorderPixelWidth))
        .Enum<TTextLayout>("VerticalAlignment", TextLayoutNames, styleSetting(&S::VerticalAlignment))
        .Bool("RoundedCorners", styleSetting(&S::RoundedCorners))
        .Bool("UseShadow", styleSetting(&S::UseShadow))
        .Int("CornerRadius", styleSetting(&S::CornerRadius))
        .Enum<TAlignment>("Alignment", AlignmentNames, styleSetting(&S::Alignment))
        .Object("Font", "TFont", [](TStyleController* s) { return s->Font(); });
}

} // namespace

// Call this after static initialisation has finished. The name tables are vectors built at
// start-up, and code run from another source file's static initialiser could find them still
// empty.
void RegisterWebControlClasses()
{
    // No group names a parent class registered by another group, so only the order inside each
    // helper follows from parent links.
    registerLabels();
    registerFramesAndInputs();
    registerScriptControls();
    registerStyleController();
}
