// The HTML filter's side of the web-only controls: each control's element and the load lines
// and style rules that go with it.
#include "report/export/html/QRHTMLDocumentFilter.h"

#include "report/export/html/QRHTMLFilterEscape.h"

#include "report/controls/QRWebFrames.h"
#include "report/controls/QRWebScriptControls.h"

#include "platform/gui/Dialogs.h"

#include <cmath>

namespace {

// QString::number works in the C locale, so 1200 comes out as "1200" whatever the user's regional
// settings are; a grouped "1,200" would break the style text.
UnicodeString num(int v)
{
    return QString::number(v);
}

// The enum value indexes the name table directly, so WCursorNames has to keep the order of the
// WebCursor values.
UnicodeString cursorOf(const TQRWebBorder& b)
{
    return QString::fromLatin1(WCursorNames[b.WebCursor]);
}

// "border-style:...;border-color:...;border-width:..." with the width's own ";" (or without).
UnicodeString borderText(const TQRWebBorder& b, bool widthSemicolon = true)
{
    // A pixel width of 1 or more wins, so 3 gives "3px". With 0 or a negative number the named
    // width from BWidthNames is used instead.
    const UnicodeString width = b.BorderPixelWidth < 1 ? QString::fromLatin1(BWidthNames[b.BorderWidth])
                                                       : num(b.BorderPixelWidth) + QStringLiteral("px");
    return QStringLiteral("border-style:") + QString::fromLatin1(BStyleNames[b.BorderStyle]) +
           QStringLiteral(";border-color:") + Qrwebscript::ColTrans(b.BorderColor) + QStringLiteral(";border-width:") +
           width + (widthSemicolon ? QStringLiteral(";") : QString());
}

UnicodeString alignText(TAlignment a)
{
    // Left justification has no case of its own and comes out of the default, as would an unknown
    // value.
    switch (a) {
    case taRightJustify: return QStringLiteral("right");
    case taCenter: return QStringLiteral("center");
    default: return QStringLiteral("left");
    }
}

// A caption as page text: markup when the label says so, else escaped with fixed blanks.
UnicodeString captionText(const TQRWebLabel* label)
{
    if (label->CaptionIsHtml)
        return label->GetCaption();
    // Escaping has to come before the blanks are replaced, or the "&" of "&nbsp;" would be escaped
    // as well. "Net total" becomes "Net&nbsp;total", which the browser does not wrap.
    return HtmlEscape(label->GetCaption()).replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
}

// The blanks at both ends let callers put this between two attributes without adding separators.
UnicodeString dataCont(const TControl* control)
{
    return QStringLiteral(" data-cont=\"") + WebControlClassName(control) + QStringLiteral("\" ");
}

UnicodeString visibilityOf(const TControl* control)
{
    return control->Visible() ? QStringLiteral("visible") : QStringLiteral("hidden");
}

UnicodeString fontName(const TFont* font)
{
    return HtmlEscape(font->Name().trimmed());
}

} // namespace

void TQRGHTMLDocumentFilter::addRoundedCorners(const UnicodeString& Name, int& CornerRadius, bool UseShadow)
{
    // CornerRadius is a reference to the control's own field, so the minimum is written back: a
    // control with radius 0 has radius 5 after the export.
    CornerRadius = std::max(CornerRadius, 5);
    const UnicodeString r = num(CornerRadius);
    // The rule finds its element by ID, so Name must be the same escaped text that the caller
    // writes into the ID attribute. The last radius is left without its unit here.
    UnicodeString rule = QStringLiteral("#") + Name +
                         QStringLiteral("{position: relative;border: 8px solid #666;\t-webkit-border-radius: ") + r +
                         QStringLiteral("px; -moz-border-radius: ") + r + QStringLiteral("px;border-radius: ") + r;
    // Both endings start with "px;" to finish the open border-radius value, and both close the
    // rule with "}".
    rule += UseShadow ? QStringLiteral("px;-webkit-box-shadow: 2px 2px 4px #888;-moz-box-shadow: 2px 2px 4px "
                                       "#888;\tbox-shadow: 2px 2px 4px #888;}")
                      : QStringLiteral("px;}");
    FStylesheet->Add(rule);
}

