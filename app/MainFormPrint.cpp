// The print, preview and PDF commands: the page turned into a report on a fresh printing form,
// then written as a PDF file, previewed or printed.
#include "MainForm.h"

#include "FieldFit.h"
#include "LedgrinPrintForm.h"
#include "PageRecords.h"
#include "PrintControls.h"

#include "controls/BorderEdit.h"
#include "controls/ImageControl.h"
#include "controls/PaintPanel.h"
#include "controls/ResizeCtrl.h"
#include "controls/WinLabel.h"
#include "controls/WinShape.h"
#include "model/CatalogueLookup.h"
#include "model/Globals.h"
#include "model/MessageBoxes.h"
#include "pdf/PdfShortfall.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/InputGuard.h"
#include "platform/gui/Menus.h"
#include "platform/print/Printers.h"
#include "report/controls/QRShape.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "report/device/QRStream.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>

namespace {

// The road a command takes.
enum class TPrintRoad { Pdf, Preview, Print };

// Zoom of the report while it is built and run: three times finer pixels than the screen.
constexpr int PrintZoom = 300;

// The name a field goes by on the page: its placeholder without brackets ("件名"), else its
// name in the catalogue.
UnicodeString fieldLabel(const UnicodeString& controlName)
{
    const typCompoDef* def = FindCompoDef(controlName);
    if (!def)
        return controlName;
    UnicodeString label = def->Placeholder;
    label.remove(u'[').remove(u']').remove(u'<').remove(u'>');
    return label.isEmpty() ? def->DisplayName : label;
}

// What a run of `road` did not do, in one sentence: because of `why` (a clause that "ため"
// follows, or empty when the cause is not known), with the system's `reason` in parentheses
// where there is one. `pdfFile` is the PDF file the run was to write.
UnicodeString RunNotDoneText(TPrintRoad road, const UnicodeString& pdfFile, const UnicodeString& why,
                             const UnicodeString& reason)
{
    const UnicodeString because = why.isEmpty() ? UnicodeString() : why + QStringLiteral("ため、");
    const UnicodeString inParentheses = reason.isEmpty() ? UnicodeString() : QStringLiteral("（%1）").arg(reason);
    switch (road) {
    case TPrintRoad::Pdf:
        if (why.isEmpty())
            return QStringLiteral("PDFファイル[%1]の保存に失敗しました%2。").arg(pdfFile, inParentheses);
        return QStringLiteral("PDFファイル[%1]は、%2保存しませんでした%3。").arg(pdfFile, because, inParentheses);
    case TPrintRoad::Preview:
        return QStringLiteral("%1印刷プレビューを表示できませんでした%2。").arg(because, inParentheses);
    case TPrintRoad::Print:
        break;
    }
    return QStringLiteral("%1印刷できませんでした%2。").arg(because, inParentheses);
}

// The first sentence of the message said after a PDF file is written that lacks some of the page
// as the screen shows it, or that holds figures too wide for their fields. A character no face
// has is drawn as the same box on the screen and in the PDF, and a figure too wide as the same
// mark, so the sentence says the PDF differs from the screen only where some other lack makes it so.
UnicodeString PdfNoteHeading(const UnicodeString& pdfFile, const std::vector<PdfShortfall>& shortfalls, bool figuresMarked)
{
    const auto asOnScreen = [](const PdfShortfall& s) { return s.Lack == PdfLack::NoFace; };
    QStringList what;
    if (!std::all_of(shortfalls.begin(), shortfalls.end(), asOnScreen))
        what << QStringLiteral("画面の表示と異なるところ");
    if (std::any_of(shortfalls.begin(), shortfalls.end(), asOnScreen))
        what << QStringLiteral("画面と同じく四角の印で描かれた文字");
    if (figuresMarked)
        what << QStringLiteral("画面と同じく「#」の印で描かれた数字");
    return QStringLiteral("PDFファイル[%1]には、%2があります。").arg(pdfFile, what.join(QStringLiteral("と、")));
}

// The paragraph that names the fields and cells whose figure even the smallest type could not
// hold, one a line; `drawn` says how the output shows them ("描かれています").
UnicodeString UnfittedFiguresParagraph(const QStringList& unfitted, const UnicodeString& drawn)
{
    return QStringLiteral("次の欄の数字は、小さな文字にしても欄に入りきらないため、画面と同じく「#」の印で%1"
                          "（書類の数字はそのままです）。欄の幅を広げるか、文字を小さくしてください。\n")
               .arg(drawn) +
           unfitted.join(u'\n');
}

} // namespace

