// Libraries opened on first use: their functions bound by name, and a missing library or function
// named in the error the work that needed it reports.
#include "platform/rtl/RuntimeLibrary.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// Taking each pointer type from the zlib header with decltype keeps calls through the table
// checked against the real signatures. Both start null, so an unbound entry cannot pass for a
// bound one.
struct ZlibFunctions {
    decltype(&::zlibVersion) zlibVersion = nullptr;
    decltype(&::crc32) crc32 = nullptr;
};

} // namespace

TEST(RuntimeLibrary, BindsTheFunctionsOfAnInstalledLibraryByName)
{
    const TRuntimeFunctions<ZlibFunctions> zlib("libz.so.1", "compression", [](TRuntimeLibrary& library, ZlibFunctions& functions) {
        LEDGRIN_BIND_FUNCTION(zlibVersion)
        LEDGRIN_BIND_FUNCTION(crc32)
    });
    std::string error;
    const ZlibFunctions* functions = zlib.Get(&error);
    ASSERT_NE(functions, nullptr) << error;
    // The unqualified call uses the zlib this test program links itself, so the string from the
    // bound pointer is checked against an independent source, by content and not by address.
    EXPECT_STREQ(functions->zlibVersion(), zlibVersion());
    const unsigned char bytes[] = "123456789";
    // 0xCBF43926 is the standard CRC-32 check value for the digits 1 to 9; the length 9 leaves out
    // the terminating null.
    EXPECT_EQ(functions->crc32(0, bytes, 9), 0xCBF43926u);
}

TEST(RuntimeLibrary, AMissingLibraryOrFunctionIsNamedAndLeavesNothingBound)
{
    const struct {
        const char* file;
        const char* function;
        const char* error;
    } cases[] = {
        {"libledgrin-not-installed.so.9", "zlibVersion", "cannot load the PDF library \"libledgrin-not-installed.so.9\": "},
        {"libz.so.1", "HPDF_New", "the PDF library \"libz.so.1\" has no function HPDF_New"},
    };
    for (const auto& c : cases) {
        TRuntimeLibrary library(c.file, "PDF");
        // A non-null dummy, never called: the null seen after Bind then proves that a failed Bind
        // clears the slot.
        void (*slot)() = reinterpret_cast<void (*)()>(1);
        library.Bind(c.function, slot);
        EXPECT_EQ(slot, nullptr) << c.file;
        // rfind with position 0 matches only at the start, so this is a prefix test; what follows
        // the colon in the load error may vary.
        EXPECT_EQ(library.Error().rfind(c.error, 0), 0u) << library.Error();
        // The first failure stays the one named.
        library.Bind("another_missing_function", slot);
        EXPECT_EQ(library.Error().rfind(c.error, 0), 0u) << library.Error();
    }
    const TRuntimeFunctions<ZlibFunctions> missing("libledgrin-not-installed.so.9", "PDF", [](TRuntimeLibrary& library, ZlibFunctions& functions) {
        LEDGRIN_BIND_FUNCTION(zlibVersion)
    });
    std::string error;
    EXPECT_EQ(missing.Get(&error), nullptr);
    EXPECT_NE(error.find("libledgrin-not-installed.so.9"), std::string::npos) << error;
    EXPECT_EQ(missing.Get(nullptr), nullptr);
}
