// The rich edit: paragraphs as lines, loading rich or plain text, copying with formats,
// searching, replacing the selection in its format, and typing into it.
#include "GuiTestSupport.h"

#include "platform/gui/FormReader.h"
#include "platform/gui/RichEdit.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

struct RichForm : ShownForm {
    TRichEdit* edit;
    // The base class is built first, so `form` already exists when it becomes the edit's owner
    // and, below, its parent.
    RichForm() : edit(new TRichEdit(&form))
    {
        edit->SetParent(&form);
        edit->SetBounds(10, 10, 250, 150);
    }
};

QTextCharFormat formatAt(TRichEdit* edit, int position)
{
    QTextCursor c(edit->Document());
    // A cursor's charFormat() is that of the character before it, hence the + 1: for position 4
    // the cursor stands at 5 and reports the character at 4.
    c.setPosition(position + 1);
    return c.charFormat();
}

} // namespace

TEST(RichEdit, LinesAreParagraphsAndPositionsCountParagraphEndsOnce)
{
    RichForm f;
    TRichEditStrings* lines = f.edit->Lines();
    // A QTextDocument has at least one block even when empty, yet the line count must be 0.
    EXPECT_EQ(lines->Count(), 0);
    EXPECT_EQ(f.edit->GetTextLen(), 0);
    lines->Add("first");
    lines->Add("third");
    lines->Insert(1, "second");
    EXPECT_EQ(lines->Count(), 3);
    EXPECT_EQ(lines->Text(), QStringLiteral("first\r\nsecond\r\nthird\r\n"));
    // A paragraph end counts as one position and the last line has none, giving 18. Text() writes
    // two characters after every line, the last included, which makes 22 for the same content.
    EXPECT_EQ(f.edit->GetTextLen(), 5 + 1 + 6 + 1 + 5);
    lines->Put(1, "2nd");
    lines->Delete(2);
    EXPECT_EQ(lines->Text(), QStringLiteral("first\r\n2nd\r\n"));
    // Lines below a deleted one move up, so index 0 is deleted twice. After that no line is left
    // and a third delete throws.
    lines->Delete(0);
    lines->Delete(0);
    EXPECT_EQ(lines->Count(), 0);
    EXPECT_THROW(lines->Delete(0), EListError);

    f.edit->SetText("a\r\nb\rc\nd");
    EXPECT_EQ(lines->Count(), 4);
    // The three kinds of line end count one position each: a is at 0, b at 2 and c at 4.
    EXPECT_EQ(f.edit->FindText("c", 0, -1, {}), 4);
}

TEST(RichEdit, StreamsLoadRichOrPlainTextAndAssignmentKeepsFormats)
{
    RichForm f;
    TMemoryStream rtf;
    const QByteArray bytes = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 big {\\b bold}\\par next}";
    rtf.WriteBuffer(bytes.constData(), int(bytes.size()));
    // Writing left the stream at its end; loading has to start from the first byte.
    rtf.SetPosition(0);
    f.edit->Lines()->LoadFromStream(&rtf);
    EXPECT_EQ(f.edit->Lines()->Text(), QStringLiteral("big bold\r\nnext\r\n"));
    EXPECT_EQ(formatAt(f.edit, 4).fontWeight(), QFont::Bold);

    // Plain text in the ANSI code page stays as it is, braces and all.
    f.edit->Lines()->LoadFromBytes(QByteArray("\x93\xfa\x96\x7b {x}\r\n2"));
    // The second byte of 本 is 0x7B, the same value as a plain opening brace, so the bytes must be
    // decoded before braces mean anything.
    EXPECT_EQ(f.edit->Lines()->Text(), QStringLiteral("日本 {x}\r\n2\r\n"));

    // Another rich edit's lines come with their formats.
    TRichEdit other(nullptr);
    other.Lines()->LoadFromBytes(bytes);
    f.edit->SetLines(other.Lines());
    EXPECT_EQ(f.edit->Lines()->Text(), QStringLiteral("big bold\r\nnext\r\n"));
    EXPECT_EQ(formatAt(f.edit, 4).fontWeight(), QFont::Bold);
    // RTF gives font sizes in half points, so \fs40 is 20 points.
    EXPECT_DOUBLE_EQ(formatAt(f.edit, 0).fontPointSize(), 20.0);

    // Rich text that cannot be read leaves nothing and says why.
    EXPECT_THROW(f.edit->Lines()->LoadFromBytes("{\\rtf1 " + QByteArray(5000, '{')), ERtfError);
    EXPECT_EQ(f.edit->Lines()->Count(), 0);
}

