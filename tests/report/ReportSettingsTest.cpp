// The report settings dialog and the about box, driven with keys and the mouse: values shown in
// the report's units, keys filtered, limits checked on leaving a field, values written on Apply
// and OK only, and the report left exactly as it was by Cancel.
#include "DialogScript.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/win/MessageBoxScript.h"
#include "platform/win/ShellOpen.h"
#include "report/core/RororAvu.h"
#include "report/tools/QRAbout.h"
#include "report/tools/QRCompEd.h"

#include <gtest/gtest.h>

namespace {

// A report in millimetres with a top margin of 10 and a page header, and the dialog on it, shown.
struct SettingsFixture {
    // Declared before the dialog, so it is destroyed after it: the form owns the report, which
    // must outlive the dialog that points to it.
    TForm owner{nullptr};
    TRororAvu* report;
    TQRCompEd dialog{nullptr};
    SettingsFixture()
    {
        report = new TRororAvu(&owner);
        report->SetUnits(TQRUnit::MM);
        report->Page()->SetPaperSize(TQRPaperSize::A4);
        report->Page()->SetValue(TQRPageValue::TopMargin, 10);
        report->Bands()->SetHasPageHeader(true);
        report->Options << Compression;
        // The dialog fills its fields from the report in this call, so the report's settings have
        // to be complete before it. A later change to the report needs another call to show up.
        dialog.SetRororAvu(report);
        dialog.Show();
        // Fields are checked when the focus leaves them, and Qt moves the focus properly only in
        // an active window, so the tests wait for activation.
        dialog.Widget()->activateWindow();
        (void)QTest::qWaitForWindowActive(dialog.Widget());
    }
    // Focuses a field, selects its text and types over it.
    static void typeOver(TEdit* field, const char* text)
    {
        // Taking the focus also makes the field left behind check its text. The keys then go
        // through the widget and so through the key filter, which SetText would bypass.
        field->SetFocus();
        field->SelectAll();
        QTest::keyClicks(field->Widget(), text);
    }
    // Everything the dialog may write, as text.
    QString snapshot() const
    {
        // The values are read in the report's current units, so a change of units shows in the
        // page values as well as in the units entry.
        const TQRPage* p = report->Page();
        QStringList s;
        for (int i = 0; i < 7; ++i)
            s << QString::number(double(p->GetValue(i)));
        s << QString::number(int(p->GetPaperSize())) << QString::number(p->Orientation()) << QString::number(p->Columns())
          << report->Font()->Name() << QString::number(report->Font()->Size()) << QString::number(int(report->Units()))
          << QString::number(report->Frame()->Width()) << QString::number(report->Frame()->Color())
          << QString::number(report->Frame()->DrawTop()) << QString::number(report->Bands()->HasTitle())
          << QString::number(report->Options.Contains(FirstPageHeader)) << QString::number(report->Options.Contains(Compression));
        return s.join(u'|');
    }
};

} // namespace

TEST(ReportSettings, ShowsTheReportInItsUnitsAndCancelLeavesItUntouched)
{
    SettingsFixture f;
    EXPECT_EQ(f.dialog.Topmargin->Text(), "10.00");
    EXPECT_EQ(f.dialog.PaperSize->Text(), QRPaperName(TQRPaperSize::A4));
    EXPECT_EQ(f.dialog.Units->Text(), "MM");
    EXPECT_EQ(f.dialog.Columns->Text(), "1");
    EXPECT_TRUE(f.dialog.PageHeader->Checked());
    EXPECT_TRUE(f.dialog.FirstPageHeader->Checked());
    QStringList units;
    for (int i = 0; i < f.dialog.Units->Items()->Count(); ++i)
        units << f.dialog.Units->Items()->Get(i);
    // The order matters as well as the names: other tests choose Inches by its index, 1.
    EXPECT_EQ(units, (QStringList{"MM", "Inches", "Pixes", "Characters", "Native"}));
    EXPECT_EQ(f.dialog.PaperSize->Items()->Count(), 70);

    const QString before = f.snapshot();
    // Each kind of control is changed once: decimal field, whole-number field, check boxes and
    // list. Moving on to Columns also runs the check on the margin, which must not write to the
    // report either.
    SettingsFixture::typeOver(f.dialog.Topmargin, "25");
    SettingsFixture::typeOver(f.dialog.Columns, "3");
    f.dialog.Title->SetChecked(true);
    f.dialog.FirstPageHeader->SetChecked(false);
    f.dialog.Units->SetItemIndex(1);
    ClickControl(f.dialog.Cancel1);
    EXPECT_FALSE(f.dialog.Visible());
    EXPECT_EQ(f.snapshot(), before);
}

