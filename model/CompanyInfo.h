// The three profiles of the user's own business and their place in the settings store.
#pragma once

#include "platform/rtl/System.h"

// One profile: what a document shows about its issuer, and the tax ratio to apply.
struct typCompanyInfo {
    // The company's (trade) name.
    UnicodeString CompanyName;
    // The representative's name.
    UnicodeString Represent;
    // Postal code.
    UnicodeString ZipNumber;
    // First address line.
    UnicodeString Address1;
    // Second address line.
    UnicodeString Address2;
    // Telephone number.
    UnicodeString Tel;
    // Fax number.
    UnicodeString Fax;
    // First bank-transfer line.
    UnicodeString Transfer1;
    // Second bank-transfer line.
    UnicodeString Transfer2;
    // Consumption tax ratio in percent, as the user typed it.
    UnicodeString TaxRatio;
};

// Number of profiles.
constexpr int CompanyInfoCount = 3;

// The profiles; profile n (1 to 3) is element n - 1. Defined with the other globals.
extern typCompanyInfo CompanyInfo[CompanyInfoCount];

// Reads all three profiles from sections "COMPANY_INFO_01" to "_03"; a missing value reads as
// empty, a missing "TAXRATIO" as "10". Always true; a registry error propagates.
bool LoadCompanyInfo();
// Writes all ten values of all three profiles, empty ones too. Always true; a registry error
// propagates.
bool SaveCompanyInfo();
