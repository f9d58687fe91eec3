/*
 * Lets the user pick a date and puts it into three edits of the main form's page. FormCreate
 * selects today and sets the starting size, FormShow enlarges the dialog where the calendar needs
 * it, and OKBtnClick finds the edits by name and writes the date as text. Document is marked as
 * modified when at least one of those texts really changes.
 */
#include "CalendarForm.h"
#include "MainForm.h"

#include "controls/BorderEdit.h"
#include "model/Globals.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/MonthCalendar.h"
#include "platform/gui/StdCtrls.h"
#include "platform/win/SystemInfo.h"

#include <algorithm>

TCalendarForm* CalendarForm = nullptr;

TCalendarForm::TCalendarForm(TComponent* AOwner) : TForm(AOwner)
{
    if (!CalendarForm)
        CalendarForm = this;
    RegisterHandler("FormCreate", &TCalendarForm::FormCreate);
    RegisterHandler("FormShow", &TCalendarForm::FormShow);
    RegisterHandler("OKBtnClick", &TCalendarForm::OKBtnClick);
    RegisterField("MonthCalendar", MonthCalendar);
    RegisterField("Panel1", Panel1);
    RegisterField("Panel2", Panel2);
    RegisterField("OKBtn", OKBtn);
    RegisterField("CancelBtn", CancelBtn);
    LoadDescription(QStringLiteral("CalendarForm"));
}

TCalendarForm::~TCalendarForm()
{
    if (CalendarForm == this)
        CalendarForm = nullptr;
}

void TCalendarForm::FormCreate(TObject*)
{
    MonthCalendar->SetDate(Date());
    TOSVersionInfo version;
    GetVersionEx(&version);
    if (!(version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 6)) {
        SetWidth(SmallWidth);
        SetHeight(SmallHeight);
    }
}

void TCalendarForm::FormShow(TObject*)
{
    // The small size was made for the system's own calendar; this one may need more room.
    const TSize needed = MonthCalendar->MinimumSize();
    // Both checks only enlarge, so repeated showings do not shrink the dialog again.
    if (ClientWidth() < needed.cx)
        SetClientWidth(needed.cx);
    // The calendar and Panel1 share the client height, so the panel's height is added to what the
    // calendar needs.
    if (ClientHeight() < needed.cy + Panel1->Height())
        SetClientHeight(needed.cy + Panel1->Height());
}

void TCalendarForm::OKBtnClick(TObject*)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(MonthCalendar->Date(), &year, &month, &day);
    // The year is padded to four digits, the month and day are not: 5 March 2024 gives "2024", "3"
    // and "5". The order must match the names below.
    const UnicodeString texts[] = {QStringLiteral("%1").arg(year, 4, 10, QChar(u'0')), QString::number(month),
                                   QString::number(day)};
    const char* const names[] = {"YearEdit", "MonthEdit", "DayEdit"};
    TMainForm* main = OwningMainForm(this);
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        auto* edit = main ? dynamic_cast<TBorderEdit*>(main->FindPageControl(QString::fromLatin1(names[i]))) : nullptr;
        if (!edit || edit->Text() == texts[i])
            continue;
        edit->SetText(texts[i]);
        changed = true;
    }
    // The page's texts reach the document at the next command; the flag must say so now, or a
    // close right after would not ask.
    if (changed) {
        // The main form cannot be null here: changed is set only after an edit was found through
        // it.
        Document.Modified = true;
        main->UpdateCaption();
    }
    SetModalResult(mrOk);
}