TEST(ReportSettings, KeysAreFilteredAndEnterChecksOnlyTheDecimalFields)
{
    SettingsFixture f;
    const std::pair<TEdit*, const char*> cases[] = {
        {f.dialog.Topmargin, "12.50"},  // a decimal field is checked and rewritten
        {f.dialog.Columns, "12.5"},     // a whole-number field is left as typed
        {f.dialog.PageFramePenWidth, "12.5"},
    };
    for (const auto& [field, expected] : cases) {
        // The letters a and x are dropped and 1, 2, the separator and 5 pass, leaving 12.5 in
        // whole-number fields too: the filter does not tell the two kinds apart.
        SettingsFixture::typeOver(field, "a1x2.5");
        EXPECT_EQ(field->Text(), "12.5") << "letters are dropped, the decimal separator kept";
        char16_t enter = 13;  // Enter as it reaches a field of a dialog without a default button
        // Called directly, because a real Enter would press OK. The key must come back as 13, not
        // cleared, and only the decimal field is rewritten, with two decimals.
        f.dialog.FloatKeyPress(field, enter);
        EXPECT_EQ(enter, 13);
        EXPECT_EQ(field->Text(), expected) << field->Name().toStdString();
    }
    // In this dialog Enter presses OK: the values are written and the dialog closes.
    f.dialog.PageFramePenWidth->SetText("0");
    // The loop left 12.5 in both whole-number fields; each gets a whole number before OK reads it.
    SettingsFixture::typeOver(f.dialog.Columns, "2");
    QTest::keyClick(f.dialog.Columns->Widget(), Qt::Key_Return);
    EXPECT_FALSE(f.dialog.Visible());
    EXPECT_EQ(f.report->Page()->Columns(), 2);
}

TEST(ReportSettings, AThousandIsTheLargestValue)
{
    SettingsFixture f;
    // Must exist before a box can open, as it records the boxes for the checks below.
    TMessageBoxScript boxes;
    SettingsFixture::typeOver(f.dialog.LeftMargin, "1000");
    f.dialog.RightMargin->SetFocus();  // leaving the field checks it
    EXPECT_EQ(f.dialog.LeftMargin->Text(), "1000.00");
    EXPECT_TRUE(boxes.Boxes().empty());
    // Read after the focus has arrived, so this is the text the field must return to. The focus
    // call inside typeOver changes nothing, since the field already has it.
    const UnicodeString onEntry = f.dialog.RightMargin->Text();
    SettingsFixture::typeOver(f.dialog.RightMargin, "1000.01");
    // The limit is checked on leaving, not while typing: 1000 passed above, and 1000.01 brings the
    // box and the old text.
    f.dialog.LeftMargin->SetFocus();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text, "Value too big");
    EXPECT_EQ(f.dialog.RightMargin->Text(), onEntry) << "the text the field had on entry comes back";
}

TEST(ReportSettings, WidthAndLengthAreWrittenForACustomPaperOnly)
{
    SettingsFixture f;
    // The paper is still A4 here, so the typed 100 is dropped on Apply and the field goes back to
    // the report's 210.
    SettingsFixture::typeOver(f.dialog.PageWidth, "100");
    ClickControl(f.dialog.Apply1);
    EXPECT_NEAR(double(f.report->Page()->Width()), 210.0, 0.01);
    EXPECT_EQ(f.dialog.PageWidth->Text(), "210.00") << "Apply shows the report's values again";
    f.dialog.PaperSize->SetItemIndex(f.dialog.PaperSize->Items()->IndexOf(QRPaperName(TQRPaperSize::Custom)));
    // The width has to be typed again, because the first Apply replaced it with 210.00.
    SettingsFixture::typeOver(f.dialog.PageWidth, "100");
    SettingsFixture::typeOver(f.dialog.PageLength, "150");
    ClickControl(f.dialog.Apply1);
    EXPECT_EQ(f.report->Page()->GetPaperSize(), TQRPaperSize::Custom);
    EXPECT_NEAR(double(f.report->Page()->Width()), 100.0, 0.01);
    EXPECT_NEAR(double(f.report->Page()->Length()), 150.0, 0.01);
}

