// The program's message operations, shown through the scripted message-box handler.
#include "model/MessageBoxes.h"

#include "platform/win/MessageBoxScript.h"

#include <gtest/gtest.h>

namespace {

QString u16(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Every test starts and ends with the caption a fresh program has.
class MessageBoxesTest : public ::testing::Test {
protected:
    void SetUp() override { SetMessageCaption(QString()); }
    void TearDown() override { SetMessageCaption(QString()); }
    TMessageBoxScript script_;
    // A made-up handle that is only compared and never used as a window.
    HWND owner_ = reinterpret_cast<HWND>(0x1234);
};

TEST_F(MessageBoxesTest, EachOperationShowsItsStyleUnderTheCaption)
{
    // Shown while the caption is still empty, which is why the loop below expects no caption for
    // index 0.
    ShowErrorMessage(owner_, "before the caption");
    SetMessageCaption(QString::fromUtf16(ProgramMessageCaption));
    ShowErrorMessage(owner_, "%s", "郵便番号の桁数が７桁ではありません。\n処理を中止します。");
    // The wide form takes its arguments as a list of strings. The emoji in the path has to arrive
    // unchanged.
    ShowErrorMessageW(owner_, u16(u"Ledgrinファイル[%s]は存在しません。"), {u16(u"/home/u/請求書 \U0001F600.lgd")});
    ShowInfoMessage(owner_, "%d 件を取り込みました。", 12);
    AskYesNo(owner_, "[%s]に作成しますか？", "/tmp/out");
    AskYesNoCancel(owner_, "[%s]は変更されています、保存しますか？", "無題");

    const auto& boxes = script_.Boxes();
    ASSERT_EQ(boxes.size(), 6u);
    // The styles are Windows flags: 0x10 is the error icon and 0x40 the information icon. A
    // question adds 4 for Yes and No, or 3 for Yes, No and Cancel, giving 0x44 and 0x43.
    const struct {
        QString text;
        UINT style;
    } expected[] = {
        {"before the caption", 0x10},
        {u16(u"郵便番号の桁数が７桁ではありません。\n処理を中止します。"), 0x10},
        {u16(u"Ledgrinファイル[/home/u/請求書 \U0001F600.lgd]は存在しません。"), 0x10},
        {u16(u"12 件を取り込みました。"), 0x40},
        {u16(u"[/tmp/out]に作成しますか？"), 0x44},
        {u16(u"[無題]は変更されています、保存しますか？"), 0x43},
    };
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes[i].Owner, owner_);
        EXPECT_EQ(boxes[i].Text.toStdString(), expected[i].text.toStdString());
        EXPECT_EQ(boxes[i].Type, expected[i].style);
        EXPECT_EQ(boxes[i].Caption.toStdString(), i == 0 ? "" : "Ledgrin プロ版");
    }
}

TEST_F(MessageBoxesTest, NarrowTextGoesThroughTheAnsiCodePageAndWideTextDoesNot)
{
    // The caption contains a letter the code page lacks, so it shows which way the caption went:
    // "?" after a narrow call, the letter itself after a wide one.
    SetMessageCaption(u16(u"題 caf\u00E9"));
    ShowErrorMessage(owner_, "[%s]", "caf\xC3\xA9 \xE2\x91\xA0");  // é lacks a mapping, ① has one
    ShowErrorMessageW(owner_, "[%s]", {u16(u"caf\u00E9")});
    // Set before the question, because the call returns its answer without waiting for anyone.
    script_.Answer(IDNO);
    EXPECT_EQ(AskYesNoCancelW(owner_, "[%s]", {u16(u"caf\u00E9")}), 1);
    ASSERT_EQ(script_.Boxes().size(), 3u);
    EXPECT_EQ(script_.Boxes()[0].Text, u16(u"[caf? ①]"));
    EXPECT_EQ(script_.Boxes()[1].Text, u16(u"[caf\u00E9]"));
    EXPECT_EQ(script_.Boxes()[2].Text, u16(u"[caf\u00E9]"));
    EXPECT_EQ(script_.Boxes()[2].Type, UINT(MB_YESNOCANCEL | MB_ICONINFORMATION));
    // The caption goes the way of the text.
    EXPECT_EQ(script_.Boxes()[0].Caption, u16(u"題 caf?"));
    EXPECT_EQ(script_.Boxes()[1].Caption, u16(u"題 caf\u00E9"));
    EXPECT_EQ(script_.Boxes()[2].Caption, u16(u"題 caf\u00E9"));
}

TEST_F(MessageBoxesTest, QuestionsMapTheirAnswers)
{
    // The results are 0 for yes, 1 for no and 2 for cancel. AskYesNo has no third result, so
    // anything other than IDYES counts as no. IDOK stands for an answer that neither box offers.
    const struct {
        int answer;  // what the box answers (0: it could not be shown)
        int yesNo;
        int yesNoCancel;
    } cases[] = {
        {IDYES, 0, 0},
        {IDNO, 1, 1},
        {IDCANCEL, 1, 2},  // Esc or the close button
        {0, 1, 2},         // a box that cannot be shown never means "discard the changes"
        {IDOK, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        script_.Answer(c.answer);
        EXPECT_EQ(AskYesNo(owner_, "q"), c.yesNo);
        // Set again so that the second question, too, gets the answer under test.
        script_.Answer(c.answer);
        EXPECT_EQ(AskYesNoCancel(owner_, "q"), c.yesNoCancel);
    }
}

// A plain TEST without the fixture, so there is no script to answer the questions.
TEST(MessageBoxesNoHandler, AQuestionNobodyCanSeeIsCancelled)
{
    // The handler is shared by the whole process, so the former one is kept and put back at the
    // end. The checks between do not leave the test early, so that line is reached.
    TMessageBoxHandler* previous = SetMessageBoxHandler(nullptr);
    EXPECT_EQ(AskYesNoCancel(nullptr, "unseen"), 2);
    EXPECT_EQ(AskYesNo(nullptr, "unseen"), 1);
    SetMessageBoxHandler(previous);
}

TEST_F(MessageBoxesTest, LongMessagesAndCaptionsAreKeptWhole)
{
    const std::string longPath(2000, 'x');
    SetMessageCaption(QString(100, QChar(u'題')));
    ShowErrorMessage(owner_, "[%s]", longPath.c_str());
    ShowErrorMessageW(owner_, "[%s]", {QString::fromLatin1(longPath.c_str())});
    // Ends the test if a box is missing; otherwise the loop could run over an empty list and check
    // nothing.
    ASSERT_EQ(script_.Boxes().size(), 2u);
    for (const auto& box : script_.Boxes()) {
        // The 2000 characters of the path and the two brackets around it.
        EXPECT_EQ(box.Text.size(), 2002);
        EXPECT_EQ(box.Caption, QString(100, QChar(u'題')));
    }
}

} // namespace
