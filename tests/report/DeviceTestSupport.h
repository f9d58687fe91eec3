// Pieces the output-device tests share: windows that record the engine's messages, pages that
// show which page they are, and a look at what a fake printer was given.
#pragma once

#include "FakePrinters.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/gui/WinControl.h"
#include "report/device/QRPrinter.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <vector>

// A message as a recorder saw it.
struct SeenMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const SeenMessage&, const SeenMessage&) = default;
};

// A window that records the engine's messages; `onMessage` may act on each.
class RecordingWindow : public TWinControl {
public:
    RecordingWindow() : TWinControl(nullptr) {}
    void WndProc(TMessage& m) override
    {
        if (m.Msg >= WM_USER) {
            seen.push_back({m.Msg, m.WParam, m.LParam});
            if (onMessage)
                onMessage(m);
        }
        TWinControl::WndProc(m);
    }
    // The wParams of the messages numbered `msg`, in order.
    std::vector<int> Values(UINT msg) const
    {
        std::vector<int> values;
        for (const SeenMessage& s : seen) {
            if (s.msg == msg)
                values.push_back(int(s.wParam));
        }
        return values;
    }
    std::vector<SeenMessage> seen;
    std::function<void(TMessage&)> onMessage;
};

// Draws page n's mark: a filled square of 20 x 20 device pixels whose top is 40 * n pixels
// down, so a picture's bounding box tells which page it is.
inline void DrawPageMark(TCanvas* canvas, int n)
{
    canvas->Brush()->SetColor(clBlack);
    canvas->FillRect(Bounds(40, 40 * n, 20, 20));
}

// The page number a fake printer page shows by its mark (0 when it shows none).
inline int PageMarkOf(const QPicture& picture)
{
    const QRect r = picture.boundingRect();
    return r.isEmpty() ? 0 : r.top() / 40;
}

// A fake printer page drawn on white at the given size.
inline QImage RenderPage(const QPicture& picture, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawPicture(0, 0, picture);
    return image;
}

// A stored page played at its own size on white.
inline QImage PlayPage(const TMetafile& page)
{
    QImage image(page.Width(), page.Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas;
    canvas.Attach(&painter);
    canvas.StretchDraw(Rect(0, 0, page.Width(), page.Height()), &page);
    return image;
}

// True when the pixel is dark.
inline bool IsDark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}
