// The options dialog driven as a user would, with a private registry: what it shows of the
// options, what OK stores, and that cancelling stores nothing.
#include "app/SettingForm.h"

#include "ModalTestSupport.h"

#include "tests/common/RegistryTestSupport.h"

#include "model/Globals.h"
#include "model/ProgramSettings.h"
#include "model/RegIni.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/StdCtrls.h"

#include <QInputMethodEvent>
#include <gtest/gtest.h>

namespace {

using apptest::RunModal;

// Drives one dialog object against the global OptionSettings and a private registry file. A test
// sets the global options, shows the dialog with okAfter or RunModal, works its controls inside
// the steps, and afterwards checks both the global options and the stored values. Because form_ is
// shown several times within some tests, each showing has to fill the controls from the options
// again, and several checks depend on nothing being left over from the showing before.
class SettingFormTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the options are read while registry_ is already in
    // place.
    void SetUp() override
    {
        // The options as a first start reads them from an empty registry.
        LoadOptionSettings(OptionSettings);
    }
    // OptionSettings outlives the fixture, so it is put back to default values; otherwise one
    // test's options would reach the next.
    void TearDown() override { OptionSettings = typOptionSettings(); }

    QString stored(const QString& key) const
    {
        LGRegIni ini;
        return ini.ReadString(QStringLiteral("SETTING"), key, QStringLiteral("<none>"));
    }
    // The default is a number no test here stores, so a missing key cannot pass for a real 0 or
    // -1.
    int storedInt(const QString& key) const
    {
        LGRegIni ini;
        return ini.ReadInteger(QStringLiteral("SETTING"), key, -12345);
    }
    // QTest presses the centre of a widget unless given a point; this one stays near the left edge
    // whatever the control's width.
    void click(TWinControl* control) const { QTest::mouseClick(control->Widget(), Qt::LeftButton, {}, QPoint(4, 8)); }
    // Shows the dialog, runs the steps on it and presses OK.
    void okAfter(const std::function<void()>& steps)
    {
        // The steps run while the dialog is open, so their checks see the controls before OK
        // stores anything. The result must be mrOk, so steps that close the dialog by cancelling
        // make the test fail.
        EXPECT_EQ(RunModal(form_, [&] {
                      steps();
                      click(form_.OkBtn);
                  }),
                  mrOk);
    }
    // A showing opens on the general page, so steps that work the rounding buttons or the decimals
    // edits call this first.
    void showDecimals() const { form_.PageControl->SetActivePage(form_.TabSheet2); }

    // Members are built in this order and destroyed in reverse, so the private registry is there
    // before the dialog is constructed and outlasts it. Keep it above form_.
    testsupport::ScopedRegistryFile registry_;
    TSettingForm form_{nullptr};
};

} // namespace

TEST_F(SettingFormTest, ShowsTheOptionsOnTheGeneralPageAndOkStoresThemAll)
{
    // Two ticks start off and are clicked on later, while the other two start on and are left
    // alone, so both changed and untouched options are checked on their way through OK.
    OptionSettings.IsRemain = false;
    OptionSettings.BackupFile = true;
    OptionSettings.UseTemplate = true;
    OptionSettings.TemplateFile = QStringLiteral("/home/経理/雛形.lgd");
    OptionSettings.SetToday = false;
    // Accuracy and type differ in every slot but the third, so storing one array under the other's
    // keys would show.
    OptionSettings.RateAccuracy = {0, 1, 2, 0, 1};
    OptionSettings.RateType = {1, 0, 2, 1, 0};
    EXPECT_EQ(SettingForm, &form_);
    EXPECT_EQ(form_.Caption(), QStringLiteral("オプション"));
    // Leaves the other page in front before the showing, so the ActivePage check below proves that
    // the showing itself returns to the general page.
    form_.PageControl->SetActivePage(form_.TabSheet2);
    okAfter([&] {
        EXPECT_EQ(form_.PageControl->ActivePage(), form_.GeneralTabSheet);
        EXPECT_EQ(form_.ActiveControl(), form_.RemainCBox);
        EXPECT_FALSE(form_.RemainCBox->Checked());
        EXPECT_TRUE(form_.BackupFileCBox->Checked());
        EXPECT_TRUE(form_.UseTemplateCBox->Checked());
        EXPECT_EQ(form_.TemplateFileEdit->Text(), QStringLiteral("/home/経理/雛形.lgd"));
        EXPECT_FALSE(form_.TodayCBox->Checked());
        for (int slot = 0; slot < RoundingSlotCount; ++slot)
            EXPECT_EQ(form_.RatioEdits[slot]->Text(), QString::number(OptionSettings.RateAccuracy[slot])) << slot;
        click(form_.RemainCBox);
        click(form_.TodayCBox);
    });
    EXPECT_EQ(stored("IS_REMAIN"), "1");
    EXPECT_EQ(stored("BACKUPFILE"), "1");
    EXPECT_EQ(stored("USE_TEMPLATE"), "1");
    EXPECT_EQ(stored("TEMPLATE_FILE"), QStringLiteral("/home/経理/雛形.lgd"));
    EXPECT_EQ(stored("SET_TODAY"), "1");
    const int accuracy[] = {0, 1, 2, 0, 1};
    const int type[] = {1, 0, 2, 1, 0};
    for (int slot = 0; slot < RoundingSlotCount; ++slot) {
        // Slots count from 0 but the keys from 1: slot 0 is RATEACCURACY01 and slot 4 is
        // RATEACCURACY05.
        EXPECT_EQ(storedInt(QStringLiteral("RATEACCURACY0%1").arg(slot + 1)), accuracy[slot]) << slot;
        EXPECT_EQ(storedInt(QStringLiteral("RATETYP0%1").arg(slot + 1)), type[slot]) << slot;
    }
    // OK updates the options in memory as well as the registry.
    EXPECT_TRUE(OptionSettings.IsRemain);
    EXPECT_TRUE(OptionSettings.SetToday);
}

