// Every published property of the export filter components and the XML report document, walked
// through the class tables as the report classes are (report/PropertyWalk.h).
#include "report/PropertyWalk.h"

#include "report/FakePrinters.h"

#include "report/export/QRExportClasses.h"
#include "report/export/QRExportSettings.h"
#include "report/export/QRHTMLDocumentFilter.h"
#include "report/export/QRHTMLFilter.h"
#include "report/export/QRPDFFilter.h"
#include "report/export/QRXLSXFilter.h"
#include "report/export/QRXMLSFilter.h"

#include <gtest/gtest.h>

namespace {

// Most filter settings are the export units' own, shared by every component: the walk changes
// them, so they are put back afterwards.
struct UnitSettingsRestore {
    TExportTextEncoding simple = QRExportUnit::TextEncoding;
    char16_t separator = QRExportUnit::Separator;
    bool xlColumns = QRExportUnit::UseXLColumns;
    bool enhanced = QRExportUnit::Enhanced;
    TExportTextEncoding xml = QRXMLUnit::TextEncoding;
    TExportTextEncoding pdf = QRPDFFilt::TextEncoding;
    UnicodeString codepage = QRPDFFilt::Codepage;
    bool suppressDateTime = QRPDFFilt::SuppressDateTime;
    UnicodeString sheet = QRXLSXUnit::WorkSheetname;
    int sheetMargin = QRXLSXUnit::SheetLeftMargin;
    bool compat = QRXLSXUnit::QR506Compat;
    TExportTextEncoding html = QRHTMLFilterUnit::TextEncoding;
    ~UnitSettingsRestore()
    {
        QRExportUnit::TextEncoding = simple;
        QRExportUnit::Separator = separator;
        QRExportUnit::UseXLColumns = xlColumns;
        QRExportUnit::Enhanced = enhanced;
        QRXMLUnit::TextEncoding = xml;
        QRPDFFilt::TextEncoding = pdf;
        QRPDFFilt::Codepage = codepage;
        QRPDFFilt::SuppressDateTime = suppressDateTime;
        QRPDFFilt::MetaData().Clear();
        QRXLSXUnit::WorkSheetname = sheet;
        QRXLSXUnit::SheetLeftMargin = sheetMargin;
        QRXLSXUnit::QR506Compat = compat;
        QRHTMLFilterUnit::TextEncoding = html;
        QRHTMLFilterUnit::ResetOptions();
    }
};

} // namespace

TEST(PublishedProperties, EveryFilterComponentAndTheDocumentKeepEveryPropertyThroughTheirDescription)
{
    const ScopedFakePrinters none;
    const UnitSettingsRestore restore;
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
