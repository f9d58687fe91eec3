// The three company profiles in the settings store.
#include "model/CompanyInfo.h"
#include "model/RegIni.h"

#include "tests/common/RegistryTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ScopedRegistryFile;

const char* const Keys[] = {"COMPANYNAME", "REPRESENT", "ZIPNUMBER", "ADDRESS1", "ADDRESS2",
                            "TEL",         "FAX",       "TRANSFER1", "TRANSFER2", "TAXRATIO"};

void fillWithNoise()
{
    for (typCompanyInfo& c : CompanyInfo)
        c = typCompanyInfo{"n", "r", "z", "a1", "a2", "t", "f", "t1", "t2", "99"};
}

TEST(CompanyInfo, FreshStoreGivesEmptyProfilesWithTaxTenAndWritesNoValues)
{
    ScopedRegistryFile file;
    fillWithNoise();
    EXPECT_TRUE(LoadCompanyInfo());
    for (const typCompanyInfo& c : CompanyInfo) {
        EXPECT_TRUE(c.CompanyName.isEmpty() && c.Represent.isEmpty() && c.ZipNumber.isEmpty() &&
                    c.Address1.isEmpty() && c.Address2.isEmpty() && c.Tel.isEmpty() && c.Fax.isEmpty() &&
                    c.Transfer1.isEmpty() && c.Transfer2.isEmpty());
        EXPECT_EQ(c.TaxRatio, "10");
    }
    EXPECT_FALSE(file.text().contains("COMPANY_INFO"));
}

TEST(CompanyInfo, SaveWritesAllThirtyValuesAndLoadGivesThemBackUnchanged)
{
    ScopedRegistryFile file;
    CompanyInfo[0] = typCompanyInfo{QString::fromUtf16(u"株式会社テスト"), QString::fromUtf16(u"代表取締役 山田 太郎"),
                                    "100-0001", QString::fromUtf16(u"東京都千代田区千代田1-1"), "",
                                    "03-1234-5678", "", QString::fromUtf16(u"○○銀行 普通 1234567"),
                                    "  Mixed Case \"quoted\" ", " 8 "};
    CompanyInfo[1] = typCompanyInfo{};
    CompanyInfo[2] = typCompanyInfo{"Third", "", "", "", "", "", "", "", "", ""};
    const typCompanyInfo saved[3] = {CompanyInfo[0], CompanyInfo[1], CompanyInfo[2]};
    EXPECT_TRUE(SaveCompanyInfo());

    // Every section holds exactly the ten values, empty ones included, as text.
    const TRegistryTree tree = ParseRegistryText(file.contents(), "saved");
    for (int n = 1; n <= 3; ++n) {
        const TRegKeyNode* section = tree.FindKey(
            SplitRegistryPath(QString("HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\COMPANY_INFO_%1").arg(n, 2, 10, QChar('0'))));
        ASSERT_NE(section, nullptr) << n;
        ASSERT_EQ(section->Values().size(), 10u);
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(section->Values()[k].Name, Keys[k]);
            EXPECT_EQ(section->Values()[k].Type, REG_SZ);
        }
    }

    fillWithNoise();
    EXPECT_TRUE(LoadCompanyInfo());
    for (int n = 0; n < 3; ++n) {
        const typCompanyInfo& a = CompanyInfo[n];
        const typCompanyInfo& b = saved[n];
        EXPECT_EQ(a.CompanyName, b.CompanyName);
        EXPECT_EQ(a.Represent, b.Represent);
        EXPECT_EQ(a.ZipNumber, b.ZipNumber);
        EXPECT_EQ(a.Address1, b.Address1);
        EXPECT_EQ(a.Address2, b.Address2);
        EXPECT_EQ(a.Tel, b.Tel);
        EXPECT_EQ(a.Fax, b.Fax);
        EXPECT_EQ(a.Transfer1, b.Transfer1);
        EXPECT_EQ(a.Transfer2, b.Transfer2);
        EXPECT_EQ(a.TaxRatio, b.TaxRatio);  // an empty stored ratio stays empty
    }
}

TEST(CompanyInfo, ATextValueOfAnotherTypeRaisesAfterTheFieldsBefore)
{
    ScopedRegistryFile file;
    file.seed("Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\COMPANY_INFO_01]\n"
              "\"COMPANYNAME\"=\"A\"\n\"ZIPNUMBER\"=dword:00000001\n\"TEL\"=\"T\"\n");
    fillWithNoise();
    EXPECT_THROW(LoadCompanyInfo(), ERegistryException);
    EXPECT_EQ(CompanyInfo[0].CompanyName, "A");
    EXPECT_EQ(CompanyInfo[0].Represent, "");
    EXPECT_EQ(CompanyInfo[0].Tel, "t");  // not reached
}

} // namespace
