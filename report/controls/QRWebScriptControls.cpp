/*
 * Checks the references between script-only web controls and spreads a style controller's look
 * over the labels that follow it. The reference setters look names up on the report's first band
 * and keep the old value when a name fails. TStyleController works by pushing: its setters store a
 * value and then call SetLabelProps, which copies the whole look to the matching labels. Labels
 * hold copies, so a change made to one directly lasts until the next push.
 */
#include "report/controls/QRWebScriptControls.h"

#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"

// -- TQRWebScriptControl -----------------------------------------------------------------------

void TQRWebScriptControl::Print(int OfsX, int OfsY)
{
    ExportWebControl(this, OfsX, OfsY);
}

void TQRWebScriptControl::Paint()
{
    PaintWebPlaceholder(this);
}

void TQRWebScriptControl::setReference(UnicodeString& Field, const UnicodeString& Value, const UnicodeString& ClassName)
{
    // An empty name clears the reference. During loading the check is skipped because the target
    // may not have been created yet.
    if (Loading() || Value.trimmed().isEmpty() || FindReportControlByName(WebFirstBand(this), Value, ClassName))
        Field = Value;
}

void TQRWebScriptControl::setButtonReference(UnicodeString& Field, const UnicodeString& Value)
{
    if (Loading() || Value.trimmed().isEmpty() || FindWebButtonByName(WebFirstBand(this), Value))
        Field = Value;
}

// -- TQRWebTabs --------------------------------------------------------------------------------

void TQRWebTabs::SetSelectedColor(const UnicodeString& Value)
{
    if (IsWebColor(Value))
        FSelectedColor = Value;
}

void TQRWebTabs::SetSelectedFontColor(const UnicodeString& Value)
{
    if (IsWebColor(Value))
        FSelectedFontColor = Value;
}

void TQRWebTabs::SetTabButtons(const UnicodeString& Value)
{
    if (!Loading()) {
        const TQRCustomBand* band = WebFirstBand(this);
        for (const QString& entry : SplitWebNames(Value)) {
            // The whole list is checked before anything is stored: for "A,B" with B unknown, the
            // message names B and the former list stays. Unlike setButtonReference, this refuses a
            // TQRWebButtonOld.
            if (!FindReportControlByName(band, entry, QStringLiteral("TQRWebButton"))) {
                ShowMessage(QStringLiteral("'") + entry + QStringLiteral("' is not a TQRWebButton control name"));
                return;
            }
        }
    }
    FTabButtons = Value;
}

// -- TStyleController --------------------------------------------------------------------------

TStyleController::TStyleController(TComponent* owner) : TComponent(owner), FFont(std::make_unique<TFont>()) {}

TStyleController::~TStyleController() = default;

void TStyleController::SetColor(TColor Value)
{
    // FQRWebColor keeps its old text here; the labels still end up with FColor because
    // SetLabelProps applies it after the web colour.
    FColor = Value;
    SetLabelProps();
}

void TStyleController::SetQRWebColor(const UnicodeString& Value)
{
    if (!IsWebColor(Value))
        return;
    FQRWebColor = Value;
    FColor = WebColorToColor(Value);
    SetLabelProps();
}

void TStyleController::SetQRWebFlashColor(const UnicodeString& Value)
{
    if (!IsWebColor(Value))
        return;
    FQRWebFlashColor = Value;
    // Kept inside FValues, so a later Set replaces this colour while FQRWebFlashColor stays.
    FValues.FlashColor = WebColorToColor(Value);
    SetLabelProps();
}

void TStyleController::SetFont(const TFont* Value)
{
    FFont->Assign(Value);
    SetLabelProps();
}

void TStyleController::Set(const Settings& Value)
{
    // Replaces the settings as a whole; to change one, copy Values(), alter the copy and pass it
    // back.
    FValues = Value;
    SetLabelProps();
}

void TStyleController::SetLabelProps()
{
    // Values set during loading are stored but not pushed; they reach the labels with the next
    // push after it.
    if (Loading())
        return;
    // The report must be the form's first control and the band the report's first. A miss at one
    // step gives a null pointer that carries through to the band test, so nothing is styled.
    auto* form = dynamic_cast<TForm*>(Owner());
    TControl* first = form && form->ControlCount() > 0 ? form->Controls(0) : nullptr;
    auto* report = dynamic_cast<TCustomRororAvu*>(first);
    TControl* bandControl = report && report->ControlCount() > 0 ? report->Controls(0) : nullptr;
    auto* band = dynamic_cast<TQRCustomBand*>(bandControl);
    if (!band)
        return;
    for (int i = 0; i < band->ControlCount(); ++i) {
        // The cast also accepts derived classes, so buttons, drop lists and menus can follow a
        // controller too.
        auto* label = dynamic_cast<TQRWebLabel*>(band->Controls(i));
        // The count is tested first so that Get(0) has a line to read. Blanks around the label's
        // entry and letter case don't matter: " style1 " follows a controller named Style1.
        if (!label || label->WebStyle()->Count() == 0 ||
            label->WebStyle()->Get(0).trimmed().compare(Name(), Qt::CaseInsensitive) != 0)
            continue;
        label->SetQRWebColor(FQRWebColor);
        // Must come after SetQRWebColor, which also sets Color; in the other order FColor would be
        // lost. FlashColor below follows SetQRWebFlashColor for the same reason.
        label->SetColor(FColor);
        label->SetQRWebFlashColor(FQRWebFlashColor);
        label->CaptionIsHtml = false;
        label->Border.WebCursor = FValues.WebCursor;
        label->Border.BorderStyle = FValues.BorderStyle;
        label->Border.BorderColor = FValues.BorderColor;
        label->FlashColor = FValues.FlashColor;
        label->Border.BorderWidth = FValues.BorderWidth;
        label->Border.BorderPixelWidth = FValues.BorderPixelWidth;
        label->SetVerticalAlignment(FValues.VerticalAlignment);
        label->RoundedCorners = FValues.RoundedCorners;
        label->UseShadow = FValues.UseShadow;
        label->CornerRadius = FValues.CornerRadius;
        label->SetAlignment(FValues.Alignment);
        // Name, style and colour are copied one by one, so the label keeps its own font size.
        label->Font()->SetName(FFont->Name());
        label->Font()->SetStyle(FFont->Style());
        label->Font()->SetColor(FFont->Color());
    }
}
