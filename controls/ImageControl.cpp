#include "ImageControl.h"

TImageControl::TImageControl(TComponent* owner) : TCustomControl(owner), pen_(new TPen)
{
    SetBounds(0, 0, 105, 105);
    SetTabStop(false);
    pen_->OnChange = [this](TObject*) { Repaint(); };
}

TImageControl::~TImageControl()
{
    delete picture_;
    delete pen_;
}

TPicture* TImageControl::EnsurePicture()
{
    if (!picture_)
        picture_ = new TPicture;
    return picture_;
}

namespace {

// Copies a picture into the box; a copy that fails leaves the box without a picture.
template <typename Source>
bool assignInto(TImageControl* box, TPicture*& picture, UnicodeString& fileName, const Source* source)
{
    try {
        box->EnsurePicture()->Assign(source);
        fileName.clear();
        box->Repaint();
        return true;
    } catch (...) {
        delete picture;
        picture = nullptr;
        fileName.clear();
        return false;
    }
}

} // namespace

bool TImageControl::AssignPicture(const TGraphic* source)
{
    return assignInto(this, picture_, fileName_, source);
}

bool TImageControl::AssignPicture(const TPicture* source)
{
    return assignInto(this, picture_, fileName_, source);
}

void TImageControl::SetPicture(const TPicture* picture)
{
    EnsurePicture()->Assign(picture);
    Invalidate();
}

void TImageControl::SetBorderDraw(bool value)
{
    borderDraw_ = value;
    Repaint();
}

void TImageControl::SetProportional(bool value)
{
    proportional_ = value;
    Repaint();
}

void TImageControl::SetCenter(bool value)
{
    center_ = value;
    Repaint();
}

void TImageControl::SetZoom(int value)
{
    if (value >= 1 && value <= 999)
        zoom_ = value;
    Repaint();
}

void TImageControl::Paint()
{
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    if (picture_) {
        const qint64 pw = picture_->Width(), ph = picture_->Height();
        qint64 dw = pw, dh = ph;
        bool stretch = false;
        if (zoom_ != 100) {
            dw = pw * zoom_ / 100;
            dh = ph * zoom_ / 100;
            stretch = true;
        } else if (proportional_ && (pw > w || ph > h) && pw > 0 && ph > 0) {
            // A picture with a side of 0 has nothing to fit and stays as it is.
            stretch = true;
            if (w * ph < h * pw) {
                dw = w;
                dh = w * ph / pw;
            } else {
                dw = h * pw / ph;
                dh = h;
            }
        }
        int x = 0, y = 0;
        if (center_) {
            // A picture larger than the box is centred too, so the screen shows the part of it
            // that the paper and the PDF show; the window cuts it on every side.
            x = int((w - dw) / 2);
            y = int((h - dh) / 2);
        }
        if (stretch)
            c->StretchDraw(Rect(x, y, int(x + dw), int(y + dh)), picture_->Graphic());
        else
            c->Draw(x, y, picture_->Graphic());
    }
    if (borderDraw_) {
        c->SetPen(pen_);
        c->Brush()->SetColor(Color());
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(0, 0, w, h);
    }
}
