// Test entry for the report engine and what builds on it: the GUI test entry, with the engine
// started once the application object exists and stopped before it goes, as the program does.
#include "platform/graphics/FontSetup.h"
#include "report/core/QREngine.h"
#include "tests/common/TestWatch.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InitPlatformFonts();
    QApplication app(argc, argv);
    QRStartEngine();
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::limitEachTest();
    const int result = RUN_ALL_TESTS();
    QRStopEngine();
    return result;
}
