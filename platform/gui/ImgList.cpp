/*
 * Keeps small pictures of one size in a vector and draws them by position. Add and AddMasked work
 * on a converted copy of the bitmap, clear the pixels that a mask or a colour marks, and pass the
 * result to addCut, which slices it into cells and appends them. An index therefore holds until
 * the list is emptied, which a change of size also does. OnChange is raised once for a whole
 * strip, and for emptying only when there was something to remove.
 */
#include "ImgList.h"

#include "ButtonFace.h"

#include "platform/graphics/Canvas.h"

#include <QPainter>

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

void TImageList::SetWidth(int width)
{
    if (width == width_)
        return;
    // A size below 1 becomes 1, because addCut steps across a picture by the cell width and has to
    // move forward.
    width_ = std::max(1, width);
    Clear();
}

void TImageList::SetHeight(int height)
{
    if (height == height_)
        return;
    height_ = std::max(1, height);
    Clear();
}

int TImageList::Add(const TBitmap* image, const TBitmap* mask)
{
    if (!image || image->Empty())
        return -1;
    QImage picture = image->Image().convertToFormat(QImage::Format_ARGB32);
    if (mask && !mask->Empty()) {
        const QImage m = mask->Image().convertToFormat(QImage::Format_RGB32);
        // Only the area both pictures share is masked; pixels beyond a smaller mask keep their own
        // alpha.
        for (int y = 0; y < std::min(picture.height(), m.height()); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            const auto* maskLine = reinterpret_cast<const QRgb*>(m.constScanLine(y));
            for (int x = 0; x < std::min(picture.width(), m.width()); ++x) {
                // Grey 128 and above counts as white: a mask pixel of 200 clears the picture's
                // pixel, one of 100 keeps it.
                if (qGray(maskLine[x]) >= 128)
                    line[x] = 0;
            }
        }
    }
    return addCut(picture);
}

int TImageList::AddMasked(const TBitmap* image, TColor maskColor)
{
    if (!image || image->Empty())
        return -1;
    QImage picture = image->Image().convertToFormat(QImage::Format_ARGB32);
    // Alpha is left out of the comparison, but the colour must match exactly; a shade one step off
    // stays visible.
    const QRgb transparent = ToQColor(maskColor).rgb() & RGB_MASK;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if ((line[x] & RGB_MASK) == transparent)
                line[x] = 0;
        }
    }
    return addCut(picture);
}

// A picture narrower than Width, or a last piece of a strip, is padded with transparency. A
// picture drawn for a high-density screen (more pixels to each of its own) is cut into images of
// as many pixels, which draw sharp there at the list's size.
int TImageList::addCut(const QImage& picture)
{
    const int first = Count();
    const double ratio = picture.devicePixelRatio();
    const int cellWidth = int(std::lround(width_ * ratio)), cellHeight = int(std::lround(height_ * ratio));
    // At width 16 and ratio 1, a picture 40 pixels wide gives cells at 0, 16 and 32, the last with
    // 8 empty columns. At ratio 2 each cell takes 32 pixels.
    for (int left = 0; left < picture.width(); left += cellWidth) {
        QImage cell(cellWidth, cellHeight, QImage::Format_ARGB32);
        cell.setDevicePixelRatio(ratio);
        cell.fill(Qt::transparent);
        QPainter painter(&cell);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), picture, QRect(left, 0, cellWidth, cellHeight));
        painter.end();
        images_.push_back(cell);
    }
    changed();
    return first;
}

void TImageList::Clear()
{
    if (images_.empty())
        return;
    images_.clear();
    changed();
}

QImage TImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return QImage();
    return images_[size_t(index)];
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const
{
    QPainter* painter = canvas ? canvas->Painter() : nullptr;
    if (!painter || index < 0 || index >= Count())
        return;
    painter->drawImage(QPoint(x, y), enabled ? images_[size_t(index)] : DisabledImage(images_[size_t(index)]));
}

void TImageList::changed()
{
    if (OnChange)
        OnChange(this);
}
