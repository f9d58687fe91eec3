// Message boxes through the installed handler: what the handler is asked, what it answers, and
// the answer when nobody can show a box.
#include "platform/win/MessageBox.h"
#include "platform/win/MessageBoxScript.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Checks that MessageBoxA and MessageBoxW hand owner, text, caption and style to the installed
// handler and return its answer, with code page 932 bytes arriving as Unicode. The first test
// reads the boxes back from a recording script. The second needs no handler in place at its start,
// then covers a missing handler, one returning 0 and one that throws. The handler is shared state,
// so each test must leave it as found.
TEST(MessageBox, HandlerSeesCaptionTextStyleAndOwner)
{
    TMessageBoxScript script;
    int owner = 0;
    script.Answer(IDNO);
    // "請求書" and "？" in code page 932.
    EXPECT_EQ(MessageBoxA(&owner, "\x90\xbf\x8b\x81\x8f\x91\n\x81\x48", "Ledgrin", MB_YESNOCANCEL | MB_ICONINFORMATION), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"ファイル[a<b>.lgd]", u"Ledgrin プロ版", MB_OK | MB_ICONERROR), IDOK);
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[0].Owner, &owner);
    EXPECT_EQ(script.Boxes()[0].Text, QString::fromUtf16(u"請求書\n？"));
    EXPECT_EQ(script.Boxes()[0].Caption, "Ledgrin");
    // MB_YESNOCANCEL is 0x3 and MB_ICONINFORMATION 0x40, which combine to 0x43.
    EXPECT_EQ(script.Boxes()[0].Type, 0x43u);
    EXPECT_EQ(script.Boxes()[1].Text, QString::fromUtf16(u"ファイル[a<b>.lgd]"));
    EXPECT_EQ(script.Boxes()[1].Caption, QString::fromUtf16(u"Ledgrin プロ版"));
    EXPECT_EQ(script.Boxes()[1].Type, 0x10u);
}

class Failing : public TMessageBoxHandler {
public:
    // Installing returns the handler that was there before and the destructor puts it back, so
    // nested instances must end in reverse order.
    explicit Failing(bool raise) : raise_(raise), previous_(SetMessageBoxHandler(this)) {}
    ~Failing() override { SetMessageBoxHandler(previous_); }
    int Show(HWND, const UnicodeString&, const UnicodeString&, UINT) override
    {
        if (raise_)
            throw std::runtime_error("no display");
        return 0;
    }

private:
    bool raise_;
    TMessageBoxHandler* previous_;
};

TEST(MessageBox, ABoxThatCannotBeShownAnswersCancel)
{
    ASSERT_EQ(GetMessageBoxHandler(), nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "no handler", "", MB_YESNO | MB_ICONINFORMATION), IDCANCEL);
    {
        Failing zero(false);
        EXPECT_EQ(MessageBoxW(nullptr, u"zero", u"", MB_YESNOCANCEL), IDCANCEL);
    }
    {
        Failing thrown(true);
        EXPECT_EQ(MessageBoxW(nullptr, u"thrown", u"", MB_YESNOCANCEL), IDCANCEL);
    }
    EXPECT_EQ(GetMessageBoxHandler(), nullptr);
}

} // namespace