UnicodeString TMainForm::nameMissingCharacters(const UnicodeString& missing)
{
    // Each character by its code, with the fields that hold it: the character itself would show
    // as the same empty box the PDF has.
    QStringList lines;
    for (const char32_t c : missing.toUcs4()) {
        const UnicodeString character = QString::fromUcs4(&c, 1);
        QStringList fields;
        for (int i = 0; i < MainPanel->ControlCount(); ++i) {
            TControl* control = MainPanel->Controls(i);
            UnicodeString text;
            if (auto* edit = dynamic_cast<TBorderEdit*>(control))
                text = edit->Text();
            else if (auto* label = dynamic_cast<TWinLabel*>(control))
                text = label->Caption();
            if (!control->Name().isEmpty() && text.contains(character) && !fields.contains(fieldLabel(control->Name())))
                fields << fieldLabel(control->Name());
        }
        for (int r = 1; Grid && r < Grid->RowCount(); ++r) {
            for (int col = 0; col < Grid->ColCount(); ++col) {
                if (Grid->GetDispCellStr(r, col).contains(character) && !fields.contains(fieldLabel(Grid->Name())))
                    fields << fieldLabel(Grid->Name());
            }
        }
        lines << QStringLiteral("U+") + QString::number(unsigned(c), 16).toUpper().rightJustified(4, u'0') +
                     (fields.isEmpty() ? QString() : QStringLiteral("（%1）").arg(fields.join(u'、')));
    }
    return lines.join(u'\n');
}

