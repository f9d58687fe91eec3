// The year, month and day fields as a user fills them: full-width digits from an input method or
// the clipboard count as digits, what a date field cannot hold is refused aloud, and the page,
// the saved file (read back by cabextract) and the PDF (read back by pdftotext) agree.
#include "MainWindowSupport.h"
#include "PrintTestSupport.h"

#include "platform/gui/BalloonTip.h"
#include "platform/gui/Clipboard.h"
#include "platform/rtl/CodePage.h"
#include "tests/common/TestSupport.h"

#include <functional>

using apptest::MainWindow;

namespace {

// The document text a saved file holds, as cabextract unpacks it.
QString savedText(const QString& lgd)
{
    QByteArray ini;
    EXPECT_EQ(testsupport::runProgram(u"cabextract"_qs, {u"-q"_qs, u"-p"_qs, u"-F"_qs, u"TEMP_LGD.ini"_qs, lgd}, &ini), 0);
    return AnsiToUnicode(ini);
}

// Pastes text into whatever has the focus, as Ctrl+V does.
void paste(const QString& text)
{
    Clipboard()->SetAsText(text);
    apptest::MainWindow::key(Qt::Key_V, Qt::ControlModifier);
}

} // namespace

TEST(DateFields, FullWidthDigitsAreKeptInTheFileAndShownOnPaper)
{
    MainWindow w;
    const QString saved = w.path(u"dated.lgd"_qs);
    // The day by the input method, as a Japanese one commits it, after Tab from the year.
    w.field("YearEdit")->SetFocus();
    w.key(Qt::Key_Tab);
    w.key(Qt::Key_Tab);
    ASSERT_TRUE(w.field("DayEdit")->Editing());
    w.commit(u"１５"_qs);
    w.key(Qt::Key_Return);
    // The month from the clipboard.
    w.field("MonthEdit")->SetFocus();
    w.field("MonthEdit")->SelectAll();
    paste(u"２"_qs);
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.field("DayEdit")->Text(), u"15"_qs);
    EXPECT_EQ(w.field("MonthEdit")->Text(), u"2"_qs);

    w.answers.push_back({saved});
    w.ctrlKey(Qt::Key_S);
    ASSERT_TRUE(QFileInfo::exists(saved));
    const QString ini = savedText(saved);
    EXPECT_TRUE(ini.contains(u"DayEdit=15"_qs)) << ini.toStdString();
    EXPECT_TRUE(ini.contains(u"MonthEdit=2"_qs)) << ini.toStdString();

    if (testsupport::PdfToolsAvailable()) {
        const QString pdf = w.pdf(u"dated.pdf"_qs);
        EXPECT_TRUE(apptest::squeezedText(pdf).contains(u"年2月15日"_qs)) << apptest::squeezedText(pdf).toStdString();
    }

    // Opened again, the page shows what was typed.
    w.typeField("DayEdit", u"3"_qs);
    w.boxes.Answer(IDNO);  // the save question: no
    w.answers.push_back({saved});
    w.form->OpenMenuClick(w.form->OpenMenu);
    EXPECT_EQ(w.field("DayEdit")->Text(), u"15"_qs);
    EXPECT_EQ(w.field("MonthEdit")->Text(), u"2"_qs);
}

TEST(DateFields, WhatADateFieldCannotHoldIsRefusedAloudAndNeverShown)
{
    MainWindow w;
    int beeps = 0;
    TScopedBeepHandler beep([&] { ++beeps; });
    struct Case {
        const char* what;
        std::function<void()> enter;
        const char16_t* text;   // what the field holds then
        const char16_t* shown;  // what the page and paper show, and the file keeps
        int beeps;
    };
    const Case cases[] = {
        {"typed digits, a hyphen and letters", [&] { w.keys(u"01-EDIT"_qs); }, u"01", u"1", 5},
        {"pasted letters", [&] { paste(u"EDIT-01"_qs); }, u"7", u"7", 1},
        {"committed with a unit", [&] { w.commit(u"２０２４年"_qs); }, u"2024", u"2024", 1},
        {"pasted full-width", [&] { paste(u"１２"_qs); }, u"12", u"12", 0},
        {"typed past nine digits", [&] { w.keys(u"1234567890"_qs); }, u"123456789", u"123456789", 0},
        {"put by the program with a leading zero", [&] { w.field("DayEdit")->SetText(u"05"_qs); }, u"05", u"5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.field("DayEdit")->SetFocus();
        w.field("DayEdit")->SetText(u"7"_qs);
        w.field("DayEdit")->SelectAll();
        const int before = beeps;
        c.enter();
        EXPECT_EQ(w.field("DayEdit")->Text(), QString::fromUtf16(c.text));
        EXPECT_EQ(beeps - before, c.beeps);
        EXPECT_EQ(BalloonTipShown().has_value(), c.beeps > 0) << "a refusal says what the field takes";
        w.key(Qt::Key_Return);
        EXPECT_EQ(w.field("DayEdit")->GetDispStr(), QString::fromUtf16(c.shown));
        w.form->StoreScreenToDocument();
        EXPECT_EQ(DateFieldText(Document.CurrentData().Day), QString::fromUtf16(c.shown));
    }
}
