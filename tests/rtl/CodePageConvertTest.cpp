// The code pages a font's character set names, byte by byte and text by text.
#include "platform/rtl/CodePageConvert.h"

#include <gtest/gtest.h>

// Runs tables of cases through the conversions between code page bytes and Unicode, and through
// the mapping from character set numbers to code pages. For a single byte, 0 means that it gives
// no character on its own: 0x81 is unassigned in 1252, 0x82 in 932 is only the first half of a
// pair, and 4242 is no known code page. The case label is streamed into each check, since the
// loops go on after a failure.
TEST(CodePageConvert, SingleBytesToCharacters)
{
    struct Case {
        UINT codePage;
        unsigned char byte;
        char16_t expected;
    } cases[] = {
        {1252, 0x41, u'A'},   {1252, 0x80, u'€'},   {1252, 0xE9, u'é'},   {1252, 0x81, 0},
        {1250, 0x8A, u'Š'},   {1251, 0xC0, u'А'},   {1253, 0xC1, u'Α'},   {1254, 0xF0, u'ğ'},
        {1255, 0xE0, u'א'},   {1256, 0xC7, u'ا'},   {1257, 0xC0, u'Ą'},   {1258, 0x80, u'€'},
        {874, 0xA1, u'ก'},    {932, 0x5C, u'\\'},   {932, 0xB1, u'ｱ'},    {932, 0x82, 0},
        {CP_OEMCP, 0xB1, u'ｱ'}, {936, 0x41, u'A'},  {936, 0xB0, 0},       {950, 0xA4, 0},
        {4242, 0x41, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePageByteToUnicode(c.codePage, c.byte), c.expected) << c.codePage << " " << int(c.byte);
}

TEST(CodePageConvert, TextsToBytes)
{
    // The last byte of ソ in 932 is 0x5c, the same value as a backslash, so these bytes cannot be
    // searched one at a time. Under the unknown page 4242, é still becomes the byte 0xe9.
    struct Case {
        UINT codePage;
        const char16_t* text;
        QByteArray bytes;
        bool single;
    } cases[] = {
        {932, u"請求書ソ", QByteArray("\x90\xbf\x8b\x81\x8f\x91\x83\x5c"), false},
        {932, u"ｱA", QByteArray("\xb1" "A"), true},
        {936, u"中文", QByteArray("\xd6\xd0\xce\xc4"), false},
        {950, u"中", QByteArray("\xa4\xa4"), false},
        {1252, u"Café€", QByteArray("Caf\xe9\x80"), true},
        {1252, u"A請B", QByteArray("A?B"), false},
        {1251, u"Да", QByteArray("\xc4\xe0"), true},
        {932, u"A\U00020BB7B", QByteArray("A?B"), false},
        {4242, u"é", QByteArray("\xe9"), true},
    };
    for (const Case& c : cases) {
        const UnicodeString text = QString::fromUtf16(c.text);
        EXPECT_EQ(UnicodeToCodePage(text, c.codePage), c.bytes) << c.codePage;
        // Length alone does not decide this: "A請B" gives three bytes in 1252 but does not fit,
        // because one of them is a replacement question mark.
        EXPECT_EQ(FitsSingleBytes(text, c.codePage), c.single) << c.codePage;
    }
    EXPECT_TRUE(IsDoubleByteCodePage(932));
    EXPECT_TRUE(IsDoubleByteCodePage(CP_OEMCP));
    EXPECT_FALSE(IsDoubleByteCodePage(1252));
}

TEST(CodePageConvert, CharacterSetsNameTheDesktopsCodePages)
{
    // A code page of 0 means that the number names no character set, as for 3, 256 or -1. 255
    // gives the constant CP_OEMCP itself.
    const struct {
        int charset;
        UINT codePage;
    } cases[] = {
        {0, 1252},   {2, CP_SYMBOL}, {77, 10000}, {128, 932},  {129, 949},  {130, 1361},
        {134, 936},  {136, 950},     {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
        {178, 1256}, {186, 1257},    {204, 1251}, {222, 874},  {238, 1250}, {255, CP_OEMCP},
        {1, 0},      {3, 0},         {127, 0},    {256, 0},    {-1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharsetToCodePage(c.charset), c.codePage) << c.charset;
}