// Picks the writer by the control's run-time type. Buttons, menus, drop lists and the other label
// kinds all take the first branch and are told apart inside writeWebLabel. Whatever branch is
// taken, and also when none fits, the control's scripts are written last with the same position. A
// null control writes nothing at all.
void TQRGHTMLDocumentFilter::AcceptControl(int x, int y, TControl* Control)
{
    if (!Control)
        return;
    const int left = x;
    // Elements are placed absolutely on one long HTML page, so the page offset is added to the
    // vertical position only. The writers below take the sum and must not add it again.
    const int top = y + PageOffset();
    if (dynamic_cast<TQRWebLabel*>(Control)) {
        writeWebLabel(Control, left, top);
    } else if (dynamic_cast<TQRReportFrame*>(Control)) {
        writeReportFrame(Control, left, top);
    } else if (dynamic_cast<TQRWebSplitter*>(Control)) {
        writeSplitter(Control, left, top);
    } else if (dynamic_cast<TQRWebCheckBox*>(Control)) {
        writeCheckBox(Control, left, top);
    } else if (auto* input = dynamic_cast<TQRWebInput*>(Control)) {
        // Only the cursor is taken from the border here. The arg calls bind to the last literal
        // alone, so a "%1" in the control's name or initial value is not mistaken for a place to
        // fill in.
        WriteToStream(QStringLiteral("<INPUT ID=\"") + HtmlEscape(input->Name()) +
                      QStringLiteral("\" class=\"qrcontrol\" value=\"") + HtmlEscape(input->InitialValue) +
                      QStringLiteral("\" ") + dataCont(input) + QStringLiteral(" style=\"cursor:") +
                      cursorOf(input->Border) +
                      QStringLiteral(";position:absolute;left:%1px;top:%2px;width:%3px;height:%4px\"/>")
                          .arg(left)
                          .arg(top)
                          .arg(input->Width())
                          .arg(input->Height()));
    } else if (auto* canvas = dynamic_cast<TQRWebCanvas*>(Control)) {
        // The size goes into the width and height attributes because they set the canvas's drawing
        // surface; a size in the style would only stretch it. The handler names come from the
        // control: "Pad" calls PadClick(), PadMouseenter() and PadMouseleave(). JavaScript is
        // case-sensitive, and the spelling differs from the MouseEnter and MouseLeave used for
        // buttons.
        const UnicodeString n = HtmlEscape(canvas->Name());
        WriteToStream(QStringLiteral("<canvas ID=\"") + n + QStringLiteral("\" width=\"%1\" height=\"%2\" ")
                                                                .arg(canvas->Width())
                                                                .arg(canvas->Height()) +
                      QStringLiteral(" onclick=\"") + n + QStringLiteral("Click()\" onmouseenter=\"") + n +
                      QStringLiteral("Mouseenter()\" onmouseleave=\"") + n + QStringLiteral("Mouseleave()\" ") +
                      QStringLiteral(" class=\"qrcontrol\" style=\"cursor:") + cursorOf(canvas->Border) +
                      QStringLiteral(";position:absolute;left:%1px;top:%2px;").arg(left).arg(top) +
                      borderText(canvas->Border) + QStringLiteral("\"></canvas>"));
    }
    // Script-only controls write no element.
    WriteControlScripts(Control, left, top);
}

