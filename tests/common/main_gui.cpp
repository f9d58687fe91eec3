// Test entry for GUI libraries: runs headless unless the caller chose a platform, with the
// program's font rules loaded before the application object exists.
#include "platform/graphics/FontSetup.h"
#include "tests/common/TestWatch.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InitPlatformFonts();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::limitEachTest();
    return RUN_ALL_TESTS();
}
