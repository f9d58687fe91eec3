/*
 * Turns a Qt key event into the virtual-key code that the controls' key handlers work with. The
 * keypad is tried first, then the letter, digit and function-key ranges by arithmetic, and last a
 * table for the rest. A result of 0 means no code was found, and TWinControl::WidgetKey then
 * raises no KeyDown for the key.
 */
#include "VirtualKeys.h"

#include <QKeyEvent>

namespace {

struct KeyPair {
    int qt;
    WORD vk;
};

// Searched from the top, with each Qt key listed once, while several keys may share a code.
// Backtab gives VK_TAB because Qt reports Shift+Tab as a key of its own; the focus walk tells the
// direction from the Shift state.
constexpr KeyPair keyTable[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Kana_Lock, VK_KANA}, {Qt::Key_Kanji, VK_KANJI},
    {Qt::Key_Zenkaku_Hankaku, VK_KANJI}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Henkan, VK_CONVERT},
    {Qt::Key_Muhenkan, VK_NONCONVERT}, {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE}, {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Menu, VK_APPS},
    // Punctuation by the key that carries it on a US layout; shifted symbols map to their key.
    {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2}, {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_yen, VK_OEM_5}, {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

// Codes for keys that differ on the keypad; 0 hands the key back to the general lookup.
WORD keypadKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return WORD(VK_NUMPAD0 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Enter: return VK_RETURN;
    default: return 0;
    }
}

} // namespace

WORD VirtualKeyOf(const QKeyEvent* event)
{
    const int key = event->key();
    // Must come before the ranges and the table: keypad 5 gives 0x60 + 5 = 0x65 here but '5'
    // below, and keypad * would come out as '8'. Keypad Home gets 0 from keypadKey and finds
    // VK_HOME in the table.
    if (event->modifiers() & Qt::KeypadModifier) {
        if (const WORD vk = keypadKey(key))
            return vk;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return WORD('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return WORD('0' + (key - Qt::Key_0));
    // Both sides number these keys in sequence, so F5 gives 0x70 + 4 = 0x74. Keys above F24 fall
    // through to 0.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return WORD(VK_F1 + (key - Qt::Key_F1));
    for (const KeyPair& pair : keyTable) {
        if (pair.qt == key)
            return pair.vk;
    }
    return 0;
}
