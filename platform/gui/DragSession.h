// The one drag between controls that can run at a time, carried by the mouse capture.
// Internal to the platform layer.
#pragma once

class QMouseEvent;
class QPoint;
class TControl;

// Remembers where the mouse was pressed, for a drag that the press handler starts.
void NoteDragPress(const QPoint& global);
// Takes a mouse move or release while a drag runs; true when the event belongs to the drag.
bool DragSessionMouse(QMouseEvent* event);
// A control being freed leaves the drag: as its source the drag ends without events.
void ForgetDragControl(TControl* control);
