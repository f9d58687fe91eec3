// Text in the byte encodings of saved text files: each encoding's bytes and mark, one "?" for a
// character an encoding lacks, UTF-7 that Python's decoder reads back, byte lengths in code pages.
#include "platform/rtl/TextEncoders.h"

#include "tests/common/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

} // namespace

TEST(TextEncoders, EachEncodingWritesItsBytesWithOneQuestionMarkPerMissingCharacter)
{
    // "A€é" then U+20BB7 (a surrogate pair) then "請"
    const UnicodeString text = QString::fromUtf16(u"A\u20ACé\U00020BB7請");
    // The surrogate pair is two UTF-16 units but one character, so it gives a single 3f, not two.
    // Code page 1252 has the euro sign (80) and é (e9) but neither ideograph; page 932 has only
    // the A and the last character (90bf). The UTF forms lose nothing: the pair is d842 dfb7 in
    // UTF-16 and the four bytes f0a0aeb7 in UTF-8.
    const struct {
        TByteEncoding encoding;
        QByteArray bytes;
        QByteArray mark;
    } cases[] = {
        {TByteEncoding::CodePage1252, hex("4180e93f3f"), {}},
        {TByteEncoding::Ascii, hex("413f3f3f3f"), {}},
        {TByteEncoding::Utf16BE, hex("004120ac00e9d842dfb78acb"), hex("feff")},
        {TByteEncoding::Utf16LE, hex("4100ac20e90042d8b7dfcb8a"), hex("fffe")},
        {TByteEncoding::Utf8, hex("41e282acc3a9f0a0aeb7e8ab8b"), hex("efbbbf")},
        {TByteEncoding::CodePage932, hex("413f3f3f90bf"), {}},
    };
    for (const auto& c : cases) {
        // Compared as hex text so that a failure prints readable bytes.
        EXPECT_EQ(QString::fromLatin1(EncodeText(text, c.encoding).toHex()), QString::fromLatin1(c.bytes.toHex()))
            << int(c.encoding);
        EXPECT_EQ(ByteOrderMark(c.encoding), c.mark) << int(c.encoding);
    }
    EXPECT_EQ(ByteOrderMark(TByteEncoding::Utf7), QByteArray());
}

TEST(TextEncoders, Utf7LeavesDirectCharactersAndReadsBackInPython)
{
    // In the fourth text the x after the encoded character is itself a Base64 letter, so the
    // encoder must close the run with "-" or a decoder would read the x as part of it.
    const QString texts[] = {
        QStringLiteral("<?xml version=\"1.0\"?>"),
        QStringLiteral("a+b = c; 50% ~ \\"),
        QString::fromUtf16(u"請求書 No.12 \"見積\"A"),
        QString::fromUtf16(u"\U00020BB7x1"),
        QStringLiteral("tab\there\r\nline"),
    };
    // The declaration stands as it is: a reader that looks for it finds it.
    EXPECT_EQ(EncodeText(texts[0], TByteEncoding::Utf7), QByteArray("<?xml version=\"1.0\"?>"));
    // A plus sign opens a Base64 run in UTF-7, so a literal one is written "+-".
    EXPECT_EQ(EncodeText(QStringLiteral("a+b"), TByteEncoding::Utf7), QByteArray("a+-b"));

    QTemporaryDir dir;
    for (const QString& text : texts) {
        const QString path = dir.filePath(QStringLiteral("t.txt"));
        ASSERT_TRUE(testsupport::writeFile(path, EncodeText(text, TByteEncoding::Utf7)));
        QByteArray out;
        // Python writes UTF-8 through the binary buffer, so neither its locale nor newline
        // translation can alter the text compared below.
        ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                          {QStringLiteral("-c"),
                                           QStringLiteral("import sys; sys.stdout.buffer.write(open(sys.argv[1],'rb')"
                                                          ".read().decode('utf-7').encode('utf-8'))"),
                                           path},
                                          &out),
                  0)
            << out.toStdString();
        EXPECT_EQ(QString::fromUtf8(out), text);
    }
}

TEST(TextEncoders, ByteLengthInACodePageCountsTheConvertedBytes)
{
    const UnicodeString text = QString::fromUtf16(u"ｶﾅ請求A\U00020BB7");
    // Two half-width kana at one byte each, two kanji at two, the A, and one "?" for the surrogate
    // pair: 8, the same as for Shift_JIS below.
    EXPECT_EQ(CodePageByteLength(text, CP_ACP), 2 + 4 + 1 + 1);
    EXPECT_EQ(CodePageByteLength(text, CP_SHIFT_JIS), 8);
    // Four missing characters and the pair give five "?", and the A makes six.
    EXPECT_EQ(CodePageByteLength(text, CP_WINDOWS_1252), 6);
    EXPECT_EQ(CodePageByteLength(text, CP_UTF8), 6 + 6 + 1 + 4);
    // An unsupported page gives -1, which no real length can be.
    EXPECT_EQ(CodePageByteLength(text, 1200), -1);
}
