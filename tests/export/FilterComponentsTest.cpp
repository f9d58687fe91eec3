// Filter components make their filter classes known to the engine's registry while they exist.
#include "report/export/QRExportSettings.h"
#include "report/export/register/QRExportComponents.h"
#include "report/export/text/QRXLSXFilter.h"

#include <gtest/gtest.h>

#include <memory>

// Creates export filter components and checks what they leave in the engine's filter registry and
// in their units' shared settings. Both tests look at the registry before the components exist,
// while they exist and after they are gone, so a class entered twice or left behind shows up. They
// compare with what was there at the start and not with an empty list, because the registry is one
// object shared by the whole program.
TEST(FilterComponents, RegisterTheirClassOnceWhileTheyExist)
{
    ASSERT_TRUE(QRExportFilterLibrary);
    auto names = [] {
        QStringList list;
        for (const auto& entry : QRExportFilterLibrary->Filters())
            list << entry->FName + QStringLiteral(" ") + entry->FExtension;
        return list;
    };
    const QStringList before = names();
    // Any value but the comma will do here: the check below then passes only if the constructor
    // itself sets the separator.
    QRExportUnit::Separator = u';';
    auto first = std::make_unique<TQRCSVFilter>(nullptr);
    EXPECT_EQ(QRExportUnit::Separator, u',') << "a CSV component sets the separator";
    auto second = std::make_unique<TQRCSVFilter>(nullptr);
    auto excel = std::make_unique<TQRExcelFilter>(nullptr);
    auto text = std::make_unique<TQRTextFilter>(nullptr);
    const QStringList added{QStringLiteral("Comma Separated CSV"), QStringLiteral("Excel spreadsheet XLS"),
                            QStringLiteral("Text file TXT")};
    // Two CSV components exist, yet the list grows by a single CSV entry, and the new entries
    // follow the order of construction.
    EXPECT_EQ(names(), before + added);
    ASSERT_TRUE(QRExportFilterLibrary->GetFilterByExtension(QStringLiteral("xls")));
    auto made = QRExportFilterLibrary->GetFilterByExtension(QStringLiteral("xls"))
                    ->FExportFilterClass.Create(QStringLiteral("a.xls"));
    EXPECT_TRUE(made->GetStreaming());

    first.reset();  // the first one gone takes the class with it
    EXPECT_EQ(QRExportFilterLibrary->GetFilterByExtension(QStringLiteral("csv")), nullptr);
    second.reset();
    excel.reset();
    text.reset();
    EXPECT_EQ(names(), before);
}

TEST(FilterComponents, OfficeFormatsRegisterAndShareTheirSettings)
{
    ASSERT_TRUE(QRExportFilterLibrary);
    const size_t before = QRExportFilterLibrary->Filters().size();
    {
        TQRRTFFilter rtf(nullptr);
        TQRWMFFilter wmf(nullptr);
        TQRXLSXFilter xlsx(nullptr);
        const struct {
            const char* ext;
            const char* name;
        } cases[] = {{"rtf", "RTF File"}, {"wmf", "WMF File"}, {"XLSX", "XLSX spreadsheet"}};
        for (const auto& c : cases) {
            const auto* entry = QRExportFilterLibrary->GetFilterByExtension(QString::fromLatin1(c.ext));
            ASSERT_TRUE(entry) << c.ext;
            EXPECT_EQ(entry->FName, QString::fromLatin1(c.name));
        }
        wmf.SetEnhanced(true);
        EXPECT_TRUE(QRExportUnit::Enhanced);
        // The settings outlive the components, so the test sets this one and the sheet name again
        // before the scope ends.
        wmf.SetEnhanced(false);
        xlsx.SetWorkSheetname(QStringLiteral("Sales"));
        EXPECT_EQ(QRXLSXUnit::WorkSheetname, QStringLiteral("Sales"));
        xlsx.SetWorkSheetname(QStringLiteral("Untitled Sheet"));
    }
    EXPECT_EQ(QRExportFilterLibrary->Filters().size(), before);
}
