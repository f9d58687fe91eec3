// Keys, input-method text, the application key hook, and the line edit.
#include "GuiTestSupport.h"

#include "platform/gui/Application.h"
#include "platform/gui/BalloonTip.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/VirtualKeys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The base shows and activates the form before this constructor body runs, so SetFocus acts on a
// window that is already up.
struct EditForm : ShownForm {
    TEdit* edit;
    EditForm() : edit(new TEdit(&form))
    {
        edit->SetParent(&form);
        edit->SetBounds(10, 10, 150, 21);
        edit->SetFocus();
    }
    // Pastes the text into the edit as the user does: through the clipboard and Ctrl+V.
    void paste(const QString& text) const
    {
        // This replaces the application's clipboard text, so a test that checks the clipboard must
        // set it again after a paste.
        Clipboard()->SetAsText(text);
        QTest::keyClick(edit->Widget(), Qt::Key_V, Qt::ControlModifier);
    }
};

} // namespace

// One key passes the form's OnKeyDown, then the edit's OnKeyDown, then the edit's OnKeyPress, and
// only then changes the text. The shared log proves the order, and the text proves that changes to
// the character take effect.
TEST(Keys, PreviewThenKeyDownThenKeyPressWithChangesAndDrops)
{
    EditForm f;
    // Key preview is what sends the keys to the form ahead of the focused edit.
    f.form.SetKeyPreview(true);
    std::vector<std::string> log;
    f.form.OnKeyDown = [&](TObject* s, WORD& key, TShiftState) {
        EXPECT_EQ(s, &f.form);
        log.push_back("form down " + std::to_string(key));
    };
    f.edit->OnKeyDown = [&](TObject* s, WORD& key, TShiftState shift) {
        EXPECT_EQ(s, f.edit);
        log.push_back("edit down " + std::to_string(key) + (shift.Contains(ssShift) ? " shift" : ""));
    };
    // The character comes by reference: what the handler leaves in it is what gets typed, and 0
    // types nothing. The log line is written first, so it shows the character as it arrived.
    f.edit->OnKeyPress = [&](TObject*, char16_t& ch) {
        log.push_back(std::string("edit press ") + char(ch));
        if (ch == u'x')
            ch = 0;        // dropped
        else if (ch == u'a')
            ch = u'b';     // replaced
    };
    QTest::keyClick(f.edit->Widget(), Qt::Key_A);
    QTest::keyClick(f.edit->Widget(), Qt::Key_X);
    QTest::keyClick(f.edit->Widget(), Qt::Key_C, Qt::ShiftModifier);
    EXPECT_EQ(f.edit->Text(), u"bc");  // the test tool types "c" with Shift held
    // Key codes are virtual keys, so the letter A is 65 with or without Shift. Holding Shift is a
    // key of its own, 16, which gives key-down entries but no press. "a" became "b", "x" was
    // dropped and "c" passed, which leaves "bc".
    EXPECT_EQ(log, (std::vector<std::string>{"form down 65", "edit down 65", "edit press a", "form down 88", "edit down 88",
                                             "edit press x", "form down 16", "edit down 16 shift", "form down 67",
                                             "edit down 67 shift", "edit press c"}));
}

TEST(Keys, KeyDownSetToZeroStopsTheEditsOwnHandling)
{
    EditForm f;
    f.edit->SetText("abc");
    f.edit->SetSelStart(3);
    // Only Left is swallowed. Home still moves the caret from 3 to 0, which shows that the handler
    // does not block the other keys.
    f.edit->OnKeyDown = [](TObject*, WORD& key, TShiftState) {
        if (key == VK_LEFT)
            key = 0;
    };
    QTest::keyClick(f.edit->Widget(), Qt::Key_Left);
    EXPECT_EQ(f.edit->SelStart(), 3);
    QTest::keyClick(f.edit->Widget(), Qt::Key_Home);
    EXPECT_EQ(f.edit->SelStart(), 0);
}

