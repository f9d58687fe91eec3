// The welcome message: however it closes it stores whether it comes again, and the main
// window's first-run tick shows it once.
#include "app/FirstMesForm.h"
#include "app/MainForm.h"

#include "ModalTestSupport.h"

#include "tests/common/RegistryTestSupport.h"
#include "tests/common/TestWatch.h"

#include "model/Globals.h"
#include "model/ProgramSettings.h"
#include "model/RegIni.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/CommandLine.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/Timer.h"
#include "platform/win/MessageBoxScript.h"

#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using apptest::RunModal;

QString storedFirstRun()
{
    LGRegIni ini;
    return ini.ReadString(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("IS_FIRST"), QStringLiteral("<none>"));
}

} // namespace

// Runs one form through six rounds, three ways of closing times box clear and box ticked, and
// reads the stored flag back after each.
TEST(FirstMesForm, EveryWayOfClosingStoresTheFlagFromTheBox)
{
    testsupport::ScopedRegistryFile registry;
    TFirstMesForm form(nullptr);
    EXPECT_EQ(FirstMesForm, &form);
    EXPECT_EQ(form.Caption(), QStringLiteral("Ledgrin プロ版へようこそ"));
    EXPECT_EQ(form.BorderStyle(), bsDialog);
    EXPECT_FALSE(form.NextCheckBox->Checked());
    struct Closer {
        const char* name;
        std::function<void()> close;
    };
    const Closer closers[] = {
        {"button", [&] { QTest::mouseClick(form.CloseBtn->Widget(), Qt::LeftButton); }},
        {"escape", [&] { QTest::keyClick(form.NextCheckBox->Widget(), Qt::Key_Escape); }},
        {"close box", [&] { form.Widget()->close(); }},
    };
    // Set to true so that the check after the loop means something: the last round stores "0", and
    // the variable must still be true.
    IsFirstRun = true;
    for (const Closer& c : closers) {
        for (const bool tick : {false, true}) {
            // Seeds the registry afresh so that a value stored by the previous round can't pass
            // for this one's.
            registry.seed(QByteArray());
            EXPECT_EQ(RunModal(form, [&] {
                          // The form outlives the round and the box keeps its state, so a click is
                          // needed only when the state differs. The button rounds go clear, then
                          // ticked; the first escape round therefore starts ticked and clicks to
                          // clear it.
                          if (form.NextCheckBox->Checked() != tick)
                              QTest::mouseClick(form.NextCheckBox->Widget(), Qt::LeftButton, {}, QPoint(4, 8));
                          form.NextCheckBox->SetFocus();
                          c.close();
                      }),
                      mrCancel)
                << c.name;
            // The stored flag is the inverse of the box: ticked gives "0", clear gives "1".
            EXPECT_EQ(storedFirstRun(), tick ? "0" : "1") << c.name << " ticked " << tick;
            EXPECT_EQ(form.NextCheckBox->Checked(), tick) << "the box keeps its state";
        }
    }
    EXPECT_TRUE(IsFirstRun) << "the flag in memory is read only at start";
    IsFirstRun = false;
}

TEST(FirstMesForm, TheMainWindowsFirstRunTickShowsItOnce)
{
    testsupport::ScopedRegistryFile registry;
    TMessageBoxScript boxes;
    SetCommandLineArguments({});
    const QString folder = QDir::currentPath();
    TFirstMesForm welcome(nullptr);
    int shown = 0;
    welcome.OnShow = [&](TObject*) { ++shown; };
    // The user closes the message as soon as it shows.
    QTimer closer;
    // The timer polls because the message appears at a moment the test doesn't control, and its
    // events still arrive while a modal loop runs.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (welcome.Visible())
            QTest::mouseClick(welcome.CloseBtn->Widget(), Qt::LeftButton);
    });
    closer.start(1);
    {
        auto window = std::make_unique<TMainForm>(nullptr);
        window->Show();
        ASSERT_TRUE(window->FirstTimer->Enabled()) << "a fresh registry is a first start";
        // Both conditions are needed: the message is also hidden before the tick, and the tick
        // timer may already be off while the message is up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->FirstTimer->Enabled() && !welcome.Visible(); }, testsupport::Patience));
        window->Close();
    }
    EXPECT_EQ(shown, 1);
    // Nobody ticked the box, so the close stores "1".
    EXPECT_EQ(storedFirstRun(), "1");
    ResetCommandLineArguments();
    QDir::setCurrent(folder);
    // Puts the shared globals back so that later tests don't inherit this window's state.
    Document.ClearCompos();
    Document.FileName.clear();
    Document.Modified = false;
    OptionSettings = typOptionSettings();
    IsFirstRun = false;
}

TEST(FirstMesForm, TheProgramsStartMakesItAtTheFirstRunTickOnly)
{
    testsupport::ScopedRegistryFile registry;
    TMessageBoxScript boxes;
    SetCommandLineArguments({});
    const QString folder = QDir::currentPath();
    int shown = 0;
    // The user closes the message as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The pointer is null until the tick makes the form, so it is tested before Visible().
        if (FirstMesForm && FirstMesForm->Visible()) {
            ++shown;
            QTest::mouseClick(FirstMesForm->CloseBtn->Widget(), Qt::LeftButton);
        }
    });
    closer.start(1);
    {
        auto window = std::make_unique<TMainForm>(nullptr);
        // Set after construction and before Show(), with no form made by the test, so the window
        // itself has to create the message.
        window->WelcomeAtStart = true;
        EXPECT_EQ(FirstMesForm, nullptr) << "not read on the road to the first window";
        window->Show();
        ASSERT_TRUE(window->FirstTimer->Enabled()) << "a fresh registry is a first start";
        // The order matters: shown becomes 1 only once the form exists, so the last operand isn't
        // reached with a null pointer before that.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->FirstTimer->Enabled() && shown == 1 && !FirstMesForm->Visible(); },
                                    testsupport::Patience));
        window->Close();
    }
    // Checked after the block, when the unique_ptr has destroyed the window.
    EXPECT_EQ(FirstMesForm, nullptr) << "the window's own, gone with it";
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(storedFirstRun(), "1");
    ResetCommandLineArguments();
    QDir::setCurrent(folder);
    Document.ClearCompos();
    Document.FileName.clear();
    Document.Modified = false;
    OptionSettings = typOptionSettings();
    IsFirstRun = false;
}
