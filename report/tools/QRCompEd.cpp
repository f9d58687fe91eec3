/*
 * Lets the user change the page, font, frame, band and option settings of one report through form
 * fields. SetRororAvu stores the report and GetValues copies its settings into the fields;
 * SetValues goes the other way, parsing the number fields it needs before it calls the report's
 * setters. In between, the key, enter and exit handlers filter and reformat what is typed, sharing
 * Saver for the text to fall back on. FormCreate must have filled the lists before GetValues runs,
 * since that picks items by name.
 */
#include "report/tools/QRCompEd.h"

#include "report/core/RororAvu.h"
#include "report/device/QRPrinterSettings.h"
#include "report/tools/QRAbout.h"
#include "report/tools/QRExtra.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/Screen.h"
#include "platform/gui/StdCtrls.h"

#include <memory>
#include <optional>

namespace {

// FormCreate offers sizes 0 to 69 by name and SetValues searches the same range to turn a name
// back into a size, so both loops must share this count.
constexpr int PaperSizeCount = 70;
constexpr long double LargestValue = 1000;
// At least one digit before the point and two after it: 0.5 shows as 0.50. SetValues reads the
// shown text back, so further decimals do not survive a write.
const UnicodeString ValueMask = QStringLiteral("##0.00");

UnicodeString formatValue(long double value)
{
    return FormatFloat(ValueMask, value);
}

// The message for a field whose text is no number.
UnicodeString notANumber(const UnicodeString& caption, const UnicodeString& text)
{
    // Filling both places in one call keeps a %2 typed by the user from being taken for a place
    // mark. The text 12x gives: "12x" is not a valid number for the top margin.
    return QStringLiteral("\"%1\" is not a valid number for %2.").arg(text, caption);
}

} // namespace

TQRCompEd::TQRCompEd(TComponent* owner) : TForm(owner)
{
    RegisterHandler("FormCreate", &TQRCompEd::FormCreate);
    RegisterHandler("OK1Click", &TQRCompEd::OK1Click);
    RegisterHandler("Apply1Click", &TQRCompEd::Apply1Click);
    RegisterHandler("Cancel1Click", &TQRCompEd::Cancel1Click);
    RegisterHandler("PreviewClick", &TQRCompEd::PreviewClick);
    RegisterHandler("AboutClick", &TQRCompEd::AboutClick);
    RegisterHandler("ColorButtonClick", &TQRCompEd::ColorButtonClick);
    RegisterHandler("SpeedButton1Click", &TQRCompEd::SpeedButton1Click);
    RegisterHandler("SpeedButton2Click", &TQRCompEd::SpeedButton2Click);
    RegisterHandler("SpeedButton3Click", &TQRCompEd::SpeedButton3Click);
    RegisterHandler("SpeedButton4Click", &TQRCompEd::SpeedButton4Click);
    RegisterHandler("FloatKeyPress", &TQRCompEd::FloatKeyPress);
    RegisterHandler("PageWidthEnter", &TQRCompEd::PageWidthEnter);
    RegisterHandler("PageWidthExit", &TQRCompEd::PageWidthExit);
    RegisterField("PaperSize", PaperSize);
    RegisterField("PageWidth", PageWidth);
    RegisterField("PageLength", PageLength);
    RegisterField("OrientationCB", OrientationCB);
    RegisterField("Topmargin", Topmargin);
    RegisterField("BottomMargin", BottomMargin);
    RegisterField("LeftMargin", LeftMargin);
    RegisterField("RightMargin", RightMargin);
    RegisterField("ColumnMargin", ColumnMargin);
    RegisterField("Columns", Columns);
    RegisterField("SpeedButton1", SpeedButton1);
    RegisterField("SpeedButton2", SpeedButton2);
    RegisterField("FontName", FontName);
    RegisterField("FontSize", FontSize);
    RegisterField("Units", Units);
    RegisterField("PageFrameTop", PageFrameTop);
    RegisterField("PageFrameBottom", PageFrameBottom);
    RegisterField("PageFrameLeft", PageFrameLeft);
    RegisterField("PageFrameRight", PageFrameRight);
    RegisterField("FrameColor", FrameColor);
    RegisterField("ColorButton", ColorButton);
    RegisterField("PageFramePenWidth", PageFramePenWidth);
    RegisterField("SpeedButton3", SpeedButton3);
    RegisterField("SpeedButton4", SpeedButton4);
    RegisterField("PageHeader", PageHeader);
    RegisterField("Title", Title);
    RegisterField("ColumnHeader", ColumnHeader);
    RegisterField("Detail", Detail);
    RegisterField("PageFooter", PageFooter);
    RegisterField("Summary", Summary);
    RegisterField("PageHeaderLength", PageHeaderLength);
    RegisterField("TitleLength", TitleLength);
    RegisterField("ColumnHeaderLength", ColumnHeaderLength);
    RegisterField("DetailLength", DetailLength);
    RegisterField("PageFooterLength", PageFooterLength);
    RegisterField("SummaryLength", SummaryLength);
    RegisterField("FirstPageHeader", FirstPageHeader);
    RegisterField("LastPageFooter", LastPageFooter);
    RegisterField("About", About);
    RegisterField("Preview", Preview);
    RegisterField("Apply1", Apply1);
    RegisterField("OK1", OK1);
    RegisterField("Cancel1", Cancel1);
    // Comes after the registrations because the description refers to fields and handlers by those
    // names; a renamed member needs its string to keep matching.
    LoadDescription("QRCompEd");
}

