// Identifiers in registry form.
#include "platform/rtl/Guid.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(Guid, RegistryFormIsUpperCaseWithBraces)
{
    const GUID g{0x0123abcd, 0x4567, 0x89ef, {0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5, 0x06, 0x17}};
    EXPECT_EQ(GUIDToString(g), "{0123ABCD-4567-89EF-A0B1-C2D3E4F50617}");

    // The fixed 4 and the [89AB] class are the version and variant digits of a random GUID. With
    // 32 hex digits, four hyphens and two braces the text comes to 38 characters.
    const QRegularExpression form("^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$");
    const UnicodeString a = NewGUIDString();
    const UnicodeString b = NewGUIDString();
    EXPECT_EQ(a.size(), 38);
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

} // namespace