// Writes the element of a label or of a control derived from it, then the extra elements and load
// lines its kind needs. The static_cast relies on AcceptControl having checked the type. The name
// serves as element ID and as the start of the JavaScript function names, so it has to be a valid
// identifier wherever handlers are written.
void TQRGHTMLDocumentFilter::writeWebLabel(TControl* Control, int left, int top)
{
    auto* label = static_cast<TQRWebLabel*>(Control);
    const UnicodeString name = HtmlEscape(label->Name());
    const UnicodeString className = label->WebClassName();
    const int width = label->Width(), height = label->Height();
    const TFont* font = label->Font();
    if (label->RoundedCorners)
        addRoundedCorners(name, label->CornerRadius, label->UseShadow);
    const UnicodeString background =
        label->Transparent() ? QStringLiteral("transparent") : Qrwebscript::ColTrans(label->Color());
    // Vertical alignment is done through the line height and so suits a single line of text.
    // Centred text gets the full box height. Bottom text gets two thirds of the font size on top:
    // height 20 and size 12 give 8 + 20 = 28px, which moves the line about 4px below the centre.
    UnicodeString lineHeight = QStringLiteral("normal");
    if (label->VerticalAlignment() == tlCenter)
        lineHeight = num(height) + QStringLiteral("px");
    else if (label->VerticalAlignment() == tlBottom)
        lineHeight = num(static_cast<int>(std::nearbyint(font->Size() * 2.0 / 3.0)) + height) + QStringLiteral("px");
    const bool bold = font->Style().Contains(fsBold);
    const UnicodeString italic = font->Style().Contains(fsItalic) ? QStringLiteral("font-style:italic;") : QString();
    const UnicodeString cursor = cursorOf(label->Border);
    auto* button = dynamic_cast<TQRWebButton*>(label);
    auto* menu = dynamic_cast<TQRWebMenu*>(label);
    auto* option = dynamic_cast<TQRWebMenuOption*>(label);
    auto* dropList = dynamic_cast<TQRWebDropList*>(label);
    auto* dropDown = dynamic_cast<TQRDropDown*>(label);

    // Drop lists and buttons react to click, enter and leave, a drop-down to the click alone. For
    // other labels the text stays empty and the element carries no handlers.
    UnicodeString events;
    if (dropList || button)
        events = QStringLiteral(" onclick=\"") + name + QStringLiteral("Click()\" onmouseenter=\"") + name +
                 QStringLiteral("MouseEnter()\" onmouseleave=\"") + name + QStringLiteral("MouseLeave()\" ");
    else if (dropDown)
        events = QStringLiteral(" onclick=\"") + name + QStringLiteral("Click()\" ");
    // Menu options and sub menus start hidden whatever their Visible property says; the others
    // follow the property.
    UnicodeString visibility = visibilityOf(label);
    if (option || (menu && menu->MenuMode == subMenu))
        visibility = QStringLiteral("hidden");
    // Adds a mousemove handler that keeps the event from bubbling up to the document, where a drop
    // list's Reset or a main menu's Close listens. Without it, moving the pointer over the open
    // element would trigger those. Two pieces are needed: a load line that registers the handler
    // and the function itself, so ID "List1" gives the function List1mousemove.
    auto stopMousemove = [this](const UnicodeString& id) {
        FDropDownsToLoad->Add(QStringLiteral("   document.getElementById(\"") + id +
                              QStringLiteral("\").addEventListener(\"mousemove\", ") + id + QStringLiteral("mousemove);"));
        javalist->Add(QStringLiteral("function ") + id + QStringLiteral("mousemove(e){ e=e || window.event; e.stopPropagation();}"));
    };
    if (option)
        stopMousemove(name);

    // The style after the position, shared by the label and a drop list's entries.
    const UnicodeString look = QStringLiteral(";text-align:") + alignText(label->Alignment()) +
                               QStringLiteral(";line-height:") + lineHeight + QStringLiteral(";font-family:") +
                               fontName(font) + QStringLiteral(";font-size:") + num(font->Size()) +
                               QStringLiteral("pt;font-weight:") + (bold ? QStringLiteral("Bold") : QStringLiteral("normal")) +
                               QStringLiteral(";") + italic + QStringLiteral("color:") + Qrwebscript::ColTrans(font->Color()) +
                               QStringLiteral(";background-color:") + background + QStringLiteral(";") + borderText(label->Border);
    // A real HTML button gets only visibility, cursor, position and size in its style. The label's
    // font, colours and border and the button's up image are left out, so the browser draws its
    // own look.
    if (button && button->UseHTMLButton) {
        WriteToStream(QStringLiteral("<BUTTON ID=\"") + name + QStringLiteral("\" class=\"qrcontrol\"") + events +
                      dataCont(label) + QStringLiteral(" style=\"visibility:") + visibility + QStringLiteral(";cursor:") +
                      cursor + QStringLiteral(";position:absolute;left:%1px;top:%2px;width:%3px;height:%4px\">")
                                   .arg(left)
                                   .arg(top)
                                   .arg(width)
                                   .arg(height) +
                      captionText(label) + QStringLiteral("</BUTTON>"));
    } else {
        // Empty unless the label is a button with an image address; an address made only of blanks
        // counts as empty.
        const UnicodeString picture = button && !button->URLUpImage.trimmed().isEmpty()
                                          ? QStringLiteral("background:url(") + HtmlUrl(button->URLUpImage) + QStringLiteral(");")
                                          : QString();
        // The shared look text starts with ";", which ends the height written just before it. The
        // picture comes after the look because its "background" shorthand has to override the
        // background colour set there.
        WriteToStream(QStringLiteral("<DIV ID=\"") + name + QStringLiteral("\" ") + dataCont(label) + events +
                      QStringLiteral(" class=\"qrcontrol\" style=\"overflow:hidden;visibility:") + visibility +
                      QStringLiteral(";cursor:") + cursor +
                      QStringLiteral(";position:absolute;top:%1px;left:%2px;width:%3px;height:%4px")
                          .arg(top)
                          .arg(left)
                          .arg(width)
                          .arg(height) +
                      look + picture + QStringLiteral("\">") + captionText(label) + QStringLiteral("</DIV>"));
    }

    if (dropList) {
        const TStrings* items = dropList->Items();
        // An empty list only brings up a warning. The box has already been written, and the loop
        // below then adds no entries.
        if (items->Count() == 0)
            ShowMessage(QStringLiteral("Warning : ") + label->Name() + QStringLiteral(" has no items."));
        // The document calls the list's Reset function on each mouse move that reaches it. The box
        // and its entries stop their own moves, so Reset runs only when the pointer is elsewhere.
        FDropDownsToLoad->Add(QStringLiteral("   document.addEventListener(\"mousemove\", ") + name +
                              QStringLiteral("Reset);"));
        stopMousemove(name);
        for (int i = 0; i < items->Count(); ++i) {
            // Entry IDs are the list's name, "i" and the index from 0, so "List1" has List1i0,
            // List1i1 and so on. The handlers are shared by all entries and get the index as their
            // argument.
            const UnicodeString id = name + QStringLiteral("i") + num(i);
            // Entries start hidden and stack below the box, one box height apart and one pixel in
            // from each side. With top 100, left 50, width 80 and height 20 the first lies at top
            // 121, left 51 and is 78 wide; the second lies at top 141.
            WriteToStream(QStringLiteral("<DIV ID=\"") + id + QStringLiteral("\" ") + QStringLiteral(" onclick=\"") + name +
                          QStringLiteral("ItemClick(%1)\"   onmouseenter=\"").arg(i) + name +
                          QStringLiteral("ItemMouseEnter(%1)\" onmouseleave=\"").arg(i) + name +
                          QStringLiteral("ItemMouseLeave(%1)\" ").arg(i) +
                          QStringLiteral(" class=\"qrcontrol\" style=\"overflow:hidden;visibility:hidden;cursor:") + cursor +
                          QStringLiteral(";position:absolute;top:%1px;left:%2px;width:%3px;height:%4px")
                              .arg(top + height + 1 + i * height)
                              .arg(left + 1)
                              .arg(width - 2)
                              .arg(height) +
                          look + QStringLiteral("\">") + HtmlEscape(items->Get(i)) + QStringLiteral("</DIV>"));
            // Each entry is an element of its own beside the box, not inside it, so it needs its
            // own handler.
            stopMousemove(id);
        }
    } else if (menu) {
        // Only the main menu listens on the document and closes when the pointer moves elsewhere.
        // Sub menus get no listener of their own, but like the main menu they stop the moves made
        // over them.
        if (menu->MenuMode == mainMenu)
            FDropDownsToLoad->Add(QStringLiteral("   document.addEventListener(\"mousemove\", ") + name +
                                  QStringLiteral("Close);"));
        stopMousemove(name);
    } else if (auto* data = dynamic_cast<TQRWebData*>(label)) {
        // The first load line fills the element once when the page loads. A positive interval adds
        // a timer that repeats the call; it is multiplied by 1000 because setInterval takes
        // milliseconds, so 5 becomes 5000. With 0 or less the data is set only once.
        FDropDownsToLoad->Add(name + QStringLiteral("setData();"));
        if (data->UpdateInterval > 0)
            FDropDownsToLoad->Add(QStringLiteral("setInterval( \"") + name + QStringLiteral("setData()\",") +
                                  num(data->UpdateInterval * 1000) + QStringLiteral(");"));
    } else if (dropDown) {
        // The drop-down's content area is a second element, with "Cont" added to the ID. Content
        // from a file needs an IFRAME, which can load a document of its own; otherwise a DIV is
        // enough.
        const UnicodeString tag = dropDown->DropDownLoadMethod == lm_fromFile ? QStringLiteral("IFRAME") : QStringLiteral("DIV");
        // The area starts hidden, one pixel below the control and as wide as it, but with its own
        // DropHeight. DropScrolled decides whether content that is too tall can be scrolled or is
        // cut off.
        WriteToStream(QStringLiteral("<") + tag + QStringLiteral(" ID=\"") + name + QStringLiteral("Cont\" class=\"qrcontrol\" ") +
                      dataCont(label) + QStringLiteral(" style=\"overflow:") +
                      (dropDown->DropScrolled ? QStringLiteral("auto") : QStringLiteral("hidden")) +
                      QStringLiteral(";visibility:hidden;cursor:") + cursor +
                      QStringLiteral(";position:absolute;top:%1px;left:%2px;width:%3px;height:%4px;text-align:")
                          .arg(top + height + 1)
                          .arg(left)
                          .arg(width)
                          .arg(dropDown->DropHeight) +
                      alignText(label->Alignment()) + QStringLiteral(";font-family:") + fontName(font) +
                      QStringLiteral(";font-size:") + num(font->Size()) +
                      QStringLiteral("pt;background-color:#FFFFFF;") + borderText(label->Border) +
                      QStringLiteral("\"></") + tag + QStringLiteral(">"));
    }
}

