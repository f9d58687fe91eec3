// The addresses and names the program takes from outside: the maker's web pages and the free
// edition's history key. Kept in one place so that a packager (and the tests) can set them.
#pragma once

#include "platform/rtl/System.h"

// The maker's home page (the base address all pages share, ending in "/").
UnicodeString HomePageAddress();
// The product's support page: the base address and "Ledgrin/".
UnicodeString SupportPageAddress();
// The enquiry page: the base address and "mail.htm".
UnicodeString EnquiryPageAddress();
// Replaces the base address of the maker's pages ("/" is added when missing).
void SetHomePageAddress(const UnicodeString& address);

// The free edition's history key and the name of its reserved subkey (FreeHistoryKey,
// FreeHistoryReservedSubkey, SetFreeHistoryReservedSubkey) live with the history's reader.
#include "model/FreeHistory.h"

// The help file's name, beside the program.
inline constexpr const char16_t* HelpFileName = u"LedgrinPro.chm";