TQRCompEd::~TQRCompEd()
{
    delete FAvailableDataSets;
}

void TQRCompEd::FormCreate(TObject*)
{
    for (int i = 0; i < PaperSizeCount; ++i)
        PaperSize->Items()->Add(QRPaperName(static_cast<TQRPaperSize>(i)));
    FAvailableDataSets = new TStringList;
    for (const QString& family : Screen()->Fonts())
        FontName->Items()->Add(family);
    About->SetCaption(GetQRAboutTitle());
}

void TQRCompEd::SetRororAvu(TRororAvu* report)
{
    FRororAvu = report;
    if (report)
        GetValues();
}

void TQRCompEd::SetAvailableDataSets(TStrings* list)
{
    delete std::exchange(FAvailableDataSets, list);
}

namespace {

// A band check box with its length field and the report's band of that kind.
struct BandFields {
    TCheckBox* box;
    TEdit* length;
    int band;  // index of the report's band
};

} // namespace

void TQRCompEd::GetValues()
{
    TRororAvu* r = FRororAvu;
    TQRPage* page = r->Page();
    // A name that is not in the list gives index -1, which selects no item; the font name below
    // works the same way.
    PaperSize->SetItemIndex(PaperSize->Items()->IndexOf(QRPaperName(page->GetPaperSize())));
    PageWidth->SetText(formatValue(page->Width()));
    PageLength->SetText(formatValue(page->Length()));
    OrientationCB->SetItemIndex(page->Orientation() == poLandscape ? 1 : 0);
    Topmargin->SetText(formatValue(page->TopMargin()));
    BottomMargin->SetText(formatValue(page->BottomMargin()));
    LeftMargin->SetText(formatValue(page->LeftMargin()));
    RightMargin->SetText(formatValue(page->RightMargin()));
    ColumnMargin->SetText(formatValue(page->ColumnSpace()));
    Columns->SetText(IntToStr(page->Columns()));
    FontName->SetItemIndex(FontName->Items()->IndexOf(r->Font()->Name()));
    PopulateFontSizeCombo(FontSize);
    FontSize->SetText(IntToStr(r->Font()->Size()));
    PageFrameTop->SetChecked(r->Frame()->DrawTop());
    PageFrameBottom->SetChecked(r->Frame()->DrawBottom());
    PageFrameLeft->SetChecked(r->Frame()->DrawLeft());
    PageFrameRight->SetChecked(r->Frame()->DrawRight());
    FrameColor->Brush()->SetColor(r->Frame()->Color());
    // The item's position is the number of the unit, here and in SetValues, so the items must
    // stand in the order of TQRUnit.
    Units->SetItemIndex(static_cast<int>(r->Units()));
    TRororAvuBands* bands = r->Bands();
    PageHeader->SetChecked(bands->HasPageHeader());
    Title->SetChecked(bands->HasTitle());
    ColumnHeader->SetChecked(bands->HasColumnHeader());
    Detail->SetChecked(bands->HasDetail());
    Summary->SetChecked(bands->HasSummary());
    PageFooter->SetChecked(bands->HasPageFooter());
    PageFramePenWidth->SetText(IntToStr(r->Frame()->Width()));
    // The numbers are the report's band indexes, not a running count: the title is 1 and the page
    // header 2. The table in SetValues must pair the same boxes, fields and numbers.
    const BandFields fields[] = {{PageHeader, PageHeaderLength, 2}, {Title, TitleLength, 1}, {ColumnHeader, ColumnHeaderLength, 3},
                                 {Detail, DetailLength, 4}, {Summary, SummaryLength, 7}, {PageFooter, PageFooterLength, 6}};
    // A band the report lacks has no length to show, so its field keeps the text it had.
    for (const BandFields& f : fields)
        if (TQRCustomBand* band = bands->GetBand(f.band))
            f.length->SetText(formatValue(band->Size()->Length()));
    // The leading :: picks the option; the plain name would mean the check box member.
    FirstPageHeader->SetChecked(r->Options.Contains(::FirstPageHeader));
    LastPageFooter->SetChecked(r->Options.Contains(::LastPageFooter));
}

