/*
 * Paints a rectangle over the whole control or a single line through its middle, and repaints when
 * shape, pen, brush or colour changes. The brush's change handler is attached at construction and
 * again after each colour change, because the base class re-binds the brush then.
 */
#include "WinShape.h"

TWinShape::TWinShape(TComponent* owner) : TCustomControl(owner), pen_(new TPen)
{
    SetBounds(0, 0, 65, 65);
    pen_->OnChange = [this](TObject*) { Repaint(); };
    watchBrush();
}

TWinShape::~TWinShape()
{
    delete pen_;
}

void TWinShape::watchBrush()
{
    Brush()->OnChange = [this](TObject*) { Repaint(); };
}

void TWinShape::ColorChanged()
{
    // The window control re-binds its brush when the colour changes; the shape repaints at once.
    TCustomControl::ColorChanged();
    watchBrush();
    Repaint();
}

void TWinShape::SetShape(TWinShapeType value)
{
    shape_ = value;
    Repaint();
}

void TWinShape::Paint()
{
    TCanvas* c = Canvas();
    c->SetBrush(Brush());
    c->SetPen(pen_);
    const int w = Width(), h = Height();
    switch (shape_) {
    case wsRectangle:
        c->Rectangle(0, 0, w, h);
        break;
    case wsHorLine:
        // A control 65 high has its line at y = 32.
        c->MoveTo(0, h / 2);
        c->LineTo(w, h / 2);
        break;
    case wsVertLine:
        c->MoveTo(w / 2, 0);
        c->LineTo(w / 2, h);
        break;
    default:
        break;
    }
}