// Writes the frame as a single element holding one blank. The rounded-corner rule is added first
// and uses the same escaped name as the ID below.
void TQRGHTMLDocumentFilter::writeReportFrame(TControl* Control, int left, int top)
{
    auto* frame = static_cast<TQRReportFrame*>(Control);
    const UnicodeString name = HtmlEscape(frame->Name());
    if (frame->RoundedCorners)
        addRoundedCorners(name, frame->CornerRadius, frame->UseShadow);
    const TFont* font = frame->Font();
    // Set on the frame's element so that content placed inside a DIV inherits it. A document shown
    // in an IFRAME does not inherit styles from the page around it.
    const UnicodeString fontText =
        QStringLiteral("font-family:") + fontName(font) + QStringLiteral(";font-size:") + num(font->Size()) +
        QStringLiteral("pt;font-weight:") + (font->Style().Contains(fsBold) ? QStringLiteral("Bold") : QStringLiteral("normal")) +
        QStringLiteral(";") + (font->Style().Contains(fsItalic) ? QStringLiteral("font-style:italic;") : QString()) +
        QStringLiteral("color:") + Qrwebscript::ColTrans(font->Color()) + QStringLiteral(";");
    const TQRWebBorder& b = frame->Border;
    // This repeats the width rule of borderText, pixels from 1 up and the named width otherwise,
    // so a change to one has to be made in the other.
    const UnicodeString width = b.BorderPixelWidth < 1 ? QString::fromLatin1(BWidthNames[b.BorderWidth])
                                                       : num(b.BorderPixelWidth) + QStringLiteral("px");
    // A sub form is a page of its own and needs an IFRAME. The same tag text is used to open and
    // to close the element, so the two cannot differ.
    const UnicodeString tag = frame->FrameMode == subForm ? QStringLiteral("IFRAME") : QStringLiteral("DIV");
    WriteToStream(QStringLiteral("<") + tag + QStringLiteral(" ID=\"") + name + QStringLiteral("\"") + dataCont(frame) +
                  QStringLiteral(" class=\"qrcontrol\" style=\"") + fontText + QStringLiteral("visibility:") +
                  (frame->Visible() ? QStringLiteral(" visible ") : QStringLiteral(" hidden ")) +
                  QStringLiteral(";border-style:") + QString::fromLatin1(BStyleNames[b.BorderStyle]) +
                  QStringLiteral(";border-color:") + Qrwebscript::ColTrans(b.BorderColor) +
                  QStringLiteral(";overflow:auto;cursor:") + cursorOf(b) +
                  QStringLiteral(";position:absolute;left:%1px;top:%2px;width:%3px;height:%4px;border-width:")
                      .arg(left)
                      .arg(top)
                      .arg(frame->Width())
                      .arg(frame->Height()) +
                  width + QStringLiteral(";\"> </") + tag + QStringLiteral(">"));
}

