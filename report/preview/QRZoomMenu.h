// The zoom menu both preview windows share: where it pops up and the percentage each item sets.
#pragma once

class TControl;
class TObject;
class TPopupMenu;

// Pops the menu up at the centre of the button that asks for it.
void PopupZoomMenu(TPopupMenu* menu, TControl* button);

// The percentage a menu item stands for, read from its name after the first character ("N130"
// gives 130); false when the sender is no component or the rest of its name is no number.
bool ZoomOfMenuItem(TObject* item, int& zoom);
