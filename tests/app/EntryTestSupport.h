// The main window started and shown offscreen on a new document, with a private settings file,
// and the ways a user types into its entry fields and item grid.
#pragma once

#include "app/FigureRules.h"
#include "app/MainForm.h"

#include "controls/BorderEdit.h"
#include "controls/XnsGrid.h"
#include "model/Globals.h"
#include "model/RegIni.h"
#include "platform/gui/InplaceEdit.h"
#include "tests/common/RegistryTestSupport.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace entrytest {

struct ShownMainWindow {
    testsupport::ScopedRegistryFile registry;
    std::unique_ptr<TMainForm> form;

    ShownMainWindow()
    {
        {
            LGRegIni ini;
            ini.WriteBool(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("IS_FIRST"), false);
        }
        Document.ClearCompos();
        Document.ResetAllData();
        Document.FileName.clear();
        Document.Modified = false;
        form = std::make_unique<TMainForm>(nullptr);
        form->Show();
        form->Widget()->activateWindow();
        (void)QTest::qWaitForWindowActive(form->Widget());
        // Options as a first start reads them: every slot 0 decimals, truncated.
        for (int i = 0; i < RoundingSlotCount; ++i) {
            OptionSettings.RateAccuracy[size_t(i)] = 0;
            OptionSettings.RateType[size_t(i)] = 1;
        }
        Document.CurrentData().TaxRatio = QStringLiteral("10");
        Document.Modified = false;
    }
    ~ShownMainWindow()
    {
        form.reset();
        Document.ClearCompos();
        Document.ResetAllData();
        Document.Modified = false;
        OptionSettings = typOptionSettings();
    }

    TBorderEdit* field(const char* name) const { return dynamic_cast<TBorderEdit*>(form->FindPageControl(QString::fromLatin1(name))); }
    XnsGrid* grid() const { return form->Grid; }
    static void setSlot(int slot, int decimals, int mode)
    {
        OptionSettings.RateAccuracy[size_t(slot - 1)] = decimals;
        OptionSettings.RateType[size_t(slot - 1)] = mode;
    }

    // The widget holding the keyboard focus.
    static QWidget* focus() { return QApplication::focusWidget(); }
    // True when a key pressed now reaches a window; a test failure names the key otherwise (the
    // test module would abort the whole program on it).
    static bool keysReachAWindow(const QString& what)
    {
        if (focus() || QGuiApplication::focusWindow() || QApplication::activeWindow())
            return true;
        ADD_FAILURE() << "no window is active to take " << what.toStdString();
        return false;
    }
    // Clicks keys into whatever has the focus, as a user types.
    static void keys(const QString& text)
    {
        for (QChar c : text)
            if (keysReachAWindow(text))
                QTest::keyClick(focus(), c.toLatin1());
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        if (keysReachAWindow(QStringLiteral("a key")))
            QTest::keyClick(focus(), k, m);
    }
    // Text an input method commits into whatever has the focus.
    static void commit(const QString& text)
    {
        // With no window active nothing has the focus, and the text reaches nothing, as a user's.
        QWidget* target = focus();
        if (!target) {
            ADD_FAILURE() << "nothing has the keyboard focus to take \"" << text.toStdString() << '"';
            return;
        }
        QInputMethodEvent e;
        e.setCommitString(text);
        QCoreApplication::sendEvent(target, &e);
    }
    // Types into a grid cell as a user does: the first character opens the editor, Return ends it.
    void typeCell(int row, int col, const QString& text, bool byInputMethod = false)
    {
        XnsGrid* g = grid();
        g->SetFocus();
        g->SetRow(row);
        g->SetCol(col);
        if (byInputMethod)
            commit(text);
        else
            keys(text);
        key(Qt::Key_Return);
    }
    // Types into an entry field through the input method: focus, select everything, commit.
    void commitField(const char* name, const QString& text)
    {
        field(name)->SetFocus();
        field(name)->SelectAll();
        commit(text);
    }
    // Types into an entry field: focus, select everything, type.
    void typeField(const char* name, const QString& text)
    {
        field(name)->SetFocus();
        field(name)->SelectAll();
        keys(text);
    }
};

} // namespace entrytest
