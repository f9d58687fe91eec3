// The report engine's about box: its version, build, rights line and links to the program's web
// pages.
#pragma once

#include "platform/gui/Forms.h"

class TButton;
class TLabel;

class TQRAboutBox : public TForm {
public:
    // Reads the box from its form description.
    explicit TQRAboutBox(TComponent* owner);

    TLabel* Label1 = nullptr;  // version
    TLabel* Label6 = nullptr;  // build
    TLabel* Label2 = nullptr;  // rights line
    TLabel* VisitLabel = nullptr;
    TLabel* Label3 = nullptr;  // link to the web site
    TLabel* Label7 = nullptr;  // link to the support pages
    TLabel* Label5 = nullptr;  // legal notice
    TLabel* DSLabel = nullptr;
    TButton* Button1 = nullptr;

    // Handlers of the form description.
    void FormCreate(TObject* Sender);
    void LinkClick(TObject* Sender);
    void LinkMouseEnter(TObject* Sender);
    void LinkMouseLeave(TObject* Sender);
};

// The engine's version text: the version, a space and the build.
UnicodeString GetQRVersion();
// The about box's title (the settings dialog's About button shows it).
UnicodeString GetQRAboutTitle();
// The base address of the program's web pages, which the links open.
UnicodeString ProgramWebAddress();
// Replaces that address (the application sets the one its web commands use).
void SetProgramWebAddress(const UnicodeString& address);
