// Every published property of the export filter components and the XML report document, walked
// through the class tables as the report classes are (report/PropertyWalk.h).
#include "tests/report/PropertyWalk.h"

#include "ExportUnitSettings.h"

#include "tests/report/FakePrinters.h"

#include "report/export/QRExportSettings.h"
#include "report/export/html/QRHTMLDocumentFilter.h"
#include "report/export/html/QRHTMLFilter.h"
#include "report/export/pdf/QRPDFFilter.h"
#include "report/export/register/QRExportClasses.h"
#include "report/export/text/QRXLSXFilter.h"
#include "report/export/xdoc/QRXMLSFilter.h"

#include <gtest/gtest.h>


TEST(PublishedProperties, EveryFilterComponentAndTheDocumentKeepEveryPropertyThroughTheirDescription)
{
    const ScopedFakePrinters none;
    const exporttest::UnitSettingsRestore restore;
    RegisterExportFormClasses();
    QStringList classes;
    for (const QString& name : ClassRegistry::Names())
        if ((name.startsWith(u"TQR") && name.endsWith(u"Filter")) || name == u"TQRXDocument")
            classes << name;
    ASSERT_TRUE(classes.contains(QStringLiteral("TQRXLSXFilter")));
    ASSERT_TRUE(classes.contains(QStringLiteral("TQRXDocument")));
    const std::vector<QString> faults = propertywalk::WalkPublishedProperties(classes);
    EXPECT_TRUE(faults.empty()) << propertywalk::FaultText(faults);
}
