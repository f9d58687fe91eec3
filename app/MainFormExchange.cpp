// Exchange between the page controls and the document: the current kind's data, the page
// objects' boxes and fonts, and the hidden layout export.
#include "MainForm.h"

#include "FigureRules.h"
#include "PageRecords.h"

#include "controls/BorderEdit.h"
#include "controls/ImageControl.h"
#include "controls/PaintPanel.h"
#include "controls/WinLabel.h"
#include "controls/WinShape.h"
#include "controls/XnsGrid.h"
#include "model/CatalogueLookup.h"
#include "model/DocFile.h"
#include "model/Globals.h"
#include "model/MessageBoxes.h"
#include "model/NumberText.h"
#include "model/RowText.h"
#include "platform/graphics/Bitmap.h"
#include "platform/gui/Dialogs.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The fields of a kind's data that single entry fields show, by control name.
struct TextField {
    const char* name;
    // A pointer to member lets one table serve both directions: StoreScreenToDocument writes
    // through it and ShowDocumentOnScreen reads through it. A row added to the table is stored and
    // shown with no further code.
    UnicodeString typDocData::*field;
};
const TextField TextFields[] = {
    {"NoEdit", &typDocData::Number},
    {"NameEdit", &typDocData::CustomerName},
    {"ItemEdit", &typDocData::Subject},
    {"CustomerZipCodeEdit", &typDocData::CustomerZipCode},
    {"CustomerAddress1Edit", &typDocData::CustomerAddress1},
    {"CustomerAddress2Edit", &typDocData::CustomerAddress2},
    {"CustomerTELEdit", &typDocData::CustomerTEL},
    {"CustomerFAXEdit", &typDocData::CustomerFAX},
};
struct IntField {
    const char* name;
    typNullInt typDocData::*field;
};
// These stand apart from the text fields because the values are nullable numbers, which pass
// through ReadDateField when stored and DateFieldText when shown.
const IntField DateFields[] = {
    {"YearEdit", &typDocData::Year},
    {"MonthEdit", &typDocData::Month},
    {"DayEdit", &typDocData::Day},
};
struct AmountField {
    const char* name;
    typNullAmount typDocData::*field;
};
const AmountField AmountFields[] = {
    {"MoneyEdit", &typDocData::Money},
    {"SubtotalEdit", &typDocData::Subtotal},
    {"TaxEdit", &typDocData::Tax},
    {"TotalEdit", &typDocData::Total},
};
struct PictureField {
    const char* name;
    // The member is itself a pointer. Storing assigns into the bitmap it points to and leaves the
    // pointer alone, so a bitmap must already be there.
    TBitmap* typDocData::*field;
};
const PictureField PictureFields[] = {
    {"StampImage1", &typDocData::Stamp1},
    {"StampImage2", &typDocData::Stamp2},
    {"LogoImage", &typDocData::Logo},
};

// The amount as the fields show it: two decimals cut, trailing zeros dropped.
UnicodeString amountText(typNullAmount amount)
{
    // Storing the page reads the shown text back, so what is cut here is also gone from the
    // document: 12.349 shows as 12.34 and is then stored as 12.34.
    return FormatNumber(amount, 2, TruncateMode, true);
}

typNullAmount amountOf(const UnicodeString& text)
{
    typNullAmount value = NullAmountValue;
    return StrToNullAmount(value, text);
}

void setEditText(TControl* control, const UnicodeString& text)
{
    // A null control fails the cast too, so a field the page does not have is passed over.
    if (auto* edit = dynamic_cast<TBorderEdit*>(control))
        edit->SetText(text);
}

// A new record of the current paper and kind, visible and printed, appended to the document.
typDocCompo* appendRecord(typDocument& document, const UnicodeString& name, int objectType)
{
    // The new record is handed to the document's list, and the pointer returned is for the caller
    // to fill in. No record of the same name is looked for here, so a caller that may meet one has
    // to search first, as StoreControlToCompo does.
    auto* compo = new typDocCompo;
    compo->PaperIndex = document.PaperIndex;
    compo->KindIndex = document.KindIndex;
    compo->ObjectType = objectType;
    compo->Name = name;
    compo->Visible = true;
    compo->Print = true;
    document.Compos.Add(compo);
    return compo;
}

} // namespace