bool TQRCompEd::SetValues()
{
    TRororAvu* r = FRororAvu;
    TQRPage* page = r->Page();
    // Read everything first, so that a bad field leaves the report as it was.
    std::optional<UnicodeString> bad;
    // Only the first failure is kept: with abc as the top margin and x as the columns, the message
    // names the top margin alone. The value returned after a failure is not used, because
    // SetValues leaves before its first setter.
    const auto number = [&](TEdit* field, const UnicodeString& caption) -> long double {
        long double value = 0;
        if (!bad && !TryStrToFloat(field->Text(), &value))
            bad = notANumber(caption, field->Text());
        return value;
    };
    // Trimming lets " 3 " pass as 3, while the message quotes the text as typed.
    const auto whole = [&](const UnicodeString& text, const UnicodeString& caption) -> int {
        int value = 0;
        if (!bad && !TryStrToInt(text.trimmed(), &value))
            bad = notANumber(caption, text);
        return value;
    };
    // The page's present size stays when the text in the box matches no known name.
    TQRPaperSize paper = page->GetPaperSize();
    for (int i = 0; i < PaperSizeCount; ++i) {
        if (QRPaperName(static_cast<TQRPaperSize>(i)) == PaperSize->Text()) {
            paper = static_cast<TQRPaperSize>(i);
            break;
        }
    }
    // Only the custom size takes its width and length from the fields. For a named size they are
    // not even parsed, so odd text there does not hold up the rest.
    const bool custom = paper == TQRPaperSize::Custom;
    const long double width = custom ? number(PageWidth, QStringLiteral("the paper width")) : 0;
    const long double length = custom ? number(PageLength, QStringLiteral("the paper length")) : 0;
    const long double top = number(Topmargin, QStringLiteral("the top margin"));
    const long double bottom = number(BottomMargin, QStringLiteral("the bottom margin"));
    const long double left = number(LeftMargin, QStringLiteral("the left margin"));
    const long double right = number(RightMargin, QStringLiteral("the right margin"));
    const long double columnSpace = number(ColumnMargin, QStringLiteral("the column space"));
    const int columns = whole(Columns->Text(), QStringLiteral("the number of columns"));
    const int fontSize = whole(FontSize->Text(), QStringLiteral("the font size"));
    const int penWidth = whole(PageFramePenWidth->Text(), QStringLiteral("the frame width"));
    struct BandValue {
        TCheckBox* box;
        TEdit* field;
        int band;
        const char* caption;
        long double length = 0;
    };
    BandValue bandValues[] = {{PageHeader, PageHeaderLength, 2, "the page header length"}, {Title, TitleLength, 1, "the title length"},
                              {ColumnHeader, ColumnHeaderLength, 3, "the column header length"}, {Detail, DetailLength, 4, "the detail band length"},
                              {Summary, SummaryLength, 7, "the summary length"}, {PageFooter, PageFooterLength, 6, "the page footer length"}};
    // Text beside an unchecked box is ignored, even if it is no number, and an empty field beside
    // a checked box means that the length stays unchanged.
    for (BandValue& b : bandValues)
        if (b.box->Checked() && !b.field->Text().isEmpty())
            b.length = number(b.field, QString::fromLatin1(b.caption));
    if (bad) {
        ShowMessage(*bad);
        return false;
    }

    page->SetPaperSize(paper);
    if (custom) {
        page->SetValue(TQRPageValue::Width, width);
        page->SetValue(TQRPageValue::Length, length);
    }
    page->SetOrientation(OrientationCB->ItemIndex() > 0 ? poLandscape : poPortrait);
    page->SetValue(TQRPageValue::TopMargin, top);
    page->SetValue(TQRPageValue::BottomMargin, bottom);
    page->SetValue(TQRPageValue::LeftMargin, left);
    page->SetValue(TQRPageValue::RightMargin, right);
    page->SetValue(TQRPageValue::ColumnSpace, columnSpace);
    page->SetColumns(columns);
    // A face missing from the installed list shows no item; the report keeps its own name then.
    if (FontName->ItemIndex() >= 0)
        r->Font()->SetName(FontName->Text());
    r->Font()->SetSize(fontSize);
    r->Frame()->SetDrawLeft(PageFrameLeft->Checked());
    r->Frame()->SetDrawRight(PageFrameRight->Checked());
    r->Frame()->SetDrawTop(PageFrameTop->Checked());
    r->Frame()->SetDrawBottom(PageFrameBottom->Checked());
    r->Frame()->SetColor(FrameColor->Brush()->Color());
    r->Frame()->SetWidth(penWidth);
    TRororAvuBands* bands = r->Bands();
    for (const BandValue& b : bandValues) {
        // Comes before GetBand, because a band just switched on must exist before it can take its
        // length.
        bands->SetHasBand(b.band, b.box->Checked());
        // The same test as in the reading loop, so the 0 of a length that was not read never
        // reaches a band.
        if (b.box->Checked() && !b.field->Text().isEmpty())
            if (TQRCustomBand* band = bands->GetBand(b.band))
                band->Size()->SetValue(TQRBandValue::Length, b.length);
    }
    // Units change last: every value above is in the units the fields were shown in.
    if (Units->ItemIndex() >= 0)
        r->SetUnits(static_cast<TQRUnit>(Units->ItemIndex()));
    // Only the two options shown change; the others (Compression) stay as they were.
    r->Options >> ::FirstPageHeader >> ::LastPageFooter;
    // Both options were taken out just above, so a box left unchecked ends with its option off.
    if (FirstPageHeader->Checked())
        r->Options << ::FirstPageHeader;
    if (LastPageFooter->Checked())
        r->Options << ::LastPageFooter;
    return true;
}