// Apply has to store the typed numbers before it switches the units. In the other order the 1
// would be taken as an inch, and the margin would read 25.4 mm below.
TEST(ReportSettings, UnitsChangeAfterTheValuesTypedInTheOldOnes)
{
    SettingsFixture f;
    SettingsFixture::typeOver(f.dialog.Topmargin, "1");
    f.dialog.Units->SetItemIndex(1);  // Inches
    ClickControl(f.dialog.Apply1);
    EXPECT_EQ(f.report->Units(), TQRUnit::Inches);
    f.report->SetUnits(TQRUnit::MM);
    EXPECT_NEAR(double(f.report->Page()->TopMargin()), 1.0, 0.001) << "1 mm, typed while the dialog showed millimetres";
    f.report->SetUnits(TQRUnit::Inches);
    // 1 mm is 0.03937 inch, shown with two decimals. The dialog has reloaded its fields in the new
    // units after Apply.
    EXPECT_EQ(f.dialog.Topmargin->Text(), "0.04");
}

// The column count stops at 1 and the frame's pen width at 0. Each is clicked down at its minimum
// first, then up, to show that the refused click left the value usable.
TEST(ReportSettings, SpinButtonsStopAtTheirMinimum)
{
    SettingsFixture f;
    TSpeedButton* columnsDown = f.dialog.SpeedButton2;
    TSpeedButton* widthDown = f.dialog.SpeedButton4;
    const auto click = [&](TSpeedButton* b) {
        // The click goes to the parent's client widget, at a point 5 pixels inside the button,
        // since the button's position is given relative to its parent.
        QTest::mouseClick(b->Parent()->ClientWidget(), Qt::LeftButton, {}, QPoint(b->Left() + 5, b->Top() + 5));
    };
    click(columnsDown);
    EXPECT_EQ(f.dialog.Columns->Text(), "1");
    click(f.dialog.SpeedButton1);
    click(f.dialog.SpeedButton1);
    EXPECT_EQ(f.dialog.Columns->Text(), "3");
    click(widthDown);
    EXPECT_EQ(f.dialog.PageFramePenWidth->Text(), "0");
    click(f.dialog.SpeedButton3);
    EXPECT_EQ(f.dialog.PageFramePenWidth->Text(), "1");
}

TEST(ReportSettings, OkWritesOnlyTheTwoPageOptionsAndTheColourChosen)
{
    SettingsFixture f;
    // Stands in for the colour dialog: it sets the colour and returns true, as if the user had
    // accepted. It must be in place before the colour button is clicked.
    TScopedColorDialogHandler colour([](TColor& c) {
        c = clRed;
        return true;
    });
    ClickControl(f.dialog.ColorButton);
    f.dialog.FirstPageHeader->SetChecked(false);
    f.dialog.PageFrameTop->SetChecked(true);
    SettingsFixture::typeOver(f.dialog.PageHeaderLength, "15");
    ClickControl(f.dialog.OK1);
    EXPECT_FALSE(f.dialog.Visible());
    EXPECT_FALSE(f.report->Options.Contains(FirstPageHeader));
    // This option was on and its box was not touched, so it must survive the removal of its
    // neighbour: OK changes single options and does not replace the whole set.
    EXPECT_TRUE(f.report->Options.Contains(LastPageFooter));
    EXPECT_TRUE(f.report->Options.Contains(Compression)) << "an option the dialog does not show stays";
    EXPECT_EQ(f.report->Frame()->Color(), clRed);
    EXPECT_TRUE(f.report->Frame()->DrawTop());
    // The fixture turned the page header on, so the band exists. The length typed in the dialog
    // reaches the band's own size, in millimetres.
    EXPECT_NEAR(double(f.report->Bands()->PageHeaderBand()->Size()->Length()), 15.0, 0.01);
}