TEST_F(SettingFormTest, RadioButtonsStandForModesOutOfScreenOrder)
{
    // Left to right the buttons are 切捨て (1), 切り上げ (0) and 四捨五入 (2).
    const int modeOfButton[3] = {1, 0, 2};
    for (int slot = 0; slot < RoundingSlotCount; ++slot) {
        for (int button = 0; button < 3; ++button) {
            // No button stands for 7, so none is ticked at the start and the stored mode can only
            // come from the click. Starting from mode 1, a dead first button would still pass.
            OptionSettings.RateType[slot] = 7;
            okAfter([&] {
                showDecimals();
                click(form_.RoundingButtons[slot][button]);
                for (int other = 0; other < 3; ++other)
                    EXPECT_EQ(form_.RoundingButtons[slot][other]->Checked(), other == button) << "one per group";
            });
            EXPECT_EQ(storedInt(QStringLiteral("RATETYP0%1").arg(slot + 1)), modeOfButton[button]) << slot << button;
            EXPECT_EQ(OptionSettings.RateType[slot], modeOfButton[button]);
        }
    }
    EXPECT_EQ(form_.RoundingButtons[0][0]->Caption(), QStringLiteral("切捨て"));
    EXPECT_EQ(form_.RoundingButtons[0][1]->Caption(), QStringLiteral("切り上げ"));
    EXPECT_EQ(form_.RoundingButtons[0][2]->Caption(), QStringLiteral("四捨五入"));
}

TEST_F(SettingFormTest, AModeNoButtonStandsForTicksNoneAndOkKeepsIt)
{
    struct Case {
        int mode;
        int ticked;  // the button ticked at showing, -1 for none
    };
    // The order matters as the form is reused: mode 3 follows mode 2, so the third button's tick
    // from the showing before must be cleared.
    const Case cases[] = {{1, 0}, {0, 1}, {2, 2}, {3, -1}, {-1, -1}, {1000, -1}};
    for (const Case& c : cases) {
        OptionSettings.RateType = {1, 1, 1, 1, c.mode};
        okAfter([&] {
            for (int button = 0; button < 3; ++button)
                EXPECT_EQ(form_.RoundingButtons[4][button]->Checked(), button == c.ticked) << c.mode << " " << button;
        });
        // With no button ticked, OK leaves the mode as it was: 1000 is stored as 1000, not
        // replaced by a mode a button stands for.
        EXPECT_EQ(storedInt("RATETYP05"), c.mode);
    }
    // A button ticked at a cancelled showing is not ticked again for a mode none stands for.
    OptionSettings.RateType[4] = 9;
    RunModal(form_, [&] {
        showDecimals();
        click(form_.RoundingButtons[4][2]);
        click(form_.CancelBtn);
    });
    // Had the cancelled tick on the third button survived, this OK would store 2 in place of 9.
    okAfter([] {});
    EXPECT_EQ(OptionSettings.RateType[4], 9);
    EXPECT_EQ(storedInt("RATETYP05"), 9);
}

