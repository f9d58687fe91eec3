// What the tests of pictures on the page share: a picture that shows which part of it is drawn,
// chosen for a box as a user chooses it, and finding such a picture on a drawing of the page.
#pragma once

#include "MainWindowSupport.h"

#include "platform/graphics/Bitmap.h"

#include <QImage>
#include <QPainter>

#include <vector>

namespace apptest {

// A picture of one colour with a black cross through its middle, so that which part of it shows
// can be told.
inline TBitmap CrossedPicture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.fillRect(QRect(width / 2 - 2, 0, 4, height), Qt::black);
    p.fillRect(QRect(0, height / 2 - 2, width, 4), Qt::black);
    p.end();
    TBitmap bitmap;
    bitmap.SetImage(image);
    return bitmap;
}

// Chooses a picture for a box through the object menu's item, as a user does: the picture saved
// into the test's folder and picked in the file dialog.
inline void choosePicture(MainWindow& w, const char* box, const TBitmap& picture, const QString& name)
{
    picture.SaveToFile(w.path(name));
    w.answers.push_back({w.path(name)});
    w.form->ModifyLabelPopupMenu->SetPopupComponent(w.form->FindPageControl(QString::fromLatin1(box)));
    auto* item = dynamic_cast<TMenuItem*>(w.form->FindComponent(QStringLiteral("SetStampImage")));
    ASSERT_NE(item, nullptr);
    item->Click();
}

// Pixels of a picture's colour (a JPEG's edges included), and of its black cross.
inline bool Reddish(QRgb p) { return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110; }
inline bool Bluish(QRgb p) { return qBlue(p) > 150 && qRed(p) < 110 && qGreen(p) < 110; }
inline bool Black(QRgb p) { return qGray(p) < 80; }

// The box of the pixels that `match` within `area`, and how many match outside it.
struct Found {
    QRect inside;
    int outside = 0;
};
// Looks at the pixels of `within` (the whole page when empty).
inline Found Locate(const QImage& page, const QRect& area, bool (*match)(QRgb), QRect within = {})
{
    within = within.isEmpty() ? page.rect() : within.intersected(page.rect());
    Found found;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            if (!match(line[x]))
                continue;
            if (area.contains(x, y))
                found.inside = found.inside.united(QRect(x, y, 1, 1));
            else
                ++found.outside;
        }
    }
    return found;
}

// Where the cross's upright crosses a row of the picture, and its bar a column: its middle. The
// picture's edges, where a frame may lie, are left out.
inline QPoint CrossMiddle(const QImage& page, const QRect& picture)
{
    const QRect area = picture.adjusted(3, 3, -3, -3);
    const auto run = [&](bool across, int at) {
        QRect box;
        for (int i = across ? area.left() : area.top(); i <= (across ? area.right() : area.bottom()); ++i) {
            const QPoint p = across ? QPoint(i, at) : QPoint(at, i);
            if (Black(page.pixel(p)))
                box = box.united(QRect(p, QSize(1, 1)));
        }
        return box.center();
    };
    return QPoint(run(true, area.top() + 2).x(), run(false, area.left() + 2).y());
}

} // namespace apptest
