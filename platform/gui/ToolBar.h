// Tool bars: a row of image buttons, check buttons in groups, and separators.
#pragma once

#include "ImgList.h"
#include "WinControl.h"

#include <vector>

class TToolBar;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

// One button of a tool bar; the bar places it and gives it its size.
class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* owner);
    ~TToolButton() override;

    TToolButtonStyle Style() const { return style_; }
    // A separator takes its own Width (8 at first) and does not click.
    void SetStyle(TToolButtonStyle style);
    // A grouped check button is one of a run of neighbouring grouped check buttons, of which at
    // most one is down.
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool grouped) { grouped_ = grouped; }
    // Whether a check button shows pressed; setting a grouped one down raises the others.
    bool Down() const { return down_; }
    void SetDown(bool down);
    // Whether clicking the down button of a group raises it (otherwise one stays down).
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allowAllUp) { allowAllUp_ = allowAllUp; }
    // The image of the bar's Images drawn on the button (-1 for none).
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    // The text; shown only when the bar's ShowCaptions is set.
    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& caption);
    // The tool bar the button is on, or nullptr.
    TToolBar* ToolBar() const;

    // A check button changes Down first, then OnClick runs.
    void Click() override;
    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void VisibleChanged() override;

private:
    friend class TToolBar;
    void raiseOthersInGroup();
    TToolButtonStyle style_ = tbsButton;
    bool grouped_ = false;
    bool down_ = false;
    bool allowAllUp_ = false;
    bool pressed_ = false;  // the mouse is held down on the button
    int imageIndex_ = -1;
    int ownWidth_ = 23;  // the width asked for, which a separator keeps on the bar
    UnicodeString caption_;
};

// A bar that lays its tool buttons out left to right in the order they were put on it; a
// hidden button takes no space.
class TToolBar : public TCustomControl {
public:
    explicit TToolBar(TComponent* owner);
    ~TToolBar() override;

    // Size of every button that is not a separator.
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int width);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int height);
    // The images the buttons draw by ImageIndex (not owned; forgotten when freed).
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    // Whether buttons show their captions below the images.
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool show);
    // Flat buttons show a frame only while pressed or down.
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    // Space before the first button.
    int Indent() const { return indent_; }
    void SetIndent(int indent);
    // Number of buttons, and each in order.
    int ButtonCount() const { return int(buttons_.size()); }
    TToolButton* Buttons(int index) const { return buttons_.at(size_t(index)); }
    // Places the buttons again (they call it when they change).
    void ArrangeButtons();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TToolButton;
    void addButton(TToolButton* button);
    void removeButton(TToolButton* button);
    std::vector<TToolButton*> buttons_;
    TImageList* images_ = nullptr;
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    int indent_ = 0;
    bool showCaptions_ = false;
    bool flat_ = false;
    bool arranging_ = false;
};
