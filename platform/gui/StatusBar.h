// Status bars: a row of text panels along the bottom of a window.
#pragma once

#include "WinControl.h"

#include <vector>

class TStatusBar;

// One panel of a status bar: its width, where its text sits, and the text.
class TStatusPanel : public TObject {
public:
    explicit TStatusPanel(TStatusBar* bar) : bar_(bar) {}
    int Width() const { return width_; }
    void SetWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    UnicodeString Text() const { return text_; }
    void SetText(const UnicodeString& text);
    // Position among the bar's panels.
    int Index() const;

private:
    TStatusBar* bar_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    UnicodeString text_;
};

// The panels of a status bar, left to right (owned).
class TStatusPanels : public TObject {
public:
    explicit TStatusPanels(TStatusBar* bar) : bar_(bar) {}
    ~TStatusPanels() override;
    TStatusPanels(const TStatusPanels&) = delete;
    TStatusPanels& operator=(const TStatusPanels&) = delete;

    int Count() const { return int(items_.size()); }
    TStatusPanel* Items(int index) const;
    TStatusPanel* operator[](int index) const { return Items(index); }
    // Appends a panel of the default width.
    TStatusPanel* Add();
    void Delete(int index);
    void Clear();

private:
    friend class TStatusPanel;
    TStatusBar* bar_;
    std::vector<TStatusPanel*> items_;
};

// A bar docked at the bottom showing its panels side by side, each in a sunken frame; the last
// panel reaches the right edge. With SimplePanel it shows SimpleText across the whole bar.
class TStatusBar : public TCustomControl {
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    TStatusPanels* Panels() const { return panels_; }
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool simplePanel);
    UnicodeString SimpleText() const { return simpleText_; }
    void SetSimpleText(const UnicodeString& text);
    // The frame of a panel in client coordinates.
    TRect PanelRect(int index) const;
    // The panel width that shows `text` whole in the bar's font, frame and margins included.
    int PanelWidthFor(const UnicodeString& text);

protected:
    void Paint() override;

private:
    TStatusPanels* panels_;
    bool simplePanel_ = false;
    UnicodeString simpleText_;
};
