// What the tests of the two page viewers share: the preview window over stored pages and the
// viewer of document files move through pages by the same keys and free themselves on closing.
#pragma once

#include "platform/gui/Component.h"

#include <Qt>

#include <vector>

// Tells when a component was freed.
class FreeWatch : public TComponent {
public:
    FreeWatch() : TComponent(nullptr) {}
    bool freed = false;

protected:
    void Notification(TComponent*, TOperation operation) override
    {
        if (operation == opRemove)
            freed = true;
    }
};

// A page key and the page a five-page viewer shows after it.
struct PageKeyStep {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int page;
};

// Page keys pressed in turn on a five-page viewer showing page 1: by page, to the ends (Ctrl), by
// page again (Ctrl+Shift), stopping at the first and the last page.
inline std::vector<PageKeyStep> FivePageKeySteps()
{
    return {
        {Qt::Key_PageUp, Qt::NoModifier, 1},
        {Qt::Key_PageDown, Qt::NoModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 5},
        {Qt::Key_PageDown, Qt::NoModifier, 5},
        {Qt::Key_PageUp, Qt::NoModifier, 4},
        {Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier, 3},
        {Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier, 4},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_End, Qt::NoModifier, 5},
        {Qt::Key_Home, Qt::NoModifier, 1},
    };
}
