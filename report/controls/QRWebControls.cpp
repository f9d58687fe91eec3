/*
 * Holds the shared helpers of the web controls and the behaviour of the label, button and menu.
 * Controls refer to each other by name, and the names are looked up among the children of the
 * report's first band, so controls on other bands are not found. Printing produces output only
 * through an HTML export filter, and painting shows a face only in the designer. The button checks
 * its references when they are set, except during loading, and the menu gathers its entries by
 * name in Prepare.
 */
#include "report/controls/QRWebControls.h"

#include "report/controls/QRWebFrames.h"
#include "report/controls/QRWebScriptControls.h"

#include "report/core/QRBands.h"
#include "report/core/QRExportServices.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include "platform/graphics/Canvas.h"
#include "platform/gui/Dialogs.h"

// CSS spellings, with a hyphen where the stored property names have an underscore: e_resize is
// stored, e-resize is written here.
const char* const WCursorNames[20] = {"default",   "auto",      "crosshair", "e-resize",  "grab",   "help",    "move",
                                      "n-resize",  "ne-resize", "nw-resize", "pointer",   "progress", "s-resize",
                                      "se-resize", "sw-resize", "text",      "w-resize",  "wait",   "not-allowed",
                                      "no-drop"};
const char* const BStyleNames[12] = {"none",   "hidden", "dotted", "dashed", "solid",   "double",
                                     "groove", "ridge",  "inset",  "outset", "initial", "inherit"};
const char* const BWidthNames[3] = {"thin", "medium", "thick"};

bool IsWebColor(const UnicodeString& Text)
{
    // Exactly a hash and six hex digits in either case: "#e0E0e0" passes, while "#FFF" and "red"
    // do not.
    if (Text.size() != 7 || Text[0] != QLatin1Char('#'))
        return false;
    for (const QChar c : Text.mid(1).toUpper())
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return true;
}