TEST(Keys, InputMethodTextArrivesAsKeyPresses)
{
    EditForm f;
    std::u16string seen;
    // The handler runs once for each UTF-16 unit of the committed string. Zeroing one unit drops
    // that character alone, so four characters are seen and three reach the text.
    f.edit->OnKeyPress = [&](TObject*, char16_t& ch) {
        seen += ch;
        if (ch == u'円')
            ch = 0;
    };
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("請求円書"));
    QApplication::sendEvent(f.edit->Widget(), &commit);
    EXPECT_EQ(seen, u"請求円書");
    EXPECT_EQ(f.edit->Text(), u"請求書");
}

TEST(Keys, ApplicationHookSeesKeysFirstAndHandledEatsThem)
{
    TApplication app;
    EditForm f;
    std::vector<WPARAM> seen;
    // Both the hook and the edit's handler would see an unhandled key. keyClick also sends a
    // release, but the hook is expected to get key-down messages only.
    app.OnMessage = [&](TMsg& msg, bool& handled) {
        EXPECT_EQ(msg.message, WM_KEYDOWN);
        seen.push_back(msg.wParam);
        // A letter's virtual key is its upper-case code, hence 'Q' for a key that would type "q".
        // Only W is left unhandled here.
        handled = msg.wParam == VK_RIGHT || msg.wParam == 'Q';
    };
    int keyDowns = 0;
    f.edit->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++keyDowns; };
    QTest::keyClick(f.edit->Widget(), Qt::Key_Q);
    QTest::keyClick(f.edit->Widget(), Qt::Key_W);
    QTest::keyClick(f.edit->Widget(), Qt::Key_Right);
    EXPECT_EQ(seen, (std::vector<WPARAM>{'Q', 'W', VK_RIGHT}));  // each key once
    EXPECT_EQ(keyDowns, 1);
    // Eating Q stops its character too, not just its key-down: "w" is all that is typed.
    EXPECT_EQ(f.edit->Text(), u"w");
}