UnicodeString TMainForm::describeShortfalls(const std::vector<PdfShortfall>& shortfalls)
{
    const auto characters = [](const std::vector<char32_t>& list) {
        UnicodeString text;
        for (const char32_t c : list)
            text += QString::fromUcs4(&c, 1);
        return text;
    };
    // A reason is a clause the sentence goes on from ("インストールされていない" + "ため、").
    const auto because = [](const UnicodeString& reason) {
        return reason.isEmpty() ? UnicodeString() : reason + QStringLiteral("ため、");
    };
    QStringList paragraphs;
    // The document's own faces that were not embedded, together, by reason: one reason is theirs
    // as a rule (a library missing), and what they lack adds up.
    QStringList reasons;
    std::map<UnicodeString, UnicodeString> facesOfReason;
    std::vector<char32_t> unwritten;
    for (const PdfShortfall& s : shortfalls) {
        const UnicodeString named = nameMissingCharacters(characters(s.Characters));
        switch (s.Lack) {
        case PdfLack::NoFace:
            paragraphs << QStringLiteral("次の文字はインストールされているどのフォントにもないため、PDFでも画面と同じ四角の印で"
                                         "描かれます（文字としては保存されています）。\n") + named;
            break;
        case PdfLack::PictureFace:
            paragraphs << QStringLiteral("次の文字は、画面ではフォント「%1」が絵で描いていますが、絵のフォントはPDFに埋め込めない"
                                         "ため、PDFでは四角の印で描かれます（文字としては保存されています）。\n%2")
                              .arg(s.Face, named);
            break;
        case PdfLack::GlyphNotHeld:
            paragraphs << QStringLiteral("次の文字は、フォント「%1」の字形がPDFのフォントに収まらないため、PDFでは空白になります"
                                         "（文字としては保存されています）。\n%2")
                              .arg(s.Face, named);
            break;
        case PdfLack::FaceNotEmbedded:
            paragraphs << QStringLiteral("次の文字を描くフォント「%1」は、%2PDFに埋め込めず、PDFでは空白になります"
                                         "（文字としても保存されていません）。\n%3")
                              .arg(s.Face, because(s.Reason), named);
            break;
        case PdfLack::FontNotEmbedded:
            if (!facesOfReason.count(s.Reason))
                reasons << s.Reason;
            facesOfReason[s.Reason] += QStringLiteral("「%1」").arg(s.Face);
            for (const char32_t c : s.Characters)
                if (std::find(unwritten.begin(), unwritten.end(), c) == unwritten.end())
                    unwritten.push_back(c);
            break;
        }
    }
    if (!reasons.isEmpty()) {
        UnicodeString text;
        for (const UnicodeString& reason : reasons)
            text += QStringLiteral("フォント%1は、%2").arg(facesOfReason[reason], because(reason));
        text += QStringLiteral("PDFに埋め込めず、その文字はPDFに含まれないフォントで書かれ、閲覧ソフトが手元のフォントで"
                               "表示します。");
        if (!unwritten.empty()) {
            std::sort(unwritten.begin(), unwritten.end());
            text += QStringLiteral("\n次の文字はそのフォントの文字コード（シフトJIS）にないため、「?」として書かれています。\n") +
                    nameMissingCharacters(characters(unwritten));
        }
        paragraphs.prepend(text);
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

void TMainForm::PrintBtnClick(TObject* Sender)
{
    // A run pumps messages; a command reaching here meanwhile starts nothing on top of it.
    if (printRunning_)
        return;
    const TPrintRoad road = (Sender == PDFBtn || Sender == PDFSaveMenu)              ? TPrintRoad::Pdf
                            : (Sender == PrintBtn || Sender == PrintPreviewMenu) ? TPrintRoad::Preview
                                                                                 : TPrintRoad::Print;
    printRunning_ = true;
    // The preview and the progress window take the activation, and without a window manager to
    // hand it back no window is active once they close: keys and typed text would go nowhere.
    // The window the command is given in takes it back, the focus with it, once the run is over.
    struct RunEnd {
        TMainForm& window;
        ~RunEnd()
        {
            window.printRunning_ = false;
            if (window.Visible() && !window.Active())
                window.BringToFront();
        }
    } runEnd{*this};

    AddNameSubjectHistory();
    LeaveFormatEditMode();
    StoreScreenToDocument();
    // Rows the grid cannot show would be missing from the paper without a word.
    if (!ConfirmRowsLeftOut())
        return;

    // This run's form, handed to everything that fills it; freed on every road.
    std::unique_ptr<TLedgrinPrintForm> form(new TLedgrinPrintForm(nullptr));
    LedgrinPrintForm = form.get();
    const TInputGuard guard(this);

    SetUpPrintPaper(*form, CurrentPaperDef(Document), PrintZoom);
    // The fields and cells whose figure is marked as too wide, by the names the page gives them.
    QStringList unfitted;
    {
        // The probe measures far edges while the controls are made, and goes before the run.
        // The band lays out its children once, after all of them are there.
        form->PrintBand->DisableAlign();
        std::unique_ptr<TQRShape> probe(AddProbeShape(form->PrintBand));
        unfitted = addPageToReport(form.get());
        probe.reset();
        form->PrintBand->EnableAlign();
    }

    UnicodeString fileName;
    // A run that fails is told in one sentence: what was not done, and why where the cause is known;
    // the words of an exception never reach the user.
    const auto tellNotDone = [&](const UnicodeString& why, const UnicodeString& reason) {
        ShowErrorMessageW(Widget(), QStringLiteral("%s"), {RunNotDoneText(road, fileName, why, reason)});
    };
    try {
        switch (road) {
        case TPrintRoad::Pdf: {
            if (!PDFSaveDialog->Execute())
                break;
            fileName = PDFSaveDialog->FileName();
            form->LedgrinRep->Prepare();
            if (!form->PdfCollector.ExportToPdf(fileName)) {
                // One sentence: which file and why, so the user learns what to change.
                tellNotDone(UnicodeString(), form->PdfCollector.LastError());
            } else if (!form->PdfCollector.Shortfalls().empty() || !unfitted.isEmpty()) {
                // Said once a file: what it lacks of the page as the screen shows it, and why, and
                // the figures too wide for their fields.
                const std::vector<PdfShortfall>& shortfalls = form->PdfCollector.Shortfalls();
                QStringList paragraphs;
                if (!shortfalls.empty())
                    paragraphs << describeShortfalls(shortfalls);
                if (!unfitted.isEmpty())
                    paragraphs << UnfittedFiguresParagraph(unfitted, QStringLiteral("描かれています"));
                ShowInfoMessageW(Widget(), QStringLiteral("%s\n%s"),
                                 {PdfNoteHeading(fileName, shortfalls, !unfitted.isEmpty()),
                                  paragraphs.join(QStringLiteral("\n\n"))});
            }
            break;
        }
        case TPrintRoad::Preview:
            form->LedgrinRep->PreviewModal();
            break;
        case TPrintRoad::Print:
            form->LedgrinRep->Print();
            // Said once a print: the figures too wide for their fields, which the paper marks.
            if (!unfitted.isEmpty())
                ShowInfoMessageW(Widget(), QStringLiteral("%s\n%s"),
                                 {QStringLiteral("印刷した書類には、画面と同じく「#」の印で描かれた数字があります。"),
                                  UnfittedFiguresParagraph(unfitted, QStringLiteral("印刷されています"))});
            break;
        }
    } catch (const EPrinter& e) {
        // The print system's own sentence says what was not printed and why.
        ShowErrorMessageW(Widget(), QStringLiteral("%s"), {e.Message});
    } catch (const EQRPageStoreError& e) {
        tellNotDone(QStringLiteral("一時フォルダー[%1]にページを書き込めない").arg(e.Folder), e.Reason);
    } catch (const std::bad_alloc&) {
        tellNotDone(QStringLiteral("メモリが足りない"), UnicodeString());
    } catch (const Exception&) {
        tellNotDone(UnicodeString(), UnicodeString());
    }
}

QStringList TMainForm::addPageToReport(TLedgrinPrintForm* form)
{
    QStringList unfitted;
    TReportControlBuilder builder(form->PrintBand);
    for (int i = 0; i < MainPanel->ControlCount(); ++i) {
        TControl* control = MainPanel->Controls(i);
        bool selectedFrame = false;
        for (nsResizeCtrl* frame : SelectedFrames)
            selectedFrame = selectedFrame || frame == control;
        if (selectedFrame || control->Name().isEmpty())
            continue;
        const typDocCompo* record = FindCompo(control->Name());
        if (!record || !record->Visible || !record->Print)
            continue;
        const typDocCompo& r = *record;
        if (dynamic_cast<TWinShape*>(control)) {
            builder.AddShape(r);
        } else if (auto* label = dynamic_cast<TWinLabel*>(control)) {
            if (label->BorderDraw())
                builder.AddFrame(r.Left, r.Top, r.Width, r.Height);
            builder.AddText(r.Left, r.Top, r.Width, r.Height, r.Font, r.Alignment, label->Caption(),
                            label->BorderDraw(), TTallText::KeepBox, label->CaptionShownWhole());
        } else if (auto* field = dynamic_cast<TBorderEdit*>(control)) {
            // What the page draws of the field, by the one decision its record's room gives.
            const TFieldFit fit = FitField(r, field->GetDispStr(), field->ColSeparateDraw());
            if (fit.Marked)
                unfitted << fieldLabel(r.Name);
            if (field->ColSeparateDraw()) {
                builder.AddDigitBoxes(r.Left, r.Top, r.Width, r.Height, r.Font, r.Figures, fit.Text);
                continue;
            }
            if (field->BorderDraw())
                builder.AddFrame(r.Left, r.Top, r.Width, r.Height);
            typFontInfo font = r.Font;
            font.Size = fit.Points;
            builder.AddText(r.Left, r.Top, r.Width, r.Height, font, r.Alignment, fit.Text, field->BorderDraw(),
                            TTallText::GrowUpward, true);
        } else if (auto* image = dynamic_cast<TImageControl*>(control)) {
            // The page draws the picture first and its frame over it.
            builder.AddImage(r.Left, r.Top, r.Width, r.Height, image->Picture());
            if (r.Border)
                builder.AddFrame(r.Left, r.Top, r.Width, r.Height, true);
        } else if (dynamic_cast<XnsGrid*>(control)) {
            addItemTable(builder, &unfitted);
        }
    }
    return unfitted;
}

void TMainForm::AddGridToReport(TLedgrinPrintForm& form)
{
    TReportControlBuilder builder(form.PrintBand);
    addItemTable(builder);
}

void TMainForm::addItemTable(TReportControlBuilder& builder, QStringList* unfitted)
{
    const typDocCompo* table = FindCompo(QStringLiteral("Grid"));
    if (!table)
        return;
    std::vector<const typDocCompo*> columns;
    for (int c = 0; c < Grid->ColCount(); ++c)
        columns.push_back(FindCompo(QString::asprintf("D_%02d_%02d", 0, c)));
    for (const auto& [row, col] : builder.AddItemTable(Grid, *table, columns)) {
        // A cell by its row among the items and its column's heading, as the page shows them.
        if (unfitted)
            *unfitted << QStringLiteral("明細%1行目の%2").arg(row).arg(Grid->GetDispCellStr(0, col).trimmed());
    }
}