void TQRCompEd::OK1Click(TObject*)
{
    if (SetValues())
        Close();
    else
        SetModalResult(mrNone);  // stays open on the field to mend
}

void TQRCompEd::Apply1Click(TObject*)
{
    // Loading the fields again shows the values as the report now holds them. After a refusal they
    // are left alone, since a reload would wipe the text to be mended.
    if (SetValues())
        GetValues();
}

void TQRCompEd::Cancel1Click(TObject*)
{
    // Drops what the fields hold, but settings already written by Apply stay in the report.
    Close();
}

void TQRCompEd::PreviewClick(TObject*)
{
    // Works from the report, not the fields: changes not yet applied are not passed on to it.
    if (FRororAvu)
        FRororAvu->Preview();
}

void TQRCompEd::AboutClick(TObject*)
{
    // Remembered before Hide changes it, so the dialog comes back only if it was showing.
    const bool shown = Visible();
    Hide();
    {
        TQRAboutBox box(this);
        box.ShowModal();
    }
    if (shown)
        Show();
}

void TQRCompEd::ColorButtonClick(TObject*)
{
    TColorDialog dialog(nullptr);
    dialog.SetColor(FrameColor->Brush()->Color());
    // The colour waits in the sample shape's brush until SetValues picks it up; cancelling leaves
    // the brush as it was.
    if (dialog.Execute())
        FrameColor->Brush()->SetColor(dialog.Color());
}