TEST(Keys, AnOpenMenuTakesItsKeysBeforeTheApplicationHook)
{
    TApplication app;
    EditForm f;
    int hooked = 0;
    app.OnMessage = [&](TMsg&, bool& handled) {
        ++hooked;
        // The hook claims every key it is shown. If it were asked while the menu is open, the menu
        // would get no Down or Return and chosen would stay 0.
        handled = true;
    };
    TPopupMenu menu(&f.form);
    int chosen = 0;
    for (int i = 1; i <= 2; ++i) {
        auto* item = new TMenuItem(&menu);
        item->SetCaption(QStringLiteral("item %1").arg(i));
        // The number is captured by value, since the handler runs after the loop has ended.
        item->OnClick = [&chosen, i](TObject*) { chosen = i; };
        menu.Items()->Add(item);
    }
    // The keys are queued before Popup, because Popup does not return until the menu has closed;
    // the timer fires inside the menu's own event loop.
    QTimer::singleShot(0, [] {
        QWidget* open = QApplication::activePopupWidget();
        ASSERT_NE(open, nullptr);
        // The first Down highlights item 1, the second item 2, and Return chooses it.
        for (const Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
            QTest::keyClick(open, k);
        // If the keys did not close the menu, it is closed here so that Popup returns and the test
        // fails instead of hanging.
        if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
    });
    menu.Popup(20, 20);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(hooked, 0);
    // With the menu gone the hook has the keys again.
    QTest::keyClick(f.edit->Widget(), Qt::Key_Q);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(f.edit->Text(), QString());
}

TEST(Edit, OnChangeForTypingAndAssignmentButNotForTheSameText)
{
    EditForm f;
    std::vector<TObject*> senders;
    f.edit->OnChange = [&](TObject* s) { senders.push_back(s); };
    f.edit->SetText("12");
    f.edit->SetText("12");
    QTest::keyClicks(f.edit->Widget(), "3");
    // Three inputs but two notifications: the second SetText brings the same text and is silent,
    // while the assignment before it and the typed "3" each fire once.
    EXPECT_EQ(senders, (std::vector<TObject*>{f.edit, f.edit}));
    EXPECT_EQ(f.edit->Text(), u"123");
}

TEST(Edit, ColorReachesTheBrushAndTheWindow)
{
    EditForm f;
    f.edit->SetColor(clYellow);
    EXPECT_EQ(f.edit->Brush()->Color(), clYellow);
    // Base is the palette role a Qt line edit paints its background with, so this checks the
    // native widget and not only the stored brush.
    EXPECT_EQ(f.edit->Widget()->palette().color(QPalette::Base), ToQColor(clYellow));
}

TEST(Edit, AnEditHiddenWhileItsFontChangesShowsTheLastFont)
{
    EditForm f;
    f.edit->SetVisible(false);
    // Size and name change separately, so the hidden edit goes through six font changes. The last
    // pass leaves size 15 with the second of the two names, and that is the font the widget must
    // show.
    for (int size : {12, 20, 15}) {
        f.edit->Font()->SetSize(size);
        f.edit->Font()->SetName(size == 20 ? QStringLiteral("ＭＳ 明朝") : QStringLiteral("ＭＳ ゴシック"));
    }
    f.edit->SetText("12");
    f.edit->SetVisible(true);
    ASSERT_TRUE(f.edit->Widget()->isVisible());
    EXPECT_EQ(f.edit->Widget()->font(), f.edit->Font()->ToQFont());
    // Shown again after another change while hidden, and changed while shown.
    f.edit->SetVisible(false);
    f.edit->Font()->SetSize(24);
    f.edit->SetVisible(true);
    EXPECT_EQ(f.edit->Widget()->font(), f.edit->Font()->ToQFont());
    // While shown, a change must reach the widget at once, with no hide and show in between.
    f.edit->Font()->SetSize(9);
    EXPECT_EQ(f.edit->Widget()->font(), f.edit->Font()->ToQFont());
}

TEST(Edit, SelectionUndoAndTheClipboard)
{
    EditForm f;
    f.edit->SetText("一二三四");
    f.edit->SetSelStart(1);
    // Start and length count characters: from 1, two characters are 二三, and cutting them leaves
    // 一四.
    f.edit->SetSelLength(2);
    EXPECT_EQ(f.edit->SelStart(), 1);
    EXPECT_EQ(f.edit->SelLength(), 2);
    f.edit->CutToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), u"二三");
    EXPECT_EQ(f.edit->Text(), u"一四");
    EXPECT_TRUE(f.edit->CanUndo());
    f.edit->Undo();
    EXPECT_EQ(f.edit->Text(), u"一二三四");
    // A text other than the cut one, so that the paste below proves it reads the clipboard now.
    Clipboard()->SetAsText("X");
    f.edit->SelectAll();
    f.edit->PasteFromClipboard();
    EXPECT_EQ(f.edit->Text(), u"X");
    f.edit->SelectAll();
    // ClearSelection deletes the selected text; it does not merely drop the highlight.
    f.edit->ClearSelection();
    EXPECT_EQ(f.edit->Text(), u"");
    EXPECT_EQ(f.edit->SelLength(), 0);
}

// The same two rules are tried through three ways in. A character outside the set is refused, and
// a paste holding one is refused whole: "-1" leaves nothing although "1" is accepted. A paste of
// accepted characters that is too long is cut instead, so "21" gives "2".
TEST(Edit, MaxLengthAndAcceptedCharsHoldForTypingPasteAndInputMethod)
{
    EditForm f;
    f.edit->SetMaxLength(1);
    f.edit->SetAcceptedChars(u"012"_qs);
    auto commit = [&](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(f.edit->Widget(), &event);
    };
    struct Case {
        const char* name;
        std::function<void()> enter;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"typed 2", [&] { QTest::keyClicks(f.edit->Widget(), u"2"_qs); }, u"2"},
        {"typed 5", [&] { QTest::keyClicks(f.edit->Widget(), u"5"_qs); }, u""},
        {"typed 12 keeps the first", [&] { QTest::keyClicks(f.edit->Widget(), u"12"_qs); }, u"1"},
        {"pasted 1", [&] { f.paste(u"1"_qs); }, u"1"},
        {"pasted 7", [&] { f.paste(u"7"_qs); }, u""},
        {"pasted -1", [&] { f.paste(u"-1"_qs); }, u""},
        {"pasted 21 is cut to one", [&] { f.paste(u"21"_qs); }, u"2"},
        {"committed 0", [&] { commit(u"0"_qs); }, u"0"},
        {"committed full-width ２", [&] { commit(u"２"_qs); }, u""},
    };
    for (const Case& c : cases) {
        // With a limit of one, text left by the case before would block the next input, so each
        // case starts empty.
        f.edit->SetText(QString());
        c.enter();
        EXPECT_EQ(f.edit->Text(), QString::fromUtf16(c.expected)) << c.name;
    }
    // The program's own text is not checked; the limit still cuts it.
    f.edit->SetText(u"9"_qs);
    EXPECT_EQ(f.edit->Text(), u"9");
    // A limit of 0 means no limit, and an empty set accepts every character: three characters
    // outside the old set now follow the "9".
    f.edit->SetMaxLength(0);
    f.edit->SetAcceptedChars(QString());
    f.paste(u"請求書"_qs);
    EXPECT_EQ(f.edit->Text(), u"9請求書");
}

