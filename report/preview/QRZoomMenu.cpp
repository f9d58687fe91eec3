/*
 * Pops the zoom menu up over its button and reads the percentage back from the name of the chosen
 * item.
 */
#include "report/preview/QRZoomMenu.h"

#include "platform/gui/Control.h"
#include "platform/gui/Menus.h"

void PopupZoomMenu(TPopupMenu* menu, TControl* button)
{
    // Left and Top count from the button's parent, so the parent converts them to the screen.
    const TPoint centre = button->Parent()->ClientToScreen(
        Point(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2));
    menu->Popup(centre.X, centre.Y);
}

bool ZoomOfMenuItem(TObject* item, int& zoom)
{
    auto* component = dynamic_cast<TComponent*>(item);
    if (!component)
        return false;
    bool ok = false;
    const int value = component->Name().mid(1).toInt(&ok);
    // On failure zoom keeps the caller's value.
    if (ok)
        zoom = value;
    return ok;
}
