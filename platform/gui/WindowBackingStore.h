// The picture a top-level window is painted into before it reaches the screen.
#pragma once

class QWidget;

// Sizes the window's picture to the window and maps all of its memory at once. The first paint
// writes the whole picture, and each page of fresh memory it touches first would trap to the
// system on its own; on a virtual machine that made up a large part of the first paint. Does
// nothing for a window not shown yet or one that is not drawn into an image.
void MapWindowBackingStore(QWidget* window);
