// Virtual-key codes, and the translation of Qt's keys into them.
#pragma once

#include "platform/rtl/WinTypes.h"

class QKeyEvent;

constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_PAUSE = 0x13;
constexpr WORD VK_CAPITAL = 0x14;
constexpr WORD VK_KANA = 0x15;
constexpr WORD VK_KANJI = 0x19;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_CONVERT = 0x1C;
constexpr WORD VK_NONCONVERT = 0x1D;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
// The Menu key beside the right Ctrl, which asks for the context menu.
constexpr WORD VK_APPS = 0x5D;
constexpr WORD VK_NUMPAD0 = 0x60;
constexpr WORD VK_MULTIPLY = 0x6A;
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_DECIMAL = 0x6E;
constexpr WORD VK_DIVIDE = 0x6F;
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F2 = 0x71;
constexpr WORD VK_F3 = 0x72;
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F5 = 0x74;
constexpr WORD VK_F10 = 0x79;
constexpr WORD VK_NUMLOCK = 0x90;
constexpr WORD VK_SCROLL = 0x91;
constexpr WORD VK_OEM_1 = 0xBA;       // ; :
constexpr WORD VK_OEM_PLUS = 0xBB;    // = +
constexpr WORD VK_OEM_COMMA = 0xBC;
constexpr WORD VK_OEM_MINUS = 0xBD;
constexpr WORD VK_OEM_PERIOD = 0xBE;
constexpr WORD VK_OEM_2 = 0xBF;       // / ?
constexpr WORD VK_OEM_3 = 0xC0;       // ` ~
constexpr WORD VK_OEM_4 = 0xDB;       // [ {
constexpr WORD VK_OEM_5 = 0xDC;       // \ |
constexpr WORD VK_OEM_6 = 0xDD;       // ] }
constexpr WORD VK_OEM_7 = 0xDE;       // ' "
constexpr WORD VK_PROCESSKEY = 0xE5;

// The virtual-key code of a Qt key event (letters upper case, keypad keys as VK_NUMPAD0..),
// or 0 for a key that has none.
WORD VirtualKeyOf(const QKeyEvent* event);
