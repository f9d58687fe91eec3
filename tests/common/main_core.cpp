// Test entry for libraries that need no display: no GUI application object exists.
#include "tests/common/TestWatch.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::limitEachTest();
    return RUN_ALL_TESTS();
}
