/*
 * Shows the engine's version, build and rights text with two links, and keeps the web address that
 * these links open. The address lives in one function-local static, which SetProgramWebAddress
 * changes and the captions and link clicks read. FormCreate fills in the captions, and
 * GetQRVersion reads its text back from a temporary box.
 */
#include "report/tools/QRAbout.h"

#include "platform/gui/StdCtrls.h"
#include "platform/win/ShellOpen.h"

#include <memory>

namespace {

UnicodeString& webAddress()
{
    static UnicodeString address = QStringLiteral("https://www.brindlecove.co.jp/");
    return address;
}

// The address a link label opens.
UnicodeString linkTarget(const TQRAboutBox* box, TObject* label)
{
    // Compares pointers, so each sender other than Label7 opens the base address.
    return label == box->Label7 ? ProgramWebAddress() + QStringLiteral("Ledgrin/") : ProgramWebAddress();
}

} // namespace

UnicodeString ProgramWebAddress()
{
    return webAddress();
}

void SetProgramWebAddress(const UnicodeString& address)
{
    // Other code appends a folder straight to the address, so it has to end in a slash. One is
    // added only where it is missing.
    webAddress() = address.endsWith(u'/') ? address : address + u'/';
}

UnicodeString GetQRAboutTitle()
{
    return QStringLiteral("About the report engine");
}

TQRAboutBox::TQRAboutBox(TComponent* owner) : TForm(owner)
{
    // Handlers and fields are registered by name before LoadDescription reads the description that
    // uses them.
    RegisterHandler("FormCreate", &TQRAboutBox::FormCreate);
    RegisterHandler("LinkClick", &TQRAboutBox::LinkClick);
    RegisterHandler("LinkMouseEnter", &TQRAboutBox::LinkMouseEnter);
    RegisterHandler("LinkMouseLeave", &TQRAboutBox::LinkMouseLeave);
    RegisterField("Label1", Label1);
    RegisterField("Label6", Label6);
    RegisterField("Label2", Label2);
    RegisterField("VisitLabel", VisitLabel);
    RegisterField("Label3", Label3);
    RegisterField("Label7", Label7);
    RegisterField("Label5", Label5);
    RegisterField("DSLabel", DSLabel);
    RegisterField("Button1", Button1);
    LoadDescription("QRAbout");
}

void TQRAboutBox::FormCreate(TObject*)
{
    SetCaption(GetQRAboutTitle());
    Label1->SetCaption(QStringLiteral("Version 6.00 Win64"));
    Label6->SetCaption(QStringLiteral("Build 4.25 (18/01/2019)"));
    Label2->SetCaption(QStringLiteral("Ledgrin report engine, part of Ledgrin"));
    VisitLabel->SetCaption(QStringLiteral("Visit the Ledgrin web pages for news and support:"));
    // Captions are fixed here while a click reads the address anew, so the address should be set
    // before the box is made.
    Label3->SetCaption(ProgramWebAddress());
    Label3->SetCursor(crHandPoint);
    Label7->SetCaption(ProgramWebAddress() + QStringLiteral("Ledgrin/"));
    Label5->SetCaption(QStringLiteral("The Ledgrin report engine is part of Ledgrin and is licensed with it. "
                                      "Unauthorised copying or distribution is prohibited."));
}

void TQRAboutBox::LinkClick(TObject* Sender)
{
    // As the program's own links: a failure to open is not reported.
    ShellOpen(linkTarget(this, Sender));
}

void TQRAboutBox::LinkMouseEnter(TObject* Sender)
{
    // The cast is unchecked: only labels may use this handler.
    static_cast<TLabel*>(Sender)->Font()->SetColor(TColor(0x0000FF));
}

void TQRAboutBox::LinkMouseLeave(TObject* Sender)
{
    static_cast<TLabel*>(Sender)->Font()->SetColor(TColor(0x800000));
}

UnicodeString GetQRVersion()
{
    TQRAboutBox box(nullptr);
    return box.Label1->Caption() + QStringLiteral(" ") + box.Label6->Caption();
}
