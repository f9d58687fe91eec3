/*
 * Asks for a colour through one handler shared by the whole program, falling back to Qt's dialog
 * while that handler is empty.
 */
#include "ColorDialog.h"

#include <QApplication>
#include <QColorDialog>

namespace {

TColorDialogHandler& colorDialogHandler()
{
    static TColorDialogHandler handler;
    return handler;
}

// The platform's dialog; a system colour starts at the colour it stands for.
bool platformColorDialog(TColor& color)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(ColorToRGB(color)), QApplication::activeWindow());
    // Cancel gives an invalid QColor; returning here leaves the caller's colour as it was.
    if (!chosen.isValid())
        return false;
    color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

} // namespace

TColorDialogHandler SetColorDialogHandler(TColorDialogHandler handler)
{
    return std::exchange(colorDialogHandler(), std::move(handler));
}

bool TColorDialog::Execute()
{
    // The handler works on a copy, so one that changes the colour and then answers false leaves
    // color_ alone.
    TColor color = color_;
    const bool ok = colorDialogHandler() ? colorDialogHandler()(color) : platformColorDialog(color);
    if (ok)
        color_ = color;
    return ok;
}