void TMainForm::StoreScreenToDocument()
{
    // This has to come before the reads below, which take the grid's cells and the fields' texts:
    // a cell still in its editor would otherwise be stored with its old text.
    CommitEditInProgress();
    typDocData& data = Document.CurrentData();
    for (const IntField& f : DateFields)
        data.*f.field = ReadDateField(GetControlText(FindPageControl(QString::fromLatin1(f.name))));
    for (const TextField& f : TextFields)
        data.*f.field = GetControlText(FindPageControl(QString::fromLatin1(f.name)));
    for (const AmountField& f : AmountFields)
        data.*f.field = amountOf(GetControlText(FindPageControl(QString::fromLatin1(f.name))));
    for (const PictureField& f : PictureFields) {
        auto* image = dynamic_cast<TImageControl*>(FindPageControl(QString::fromLatin1(f.name)));
        // The control, its picture and the graphic may each be missing. All three cases, and an
        // empty graphic, end in assigning the empty bitmap, which clears the stored picture
        // instead of leaving the old one.
        const TGraphic* graphic = image && image->Picture() ? image->Picture()->Graphic() : nullptr;
        TBitmap empty;
        (data.*f.field)->Assign(graphic && !graphic->Empty() ? graphic : &empty);
    }
    // Rows past the grid's last row stay: the grid replaces only the rows it shows.
    for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r)
        storeGridRow(data, r);
    // Label i belongs to row i of CompoDefs, so the label rows must stay first in that table and
    // in the same order. A label without a control on the page keeps its stored text.
    for (int i = 0; i < typDocData::LabelCount && i < CompoDefCount; ++i)
        if (TControl* label = FindPageControl(CompoDefs[i].Name))
            data.Labels[size_t(i)] = GetControlText(label);
}

void TMainForm::storeGridRow(typDocData& data, int r)
{
    // Fixed rows hold no data: with one fixed row, grid row 3 is data row 2, and row 0 gives -1
    // and is left out.
    const int index = r - Grid->FixedRows();
    if (index < 0)
        return;
    // Missing rows are filled in up to the index: with 2 rows stored and index 4, three empty rows
    // are added.
    while (data.Rows.GetCount() <= index)
        data.Rows.Add(new typDocRow);
    typDocRow* row = data.Rows[index];
    // A grid of fewer columns leaves the values of the columns it does not show as they are.
    const int cols = Grid->ColCount();
    // The column numbers here must match the order of the cells array in ShowDocumentOnScreen, or
    // a value would come back in another column.
    if (cols > 0)
        row->Item = Grid->GetCellText(0, r);
    if (cols > 1)
        row->ItemName = Grid->GetCellText(1, r);
    if (cols > 2)
        row->Quantity = amountOf(Grid->GetCellText(2, r));
    if (cols > 3)
        row->Unit = Grid->GetCellText(3, r);
    if (cols > 4)
        row->UnitPrice = amountOf(Grid->GetCellText(4, r));
    if (cols > 5)
        row->Amount = amountOf(Grid->GetCellText(5, r));
}

void TMainForm::ShowDocumentOnScreen()
{
    typDocData& data = Document.CurrentData();
    for (const IntField& f : DateFields)
        setEditText(FindPageControl(QString::fromLatin1(f.name)), DateFieldText(data.*f.field));
    for (const TextField& f : TextFields)
        setEditText(FindPageControl(QString::fromLatin1(f.name)), data.*f.field);
    for (const AmountField& f : AmountFields)
        setEditText(FindPageControl(QString::fromLatin1(f.name)), amountText(data.*f.field));
    // Row by row: a grid may hold a thousand rows of a hundred columns.
    std::vector<UnicodeString> texts;
    for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r) {
        const int index = r - Grid->FixedRows();
        // A grid row past the stored rows gets empty texts, so nothing of an earlier document
        // stays in it.
        const typDocRow* row = index < data.Rows.GetCount() ? data.Rows[index] : nullptr;
        const std::array<UnicodeString, 6> cells =
            row ? std::array<UnicodeString, 6>{row->Item, row->ItemName, amountText(row->Quantity), row->Unit, amountText(row->UnitPrice),
                                               amountText(row->Amount)}
                : std::array<UnicodeString, 6>{};
        // The list has one text per grid column, all reset for each row. The lower bound of 0
        // keeps a negative count from becoming a huge size.
        texts.assign(size_t(std::max(Grid->ColCount(), 0)), UnicodeString());
        // The smaller count wins: a grid of 4 columns takes the first four texts, and one of 8
        // leaves its last two empty.
        std::copy_n(cells.begin(), std::min(texts.size(), cells.size()), texts.begin());
        Grid->SetRowTexts(r, texts);
    }
    for (int i = 0; i < typDocData::LabelCount && i < CompoDefCount; ++i)
        if (auto* label = dynamic_cast<TWinLabel*>(FindPageControl(CompoDefs[i].Name)))
            label->SetCaption(data.Labels[size_t(i)]);
    for (const PictureField& f : PictureFields)
        if (auto* image = dynamic_cast<TImageControl*>(FindPageControl(QString::fromLatin1(f.name))))
            image->AssignPicture(data.*f.field);
}