TColor WebColorToColor(const UnicodeString& Text)
{
    // Expects text that IsWebColor accepts. "#FF8000" parses to 0xFF8000 and splits into red 255,
    // green 128, blue 0. Text that is not hexadecimal parses to 0 and gives black.
    const unsigned v = Text.mid(1).toUInt(nullptr, 16);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

TQRCustomBand* WebFirstBand(const TControl* Control)
{
    const auto* printable = dynamic_cast<const TQRPrintable*>(Control);
    TCustomRororAvu* report = printable ? printable->ParentReport() : nullptr;
    if (!report) {
        // A control not yet placed by a report: its band's parent is the report.
        for (TWinControl* p = Control ? Control->Parent() : nullptr; p && !report; p = p->Parent())
            report = dynamic_cast<TCustomRororAvu*>(p);
    }
    if (!report)
        return nullptr;
    // Looks at direct children only, in the report's own control order, so "first" means first in
    // that list and not topmost on the page.
    for (int i = 0; i < report->ControlCount(); ++i)
        if (auto* band = dynamic_cast<TQRCustomBand*>(report->Controls(i)))
            return band;
    return nullptr;
}

TControl* FindReportControlByName(const TQRCustomBand* Band, const UnicodeString& Name, const UnicodeString& ClassName)
{
    if (!Band)
        return nullptr;
    for (int i = 0; i < Band->ControlCount(); ++i) {
        TControl* child = Band->Controls(i);
        if (child->Name().compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        // An empty class name accepts any control. A namesake of another class does not end the
        // search; the loop goes on to the next child.
        if (ClassName.isEmpty() || WebControlClassName(child) == ClassName)
            return child;
    }
    return nullptr;
}

TControl* FindWebButtonByName(const TQRCustomBand* Band, const UnicodeString& Name)
{
    // The current button class wins if both kinds carry the name.
    if (TControl* c = FindReportControlByName(Band, Name, QStringLiteral("TQRWebButton")))
        return c;
    return FindReportControlByName(Band, Name, QStringLiteral("TQRWebButtonOld"));
}

QStringList SplitWebNames(const UnicodeString& Text)
{
    const UnicodeString t = Text.trimmed();
    // One comma anywhere makes the comma the separator, so names may then contain spaces: "a, b c"
    // gives "a" and "b c", while "a b c" gives three names. Empty parts are dropped.
    const QChar sep = t.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char(' ');
    QStringList out;
    for (const QString& part : t.split(sep))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

UnicodeString WebControlClassName(const TControl* Control)
{
    // Labels answer for themselves, so a class derived from the label can give its own name. Other
    // kinds are found by casting, and the first match in the table wins; a null or unlisted
    // control gives an empty name.
    if (const auto* label = dynamic_cast<const TQRWebLabel*>(Control))
        return label->WebClassName();
    const struct {
        bool (*is)(const TControl*);
        const char* name;
    } kinds[] = {
        {[](const TControl* c) { return dynamic_cast<const TQRReportFrame*>(c) != nullptr; }, "TQRReportFrame"},
        {[](const TControl* c) { return dynamic_cast<const TQRWebInput*>(c) != nullptr; }, "TQRWebInput"},
        {[](const TControl* c) { return dynamic_cast<const TQRWebCheckBox*>(c) != nullptr; }, "TQRWebCheckBox"},
        {[](const TControl* c) { return dynamic_cast<const TQRWebCanvas*>(c) != nullptr; }, "TQRWebCanvas"},
        {[](const TControl* c) { return dynamic_cast<const TQRWebSplitter*>(c) != nullptr; }, "TQRWebSplitter"},
        {[](const TControl* c) { return dynamic_cast<const TQRWebImage*>(c) != nullptr; }, "TQRWebImage"},
        {[](const TControl* c) { return dynamic_cast<const TQRWebFinder*>(c) != nullptr; }, "TQRWebFinder"},
        {[](const TControl* c) { return dynamic_cast<const TQRWebIndex*>(c) != nullptr; }, "TQRWebIndex"},
        {[](const TControl* c) { return dynamic_cast<const TQRWebPageExtractor*>(c) != nullptr; }, "TQRWebPageExtractor"},
        {[](const TControl* c) { return dynamic_cast<const TQRWebCrossTab*>(c) != nullptr; }, "TQRWebCrossTab"},
        {[](const TControl* c) { return dynamic_cast<const TQRWebPageSelect*>(c) != nullptr; }, "TQRWebPageSelect"},
        {[](const TControl* c) { return dynamic_cast<const TQRWebTabs*>(c) != nullptr; }, "TQRWebTabs"},
    };
    for (const auto& k : kinds)
        if (k.is(Control))
            return QString::fromLatin1(k.name);
    return QString();
}

bool ExportWebControl(TQRPrintable* Control, int OfsX, int OfsY)
{
    // Returns true only when the control was handed to an HTML filter. Outside an export, or with
    // another kind of filter, nothing happens and the caller gets false.
    TCustomRororAvu* report = Control->ParentReport();
    if (!report || !report->Exporting() || !report->QRPrinter())
        return false;
    IQRHTMLDocumentFilter* html = AsHTMLDocumentFilter(report->ExportFilter());
    if (!html)
        return false;
    const TQRPrinter* device = report->QRPrinter();
    html->AcceptControl(device->XPos(Control->Size()->Left() + OfsX),
                        device->YPos(Control->Size()->Top() + OfsY), Control);
    return true;
}

void PaintWebPlaceholder(TQRPrintable* Control)
{
    // Appears in the designer only: an unfilled box with the control's name.
    if (!Control->Designing())
        return;
    TCanvas* canvas = Control->Canvas();
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->Rectangle(0, 0, Control->Width(), Control->Height());
    canvas->TextOut(10, 10, Control->Name());
}

// -- TQRWebLabel -------------------------------------------------------------------------------

TQRWebLabel::TQRWebLabel(TComponent* owner)
    : TQRLabel(owner), FWebStyle(std::make_unique<TStringList>()), FClickScript(std::make_unique<TStringList>())
{
    SetAutoSize(false);
}

TQRWebLabel::~TQRWebLabel() = default;

void TQRWebLabel::SetQRWebColor(const UnicodeString& Value)
{
    // Malformed text changes nothing, so the stored text and the colour derived from it stay in
    // step.
    if (!IsWebColor(Value))
        return;
    FQRWebColor = Value;
    SetColor(WebColorToColor(Value));
}

void TQRWebLabel::SetQRWebFlashColor(const UnicodeString& Value)
{
    if (!IsWebColor(Value))
        return;
    FQRWebFlashColor = Value;
    FlashColor = WebColorToColor(Value);
}

void TQRWebLabel::SetWebStyle(const TStrings* Value)
{
    FWebStyle->Assign(*Value);
}

void TQRWebLabel::SetClickScript(const TStrings* Value)
{
    FClickScript->Assign(*Value);
}

void TQRWebLabel::Print(int OfsX, int OfsY)
{
    // The result is ignored and the inherited Print is not called, so the label leaves nothing on
    // paper or in other exports.
    ExportWebControl(this, OfsX, OfsY);
}

void TQRWebLabel::Paint()
{
    if (!Designing())
        return;
    TCanvas* canvas = Canvas();
    const int W = Width(), H = Height();
    canvas->Brush()->SetStyle(Transparent() ? bsClear : bsSolid);
    canvas->Brush()->SetColor(Color());
    if (Border.BorderStyle != b_none) {
        canvas->Pen()->SetColor(Border.BorderColor);
        canvas->Pen()->SetWidth(std::max(1, Border.BorderPixelWidth));
        canvas->Pen()->SetStyle(psSolid);
    } else {
        canvas->Pen()->SetStyle(psClear);
    }
    // RoundRect takes the full width and height of the corner ellipse, so a radius of 8 is passed
    // as 16.
    if (RoundedCorners)
        canvas->RoundRect(0, 0, W, H, CornerRadius * 2, CornerRadius * 2);
    else
        canvas->Rectangle(0, 0, W, H);
    canvas->Font()->Assign(Font());
    // Cleared so that the text does not paint a background over the face just drawn.
    canvas->Brush()->SetStyle(bsClear);
    const UnicodeString text = GetCaption();
    const int tw = canvas->TextWidth(text), th = canvas->TextHeight(text);
    // With W 100 and a text 40 wide, x is 2 on the left, 58 on the right and 30 in the centre.
    int x = 2;
    if (Alignment() == taRightJustify)
        x = W - tw - 2;
    else if (Alignment() == taCenter)
        x = (W - tw) / 2;
    int y = 0;
    if (VerticalAlignment() == tlCenter)
        y = (H - th) / 2;
    else if (VerticalAlignment() == tlBottom)
        y = H - th;
    canvas->TextOut(x, y, text);
}

// -- TQRWebButton ------------------------------------------------------------------------------

TQRWebButton::TQRWebButton(TComponent* owner) : TQRWebLabel(owner)
{
    SetAlignment(taCenter);
    SetVerticalAlignment(tlCenter);
    SetQRWebColor(QStringLiteral("#E0E0E0"));
    SetQRWebFlashColor(QStringLiteral("#E0E0E0"));
}

void TQRWebButton::setReference(UnicodeString& Field, const UnicodeString& Value, const UnicodeString& ClassName)
{
    // While loading, the named control may not exist yet, so any name is taken. Later, a blank
    // value clears the reference, and a name not found with the required class is dropped without
    // a message.
    if (Loading() || Value.trimmed().isEmpty() || FindReportControlByName(WebFirstBand(this), Value, ClassName))
        Field = Value;
}

void TQRWebButton::SetDisplayControl(const UnicodeString& Value)
{
    setReference(FDisplayControl, Value, QStringLiteral("TQRReportFrame"));
}

void TQRWebButton::SetWebStatusLabel(const UnicodeString& Value)
{
    setReference(FWebStatusLabel, Value, QStringLiteral("TQRWebLabel"));
}

void TQRWebButton::SetWebPageLabel(const UnicodeString& Value)
{
    setReference(FWebPageLabel, Value, QStringLiteral("TQRWebLabel"));
}

void TQRWebButton::SetWebInputName(const UnicodeString& Value)
{
    if (!Loading()) {
        const TQRCustomBand* band = WebFirstBand(this);
        // One unknown name rejects the whole list and keeps the old value. A blank value has no
        // entries to check and so clears the field.
        for (const QString& entry : SplitWebNames(Value)) {
            if (!FindReportControlByName(band, entry, QStringLiteral("TQRWebInput")) &&
                !FindReportControlByName(band, entry, QStringLiteral("TQRWebDropList"))) {
                ShowMessage(QStringLiteral("'") + entry + QStringLiteral("' is not a WebInput or Dropdown control name"));
                return;
            }
        }
    }
    FWebInputName = Value;
}

// -- TQRWebMenu --------------------------------------------------------------------------------

void TQRWebMenu::Prepare()
{
    TQRWebButton::Prepare();
    // Cleared first so that preparing again does not list the entries twice; without a band both
    // stay empty.
    MenuOptions.clear();
    SubMenus.clear();
    const TQRCustomBand* band = WebFirstBand(this);
    if (!band)
        return;
    for (int i = 0; i < band->ControlCount(); ++i) {
        TControl* child = band->Controls(i);
        const UnicodeString className = WebControlClassName(child);
        if (className == QStringLiteral("TQRWebMenu") &&
            static_cast<TQRWebMenu*>(child)->ParentMenu().compare(Name(), Qt::CaseInsensitive) == 0) {
            // A sub menu goes into both lists, an option only into MenuOptions. With sub menu Sub1
            // followed by option Opt1, SubMenus is "Sub1," and MenuOptions is "Sub1,Opt1,", each
            // name followed by a comma.
            SubMenus += child->Name() + QLatin1Char(',');
            MenuOptions += child->Name() + QLatin1Char(',');
        } else if (className == QStringLiteral("TQRWebMenuOption") &&
                   static_cast<TQRWebMenuOption*>(child)->ParentMenu().compare(Name(), Qt::CaseInsensitive) == 0) {
            MenuOptions += child->Name() + QLatin1Char(',');
        }
    }
}