TEST_F(SettingFormTest, DecimalsEditsTakeOnlyZeroToTwoHoweverTheTextArrives)
{
    auto paste = [](TEdit* edit, const QString& text) {
        Clipboard()->SetAsText(text);
        edit->SelectAll();
        QTest::keyClick(edit->Widget(), Qt::Key_V, Qt::ControlModifier);
    };
    // Sends the event straight to the widget, so the text reaches the edit even though its input
    // method is switched off, and the edit's own filter has to refuse it.
    auto commit = [](TEdit* edit, const QString& text) {
        edit->SelectAll();
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(edit->Widget(), &event);
    };
    // The selection makes the key replace the old digit; with a maximum length of 1, a full edit
    // would otherwise refuse even a valid one.
    auto type = [](TEdit* edit, const QString& keys) {
        edit->SelectAll();
        QTest::keyClicks(edit->Widget(), keys);
    };
    auto empty = [](TEdit* edit) {
        edit->SelectAll();
        QTest::keyClick(edit->Widget(), Qt::Key_Backspace);
    };
    OptionSettings.RateAccuracy = {1, 1, 1, 1, 1};
    okAfter([&] {
        showDecimals();
        TEdit* const* e = form_.RatioEdits.data();
        for (TEdit* edit : form_.RatioEdits) {
            EXPECT_EQ(edit->MaxLength(), 1);
            EXPECT_FALSE(edit->Widget()->testAttribute(Qt::WA_InputMethodEnabled)) << "input method off";
        }
        e[0]->SetFocus();
        type(e[0], QStringLiteral("9"));   // refused: the 1 stays
        e[1]->SetFocus();
        paste(e[1], QStringLiteral("7"));  // refused: the 1 stays
        e[2]->SetFocus();
        empty(e[2]);                       // stores 0
        e[3]->SetFocus();
        commit(e[3], QStringLiteral("２"));  // full-width digit refused
        e[4]->SetFocus();
        type(e[4], QStringLiteral("2"));
        // Still open at this point, so none of the earlier keys has pressed OK.
        EXPECT_EQ(form_.ModalResult(), mrNone);
        QTest::keyClick(e[4]->Widget(), Qt::Key_Return);  // Return presses OK, adds nothing
        EXPECT_EQ(e[4]->Text(), QStringLiteral("2"));
    });
    EXPECT_EQ(OptionSettings.RateAccuracy, (std::array<std::int32_t, RoundingSlotCount>{1, 1, 0, 1, 2}));
    EXPECT_EQ(storedInt("RATEACCURACY02"), 1);
    EXPECT_EQ(storedInt("RATEACCURACY03"), 0);
    EXPECT_EQ(storedInt("RATEACCURACY05"), 2);

    // A registry edited by hand: the figures use 0 to 2, and so do the dialog and OK.
    OptionSettings.RateAccuracy = {5, -1, 2, 0, 12};
    okAfter([&] {
        EXPECT_EQ(form_.RatioEdits[0]->Text(), QStringLiteral("2"));
        EXPECT_EQ(form_.RatioEdits[1]->Text(), QStringLiteral("0"));
    });
    // Values are held to the nearest end of 0 to 2: 5 and 12 become 2, and -1 becomes 0. OK writes
    // the corrected values back even though no edit was touched.
    EXPECT_EQ(OptionSettings.RateAccuracy, (std::array<std::int32_t, RoundingSlotCount>{2, 0, 2, 0, 2}));
}

