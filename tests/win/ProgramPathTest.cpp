// Where the running program lies, and the override tests use to place files beside it.
#include "platform/win/ProgramPath.h"

#include <gtest/gtest.h>

#include <QFileInfo>

TEST(ProgramPath, NamesThisProgramUnlessOverridden)
{
    const QString real = GetProgramFileName();
    EXPECT_TRUE(QFileInfo(real).isAbsolute());
    EXPECT_EQ(QFileInfo(real).canonicalFilePath(), QFileInfo("/proc/self/exe").canonicalFilePath());
    EXPECT_EQ(GetProgramFolder(), QFileInfo(real).absolutePath() + "/");

    SetProgramFileNameOverride("/opt/ledgrin/bin/ledgrin");
    EXPECT_EQ(GetProgramFileName(), "/opt/ledgrin/bin/ledgrin");
    EXPECT_EQ(GetProgramFolder(), "/opt/ledgrin/bin/");
    SetProgramFileNameOverride(QString());
    EXPECT_EQ(GetProgramFileName(), real);
}
