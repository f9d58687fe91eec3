// Page building: measuring the page, laying out the item grid and making the page controls
// from the document's page objects and the paper templates.
#include "MainForm.h"

#include "platform/gui/Control.h"

// PLACEHOLDER (page building): every body below is replaced by the page-building work.

void TMainForm::RebuildPage()
{
    UpdateCaption();
}

void TMainForm::UpdatePageMetrics()
{
}

bool TMainForm::LayoutGrid()
{
    return true;
}

bool TMainForm::FitGridRowHeights()
{
    return true;
}

bool TMainForm::ApplyAllCompos()
{
    return true;
}

bool TMainForm::ApplyCompoToControl(typDocCompo*)
{
    return false;
}

bool TMainForm::CreateDefaultCompo(const UnicodeString&)
{
    return false;
}

TControl* TMainForm::CreateCompoControl(const UnicodeString&, int)
{
    return nullptr;
}

TControl* TMainForm::FindPageControl(const UnicodeString&) const
{
    return nullptr;
}

int TMainForm::GetControlKind(TControl*) const
{
    return 0;
}

void TMainForm::RestoreZOrder()
{
}

int TMainForm::MmToPixelX(Extended) const
{
    return 0;
}

int TMainForm::MmToPixelY(Extended) const
{
    return 0;
}

Extended TMainForm::PixelToMmX(int) const
{
    return 0;
}

Extended TMainForm::PixelToMmY(int) const
{
    return 0;
}

TWinControl* SetTabOrderByPosition(TWinControl*)
{
    return nullptr;
}

void SortByOrderNumber(typSortedPtrList<typDocCompoRef, typDocCompoRef>&)
{
}
