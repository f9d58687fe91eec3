/*
 * Tells the component class registry about the web report controls and the style controller: for
 * each, its stored class name, the name of its parent class, and its properties with the code that
 * writes and reads them. RegisterWebControlClasses is the way in and runs the four group functions
 * in turn. Plain properties are bound straight to a field, while those that need a check or a side
 * effect go through the class's setter. The value tables and the small templates are shared
 * between groups, so a change to one reaches several classes. The tables are vectors filled during
 * static initialisation, so registration has to run after that, not from another file's static
 * initialiser.
 */
#include "report/controls/QRControlClasses.h"

#include "report/controls/QRWebControls.h"
#include "report/controls/QRWebFrames.h"
#include "report/controls/QRWebScriptControls.h"

#include "platform/gui/ClassRegistry.h"

namespace {

// The stored value names of the web enumerations: the names the CSS and script tables use.
const std::vector<std::pair<const char*, TWebCursors>> webCursors = {
    {"default", wc_default}, {"auto", wc_auto}, {"crosshair", wc_crosshair}, {"e_resize", wc_e_resize},
    {"grab", wc_grab}, {"help", wc_help}, {"move", wc_move}, {"n_resize", wc_n_resize}, {"ne_resize", wc_ne_resize},
    {"nw_resize", wc_nw_resize}, {"pointer", wc_pointer}, {"progress", wc_progress}, {"s_resize", wc_s_resize},
    {"se_resize", wc_se_resize}, {"sw_resize", wc_sw_resize}, {"text", wc_text}, {"w_resize", wc_w_resize},
    {"wait", wc_wait}, {"not_allowed", wc_not_allowed}, {"no_drop", wc_no_drop}};
// These names carry the b_ prefix of the enumerators, unlike the bare CSS words in BStyleNames:
// "b_solid" here is "solid" there. Used by publishBorder and by the style controller, so both
// accept the same spellings.
const std::vector<std::pair<const char*, TQRWebBorderStyles>> borderStyles = {
    {"b_none", b_none}, {"b_hidden", b_hidden}, {"b_dotted", b_dotted}, {"b_dashed", b_dashed},
    {"b_solid", b_solid}, {"b_double", b_double}, {"b_groove", b_groove}, {"b_ridge", b_ridge},
    {"b_inset", b_inset}, {"b_outset", b_outset}, {"b_initial", b_initial}, {"b_inherit", b_inherit}};
// Named widths only; a width in pixels is a separate property, BorderPixelWidth, published next to
// this one.
const std::vector<std::pair<const char*, TQRWebBorderWidths>> borderWidths = {
    {"b_thin", b_thin}, {"b_medium", b_medium}, {"b_thick", b_thick}};
// The stored names drop the ba prefix and start in lower case, so "inWindow" stands for
// baInWindow. They are matched as data and cannot be derived from the enumerators; renaming one
// would leave stored values under the old name without an entry.
const std::vector<std::pair<const char*, TQRButtonAction>> buttonActions = {
    {"null", baNull}, {"get", baGet}, {"post", baPost}, {"inWindow", baInWindow}, {"first", baFirst},
    {"prev", baPrev}, {"next", baNext}, {"last", baLast}, {"zoom", baZoom}, {"scripted", baScripted},
    {"testEcho", baTestEcho}};
// Shared by the web check box and the finder, which both publish a CheckBoxStyle property.
const std::vector<std::pair<const char*, TQRCheckBoxStyle>> checkBoxStyles = {
    {"cbHtml", cbHtml}, {"cbText", cbText}, {"cbImage", cbImage}};

// The border and cursor settings, published alike by every control that has them.
template <class C>
void publishBorder(PublishedProperties<C>& props)
{
    // The settings sit one level down, in the control's Border member, so a plain member pointer
    // of C cannot reach them and each one gets a pair of lambdas. The template keyword is needed
    // because the type of props depends on C. C must have a Border with these five fields.
    props.template Enum<TWebCursors>("WebCursor", webCursors, [](C* c, TWebCursors v) { c->Border.WebCursor = v; }, false,
                                     [](C* c) { return c->Border.WebCursor; })
        .template Enum<TQRWebBorderStyles>("BorderStyle", borderStyles,
                                           [](C* c, TQRWebBorderStyles v) { c->Border.BorderStyle = v; }, false,
                                           [](C* c) { return c->Border.BorderStyle; })
        .Color("BorderColor", [](C* c, TColor v) { c->Border.BorderColor = v; }, [](C* c) { return c->Border.BorderColor; })
        .template Enum<TQRWebBorderWidths>("BorderWidth", borderWidths,
                                           [](C* c, TQRWebBorderWidths v) { c->Border.BorderWidth = v; }, false,
                                           [](C* c) { return c->Border.BorderWidth; })
        .Int("BorderPixelWidth", [](C* c, int v) { c->Border.BorderPixelWidth = v; },
             [](C* c) { return c->Border.BorderPixelWidth; });
}

// A string list property whose setter copies the lines it is given.
template <class C>
std::function<void(C*, TObject*)> copyLines(void (C::*setter)(const TStrings*))
{
    // The setter is captured by value, so the returned function stays usable after this call ends.
    // An object that is not a TStrings, or a null one, fails the cast and leaves the control's
    // lines as they were; this also means that the setters, which dereference their argument, are
    // not given a null here.
    return [setter](C* c, TObject* v) {
        if (auto* lines = dynamic_cast<TStrings*>(v))
            (c->*setter)(lines);
    };
}

void registerLabels()
{
    // Kept in a variable because publishBorder takes the builder by non-const reference. The two
    // colours go through their setters, which refuse malformed text and also update the matching
    // TColor; the plain fields are written directly.
    auto label = RegisterComponentClass<TQRWebLabel>("TQRWebLabel", "TQRLabel");
    label.Str("QRWebColor", [](TQRWebLabel* l, const UnicodeString& v) { l->SetQRWebColor(v); },
              [](TQRWebLabel* l) { return l->QRWebColor(); })
        .Str("QRWebFlashColor", [](TQRWebLabel* l, const UnicodeString& v) { l->SetQRWebFlashColor(v); },
             [](TQRWebLabel* l) { return l->QRWebFlashColor(); })
        .BoolField("CaptionIsHtml", &TQRWebLabel::CaptionIsHtml)
        .Object("WebStyle", "TStrings", [](TQRWebLabel* l) { return l->WebStyle(); }, copyLines(&TQRWebLabel::SetWebStyle))
        .BoolField("RoundedCorners", &TQRWebLabel::RoundedCorners)
        .BoolField("UseShadow", &TQRWebLabel::UseShadow)
        .IntField("CornerRadius", &TQRWebLabel::CornerRadius);
    // Done once for TQRWebLabel. The classes below that name it, or a class derived from it, as
    // their parent do not publish the border again.
    publishBorder(label);

    // Items is copied line by line through SetItems, so the list read from storage and the list
    // held by the control stay separate objects. Text and ContentFlashColor are plain fields with
    // no check.
    RegisterComponentClass<TQRWebDropList>("TQRWebDropList", "TQRWebLabel")
        .Object("Items", "TStrings", [](TQRWebDropList* d) { return d->Items(); }, copyLines(&TQRWebDropList::SetItems))
        .StrField("Text", &TQRWebDropList::Text)
        .ColorField("ContentFlashColor", &TQRWebDropList::ContentFlashColor);

    // The table of data types is written in place since no other class uses it. Its names equal
    // the enumerators, so a new kind needs an entry here before it can be stored by name.
    RegisterComponentClass<TQRWebData>("TQRWebData", "TQRWebLabel")
        .EnumField<TQRWebDataType>("DataType",
                                   {{"wShortDate", wShortDate}, {"wLongDate", wLongDate}, {"wFullDateTime", wFullDateTime},
                                    {"wTimehhmm", wTimehhmm}, {"wTimehhmmss", wTimehhmmss}, {"wDay", wDay},
                                    {"wMonth", wMonth}, {"wLocale", wLocale}},
                                   &TQRWebData::DataType)
        .IntField("UpdateInterval", &TQRWebData::UpdateInterval);

    // SetClickScript is inherited from TQRWebLabel, so its member pointer has that class's type;
    // naming TQRWebButton explicitly makes copyLines build a function for the button and not for
    // the label. DisplayControl, WebStatusLabel, WebPageLabel and WebInputName go through setters
    // that look the named controls up on the report, but take the text unchecked while the
    // component is loading, when those controls may not exist yet.
    RegisterComponentClass<TQRWebButton>("TQRWebButton", "TQRWebLabel")
        .Object("ClickScript", "TStrings", [](TQRWebButton* b) { return b->ClickScript(); },
                copyLines<TQRWebButton>(&TQRWebButton::SetClickScript))
        .ColorField("FlashColor", &TQRWebButton::FlashColor)
        .EnumField<TQRButtonDrawType>("DrawType", {{"standard", dtStandard}, {"canvas", dtCanvas}}, &TQRWebButton::DrawType)
        .BoolField("UseHTMLButton", &TQRWebButton::UseHTMLButton)
        .Str("DisplayControl", [](TQRWebButton* b, const UnicodeString& v) { b->SetDisplayControl(v); },
             [](TQRWebButton* b) { return b->DisplayControl(); })
        .Str("WebStatusLabel", [](TQRWebButton* b, const UnicodeString& v) { b->SetWebStatusLabel(v); },
             [](TQRWebButton* b) { return b->WebStatusLabel(); })
        .Str("WebPageLabel", [](TQRWebButton* b, const UnicodeString& v) { b->SetWebPageLabel(v); },
             [](TQRWebButton* b) { return b->WebPageLabel(); })
        .Str("WebInputName", [](TQRWebButton* b, const UnicodeString& v) { b->SetWebInputName(v); },
             [](TQRWebButton* b) { return b->WebInputName(); })
        .StrField("URLUpImage", &TQRWebButton::URLUpImage)
        .StrField("URLOverImage", &TQRWebButton::URLOverImage)
        .StrField("WebStatusMessage", &TQRWebButton::WebStatusMessage)
        .EnumField<TQRButtonAction>("ButtonAction", buttonActions, &TQRWebButton::ButtonAction)
        .StrField("Text", &TQRWebButton::Text)
        .StrField("RequestURL", &TQRWebButton::RequestURL)
        .IntField("ReportWindowLeft", &TQRWebButton::ReportWindowLeft)
        .IntField("ReportWindowTop", &TQRWebButton::ReportWindowTop)
        .IntField("ReportWindowWidth", &TQRWebButton::ReportWindowWidth)
        .IntField("ReportWindowHeight", &TQRWebButton::ReportWindowHeight);

    // Extends the button, so only what a menu adds is listed. ParentMenu holds a name and not a
    // pointer: TQRWebMenu::Prepare compares it with its own name, ignoring case, to find its sub
    // menus.
    RegisterComponentClass<TQRWebMenu>("TQRWebMenu", "TQRWebButton")
        .Str("ParentMenu", [](TQRWebMenu* m, const UnicodeString& v) { m->SetParentMenu(v); },
             [](TQRWebMenu* m) { return m->ParentMenu(); })
        .EnumField<TQRWebMenuMode>("MenuMode", {{"mainMenu", mainMenu}, {"subMenu", subMenu}}, &TQRWebMenu::MenuMode)
        .BoolField("InheritParentStyle", &TQRWebMenu::InheritParentStyle)
        .IntField("ExpansionPercent", &TQRWebMenu::ExpansionPercent)
        .BoolField("DropOnRollover", &TQRWebMenu::DropOnRollover)
        .BoolField("ExpandOnClick", &TQRWebMenu::ExpandOnClick);

    // An option is tied to its menu by the same kind of name as a sub menu. It publishes
    // InheritParentStyle itself because its parent class is TQRWebButton and not TQRWebMenu.
    RegisterComponentClass<TQRWebMenuOption>("TQRWebMenuOption", "TQRWebButton")
        .Str("ParentMenu", [](TQRWebMenuOption* m, const UnicodeString& v) { m->SetParentMenu(v); },
             [](TQRWebMenuOption* m) { return m->ParentMenu(); })
        .BoolField("InheritParentStyle", &TQRWebMenuOption::InheritParentStyle);

    // The content can come in several ways, chosen by DropDownLoadMethod; the stored names keep
    // the lm_ prefix of the enumerators. FlashColor is published here as well as on the button,
    // since the two classes meet only in TQRWebLabel, which publishes its flash colour as the text
    // QRWebFlashColor.
    RegisterComponentClass<TQRDropDown>("TQRDropDown", "TQRWebLabel")
        .IntField("DropHeight", &TQRDropDown::DropHeight)
        .StrField("HTMLClosed", &TQRDropDown::HTMLClosed)
        .StrField("HTMLOpen", &TQRDropDown::HTMLOpen)
        .StrField("URLDropdownContent", &TQRDropDown::URLDropdownContent)
        .BoolField("DropScrolled", &TQRDropDown::DropScrolled)
        .ColorField("FlashColor", &TQRDropDown::FlashColor)
        .EnumField<TLoadContentMethod>("DropDownLoadMethod",
                                       {{"lm_text", lm_text}, {"lm_get", lm_get}, {"lm_fromFile", lm_fromFile}, {"lm_none", lm_none}},
                                       &TQRDropDown::DropDownLoadMethod);
}

void registerFramesAndInputs()
{
    // A frame descends from TQRPrintable and not from the web label, so the corner, shadow, style
    // and border properties are published again for it. WebStyle is a member object here and not
    // reached through an accessor, which is why the getter returns its address and copyLines,
    // which needs a setter method, is not used.
    auto frame = RegisterComponentClass<TQRReportFrame>("TQRReportFrame", "TQRPrintable");
    frame.BoolField("RoundedCorners", &TQRReportFrame::RoundedCorners)
        .BoolField("UseShadow", &TQRReportFrame::UseShadow)
        .IntField("CornerRadius", &TQRReportFrame::CornerRadius)
        .IntField("MinimumWidth", &TQRReportFrame::MinimumWidth)
        .IntField("MinimumHeight", &TQRReportFrame::MinimumHeight)
        .StrField("RequestURL", &TQRReportFrame::RequestURL)
        .StrField("IndexKeyname", &TQRReportFrame::IndexKeyname)
        .StrField("ContentFrame", &TQRReportFrame::ContentFrame)
        .BoolField("AutoLoad", &TQRReportFrame::AutoLoad)
        .Object("WebStyle", "TStrings", [](TQRReportFrame* f) { return &f->WebStyle; },
                [](TQRReportFrame* f, TObject* v) {
                    // As in copyLines, an object of another type is ignored and the present style
                    // stays. Assign copies the lines, so the frame does not hold on to the object
                    // passed in.
                    if (auto* lines = dynamic_cast<TStrings*>(v))
                        f->WebStyle.Assign(*lines);
                })
        .EnumField<TQRFrameMode>("FrameMode", {{"asNormal", asNormal}, {"subForm", subForm}}, &TQRReportFrame::FrameMode);
    publishBorder(frame);

    // The input has one property of its own besides the border; both are added to the same
    // builder.
    auto input = RegisterComponentClass<TQRWebInput>("TQRWebInput", "TQRPrintable");
    input.StrField("InitialValue", &TQRWebInput::InitialValue);
    publishBorder(input);

    // Takes its parent from the ordinary check box and not from the web label, so it needs its own
    // border properties. Text and the two image locations are separate fields, written without a
    // check.
    auto check = RegisterComponentClass<TQRWebCheckBox>("TQRWebCheckBox", "TQRPCheckBox");
    check.EnumField<TQRCheckBoxStyle>("CheckBoxStyle", checkBoxStyles, &TQRWebCheckBox::CheckBoxStyle)
        .IntField("LeftMargin", &TQRWebCheckBox::LeftMargin)
        .IntField("TopMargin", &TQRWebCheckBox::TopMargin)
        .StrField("Text", &TQRWebCheckBox::Text)
        .StrField("CheckedText", &TQRWebCheckBox::CheckedText)
        .StrField("URLCheckedImage", &TQRWebCheckBox::URLCheckedImage)
        .StrField("URLUnCheckedImage", &TQRWebCheckBox::URLUnCheckedImage)
        .StrField("DesignBMPFile", &TQRWebCheckBox::DesignBMPFile);
    publishBorder(check);

    // RenderCode is copied through SetRenderCode, so the control keeps its own lines and the
    // caller keeps the list it passed.
    auto canvas = RegisterComponentClass<TQRWebCanvas>("TQRWebCanvas", "TQRPrintable");
    canvas.Object("RenderCode", "TStrings", [](TQRWebCanvas* c) { return c->RenderCode(); },
                  copyLines(&TQRWebCanvas::SetRenderCode));
    publishBorder(canvas);

    // Names TQRShape as its parent, so the pen, brush and shape belong to that class and only the
    // web side is added here. The names LeftFrame and RightFrame are plain text, stored with no
    // setter call, while TopSplitterName, QRWebColor and WebStatusLabel pass through setters.
    auto splitter = RegisterComponentClass<TQRWebSplitter>("TQRWebSplitter", "TQRShape");
    splitter.IntField("PositionMax", &TQRWebSplitter::PositionMax)
        .IntField("PositionMin", &TQRWebSplitter::PositionMin)
        .EnumField<TQRWebSplitterAction>("ActionMode",
                                         {{"marker", marker}, {"toSplitter", toSplitter}, {"drag", drag}, {"click", click}},
                                         &TQRWebSplitter::ActionMode)
        .Str("TopSplitterName", [](TQRWebSplitter* s, const UnicodeString& v) { s->SetTopSplitterName(v); },
             [](TQRWebSplitter* s) { return s->TopSplitterName(); })
        .StrField("LeftFrame", &TQRWebSplitter::LeftFrame)
        .StrField("RightFrame", &TQRWebSplitter::RightFrame)
        .StrField("Text", &TQRWebSplitter::Text)
        .Str("QRWebColor", [](TQRWebSplitter* s, const UnicodeString& v) { s->SetQRWebColor(v); },
             [](TQRWebSplitter* s) { return s->QRWebColor(); })
        .StrField("TextClosed", &TQRWebSplitter::TextClosed)
        .ColorField("FlashColor", &TQRWebSplitter::FlashColor)
        .StrField("WebStatusMessage", &TQRWebSplitter::WebStatusMessage)
        .Str("WebStatusLabel", [](TQRWebSplitter* s, const UnicodeString& v) { s->SetWebStatusLabel(v); },
             [](TQRWebSplitter* s) { return s->WebStatusLabel(); })
        .EnumField<TQRWebSplitterInitState>("InitialState", {{"isOpen", isOpen}, {"isClosed", isClosed}},
                                            &TQRWebSplitter::InitialState)
        .EnumField<TSplitterDirection>("Direction", {{"UpDown", UpDown}, {"LeftRight", LeftRight}}, &TQRWebSplitter::Direction)
        // The splitter's alignment places its text.
        .EnumField<TAlignment>("Alignment", AlignmentNames, &TQRWebSplitter::TextAlignment);
    publishBorder(splitter);

    // Adds no property to TQRImage and gets no border settings; registering it makes the class
    // known under its own name.
    RegisterComponentClass<TQRWebImage>("TQRWebImage", "TQRImage");
}

// A text written through a setter that checks it (a control's name, a web colour, a list of
// names) and read back as stored.
template <class C>
PublishedProperties<C>& checkedText(PublishedProperties<C>& props, const char* name, void (C::*setter)(const UnicodeString&),
                                     UnicodeString (C::*getter)() const)
{
    // The member pointers are captured by value, so the stored functions do not depend on this
    // call's arguments. Reading goes through the getter and not the text last written, so a value
    // the setter did not take is not reported as if it had been. Returning props allows chaining,
    // although the callers here use one statement per property.
    return props.Str(name, [setter](C* c, const UnicodeString& v) { (c->*setter)(v); },
                     [getter](C* c) { return (c->*getter)(); });
}

void registerScriptControls()
{
    using F = TQRWebFinder;
    // The finder works with other controls that it knows by name. Each of those names is a checked
    // text, while the check box style and the error message are plain fields.
    auto finder = RegisterComponentClass<F>("TQRWebFinder", "TQRPrintable");
    finder.EnumField<TQRCheckBoxStyle>("CheckBoxStyle", checkBoxStyles, &F::CheckBoxStyle)
        .StrField("NoTextErrorMsg", &F::NoTextErrorMsg);
    checkedText(finder, "TargetFrame", &F::SetTargetFrame, &F::TargetFrame);
    // The buttons, check boxes, input and label are separate properties and not one list, so each
    // can be set or left blank without touching the others.
    checkedText(finder, "SearchButton", &F::SetSearchButton, &F::SearchButton);
    checkedText(finder, "NextButton", &F::SetNextButton, &F::NextButton);
    checkedText(finder, "SearchCaseCheck", &F::SetSearchCaseCheck, &F::SearchCaseCheck);
    checkedText(finder, "SearchJumpCheck", &F::SetSearchJumpCheck, &F::SearchJumpCheck);
    checkedText(finder, "SearchWordCheck", &F::SetSearchWordCheck, &F::SearchWordCheck);
    checkedText(finder, "SearchInput", &F::SetSearchInput, &F::SearchInput);
    checkedText(finder, "SearchLabel", &F::SetSearchLabel, &F::SearchLabel);

    using I = TQRWebIndex;
    auto index = RegisterComponentClass<I>("TQRWebIndex", "TQRPrintable");
    // IndexControl is bound straight to its field, unlike the three names after it, which go
    // through their setters.
    index.StrField("IndexControl", &I::IndexControl);
    checkedText(index, "ContentFrame", &I::SetContentFrame, &I::ContentFrame);
    checkedText(index, "IndexFrame", &I::SetIndexFrame, &I::IndexFrame);
    checkedText(index, "IndexButton", &I::SetIndexButton, &I::IndexButton);

    using E = TQRWebPageExtractor;
    auto extractor = RegisterComponentClass<E>("TQRWebPageExtractor", "TQRPrintable");
    // ContentFrame and DisplayFrame are two separate names, each with its own setter; the order of
    // these calls does not tie one to the other.
    checkedText(extractor, "ContentFrame", &E::SetContentFrame, &E::ContentFrame);
    checkedText(extractor, "DisplayFrame", &E::SetDisplayFrame, &E::DisplayFrame);
    checkedText(extractor, "SelectButton", &E::SetSelectButton, &E::SelectButton);
    checkedText(extractor, "PageInput", &E::SetPageInput, &E::PageInput);
    checkedText(extractor, "PageLabel", &E::SetPageLabel, &E::PageLabel);

    using X = TQRWebCrossTab;
    auto crossTab = RegisterComponentClass<X>("TQRWebCrossTab", "TQRPrintable");
    // The four names of other controls come first, each through its setter; the rest of the cross
    // table is plain data.
    checkedText(crossTab, "DataFieldInput", &X::SetDataFieldInput, &X::DataFieldInput);
    checkedText(crossTab, "ContentFrame", &X::SetContentFrame, &X::ContentFrame);
    checkedText(crossTab, "DisplayFrame", &X::SetDisplayFrame, &X::DisplayFrame);
    checkedText(crossTab, "XTabButton", &X::SetXTabButton, &X::XTabButton);
    // These fields are written directly, with no setter call and so no range check on sizes or
    // offsets. BorderWidth is a whole number here, while publishBorder publishes an enumeration
    // under that name; calling publishBorder for this class too would publish BorderColor and
    // BorderWidth twice.
    crossTab.StrField("RowField", &X::RowField)
        .StrField("ColumnField", &X::ColumnField)
        .StrField("DataVariable", &X::DataVariable)
        .StrField("DisplayTablename", &X::DisplayTablename)
        .StrField("XTabTitle", &X::XTabTitle)
        .BoolField("DoRowTotals", &X::DoRowTotals)
        .BoolField("DoColumnTotals", &X::DoColumnTotals)
        .BoolField("UseDataVarInput", &X::UseDataVarInput)
        .ColorField("BorderColor", &X::BorderColor)
        .ColorField("HeadingColor", &X::HeadingColor)
        .ColorField("HeadingBackground", &X::HeadingBackground)
        .ColorField("CellColor", &X::CellColor)
        .ColorField("CellBackground", &X::CellBackground)
        .IntField("BorderWidth", &X::BorderWidth)
        .IntField("FontSize", &X::FontSize)
        .IntField("RowHeight", &X::RowHeight)
        .IntField("Padding", &X::Padding)
        .IntField("TableOffsetX", &X::TableOffsetX)
        .IntField("TableOffsetY", &X::TableOffsetY);

    using P = TQRWebPageSelect;
    auto pageSelect = RegisterComponentClass<P>("TQRWebPageSelect", "TQRPrintable");
    // WebPageLabel has the same property name as on TQRWebButton but belongs to this class and
    // uses its own setter.
    checkedText(pageSelect, "TargetFrame", &P::SetTargetFrame, &P::TargetFrame);
    checkedText(pageSelect, "PageButton", &P::SetPageButton, &P::PageButton);
    checkedText(pageSelect, "PageInput", &P::SetPageInput, &P::PageInput);
    checkedText(pageSelect, "WebPageLabel", &P::SetWebPageLabel, &P::WebPageLabel);

    using T = TQRWebTabs;
    auto tabs = RegisterComponentClass<T>("TQRWebTabs", "TQRPrintable");
    // InitialTab is stored as given and is not compared with the number of names in TabButtons.
    tabs.IntField("InitialTab", &T::InitialTab);
    // The two colours are texts and not TColor values, so they go through checkedText and not
    // ColorField. TabButtons is a single text that holds the names of the buttons.
    checkedText(tabs, "SelectedColor", &T::SetSelectedColor, &T::SelectedColor);
    checkedText(tabs, "SelectedFontColor", &T::SetSelectedFontColor, &T::SelectedFontColor);
    checkedText(tabs, "TabButtons", &T::SetTabButtons, &T::TabButtons);
}

// A style controller's plain setting, changed through Set so that its labels follow.
template <class V>
std::function<void(TStyleController*, V)> styleSetting(V TStyleController::Settings::*field)
{
    // Copies the whole set of values, changes one member and hands the set back, so the other
    // settings keep their present values. Writing CornerRadius, for example, sends the current
    // border, alignment and shadow along unchanged. Assigning into the result of Values() would
    // skip Set, and with it the update of the labels. Loading several settings therefore calls Set
    // once for each.
    return [field](TStyleController* s, V v) {
        TStyleController::Settings values = s->Values();
        values.*field = v;
        s->Set(values);
    };
}

// Reads a style controller's plain setting.
template <class V>
std::function<V(TStyleController*)> styleValue(V TStyleController::Settings::*field)
{
    // The counterpart of styleSetting: the same member pointer picks the field, so passing both
    // the same pointer keeps writing and reading in step.
    return [field](TStyleController* s) { return s->Values().*field; };
}

void registerStyleController()
{
    using S = TStyleController::Settings;
    // The parent is TComponent, so nothing is inherited from the printable controls and every
    // setting is listed here. The colours with a setter of their own, and the font, bypass
    // styleSetting; the others differ only in the member pointer. The border names match those of
    // publishBorder, so the same property names and values apply to a controller and to a control.
    RegisterComponentClass<TStyleController>("TStyleController", "TComponent")
        // Where the designer placed the component; nothing reads it.
        .Ignored("Left")
        .Ignored("Top")
        .Color("Color", [](TStyleController* s, TColor v) { s->SetColor(v); }, [](TStyleController* s) { return s->Color(); })
        .Str("QRWebColor", [](TStyleController* s, const UnicodeString& v) { s->SetQRWebColor(v); },
             [](TStyleController* s) { return s->QRWebColor(); })
        .Str("QRWebFlashColor", [](TStyleController* s, const UnicodeString& v) { s->SetQRWebFlashColor(v); },
             [](TStyleController* s) { return s->QRWebFlashColor(); })
        .Enum<TWebCursors>("WebCursor", webCursors, styleSetting(&S::WebCursor), false, styleValue(&S::WebCursor))
        .Enum<TQRWebBorderStyles>("BorderStyle", borderStyles, styleSetting(&S::BorderStyle), false, styleValue(&S::BorderStyle))
        .Color("BorderColor", styleSetting(&S::BorderColor), styleValue(&S::BorderColor))
        .Color("FlashColor", styleSetting(&S::FlashColor), styleValue(&S::FlashColor))
        .Enum<TQRWebBorderWidths>("BorderWidth", borderWidths, styleSetting(&S::BorderWidth), false, styleValue(&S::BorderWidth))
        .Int("BorderPixelWidth", styleSetting(&S::BorderPixelWidth), styleValue(&S::BorderPixelWidth))
        .Enum<TTextLayout>("VerticalAlignment", TextLayoutNames, styleSetting(&S::VerticalAlignment), false,
                           styleValue(&S::VerticalAlignment))
        .Bool("RoundedCorners", styleSetting(&S::RoundedCorners), styleValue(&S::RoundedCorners))
        .Bool("UseShadow", styleSetting(&S::UseShadow), styleValue(&S::UseShadow))
        .Int("CornerRadius", styleSetting(&S::CornerRadius), styleValue(&S::CornerRadius))
        .Enum<TAlignment>("Alignment", AlignmentNames, styleSetting(&S::Alignment), false, styleValue(&S::Alignment))
        .Object("Font", "TFont", [](TStyleController* s) { return s->Font(); },
                [](TStyleController* s, TObject* v) {
                    // An object that is not a font is ignored, so the controller keeps its present
                    // font.
                    if (auto* font = dynamic_cast<TFont*>(v))
                        s->SetFont(font);
                });
}

} // namespace

void RegisterWebControlClasses()
{
    // The label group registers TQRWebLabel before the classes that name it as their parent, and
    // TQRWebButton before the menu classes built on it. Keep that order when adding a class.
    registerLabels();
    registerFramesAndInputs();
    registerScriptControls();
    registerStyleController();
}