TEST(RichEdit, FindTextAndSelectionReplacement)
{
    RichForm f;
    // Positions in the loaded text: Amount at 6, the lower-case amount at 17, the paragraph end at
    // 23 and the second paragraph's amount at 24.
    f.edit->Lines()->LoadFromBytes("{\\rtf1 Total {\\b Amount} and amount\\par amount}");
    struct Case {
        const char* text;
        int start, length;
        TSearchTypes options;
        int found;
    };
    // A length of -1 searches to the end, and a result of -1 means not found. In the fourth row
    // the match at 17 would end at 23, past the limit of 20. In the fifth, 24 + 6 just holds the
    // whole word.
    const Case cases[] = {
        {"amount", 0, -1, {}, 6},            // case ignored
        {"amount", 0, -1, {stMatchCase}, 17},
        {"amount", 7, -1, {}, 17},           // from a later start
        {"amount", 0, 20, {stMatchCase}, -1}, // the match would end beyond the range
        {"amount", 24, 6, {}, 24},           // in the second paragraph
        {"", 0, -1, {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.edit->FindText(c.text, c.start, c.length, c.options), c.found) << c.text << " " << c.start;

    f.edit->SetSelStart(6);
    f.edit->SetSelLength(6);
    EXPECT_EQ(f.edit->SelText(), QStringLiteral("Amount"));
    f.edit->SetSelText("Sum\r\nTax");
    EXPECT_EQ(f.edit->Lines()->Text(), QStringLiteral("Total Sum\r\nTax and amount\r\namount\r\n"));
    // The new text is bold, as the text it replaced.
    EXPECT_EQ(formatAt(f.edit, 6).fontWeight(), QFont::Bold);
    // Sum takes 6 to 8 and the new paragraph end 9, so 10 is the T of Tax: the bold format carries
    // over into the second inserted paragraph.
    EXPECT_EQ(formatAt(f.edit, 10).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(f.edit, 0).fontWeight(), QFont::Normal);
}

TEST(RichEdit, TypingAlignmentFontAndChangeEvents)
{
    RichForm f;
    int changes = 0;
    f.edit->OnChange = [&](TObject* s) {
        EXPECT_EQ(s, f.edit);
        ++changes;
    };
    f.edit->SetFocus();
    QTest::keyClicks(f.edit->Widget(), "ab");
    QTest::keyClick(f.edit->Widget(), Qt::Key_Return);
    QTest::keyClicks(f.edit->Widget(), "c");
    EXPECT_EQ(f.edit->Lines()->Text(), QStringLiteral("ab\r\nc\r\n"));
    // Four keys were pressed, each changing the text. More than one notification for a key is
    // allowed, so this is a lower bound.
    EXPECT_GE(changes, 4);

    f.edit->SetAlignment(taCenter);
    EXPECT_EQ(f.edit->Document()->begin().blockFormat().alignment(), Qt::AlignHCenter);
    // The caret is in the last paragraph and nothing is selected, yet both paragraphs are centred:
    // the alignment belongs to the whole edit.
    EXPECT_EQ(f.edit->Document()->lastBlock().blockFormat().alignment(), Qt::AlignHCenter);
    f.edit->Font()->SetName("IPAMincho");
    f.edit->Font()->SetSize(14);
    // Changing the font object is enough; it reaches the document without a further call on the
    // edit.
    EXPECT_EQ(f.edit->Document()->defaultFont().family(), QStringLiteral("IPAMincho"));
    EXPECT_DOUBLE_EQ(f.edit->Document()->defaultFont().pointSizeF(), 14.0);
}

TEST(RichEdit, ReadFromAFormDescription)
{
    TForm form(nullptr);
    ReadFormText(&form,
                 QString::fromUtf8("object F: TForm\n"
                                   "  object Source: TRichEdit\n"
                                   "    Alignment = taCenter\n"
                                   "    Lines.Strings = (\n"
                                   "      'first'\n"
                                   "      '\xE4\xBA\x8C\xE8\xA1\x8C\xE7\x9B\xAE')\n"
                                   "  end\n"
                                   "end\n"),
                 "r.form");
    // The cast gives null if the reader made no such component or one of another class, and the
    // assertion then ends the test before the pointer is used.
    auto* edit = dynamic_cast<TRichEdit*>(form.FindComponent("Source"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Lines()->Count(), 2);
    EXPECT_EQ(edit->Lines()->Get(1), u"二行目");
    EXPECT_EQ(edit->Alignment(), taCenter);
}
