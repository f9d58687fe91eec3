// The screen as drawing code asks for it: its resolution, how many colours it shows and the
// ratio of its drawing height to the desktop's. Tests can fix the answers.
#pragma once

#include "Control.h"

#include "platform/rtl/System.h"

#include <QStringList>
#include <optional>
#include <vector>

class TForm;
class TDataModule;

class TScreen : public TObject {
public:
    // Pixels per inch at which pages are laid out and measured (fixed, whatever the desktop says).
    int PixelsPerInch() const;
    // Colours the screen shows: 2 to the depth up to 256, -1 above (true colour) or when no
    // screen is known.
    int NumColors() const;
    // Device pixels per pixel of the densest screen the program shows on (1.5 or 2 on a
    // high-density one, 1 without a screen): pictures drawn in code are drawn at this scale.
    double PixelRatio() const;
    // Drawing height of the screen divided by the desktop's (1 here: no desktop scaling of it).
    double VerticalResolutionRatio() const { return 1.0; }
    // Replaces the colour count (nullopt: ask the screen again).
    void SetNumColorsOverride(std::optional<int> colors) { numColors_ = colors; }
    // The cursor shown over every window of the program (crDefault: each control's own).
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    // The work area (desktop less panels) of every monitor, the primary first.
    std::vector<TRect> MonitorWorkAreas() const;

    // The names of the font families installed, each once, in alphabetical order (FontFamilyNames).
    QStringList Fonts() const;

    // The forms that exist: most recently activated first, then the others in the order they
    // were made.
    int FormCount() const { return int(forms_.size()); }
    TForm* Forms(int index) const { return forms_.at(size_t(index)); }
    // The data modules that exist, in the order they were made.
    int DataModuleCount() const { return int(dataModules_.size()); }
    TDataModule* DataModules(int index) const { return dataModules_.at(size_t(index)); }
    // Kept up to date by the forms and data modules themselves as they are made and freed.
    void AddForm(TForm* form);
    void RemoveForm(TForm* form);
    // Moves a form that became the active window to the front of Forms.
    void FormActivated(TForm* form);
    void AddDataModule(TDataModule* dataModule);
    void RemoveDataModule(TDataModule* dataModule);

private:
    std::vector<TForm*> forms_;
    std::vector<TDataModule*> dataModules_;
    std::optional<int> numColors_;
    TCursor cursor_ = crDefault;
};

// The one screen object.
TScreen* Screen();
