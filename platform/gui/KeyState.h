// The state of the modifier keys as the input event being handled reports it.
#pragma once

#include "platform/rtl/WinTypes.h"

#include <cstdint>

class QEvent;

// Negative (high bit set) while the key is down: VK_SHIFT, VK_CONTROL and VK_MENU are known,
// from the last key or mouse event the application took; any other key reads as up.
std::int16_t GetKeyState(int nVirtKey);
// Records the modifiers of an input event before it is delivered (the application's filter).
void NoteInputEventModifiers(const QEvent* event);
