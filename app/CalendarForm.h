// The date picker: its OK button writes the chosen date into the page's year, month and day.
#pragma once

#include "platform/gui/Forms.h"

class TButton;
class TMonthCalendar;
class TPanel;

// The calendar dialog; it applies its result itself, so callers need not read ShowModal's answer.
// It keeps its last pick between showings (today's date before the first).
class TCalendarForm : public TForm {
public:
    // Outer size of the dialog on systems other than the sixth major version.
    static constexpr int SmallWidth = 180;
    static constexpr int SmallHeight = 224;

    // Builds the form from its description; becomes CalendarForm when there is none yet.
    explicit TCalendarForm(TComponent* AOwner);
    // Clears CalendarForm when it names this form.
    ~TCalendarForm() override;

    // -- Handlers of the form description -------------------------------------------------
    // Selects today and takes the small size unless the system reports major version 6.
    void FormCreate(TObject* Sender);
    // Widens the dialog where the small size would cut the month off.
    void FormShow(TObject* Sender);
    // Writes the date into the page ("yyyy", "m", "d") and closes; a change marks the document.
    void OKBtnClick(TObject* Sender);

    // -- Components of the form description ----------------------------------------------
    TMonthCalendar* MonthCalendar = nullptr;
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
};

// The program's calendar dialog, made at start and living until exit (nullptr before).
extern TCalendarForm* CalendarForm;