// Reports from the Windows edition name faces this machine may not have: the list then shows no
// face, and OK keeps the report's.
TEST(ReportSettings, OkKeepsAFontMissingFromTheList)
{
    SettingsFixture f;
    const QString missing = QStringLiteral("ＭＳ Ｐゴシック (not installed)");
    f.report->Font()->SetName(missing);
    // The dialog loaded the report before the font was changed, so it has to load it again.
    f.dialog.SetRororAvu(f.report);
    // With -1 nothing is selected and the list has no name to give. OK must then skip the font
    // instead of writing an empty name.
    EXPECT_EQ(f.dialog.FontName->ItemIndex(), -1);
    const QString before = f.snapshot();
    ClickControl(f.dialog.OK1);
    EXPECT_FALSE(f.dialog.Visible());
    EXPECT_EQ(f.report->Font()->Name(), missing);
    EXPECT_EQ(f.snapshot(), before) << "OK on an untouched dialog changes nothing";
}

TEST(ReportSettings, AFieldThatIsNoNumberIsNamedAndNothingIsWritten)
{
    SettingsFixture f;
    TMessageBoxScript boxes;
    const QString before = f.snapshot();
    // A valid value in one field, so that the snapshot shows whether OK writes it before it finds
    // the bad one. All fields have to be read before the first is written.
    SettingsFixture::typeOver(f.dialog.Topmargin, "30");
    // Set directly, because the field never gets the focus and so no check on leaving runs: the
    // empty text is first met by OK.
    f.dialog.Columns->SetText("");
    ClickControl(f.dialog.OK1);
    EXPECT_TRUE(f.dialog.Visible()) << "the dialog stays open";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].Text.contains("number of columns")) << boxes.Boxes()[0].Text.toStdString();
    EXPECT_EQ(f.snapshot(), before);
}

TEST(AboutBox, VersionTextsAndLinks)
{
    EXPECT_EQ(GetQRVersion(), "Version 6.00 Win64 Build 4.25 (18/01/2019)");
    QStringList opened;
    // Takes the addresses instead of opening them. It returns false, the answer for a failed open,
    // and the test expects no message box for that.
    TScopedShellOpenHandler shell([&](const UnicodeString& url) {
        opened << url;
        return false;  // a failure is not reported
    });
    TMessageBoxScript boxes;
    TQRAboutBox box(nullptr);
    box.Show();
    // Mouse events go to the box's widget at a point 3 pixels inside the label.
    const auto at = [](TLabel* l) { return QPoint(l->Left() + 3, l->Top() + 3); };
    QTest::mouseMove(box.Widget(), at(box.Label3));
    EXPECT_EQ(box.Label3->Font()->Color(), TColor(0x0000FF));
    QTest::mouseMove(box.Widget(), at(box.Label7));
    // Colours are stored as blue, green, red, so 0x0000FF is red and 0x800000 dark blue. Moving on
    // to the next link must also take the highlight off the last one.
    EXPECT_EQ(box.Label3->Font()->Color(), TColor(0x800000));
    EXPECT_EQ(box.Label7->Font()->Color(), TColor(0x0000FF));
    QTest::mouseClick(box.Widget(), Qt::LeftButton, {}, at(box.Label3));
    QTest::mouseClick(box.Widget(), Qt::LeftButton, {}, at(box.Label7));
    EXPECT_EQ(opened, (QStringList{ProgramWebAddress(), ProgramWebAddress() + "Ledgrin/"}));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(box.Label2->Caption().contains("Ledgrin"));
}

TEST(ReportSettings, AboutHidesTheDialogWhileTheBoxShows)
{
    SettingsFixture f;
    bool dialogHidden = false;
    UnicodeString aboutCaption;
    DialogScript script;
    // The script has to start before the click, because it must act while the box is open. It
    // waits until the box is visible, notes the state and closes it with Escape.
    script
        .When([] { return VisibleForm<TQRAboutBox>() != nullptr; },
              [&] {
                  // Noted in a variable at this moment, since the dialog is visible again by the
                  // time the click returns.
                  dialogHidden = !f.dialog.Visible();
                  aboutCaption = VisibleForm<TQRAboutBox>()->Caption();
                  QTest::keyClick(VisibleForm<TQRAboutBox>()->Widget(), Qt::Key_Escape);
              })
        .Start();
    EXPECT_EQ(f.dialog.About->Caption(), GetQRAboutTitle());
    ClickControl(f.dialog.About);
    // Shows that the box really appeared and the step ran; the values noted above mean nothing
    // otherwise.
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(dialogHidden);
    EXPECT_EQ(aboutCaption, GetQRAboutTitle());
    EXPECT_TRUE(f.dialog.Visible());
}