// A digits-only edit that reads full-width digits as digits, however they come; what it still
// refuses, pasted or typed, is refused aloud.
TEST(Edit, InputTextChangesWhatTheUserPutsInBeforeItIsJudged)
{
    EditForm f;
    int beeps = 0;
    TScopedBeepHandler beep([&] { ++beeps; });
    f.edit->SetNumbersOnly(true);
    // The hook edits the text before the digits-only rule judges it. It turns only ２ into 2 and
    // leaves １ alone, so one character is accepted and another refused.
    f.edit->SetOnInputText([](TObject*, UnicodeString& text) { text.replace(u'２', u'2'); });
    struct Case {
        const char* name;
        std::function<void()> enter;
        const char16_t* expected;
        int beeps;
    };
    const Case cases[] = {
        {"typed full-width", [&] {
             for (QChar c : u"１２"_qs) {
                 // Each character is sent as the text of a key press with no known key. １ is
                 // refused with one beep and ２ goes in as "2".
                 QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                 QApplication::sendEvent(f.edit->Widget(), &press);
             }
         }, u"2", 1},
        {"committed full-width", [&] {
             QInputMethodEvent event;
             event.setCommitString(u"２２"_qs);
             QApplication::sendEvent(f.edit->Widget(), &event);
         }, u"22", 0},
        {"pasted full-width", [&] { f.paste(u"２2"_qs); }, u"22", 0},
        {"pasted with a letter", [&] { f.paste(u"２x"_qs); }, u"", 1},
    };
    for (const Case& c : cases) {
        f.edit->SetText(QString());
        // The beep counter runs on through all the cases, so each one is judged by the difference.
        const int before = beeps;
        c.enter();
        EXPECT_EQ(f.edit->Text(), QString::fromUtf16(c.expected)) << c.name;
        EXPECT_EQ(beeps - before, c.beeps) << c.name;
    }
}

TEST(Edit, ReadOnlyRefusesTheUserAndImeDisableSwitchesTheInputMethodOff)
{
    EditForm f;
    f.edit->SetText(u"a.lgd"_qs);
    f.edit->SetReadOnly(true);
    EXPECT_TRUE(f.edit->ReadOnly());
    QTest::keyClicks(f.edit->Widget(), u"x"_qs);
    EXPECT_EQ(f.edit->Text(), u"a.lgd");
    f.edit->SetText(u"b.lgd"_qs);
    EXPECT_EQ(f.edit->Text(), u"b.lgd") << "the program still sets the text";
    f.edit->SetReadOnly(false);
    EXPECT_TRUE(f.edit->Widget()->testAttribute(Qt::WA_InputMethodEnabled));
    f.edit->SetImeMode(imDisable);
    EXPECT_FALSE(f.edit->Widget()->testAttribute(Qt::WA_InputMethodEnabled));
    // Switching read-only on and off must not bring the input method back while the mode is still
    // imDisable.
    f.edit->SetReadOnly(true);
    f.edit->SetReadOnly(false);
    EXPECT_FALSE(f.edit->Widget()->testAttribute(Qt::WA_InputMethodEnabled)) << "kept off across read-only";
    f.edit->SetImeMode(imDontCare);
    EXPECT_TRUE(f.edit->Widget()->testAttribute(Qt::WA_InputMethodEnabled));
}
