/*
 * Paints a panel in up to three stages on one canvas: the owner's first handler, the panel's own
 * look, then the owner's second handler. The setters only store a flag and invalidate, so their
 * effect comes with the next paint. The other overrides turn moves, visibility changes and dropped
 * files into events.
 */
#include "PaintPanel.h"

TPaintPanel::TPaintPanel(TComponent* owner) : TPanel(owner) {}

TPaintPanel::~TPaintPanel() = default;

void TPaintPanel::SetDefaultPaint(bool value)
{
    defaultPaint_ = value;
    Invalidate();
}

void TPaintPanel::SetActive(bool value)
{
    active_ = value;
    Invalidate();
}

void TPaintPanel::SetLeft(int left)
{
    TPanel::SetLeft(left);
    if (OnLeftChange)
        OnLeftChange(this);
}

void TPaintPanel::VisibleChanging()
{
    if (OnVisibleChanging)
        OnVisibleChanging(this);
}

void TPaintPanel::Paint()
{
    if (OnPaint)
        OnPaint(this);
    if (defaultPaint_) {
        if (active_)
            paintActive();
        else
            TPanel::Paint();
    }
    if (OnPaintAfter)
        OnPaintAfter(this);
}

void TPaintPanel::paintActive()
{
    TCanvas* c = Canvas();
    c->SetFont(Font());
    const UnicodeString caption = Caption();
    const int tw = c->TextWidth(caption), th = c->TextHeight(caption);
    int x = 2;
    if (Alignment() == taRightJustify)
        x = Width() - tw - 2;
    else if (Alignment() == taCenter)
        x = (Width() - tw) / 2;
    const int y = (Height() - th) / 2;

    // Saved so that OnPaintAfter finds the pen and brush colours and styles as OnPaint left them;
    // the font stays the panel's.
    const TColor brushColor = c->Brush()->Color();
    const TBrushStyle brushStyle = c->Brush()->Style();
    const TPenStyle penStyle = c->Pen()->Style();
    const TColor penColor = c->Pen()->Color();
    c->Brush()->SetColor(Color());
    c->Pen()->SetStyle(psDot);
    c->Pen()->SetColor(clWhite);
    c->FillRect(Rect(4, 4, Width() - 4, Height() - 4));
    c->Polygon({{0, 0}, {Width() - 1, 0}, {Width() - 1, Height() - 1}, {0, Height() - 1}});
    c->TextOut(x, y, caption);
    c->Brush()->SetColor(brushColor);
    c->Brush()->SetStyle(brushStyle);
    c->Pen()->SetStyle(penStyle);
    c->Pen()->SetColor(penColor);
}

void TPaintPanel::WMDropFiles(TStrings* files)
{
    if (!OnFileDrop || files->Count() == 0)
        return;
    // The handler gets a copy, so it may sort or edit the list without changing the caller's.
    TStringList list;  // unsorted, duplicates kept
    list.Duplicates = dupAccept;
    list.Assign(*files);
    OnFileDrop(this, &list);
}
