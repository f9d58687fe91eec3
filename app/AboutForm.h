// The version box: product and version, the system's name, the maker's pages, and the memory
// and processor load refreshed every half second while it is open.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/win/SystemInfo.h"

class TButton;
class TImage;
class TLabel;
class TPanel;
class TProgressBar;
class TTimer;

// The version dialog; its result is not used.
class TAboutBox : public TForm {
public:
    // Builds the form from its description, draws the program's icon into its picture and
    // points the links at the maker's pages; becomes AboutBox when there is none yet.
    explicit TAboutBox(TComponent* AOwner);
    // Frees the counter query of an open box; clears AboutBox when it names this form.
    ~TAboutBox() override;

    // -- Handlers of the form description -------------------------------------------------
    // System and version texts (the running system's name where the reported version has no
    // Windows name), the processor counter, the processor display and the timer.
    void FormShow(TObject* Sender);
    // Stops the timer and hides the processor display; the memory display keeps its values.
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Refreshes the memory and processor displays.
    void TimerTimer(TObject* Sender);
    // Opens the clicked link's address on the desktop; failures are not reported.
    void URLLabelClick(TObject* Sender);

    // The system's text for a version record: name, service pack and build, or empty for a
    // system without a name.
    static UnicodeString OSVersionText(const TOSVersionInfo& info);
    // Shows the program file's version in VerLbl ("Version 1.2.0 Build(50)"); "Version 1.0"
    // for an unusable version; the text stays when the file has no translation table.
    void GetVersionText();

    // -- Components of the form description ----------------------------------------------
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TImage* ProgramIcon = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* VerLbl = nullptr;
    TImage* Image2 = nullptr;
    TLabel* URLLabel = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TPanel* Panel3 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* OSLbl = nullptr;
    TLabel* MemoryLbl = nullptr;
    TProgressBar* MemoryProgressBar = nullptr;
    TLabel* CPULbl = nullptr;
    TProgressBar* CPUProgressBar = nullptr;
    TButton* OKButton = nullptr;
    TTimer* Timer = nullptr;
};

// The program's version box, made at start and living until exit (nullptr before).
extern TAboutBox* AboutBox;
