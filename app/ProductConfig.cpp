#include "ProductConfig.h"

#include "report/tools/QRAbout.h"

UnicodeString HomePageAddress()
{
    // The report engine's links and the program's commands open the same site.
    return ProgramWebAddress();
}

UnicodeString SupportPageAddress()
{
    return HomePageAddress() + QStringLiteral("Ledgrin/");
}

UnicodeString EnquiryPageAddress()
{
    return HomePageAddress() + QStringLiteral("mail.htm");
}

void SetHomePageAddress(const UnicodeString& address)
{
    SetProgramWebAddress(address);
}
