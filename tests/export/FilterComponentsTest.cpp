// Filter components make their filter classes known to the engine's registry while they exist.
#include "report/export/QRExportComponents.h"
#include "report/export/QRExportSettings.h"

#include <gtest/gtest.h>

#include <memory>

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
    QRExportUnit::Separator = u';';
    auto first = std::make_unique<TQRCSVFilter>(nullptr);
    EXPECT_EQ(QRExportUnit::Separator, u',') << "a CSV component sets the separator";
    auto second = std::make_unique<TQRCSVFilter>(nullptr);
    auto excel = std::make_unique<TQRExcelFilter>(nullptr);
    auto text = std::make_unique<TQRTextFilter>(nullptr);
    const QStringList added{QStringLiteral("Comma Separated CSV"), QStringLiteral("Excel spreadsheet XLS"),
                            QStringLiteral("Text file TXT")};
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
