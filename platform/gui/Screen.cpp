/*
 * Answers questions about the display and keeps the program-wide lists of forms and data modules,
 * in one object created on first use. Display queries go to Qt when called, except that a fixed
 * colour count takes precedence. The lists hold plain pointers that are not freed here, so each
 * object has to be removed before it dies.
 */
#include "Screen.h"

#include "Cursors.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/InstalledFonts.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

int TScreen::PixelsPerInch() const
{
    return ScreenPixelsPerInch;
}

QStringList TScreen::Fonts() const
{
    return FontFamilyNames();
}

double TScreen::PixelRatio() const
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // qobject_cast gives null for a missing application or one without a GUI, and both then count
    // as ratio 1.
    return app ? std::max(1.0, app->devicePixelRatio()) : 1.0;
}

int TScreen::NumColors() const
{
    if (numColors_)
        return *numColors_;
    // Only a GUI application object knows screens.
    const QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return -1;
    const int depth = screen->depth();
    // A depth of 4 gives 16 and 8 gives 256, while 24 gives -1; a depth of 0 counts as unknown.
    return depth > 0 && depth <= 8 ? 1 << depth : -1;
}

TScreen* Screen()
{
    static TScreen screen;
    return &screen;
}

void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == cursor_)
        return;
    // Only a GUI application object shows cursors.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Qt stacks override cursors. Taking the old one off before adding the next keeps at most
        // one entry from here, so a single restore brings back the controls' own cursors.
        if (cursor_ != crDefault)
            QGuiApplication::restoreOverrideCursor();
        if (cursor != crDefault)
            QGuiApplication::setOverrideCursor(ToQCursor(cursor));
    }
    cursor_ = cursor;
}

void TScreen::AddForm(TForm* form)
{
    forms_.push_back(form);
}

void TScreen::FormActivated(TForm* form)
{
    auto it = std::find(forms_.begin(), forms_.end(), form);
    // Rotating keeps the others in order: activating C in A, B, C gives C, A, B. A form not in the
    // list changes nothing.
    if (it != forms_.end())
        std::rotate(forms_.begin(), it, it + 1);
}

void TScreen::RemoveForm(TForm* form)
{
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
}

void TScreen::AddDataModule(TDataModule* dataModule)
{
    dataModules_.push_back(dataModule);
}

void TScreen::RemoveDataModule(TDataModule* dataModule)
{
    dataModules_.erase(std::remove(dataModules_.begin(), dataModules_.end(), dataModule), dataModules_.end());
}

std::vector<TRect> TScreen::MonitorWorkAreas() const
{
    std::vector<TRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    auto add = [&areas](const QScreen* screen) {
        const QRect r = screen->availableGeometry();
        // QRect::right() is one less than left plus width, so the exclusive edges are computed:
        // 1920 pixels from 0 end at 1920, not 1919.
        areas.push_back(Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
    };
    if (primary)
        add(primary);
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            add(screen);
    }
    return areas;
}