TEST_F(SettingFormTest, UntickingTheTemplateGreysTheEditAndKeepsTheFileName)
{
    OptionSettings.UseTemplate = true;
    OptionSettings.TemplateFile = QStringLiteral("/srv/雛形.lgd");
    // Keeps the filter of each request and also counts them: the first is answered with a file,
    // the second refused.
    std::vector<QString> offered;
    // Must stay a named variable, since the handler answers file dialogs only for as long as this
    // object lives.
    const TScopedFileDialogHandler files([&](TFileDialogRequest& request) {
        offered.push_back(request.Filter);
        if (offered.size() > 1)
            return false;  // the second time the user cancels
        request.FileName = QStringLiteral("/srv/新しい雛形.lgd");
        return true;
    });
    okAfter([&] {
        EXPECT_FALSE(form_.TemplateFileEdit->ReadOnly());
        EXPECT_EQ(form_.TemplateFileEdit->Color(), clWindow);
        EXPECT_FALSE(form_.FIB_01->TabStop());
        click(form_.FIB_01);
        EXPECT_EQ(form_.TemplateFileEdit->Text(), QStringLiteral("/srv/新しい雛形.lgd"));
        click(form_.FIB_01);
        EXPECT_EQ(form_.TemplateFileEdit->Text(), QStringLiteral("/srv/新しい雛形.lgd")) << "cancel changes nothing";
        click(form_.UseTemplateCBox);
        EXPECT_TRUE(form_.TemplateFileEdit->ReadOnly());
        EXPECT_EQ(form_.TemplateFileEdit->Color(), clSilver);
        EXPECT_FALSE(form_.FIB_01->Enabled());
    });
    EXPECT_EQ(offered, (std::vector<QString>{QStringLiteral("Ledgrin 文書ファイル(*.lgd)|*.lgd"), QStringLiteral("Ledgrin 文書ファイル(*.lgd)|*.lgd")}));
    EXPECT_FALSE(OptionSettings.UseTemplate);
    EXPECT_EQ(stored("USE_TEMPLATE"), "0");
    // Turning the template off does not discard the file name, so the one picked during this
    // showing is stored too.
    EXPECT_EQ(stored("TEMPLATE_FILE"), QStringLiteral("/srv/新しい雛形.lgd"));

    // The next showing greys the edit from the option itself.
    RunModal(form_, [&] {
        EXPECT_TRUE(form_.TemplateFileEdit->ReadOnly());
        EXPECT_FALSE(form_.FIB_01->Enabled());
        // Ticking the box makes the edit and the button usable at once, without OK.
        click(form_.UseTemplateCBox);
        EXPECT_FALSE(form_.TemplateFileEdit->ReadOnly());
        EXPECT_TRUE(form_.FIB_01->Enabled());
    });
}

TEST_F(SettingFormTest, ALongTemplatePathIsKeptWholeWhileTypingStopsAt255)
{
    // 5 + 300 + 4 = 309 characters, beyond the 255 that typing is held to.
    const QString deep = QStringLiteral("/srv/") + QString(300, u'階') + QStringLiteral(".lgd");
    OptionSettings.UseTemplate = true;
    OptionSettings.TemplateFile = deep;
    okAfter([&] { EXPECT_EQ(form_.TemplateFileEdit->Text(), deep); });
    EXPECT_EQ(OptionSettings.TemplateFile, deep);
    EXPECT_EQ(stored("TEMPLATE_FILE"), deep);

    // Starts from an empty edit, so of the 260 keys typed below the first 255 are kept and the
    // last 5 dropped.
    OptionSettings.TemplateFile.clear();
    okAfter([&] {
        form_.TemplateFileEdit->SetFocus();
        QTest::keyClicks(form_.TemplateFileEdit->Widget(), QString(260, u'a'));
    });
    EXPECT_EQ(OptionSettings.TemplateFile, QString(255, u'a'));
}

TEST_F(SettingFormTest, CancelEscapeAndCloseBoxStoreNothing)
{
    const std::function<void()> closers[] = {
        [&] { click(form_.CancelBtn); },
        [&] { QTest::keyClick(form_.RemainCBox->Widget(), Qt::Key_Escape); },
        [&] { form_.Widget()->close(); },
    };
    const typOptionSettings before = OptionSettings;
    // Taken before any showing, so one snapshot serves all three ways of closing.
    const QByteArray file = registry_.contents();
    for (const auto& close : closers) {
        RunModal(form_, [&] {
            click(form_.RemainCBox);
            showDecimals();
            click(form_.RoundingButtons[0][1]);
            form_.RatioEdits[0]->SetFocus();
            // The backspace makes room for the 2 in an edit that holds a single character.
            QTest::keyClicks(form_.RatioEdits[0]->Widget(), QStringLiteral("\b2"));
            close();
        });
        EXPECT_EQ(OptionSettings.IsRemain, before.IsRemain);
        EXPECT_EQ(OptionSettings.RateType, before.RateType);
        EXPECT_EQ(OptionSettings.RateAccuracy, before.RateAccuracy);
    }
    // Comparing the whole file also catches writes to keys this test does not name.
    EXPECT_EQ(registry_.contents(), file) << "nothing written";
}
