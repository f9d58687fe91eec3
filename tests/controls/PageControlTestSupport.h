// Pixel helpers for the page-control tests: pictures of controls and where their ink lies.
#pragma once

#include "platform/graphics/Colors.h"
#include "platform/gui/WinControl.h"
#include "tests/common/TestSupport.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>

namespace pagetest {

// The control as it shows, children included.
inline QImage grab(const TWinControl* control)
{
    return control->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Bounding box of the pixels inside `area` that satisfy `match` (null when none do).
inline QRect boundsOf(const QImage& img, const std::function<bool(QColor)>& match, QRect area = QRect())
{
    if (area.isNull())
        area = img.rect();
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (match(img.pixelColor(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Bounding box of the pixels of exactly this colour.
inline QRect boundsOfColor(const QImage& img, TColor color, QRect area = QRect())
{
    const QColor want = ToQColor(color);
    return boundsOf(img, [&](QColor c) { return c == want; }, area);
}

// Bounding box of the pixels that differ from the background colour.
inline QRect inkBounds(const QImage& img, TColor background, QRect area = QRect())
{
    const QColor bg = ToQColor(background);
    return boundsOf(img, [&](QColor c) { return c != bg; }, area);
}

// Saves a picture for a person to look at when LEDGRIN_SAVE_PICTURES names a folder.
inline void savePicture(const QImage& img, const char* name)
{
    if (const QString folder = testsupport::picturesFolder(); !folder.isEmpty())
        img.save(folder + "/" + name);
}

} // namespace pagetest
