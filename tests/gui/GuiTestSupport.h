// Shared pieces of the class-library tests: a shown form and a control that logs its hooks.
#pragma once

#include "platform/gui/Forms.h"
#include "tests/common/TestWatch.h"

#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

// A form shown and active, so that focus and mouse input reach it.
struct ShownForm {
    TForm form{nullptr};
    ShownForm(int w = 300, int h = 200)
    {
        // The client area is w x h, as the controls placed on the form see it.
        form.SetBounds(0, 0, w, h);
        form.SetClientWidth(w);
        form.SetClientHeight(h);
        form.Show();
        form.Widget()->activateWindow();
        (void)QTest::qWaitForWindowActive(form.Widget());
    }
};

// A custom control that records its hooks as text.
class LoggingControl : public TCustomControl {
public:
    LoggingControl(TComponent* owner, std::vector<std::string>* log, const char* name) : TCustomControl(owner), log_(log)
    {
        SetName(name);
        SetTabStop(true);
    }
    TStringList dropped;
    int paints = 0;

protected:
    void DoEnter() override
    {
        log_->push_back("enter " + Name().toStdString());
        TCustomControl::DoEnter();
    }
    void DoExit() override
    {
        log_->push_back("exit " + Name().toStdString());
        TCustomControl::DoExit();
    }
    void Paint() override { ++paints; }
    void WMDropFiles(TStrings* files) override { dropped.Assign(*files); }

private:
    std::vector<std::string>* log_;
};
