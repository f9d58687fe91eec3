#include "KeyState.h"

#include "VirtualKeys.h"

#include <QInputEvent>
#include <QKeyEvent>

namespace {

Qt::KeyboardModifiers currentModifiers;

// The modifier a modifier key itself stands for (its own press or release event may not carry it).
Qt::KeyboardModifier modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

void NoteInputEventModifiers(const QEvent* event)
{
    switch (event->type()) {
    // A key is offered as a shortcut before it is pressed: both carry its modifiers.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        Qt::KeyboardModifiers mods = key->modifiers();
        if (const Qt::KeyboardModifier own = modifierOfKey(key->key()); own != Qt::NoModifier)
            mods.setFlag(own, event->type() != QEvent::KeyRelease);
        currentModifiers = mods;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        currentModifiers = static_cast<const QInputEvent*>(event)->modifiers();
        break;
    default:
        break;
    }
}

std::int16_t GetKeyState(int nVirtKey)
{
    Qt::KeyboardModifier flag = Qt::NoModifier;
    if (nVirtKey == VK_SHIFT)
        flag = Qt::ShiftModifier;
    else if (nVirtKey == VK_CONTROL)
        flag = Qt::ControlModifier;
    else if (nVirtKey == VK_MENU)
        flag = Qt::AltModifier;
    return flag != Qt::NoModifier && currentModifiers.testFlag(flag) ? std::int16_t(-128) : std::int16_t(0);
}
