/*
 * Shows one balloon at a time by reusing a single top-level widget. ShowBalloonTip finds the
 * screen point under the caret and hands it to showAt, which sizes, masks and places the window,
 * starts its timer and begins filtering the application's events. The timer, the user's next input
 * and HideBalloonTip all end in dismiss, which stops the timer and the filter and hides the widget
 * without deleting it. The beep is separate and goes through a handler that callers can swap.
 */
#include "BalloonTip.h"

#include "WinControl.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// The balloon's window: a rounded body with a stem at its top left whose tip touches the
// point it was shown for. Without a compositing window manager a window cannot be see-through,
// so its shape is cut to the outline instead.
class BalloonWidget : public QWidget {
public:
    static constexpr int Stem = 10;      // height of the stem above the body
    static constexpr int StemLeft = 14;  // where the tip stands from the body's left
    static constexpr int Margin = 8;
    static constexpr int IconSize = 16;

    BalloonWidget() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("balloonTip"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFont(QToolTip::font());
        setPalette(QToolTip::palette());
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { dismiss(); });
    }

    void showAt(const QPoint& tip, const QString& title, const QString& text)
    {
        title_ = title;
        text_ = text;
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics plain(font()), strong(bold);
        const int textWidth = std::max(strong.horizontalAdvance(title_), plain.horizontalAdvance(text_));
        // A text 100 wide gives 8 + 16 + 8 + 100 + 8 = 140. paintEvent places the icon and both
        // lines with the same offsets, so the two must change together.
        const int bodyWidth = Margin + IconSize + Margin + textWidth + Margin;
        const int bodyHeight = Margin + strong.height() + 4 + plain.height() + Margin;
        resize(bodyWidth, Stem + bodyHeight);
        // The outline is built from width() and height(), so the mask can only be made after the
        // resize.
        setMask(QRegion(outline().toFillPolygon().toPolygon()));
        // Moves the window left so that the stem's tip, not the corner, lands on the point: a tip
        // at (200, 50) puts the window at (186, 50), and tip() adds the 14 back.
        move(tip - QPoint(StemLeft, 0));
        show();
        raise();
        // Starting a timer that already runs restarts it, so a balloon that replaces another gets
        // its full time.
        timer_.start(10000);
        if (!watching_) {
            qApp->installEventFilter(this);
            watching_ = true;
        }
    }

    QString title() const { return title_; }
    QString text() const { return text_; }
    QPoint tip() const { return pos() + QPoint(StemLeft, 0); }

    void dismiss()
    {
        timer_.stop();
        if (watching_) {
            qApp->removeEventFilter(this);
            watching_ = false;
        }
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = outline();
        p.fillPath(path, palette().toolTipBase());
        p.setPen(palette().color(QPalette::ToolTipText));
        p.drawPath(path);
        const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
        icon.paint(&p, QRect(Margin, Stem + Margin, IconSize, IconSize));
        QFont bold = font();
        bold.setBold(true);
        const int left = Margin + IconSize + Margin;
        p.setFont(bold);
        const QFontMetrics strong(bold);
        p.drawText(QPoint(left, Stem + Margin + strong.ascent()), title_);
        p.setFont(font());
        p.drawText(QPoint(left, Stem + Margin + strong.height() + 4 + fontMetrics().ascent()), text_);
    }
    // Whatever the user does next takes the balloon away: a key, a click, a change of focus or
    // of the active window.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::FocusOut:
        case QEvent::WindowDeactivate:
            dismiss();
            break;
        default:
            break;
        }
        // The base filter returns false, so the key or click that takes the balloon away still
        // reaches its receiver.
        return QWidget::eventFilter(watched, event);
    }

private:
    QPainterPath outline() const
    {
        QPainterPath body;
        // The half-pixel inset centres the one-pixel outline on whole pixels, within the window's
        // edges.
        body.addRoundedRect(QRectF(0.5, Stem + 0.5, width() - 1, height() - Stem - 1), 6, 6);
        QPainterPath stem;
        stem.moveTo(StemLeft, 0.5);
        // The stem's base lies at 11 and the body's top edge at 10.5, so the shapes overlap and
        // united gives one outline with no line between them.
        stem.lineTo(StemLeft + 12, Stem + 1);
        stem.lineTo(StemLeft + 2, Stem + 1);
        stem.closeSubpath();
        return body.united(stem);
    }

    QString title_;
    QString text_;
    QTimer timer_;
    bool watching_ = false;
};

QPointer<BalloonWidget>& balloon()
{
    // Reads as null once the widget is destroyed, which makes ShowBalloonTip create a new one.
    static QPointer<BalloonWidget> widget;
    return widget;
}

TBeepHandler& beepHandler()
{
    static TBeepHandler handler;
    return handler;
}

} // namespace

void ShowBalloonTip(TWinControl* control, const UnicodeString& title, const UnicodeString& text)
{
    if (!control)
        return;
    QWidget* w = control->Widget();
    // The caret of the widget that has the keyboard inside the control (an edit's line edit).
    if (QWidget* focus = QApplication::focusWidget(); focus && (focus == w || w->isAncestorOf(focus)))
        w = focus;
    QRect caret = w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Without a valid caret, a one-pixel column at the left edge stands in. For a widget 20 high
    // its bottom() is 19, so the tip lands at x 0, y 20; the minimum below keeps a taller caret
    // from pushing the tip past the widget's lower edge.
    if (!caret.isValid())
        caret = QRect(0, 0, 1, w->height());
    const QPoint tip = w->mapToGlobal(QPoint(caret.center().x(), std::min(caret.bottom() + 1, w->height())));
    if (!balloon())
        balloon() = new BalloonWidget;
    balloon()->showAt(tip, title, text);
}

void HideBalloonTip()
{
    if (balloon())
        balloon()->dismiss();
}

std::optional<TBalloonTipShown> BalloonTipShown()
{
    // A dismissed balloon still exists with its old texts, so visibility decides, not the pointer
    // alone.
    if (!balloon() || !balloon()->isVisible())
        return std::nullopt;
    const QPoint tip = balloon()->tip();
    return TBalloonTipShown{TPoint{tip.x(), tip.y()}, balloon()->title(), balloon()->text()};
}

void MessageBeep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

TBeepHandler SetBeepHandler(TBeepHandler handler)
{
    return std::exchange(beepHandler(), std::move(handler));
}
