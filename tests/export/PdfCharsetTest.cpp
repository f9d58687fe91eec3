// The code page a PDF font's bytes are written in, from the font's character set.
#include "report/export/pdf/QRPDFFonts.h"

#include "platform/rtl/CodePageConvert.h"

#include <gtest/gtest.h>

TEST(PdfCharset, FontsUseTheDesktopsCodePageWhereItIsConvertedElse1252)
{
    const struct {
        int charset;
        UINT codePage;
    } cases[] = {
        {0, 1252},    {128, 932},  {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258},
        {177, 1255},  {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {255, CP_OEMCP},
        // Sets whose pages are not converted here: symbol, Macintosh, Hangul, Johab, none.
        {2, 1252},    {77, 1252},  {129, 1252}, {130, 1252}, {1, 1252},   {300, 1252},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharsetCodePage(c.charset), c.codePage) << c.charset;
}
