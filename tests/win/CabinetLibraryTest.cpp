// libgcab is loaded by the first cabinet call that needs it, never at start, and a missing one
// fails that call naming it. The library is loaded once per process, so each case runs in a
// process of its own: a death test in the "threadsafe" style starts the test program afresh.
#include "platform/win/CabinetLibrary.h"
#include "platform/win/Cabinet.h"
#include "tests/common/TestSupport.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using testsupport::fixturePath;
using testsupport::readFile;

namespace {

bool cabinetLibraryMapped()
{
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find("libgcab-1.0.so") != std::string::npos;
}

// Reads a cabinet held in memory and answers whether it was read; *error gets the reason.
bool readCabinet(const QByteArray& bytes, std::string* error)
{
    return cabinet::ReadAll(bytes.constData(), size_t(bytes.size()), [](const std::string&, const char*, size_t) {},
                            error);
}

QByteArray document()
{
    return readFile(fixturePath(QStringLiteral("lgd/current.lgd")));
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}


std::string loadedOnFirstWrite()
{
    if (cabinetLibraryMapped())
        return "libgcab is loaded at start";
    std::string error;
    if (!readCabinet(document(), &error))
        return "the document was not read: " + error;
    if (cabinetLibraryMapped())
        return "reading an MSZIP document loaded libgcab";
    const char text[] = "[SETTING]\r\n";
    std::string packed;
    if (!cabinet::Pack({cabinet::Blob{"TEMP_LGD.ini", text, sizeof text - 1}}, &packed, &error))
        return "no cabinet was packed: " + error;
    if (!cabinetLibraryMapped())
        return "packing did not go through libgcab";
    return {};
}

// With libgcab's file named `file`, every call that needs it fails with `expected` first.
std::string failsWithout(const char* file, const std::string& expected)
{
    cabinet::UseCabinetLibraryFileForTest(file);
    const auto refused = [&](bool done, const std::string& error) { return !done && error.rfind(expected, 0) == 0; };
    QTemporaryDir dir;
    const std::string saved = dir.filePath(QStringLiteral("saved.lgd")).toStdString();
    std::ofstream(saved, std::ios::binary) << "the document as it was";
    const char text[] = "[SETTING]\r\n";
    std::string error;
    if (!refused(cabinet::CreateFromMemory({cabinet::Blob{"TEMP_LGD.ini", text, sizeof text - 1}}, saved, &error),
                 error))
        return "a save gave \"" + error + "\"";
    if (readText(saved) != "the document as it was")
        return "the failed save changed the file";
    const QString lzx = fixturePath(QStringLiteral("cab/lzx.cab"));
    std::vector<cabinet::Member> members;
    error.clear();
    if (!refused(cabinet::List(lzx.toStdString(), &members, &error), error))
        return "a listing gave \"" + error + "\"";
    error.clear();
    if (!refused(readCabinet(readFile(lzx), &error), error))
        return "reading an LZX cabinet gave \"" + error + "\"";
    if (!readCabinet(document(), &error))
        return "the document was not read: " + error;
    return {};
}

TEST(CabinetLibraryDeathTest, LoadedByTheFirstCabinetWrittenNotAtStartNorByAnOpenedDocument)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(testsupport::runAlone(loadedOnFirstWrite), ::testing::ExitedWithCode(0), "");
}

// A library that is not there and one without the functions: every call that needs it fails
// naming it, a save leaves the file that was there, and our own reader still reads documents.
TEST(CabinetLibraryDeathTest, MissingLibraryFailsTheCallsThatNeedItNamingIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* file;
        const char* error;
    };
    const Case cases[] = {
        {"libgcab-not-installed.so.0", "cannot load the cabinet library \"libgcab-not-installed.so.0\": "},
        {"libz.so.1", "the cabinet library \"libz.so.1\" has no function gcab_"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(testsupport::runAlone([&] { return failsWithout(c.file, c.error); }), ::testing::ExitedWithCode(0), "")
            << c.file;
}

} // namespace
