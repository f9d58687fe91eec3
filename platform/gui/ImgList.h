// Image lists: equal-sized small pictures kept together and drawn by index.
#pragma once

#include "Component.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"

#include <QImage>
#include <vector>

class TCanvas;

// Pictures of Width × Height pixels, drawn by their index (tool bars, menus).
class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner);

    // Size of every image; changing it empties the list.
    int Width() const { return width_; }
    void SetWidth(int width);
    int Height() const { return height_; }
    void SetHeight(int height);
    // Number of images.
    int Count() const { return int(images_.size()); }
    // Adds the bitmap cut into Width-wide images, left to right (a strip adds several); `mask`,
    // when given, is white where the picture is transparent. Returns the first new index, or -1
    // for an empty bitmap.
    int Add(const TBitmap* image, const TBitmap* mask = nullptr);
    // Adds like Add, with every pixel of `maskColor` transparent.
    int AddMasked(const TBitmap* image, TColor maskColor);
    // Removes every image.
    void Clear();
    // Draws image `index` with its top-left corner at (x, y); a disabled image is drawn greyed.
    // An index out of range draws nothing.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true) const;
    // The image at `index` (null when out of range), for the platform's own widgets.
    QImage Image(int index) const;
    // Raised after images were added or removed.
    TNotifyEvent OnChange;

private:
    int addCut(const QImage& picture);
    void changed();
    int width_ = 16;
    int height_ = 16;
    std::vector<QImage> images_;
};