// Writes a splitter in one of two forms: a passive one for markers and one with mouse handlers for
// the other modes. Position, colours, border and font text are built once and shared by both.
void TQRGHTMLDocumentFilter::writeSplitter(TControl* Control, int left, int top)
{
    auto* splitter = static_cast<TQRWebSplitter*>(Control);
    const UnicodeString name = HtmlEscape(splitter->Name());
    const TFont* font = splitter->Font();
    const UnicodeString fontText = QStringLiteral("text-align:") + alignText(splitter->TextAlignment) +
                                   QStringLiteral(";font-family:") + fontName(font) + QStringLiteral(";font-size:") +
                                   num(font->Size()) + QStringLiteral("pt;font-color:") +
                                   Qrwebscript::ColTrans(font->Color()) + QStringLiteral(";font-weight:") +
                                   (font->Style().Contains(fsBold) ? QStringLiteral("bold") : QStringLiteral("normal")) +
                                   QStringLiteral(";");
    // Only a splitter that collapses can start closed: markers and dragged ones have nothing to close.
    if (splitter->InitialState == isClosed && (splitter->ActionMode == toSplitter || splitter->ActionMode == click))
        FSplittersToClose->Add(splitter->Name());
    // Begins with ";" to end the cursor value that both forms write just before it, and ends with
    // the ";" of borderText, so font text can follow directly.
    const UnicodeString place = QStringLiteral(";position:absolute;left:%1px;top:%2px;width:%3px;height:%4px;background-color:")
                                    .arg(left)
                                    .arg(top)
                                    .arg(splitter->Width())
                                    .arg(splitter->Height()) +
                                Qrwebscript::ColTrans(splitter->Brush()->Color()) + QStringLiteral(";") +
                                borderText(splitter->Border);
    const UnicodeString text = HtmlTextEscape(splitter->Text);
    // A marker only shows its text: it gets no mouse handlers and no data-cont attribute.
    if (splitter->ActionMode == marker) {
        WriteToStream(QStringLiteral("<DIV ID=\"") + name + QStringLiteral("\" class=\"qrcontrol\" style=\"visibility:") +
                      visibilityOf(splitter) + QStringLiteral(";overflow:hide;cursor:") + cursorOf(splitter->Border) +
                      place + QStringLiteral(";") + fontText + QStringLiteral("\">") + text + QStringLiteral("</DIV>"));
        // Returning here keeps a second element with the same ID from being written.
        return;
    }
    // The page's script has to supply the three functions named after the control: "Split1" calls
    // Split1Click(), Split1MouseEnter() and Split1MouseLeave().
    WriteToStream(QStringLiteral("<DIV ID=\"") + name + QStringLiteral("\"") + QStringLiteral(" class=\"qrcontrol\" onclick=\"") +
                  name + QStringLiteral("Click()\" onmouseenter=\"") + name + QStringLiteral("MouseEnter()\" onmouseleave=\"") +
                  name + QStringLiteral("MouseLeave()\" ") + dataCont(splitter) + QStringLiteral(" style=\"visibility:") +
                  visibilityOf(splitter) + QStringLiteral(";overflow:hide;cursor:") + cursorOf(splitter->Border) + place +
                  fontText + QStringLiteral("\">") + text + QStringLiteral("</DIV>"));
}