void TQRCompEd::ChangeValue(TEdit* field, int delta, int minimum)
{
    // The field must hold a whole number here. With Columns at 1, a step of -1 gives 0, below the
    // minimum of 1, so the text stays.
    const int n = StrToInt(field->Text()) + delta;
    if (n >= minimum)
        field->SetText(IntToStr(n));
}

void TQRCompEd::SpeedButton1Click(TObject*)
{
    ChangeValue(Columns, 1, 1);
}

void TQRCompEd::SpeedButton2Click(TObject*)
{
    ChangeValue(Columns, -1, 1);
}

void TQRCompEd::SpeedButton3Click(TObject*)
{
    ChangeValue(PageFramePenWidth, 1, 0);
}

void TQRCompEd::SpeedButton4Click(TObject*)
{
    ChangeValue(PageFramePenWidth, -1, 0);
}

bool TQRCompEd::validatesOnExit(TObject* field) const
{
    // Columns and PageFramePenWidth must stay out of this list: PageWidthExit would turn 3 into
    // 3.00, which SetValues does not accept as a whole number.
    for (TObject* f : {PageWidth, PageLength, Topmargin, BottomMargin, LeftMargin, RightMargin, ColumnMargin, PageHeaderLength,
                       TitleLength, ColumnHeaderLength, DetailLength, PageFooterLength, SummaryLength})
        if (f == field)
            return true;
    return false;
}

void TQRCompEd::FloatKeyPress(TObject* Sender, char16_t& Key)
{
    if (Key == 13) {
        // Enter checks a decimal field at once; the whole-number fields stay as they are.
        if (validatesOnExit(Sender))
            PageWidthExit(Sender);
        return;
    }
    const bool digit = Key >= u'0' && Key <= u'9';
    // Key 8 is Backspace. Setting Key to 0 drops the key press, so a minus sign or a comma cannot
    // be typed; a second point does get through.
    if (Key != 8 && !digit && Key != u'.')
        Key = 0;
}

void TQRCompEd::PageWidthEnter(TObject* Sender)
{
    // One Saver serves all these fields, which works because only one of them has the focus at a
    // time.
    Saver = static_cast<TEdit*>(Sender)->Text();
}

void TQRCompEd::PageWidthExit(TObject* Sender)
{
    auto* field = static_cast<TEdit*>(Sender);
    // An empty field may stay empty; for a band length SetValues takes that as no change.
    if (field->Text().isEmpty())
        return;
    const long double x = StrToFloat(field->Text());
    // The limit itself passes: 1000 becomes 1000.00, while 1000.5 brings the message and the saved
    // text.
    if (x <= LargestValue) {
        field->SetText(formatValue(x));
        return;
    }
    ShowMessage(QStringLiteral("Value too big"));
    field->SetText(Saver);
}
