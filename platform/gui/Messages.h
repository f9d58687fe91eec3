// Window messages: the application-wide message hook's key messages, and the numbered messages
// that controls send and post to each other.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/rtl/WinTypes.h"

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_DROPFILES = 0x0233;
// The first number free for a program's own messages.
constexpr UINT WM_USER = 0x0400;
// Return or Escape, or Ctrl+Tab, Ctrl+PgUp or Ctrl+PgDn, pressed in a form, offered to its
// controls before the focused one sees the key, Ctrl+PgUp and Ctrl+PgDn after the form's key
// preview (wParam: the virtual-key code; lParam: the modifiers held, DialogKeyShift and
// DialogKeyCtrl); a control that acts on it sets Result to 1.
constexpr UINT CM_DIALOGKEY = 0xB036;
constexpr LPARAM DialogKeyShift = 1;
constexpr LPARAM DialogKeyCtrl = 2;
// Posted by a form's Release to itself: the form is freed when it arrives.
constexpr UINT CM_RELEASE = 0xB021;

// One message: for key messages wParam is the virtual-key code.
struct TMsg {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A message as a control's WndProc handles it; the handler sets Result for a sent message.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};
