// Window messages as the application-wide message hook sees them.
#pragma once

#include "Types.h"
#include "WinTypes.h"

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_DROPFILES = 0x0233;

// One message: for key messages wParam is the virtual-key code.
struct TMsg {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