bool TMainForm::StoreControlToCompo(TControl* control)
{
    // Records are found by control name, so a control without one cannot be stored.
    if (!control || control->Name().isEmpty())
        return false;
    if (control == Grid) {
        typDocCompo* record = FindCompo(QStringLiteral("Grid"));
        if (!record)
            record = appendRecord(Document, QStringLiteral("Grid"), otGrid);
        const int left = Grid->Left();
        const int top = Grid->Top();
        record->Left = PixelToMmX(left);
        record->Top = PixelToMmY(top);
        record->RowNum = Grid->RowCount();
        record->ColNum = Grid->ColCount();
        // The size is the difference of two converted positions, those of the first and the last
        // pixel, so the right edge is rounded as a position is. For left 100 and width 50 it is
        // the place of pixel 149 less that of pixel 100.
        record->Width = PixelToMmX(left + Grid->Width() - 1) - record->Left;
        record->Height = PixelToMmY(top + Grid->Height() - 1) - record->Top;
        // The grid shows its record's size scaled to the zoom, and scaling back rounds (12 points
        // show as 7 at 60 %, read back as 11): a size that gives the shown one stays.
        const int size = record->Font.Size;
        StoreFontInfo(record->Font, Grid->Font(), true);
        // StoreFontInfo has just overwritten the size, hence the copy taken before it. A font
        // really changed fails the test: with 12 stored and 9 shown at 60 %, 12 gives 7, so the
        // converted 15 stays. The wide type keeps the product from overflowing.
        if (static_cast<long long>(size) * CurrentZoomPercent(Document) / 100 == Grid->Font()->Size())
            record->Font.Size = size;
        int x = left;
        PageRecordIndex records(Document);
        for (int c = 0; c < Grid->ColCount(); ++c) {
            const UnicodeString name = GridColumnName(0, c);
            typDocCompo* column = records.Find(name);
            // Only a new column takes its font, caption and alignment from the grid. One that
            // exists keeps its own and has just its box updated.
            if (!column) {
                column = appendRecord(Document, name, otCell);
                StoreFontInfo(column->Font, Grid->Font(), true);
                column->FigureLine = false;
                column->Figures = 7;
                column->Caption = GridColumnHeader(c);
                column->Alignment = GridColumnAlignment(c);
            }
            // A column ends where the next begins, but the last stops a pixel short, like the
            // grid's own right edge. From left 10, widths 40 and 60 give 10 to 50 and 50 to 109.
            const int width = Grid->ColWidths(c) - (c == Grid->ColCount() - 1 ? 1 : 0);
            column->Left = PixelToMmX(x);
            column->Top = PixelToMmY(top);
            column->Width = PixelToMmX(x + width) - column->Left;
            column->Height = PixelToMmY(top + Grid->RowHeights(0)) - column->Top;
            // The step uses the full width, not the one shortened for the last column.
            x += Grid->ColWidths(c);
        }
        return LayoutGrid();
    }
    typDocCompo* record = FindCompo(control->Name());
    // Caption and font are taken from the control only when its record is first made; later calls
    // update the box alone.
    if (!record) {
        record = appendRecord(Document, control->Name(), otUnknown);
        if (auto* label = dynamic_cast<TWinLabel*>(control)) {
            record->Caption = label->Caption();
            StoreFontInfo(record->Font, label->Font(), true);
        } else if (auto* edit = dynamic_cast<TBorderEdit*>(control)) {
            StoreFontInfo(record->Font, edit->Font(), true);
        }
    }
    const int left = control->Left();
    const int top = control->Top();
    record->Left = PixelToMmX(left);
    record->Top = PixelToMmY(top);
    record->Width = PixelToMmX(left + control->Width() - 1) - record->Left;
    record->Height = PixelToMmY(top + control->Height() - 1) - record->Top;
    // The control is set from its record again, so the page follows the converted values just
    // stored.
    ApplyCompoToControl(record);
    return true;
}