// Writes a check box in one of three styles: a browser check box with a text beside it, a text
// that depends on the state, or an image that depends on the state. The style pieces built first
// are put together differently in each case.
void TQRGHTMLDocumentFilter::writeCheckBox(TControl* Control, int left, int top)
{
    auto* box = static_cast<TQRWebCheckBox*>(Control);
    const UnicodeString name = HtmlEscape(box->Name());
    const int width = box->Width(), height = box->Height();
    const TQRWebBorder& b = box->Border;
    const UnicodeString boxText = QStringLiteral("background-color:") + Qrwebscript::ColTrans(box->Brush()->Color()) +
                                  QStringLiteral(";") + borderText(b);
    const UnicodeString fontText = QStringLiteral("font-family:") + fontName(box->Font()) + QStringLiteral("; font-size:") +
                                   num(box->Font()->Size()) + QStringLiteral("pt;") + HtmlFontStyle(box->Font());
    // Stops after "width:" on purpose, since each style adds its own width and height. The margins
    // move only the element that uses this text; the browser's check box below is placed without
    // them.
    const UnicodeString textPlace = QStringLiteral(";position:absolute;left:%1px;top:%2px; width:")
                                        .arg(box->LeftMargin + left)
                                        .arg(top + box->TopMargin);
    // There is no default, so a value outside the three styles writes no element.
    switch (box->CheckBoxStyle) {
    case cbHtml:
        // The check box sits at the right end, in a square as wide as the control is high. With
        // left 50, width 120 and height 20 it starts at 50 + 120 - 20 = 150.
        WriteToStream(QStringLiteral("<INPUT ID=\"") + name + QStringLiteral("\" type=\"checkbox\" ") + dataCont(box) +
                      QStringLiteral(" class=\"qrcontrol\" ") + QStringLiteral(" style=\"visibility:") + visibilityOf(box) +
                      QStringLiteral(";cursor:") + cursorOf(b) +
                      QStringLiteral(";position:absolute;left:%1px;top:%2px;\"/>").arg(left + width - height).arg(top));
        // The text is a separate element, with "Text" added to the ID so that the two IDs differ.
        // Its width leaves out the square of the check box: 120 - 20 = 100 in the same example.
        WriteToStream(QStringLiteral("<DIV ID=\"") + name + QStringLiteral("Text\" class=\"qrcontrol\" style=\"cursor:") +
                      cursorOf(b) + textPlace + QStringLiteral("%1px;height:%2px;").arg(width - height).arg(height) +
                      fontText + boxText + QStringLiteral("\">") + HtmlEscape(box->Text) + QStringLiteral("</div>"));
        break;
    case cbText:
    case cbImage: {
        // The starting state is written into data-checked, where a script can read it, because a
        // DIV has no checked state of its own.
        const UnicodeString state = box->Checked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
        // Shared by the text and image styles, which fill the control's whole width since no
        // separate check box has to fit in.
        const UnicodeString head = QStringLiteral("<DIV ID=\"") + name + QStringLiteral("\" onclick=\"") + name +
                                   QStringLiteral("Click()\"  class=\"qrcontrol\" data-checked=\"") + state +
                                   QStringLiteral("\" style=\"cursor:") + cursorOf(b) + textPlace +
                                   QStringLiteral("%1px;height:%2px;").arg(width).arg(height);
        if (box->CheckBoxStyle == cbText) {
            // The state picks the wording: CheckedText when checked, Text otherwise.
            WriteToStream(head + fontText + boxText + QStringLiteral("\">") +
                          HtmlEscape(box->Checked() ? box->CheckedText : box->Text) + QStringLiteral("</div>"));
        } else {
            // The "background" shorthand resets the background colour, so boxText with its
            // background-color has to follow it. Font text is left out because the element holds
            // no text.
            WriteToStream(head + QStringLiteral("background:url(") +
                          HtmlUrl(box->Checked() ? box->URLCheckedImage : box->URLUnCheckedImage) + QStringLiteral(");") +
                          boxText + QStringLiteral("\"></div>"));
        }
        break;
    }
    }
}
