// A page surface with a few page-object stand-ins, frames made as the main window makes them,
// and a mouse that reaches the page through the window system's hit testing.
#pragma once

#include "controls/ResizeCtrl.h"
#include "platform/gui/StdCtrls.h"
#include "tests/gui/GuiTestSupport.h"

#include <QTest>
#include <QWindow>
#include <string>
#include <vector>

// The page: a 500 x 400 panel at (10, 10) on a shown form, holding three panels and an edit.
struct Page {
    ShownForm shown{560, 460};
    TPanel* surface = nullptr;
    TPanel* a = nullptr;
    TPanel* b = nullptr;
    TPanel* c = nullptr;
    TEdit* edit = nullptr;

    Page()
    {
        surface = new TPanel(&shown.form);
        surface->SetParent(&shown.form);
        surface->SetBounds(10, 10, 500, 400);
        surface->SetBevelOuter(bvNone);
        surface->SetColor(clWhite);
        a = object(100, 100, 80, 60, "A");
        b = object(250, 120, 60, 40, "B");
        c = object(120, 250, 100, 30, "C");
        edit = new TEdit(&shown.form);
        edit->SetParent(surface);
        edit->SetBounds(300, 300, 120, 24);
        edit->SetText(QStringLiteral("請求書"));
    }

    TPanel* object(int l, int t, int w, int h, const char* caption)
    {
        auto* p = new TPanel(&shown.form);
        p->SetParent(surface);
        p->SetBounds(l, t, w, h);
        p->SetCaption(QString::fromLatin1(caption));
        p->SetColor(0xC0DCC0);
        return p;
    }

    // A frame around a control, made and bound as selecting an object does.
    nsResizeCtrl* select(TControl* control)
    {
        auto* frame = new nsResizeCtrl(surface);
        frame->SetParent(surface);
        frame->SetControl(control);
        return frame;
    }

    QWindow* window() const { return shown.form.Widget()->windowHandle(); }
    QPoint at(int x, int y) const { return surface->Widget()->mapTo(shown.form.Widget(), QPoint(x, y)); }

    // Mouse input at page-surface coordinates, as a user's mouse delivers it.
    void press(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) { QTest::mousePress(window(), b, m, at(x, y)); }
    void move(int x, int y) { QTest::mouseMove(window(), at(x, y)); }
    void release(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) { QTest::mouseRelease(window(), b, m, at(x, y)); }
    // Press at one point, move there in a few steps, release.
    void drag(int x0, int y0, int x1, int y1, Qt::KeyboardModifiers m = {})
    {
        press(x0, y0, Qt::LeftButton, m);
        for (int i = 1; i <= 3; ++i)
            move(x0 + (x1 - x0) * i / 3, y0 + (y1 - y0) * i / 3);
        release(x1, y1, Qt::LeftButton, m);
    }
};

// The centre of grip k in page-surface coordinates.
inline TPoint GripCentre(const nsResizeCtrl* frame, int k)
{
    const TResizeGrip* g = frame->Grip(k);
    return {g->Left() + g->Width() / 2, g->Top() + g->Height() / 2};
}

inline TRect BoundsOf(const TControl* c)
{
    return c->BoundsRect();
}