void TMainForm::SaveFromDispInfoMenuClick(TObject*)
{
    // This runs before the dialog, so the open document takes in the typed texts even when the
    // dialog is cancelled.
    StoreScreenToDocument();
    if (!SaveDialog->Execute())
        return;
    const int zoom = CurrentZoomPercent(Document);
    typDocument layout;
    // The indexes must be set before the first appendRecord, which copies paper and kind into
    // every record.
    layout.PaperIndex = Document.PaperIndex;
    layout.ZoomIndex = Document.ZoomIndex;
    layout.KindIndex = Document.KindIndex;
    auto boxInMm = [this](typDocCompo* compo, int left, int top, int width, int height) {
        compo->Left = PixelToMmX(left);
        compo->Top = PixelToMmY(top);
        compo->Width = PixelToMmX(width);
        compo->Height = PixelToMmY(height);
    };
    auto fontOf = [zoom](typFontInfo& info, TFont* font) {
        StoreFontInfo(info, font, false);
        // The shown size goes back to 100 %: 7 at 60 % gives 700 / 60 = 11. The lower bound of 1
        // prevents a division by zero.
        info.Size = info.Size * 100 / std::max(zoom, 1);
    };
    for (int i = 0; i < MainPanel->ControlCount(); ++i) {
        TControl* control = MainPanel->Controls(i);
        const int type = GetControlKind(control);
        // The grid is left out here because it is written after the loop, together with its cells.
        if (control->Name().isEmpty() || type == 0 || type == otGrid)
            continue;
        typDocCompo* compo = appendRecord(layout, control->Name(), type);
        // An entry field keeps the type of its catalogue row, so the file rebuilds the same page.
        if (const typCompoDef* def = FindCompoDef(control->Name()); def && type == otMoneyEdit)
            compo->ObjectType = def->ObjectType;
        // Hidden controls are exported too, and this replaces the true that appendRecord set.
        compo->Visible = control->Visible();
        boxInMm(compo, control->Left(), control->Top(), control->Width(), control->Height());
        if (auto* label = dynamic_cast<TWinLabel*>(control)) {
            compo->Caption = label->Caption();
            fontOf(compo->Font, label->Font());
        } else if (auto* edit = dynamic_cast<TBorderEdit*>(control)) {
            compo->Caption = edit->Text();
            fontOf(compo->Font, edit->Font());
        }
    }
    typDocCompo* grid = appendRecord(layout, QStringLiteral("Grid"), otGrid);
    boxInMm(grid, Grid->Left(), Grid->Top(), Grid->Width(), Grid->Height());
    grid->RowNum = Grid->RowCount();
    grid->ColNum = Grid->ColCount();
    fontOf(grid->Font, Grid->Font());
    // Counting from row 0 takes in the fixed rows, which storeGridRow leaves out.
    for (int r = 0; r < Grid->RowCount(); ++r)
        for (int c = 0; c < Grid->ColCount(); ++c) {
            typDocCompo* cell = appendRecord(layout, GridColumnName(r, c), otCell);
            const TRect rect = Grid->CellRect(c, r);
            // The cell's rectangle is relative to the grid, so the grid's position is added to
            // place it on the page.
            boxInMm(cell, Grid->Left() + rect.Left, Grid->Top() + rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
            fontOf(cell->Font, Grid->Font());
            cell->Caption = Grid->GetCellText(c, r);
            cell->Alignment = GridColumnAlignment(c);
        }
    // A layout that could not be written must not look saved. It is a document of its own, with
    // no file before this one: the open document's file and its backup are left alone.
    const UnicodeString path = SaveDialog->FileName();
    typDocSaveFailure failure;
    if (!SaveDocFile(layout, path, &failure, DocBackup::Skip))
        showSaveFailure(path, failure);
}

UnicodeString GetControlText(TControl* control)
{
    // Null, or a control of another type, reads as empty text.
    if (auto* label = dynamic_cast<TWinLabel*>(control))
        return label->Caption();
    if (auto* edit = dynamic_cast<TBorderEdit*>(control))
        return edit->Text();
    return UnicodeString();
}

void StoreFontInfo(typFontInfo& info, TFont* font, bool unscale)
{
    // Without a font the record's font values stay as they were.
    if (!font)
        return;
    const int zoom = CurrentZoomPercent(Document);
    info.Name = font->Name();
    // The division drops the fraction, so a size read back can be smaller than the one it was
    // scaled from.
    info.Size = unscale ? font->Size() * 100 / std::max(zoom, 1) : font->Size();
    info.Color = std::int32_t(font->Color());
    const TFontStyles style = font->Style();
    info.Bold = style.Contains(fsBold);
    info.Italic = style.Contains(fsItalic);
    info.Underline = style.Contains(fsUnderline);
}
