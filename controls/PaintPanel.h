// A panel its owner can draw on before and after the panel's own painting, that reports moves
// of its left edge and changes of its visibility, and accepts files dropped from the desktop.
#pragma once

#include "platform/gui/ExtCtrls.h"

#include <functional>

// Files dropped on a panel: existing files (no folders) in the order they were dropped. The
// list lives only for the call.
using TFileDropEvent = std::function<void(TObject* Sender, TStrings* Files)>;

class TPaintPanel : public TPanel {
public:
    explicit TPaintPanel(TComponent* owner);
    ~TPaintPanel() override;

    // True: the panel paints itself; false leaves all drawing to OnPaint and OnPaintAfter.
    bool DefaultPaint() const { return defaultPaint_; }
    void SetDefaultPaint(bool value);
    // With DefaultPaint, draws the panel's own look (dotted white outline) instead of the bevels.
    bool Active() const { return active_; }
    void SetActive(bool value);
    // Moves the left edge, then fires OnLeftChange, also when the value is unchanged.
    void SetLeft(int left) override;
    // Registers (true) or unregisters the panel as a target for files dropped from the desktop.
    void SetAcceptFiles(bool accept) { DragAcceptFiles(accept); }

    // Stored for form descriptions; the panel itself does not use them.
    int StartEx = 0;
    int EndEx = 0;
    int LayerEx = 0;
    double Zoom3D = 1.0;

    // Fired at the start of every paint, before the panel's own drawing.
    TNotifyEvent OnPaint;
    // Fired at the end of every paint, over everything.
    TNotifyEvent OnPaintAfter;
    // Fired after every assignment of Left.
    TNotifyEvent OnLeftChange;
    // Fired just before the visibility changes.
    TNotifyEvent OnVisibleChanging;
    // Fired with the dropped files when at least one remains.
    TFileDropEvent OnFileDrop;

protected:
    void Paint() override;
    void VisibleChanging() override;
    void WMDropFiles(TStrings* files) override;

private:
    void paintActive();
    bool defaultPaint_ = true;
    bool active_ = false;
};
