// Every published property of every report class, walked through the class tables (see
// PropertyWalk.h).
#include "PropertyWalk.h"

#include "report/tools/QRReportClasses.h"

#include <gtest/gtest.h>

namespace {

// The report classes a description can make (the engine's classes carry its prefixes).
QStringList reportClasses()
{
    RegisterReportFormClasses();
    QStringList names;
    for (const QString& name : ClassRegistry::Names())
        if ((name.startsWith(u"TQ") || name == u"TRororAvu") && ClassRegistry::Find(name)->create)
            names << name;
    return names;
}

} // namespace

TEST(PublishedProperties, EveryReportClassKeepsEveryPropertyThroughItsDescription)
{
    const QStringList classes = reportClasses();
    ASSERT_TRUE(classes.contains(QStringLiteral("TQRLoopBand")));
    const std::vector<QString> faults = propertywalk::WalkPublishedProperties(classes);
    EXPECT_TRUE(faults.empty()) << propertywalk::FaultText(faults);
}
