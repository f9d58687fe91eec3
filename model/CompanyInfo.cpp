/*
 * Moves the company profiles between the CompanyInfo array and the settings store. One table pairs
 * each registry key with a profile member, and loading and saving both walk it, so the two cannot
 * disagree about a key. Loading overwrites the array in place; saving writes it back as one batch.
 */
#include "CompanyInfo.h"

#include "RegIni.h"

#include <memory>

namespace {

struct Field {
    const char16_t* key;
    // Pointer to member: it names a field without naming a profile, so one row serves all three
    // through info.*f.member.
    UnicodeString typCompanyInfo::*member;
};

// The registry keys in the order they are read and written.
const Field Fields[] = {
    {u"COMPANYNAME", &typCompanyInfo::CompanyName}, {u"REPRESENT", &typCompanyInfo::Represent},
    {u"ZIPNUMBER", &typCompanyInfo::ZipNumber},     {u"ADDRESS1", &typCompanyInfo::Address1},
    {u"ADDRESS2", &typCompanyInfo::Address2},       {u"TEL", &typCompanyInfo::Tel},
    {u"FAX", &typCompanyInfo::Fax},                 {u"TRANSFER1", &typCompanyInfo::Transfer1},
    {u"TRANSFER2", &typCompanyInfo::Transfer2},     {u"TAXRATIO", &typCompanyInfo::TaxRatio},
};

UnicodeString sectionName(int number)
{
    return SPrintf("COMPANY_INFO_%02d", number);
}

} // namespace

bool LoadCompanyInfo()
{
    auto ini = std::make_unique<LGRegIni>();
    const UnicodeString taxDefault = SPrintf("%i", 10);
    for (int n = 1; n <= CompanyInfoCount; ++n) {
        const UnicodeString section = sectionName(n);
        // Sections count from 1 and elements from 0: COMPANY_INFO_03 fills CompanyInfo[2].
        typCompanyInfo& info = CompanyInfo[n - 1];
        for (const Field& f : Fields) {
            const bool isTax = f.member == &typCompanyInfo::TaxRatio;
            info.*f.member = ini->ReadString(section, UnicodeString::fromUtf16(f.key),
                                             isTax ? taxDefault : UnicodeString());
        }
    }
    return true;
}

bool SaveCompanyInfo()
{
    auto ini = std::make_unique<LGRegIni>();
    // Thirty values, one rewrite of the store; a failure keeps the values written before it.
    ini->RegIniFile()->BeginUpdate();
    for (int n = 1; n <= CompanyInfoCount; ++n) {
        const UnicodeString section = sectionName(n);
        const typCompanyInfo& info = CompanyInfo[n - 1];
        for (const Field& f : Fields)
            ini->WriteString(section, UnicodeString::fromUtf16(f.key), info.*f.member);
    }
    ini->RegIniFile()->EndUpdate();
    return true;
}
