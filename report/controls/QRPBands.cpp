/*
 * Decides just before a band prints whether it appears, and lets marked children follow a change
 * of the band's height. Both constructors put the band's own step into BeforePrint; the user's
 * handler is held apart and called from that step. A blank print switches children off, and they
 * stay off until the band's next before-print step switches them on again. The child band's count
 * of prints per page drives the row spacer of a label sheet.
 */
#include "report/controls/QRPBands.h"

#include "report/expr/Csprop.h"

#include "report/controls/QRPCheckBox.h"
#include "report/controls/QRLabelReport.h"
#include "report/core/QRPrintable.h"
#include "report/core/RororAvu.h"

void QRFollowBandHeight(TWinControl* Band, int Delta)
{
    for (int i = 0; i < Band->ControlCount(); ++i) {
        TControl* child = Band->Controls(i);
        // Both properties are looked up by name, so controls of unrelated classes can take part;
        // one that has both is moved and stretched.
        if (GetBooleanProperty(child, QStringLiteral("FixBottomPosition")))
            child->SetBounds(child->Left(), std::max(0, child->Top() + Delta), child->Width(), child->Height());
        if (GetBooleanProperty(child, QStringLiteral("StretchHeightWithBand")))
            child->SetBounds(child->Left(), child->Top(), child->Width(), std::max(0, child->Height() + Delta));
    }
}

// -- TQRPBand ------------------------------------------------------------------------------------

TQRPBand::TQRPBand(TComponent* owner) : TQRBand(owner)
{
    BeforePrint = [this](TQRCustomBand* Sender, bool& PrintBand) { BandBeforePrint(Sender, PrintBand); };
}

TQRPBand::~TQRPBand() = default;

void TQRPBand::SetBounds(int left, int top, int width, int height)
{
    // A call nested inside the base's SetBounds gets -1 here and leaves the children alone, so one
    // change is not applied twice.
    const int oldHeight = InSetBounds ? -1 : Height();
    InSetBounds = true;
    TQRBand::SetBounds(left, top, width, height);
    if (oldHeight >= 0 && height != oldHeight)
        QRFollowBandHeight(this, Height() - oldHeight);
    InSetBounds = false;
}

void TQRPBand::BandBeforePrint(TQRCustomBand* Sender, bool& PrintBand)
{
    if (hasDisabled) {
        for (TControl* control : DisabledControls) {
            RemoveFreeNotification(control);
            control->SetEnabled(true);
        }
        DisabledControls.clear();
        hasDisabled = false;
    }
    PrintBand = QRExpressionHolds(FExpression, ParentReport());
    if (!PrintBand && FAlwaysUseSpace) {
        hasDisabled = true;
        for (int i = 0; i < Sender->ControlCount(); ++i) {
            TControl* child = Sender->Controls(i);
            // Only controls that are on are recorded, so one that was already off stays off after
            // the blank print.
            if (child->Enabled()) {
                child->SetEnabled(false);
                DisabledControls.push_back(child);
                FreeNotification(child);
            }
        }
        PrintBand = true;
    }
    // The handler also runs for a blank print and can still refuse it.
    if (PrintBand && FOldBeforePrint)
        FOldBeforePrint(this, PrintBand);
}

void TQRPBand::Notification(TComponent* component, TOperation operation)
{
    TQRBand::Notification(component, operation);
    if (operation == opRemove)
        std::erase(DisabledControls, component);
}

// -- TQRPChildBand -------------------------------------------------------------------------------

TQRPChildBand::TQRPChildBand(TComponent* owner) : TQRChildBand(owner)
{
    BeforePrint = [this](TQRCustomBand* Sender, bool& PrintBand) { BandBeforePrint(Sender, PrintBand); };
}

void TQRPChildBand::SetBounds(int left, int top, int width, int height)
{
    const int oldHeight = InSetBounds ? -1 : Height();
    InSetBounds = true;
    TQRChildBand::SetBounds(left, top, width, height);
    if (oldHeight >= 0 && Height() != oldHeight)
        QRFollowBandHeight(this, Height() - oldHeight);
    InSetBounds = false;
}

void TQRPChildBand::BandBeforePrint(TQRCustomBand*, bool& PrintBand)
{
    TCustomRororAvu* report = ParentReport();
    PrintBand = QRExpressionHolds(FExpression, report);
    if (!PrintBand)
        return;
    const int page = report ? report->PageCount() : 0;
    if (LastPage == page) {
        ++FPagePrints;
    } else {
        FPagePrints = 1;
        LastPage = page;
    }
    if (Name() == QStringLiteral("RowSpace") && ParentBand() && report) {
        const TQRPage* p = report->Page();
        // The last row needs no gap below it, so one gap is added to the usable length: (2970 -
        // 100 - 100 + 30) / (30 + 250) gives 10 rows.
        const Extended heights = Size()->Length() + ParentBand()->Size()->Length();
        // Outside a label-sheet report the first label is 1; a sheet that holds no row, or
        // bands without height, keep the spacer.
        const int rowsPerPage = heights != 0 ? QRRound((p->Length() - p->TopMargin() - p->BottomMargin() + Size()->Length()) / heights) : 0;
        if (rowsPerPage > 0) {
            const auto* labels = dynamic_cast<const TQRPRororavu*>(report);
            const int firstLabel = labels ? labels->LabelSettings()->FirstLabel() : 1;
            // With 10 rows and first label 3, the eighth print on page 1 gives (8 + 3 - 1) % 10 =
            // 0 and drops the spacer; later pages drop it at the tenth print.
            PrintBand = page == 1 ? (FPagePrints + firstLabel - 1) % rowsPerPage != 0 : FPagePrints % rowsPerPage != 0;
        }
    }
    if (FOldBeforePrint)
        FOldBeforePrint(this, PrintBand);
}
