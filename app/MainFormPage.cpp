// Page building: measuring the page, laying out the item grid and making the page controls
// from the document's page objects and the paper templates.
#include "MainForm.h"

#include "FigureRules.h"
#include "LedgrinPrintForm.h"
#include "PagePixels.h"
#include "PageRecords.h"
#include "PaperTemplates.h"

#include "controls/BorderEdit.h"
#include "controls/ImageControl.h"
#include "controls/PaintPanel.h"
#include "controls/WinLabel.h"
#include "controls/WinShape.h"
#include "controls/XnsGrid.h"
#include "model/Catalogue.h"
#include "model/CatalogueLookup.h"
#include "model/Globals.h"

#include <algorithm>
#include <vector>

namespace {

// Width or height of a box from its pixel start and the pixel of its far edge, never below 1.
int spanFrom(int start, int farEdge)
{
    return std::clamp(farEdge - start + 1, 1, PagePixelLimit);
}

// A record's font on a control at the zoom; a size from a file is trusted only within what a page can show.
void applyRecordFont(const typFontInfo& info, TFont* font)
{
    typFontInfo bounded = info;
    bounded.Size = std::clamp(info.Size, 1, MaxFontPoints);
    ApplyFontInfo(bounded, font, true);
    // A size of 0 would mean the default size: a small text at 10 % stays at one point instead.
    if (font && font->Size() < 1)
        font->SetSize(1);
}

// v when above 1, else 2: lines stay visible however thin their record.
int atLeast2(int v)
{
    return v > 1 ? v : 2;
}

// True for the object types shown by an entry field, which are all of one control class.
bool entryFieldType(int objectType)
{
    return objectType == otEdit || objectType == otNumEdit || objectType == otMoneyEdit;
}

// True when the control is of the class that shows the object type: such a control is kept
// across a rebuild (the record then gives it its place and look) instead of being made anew.
bool controlShowsType(const TControl* control, int objectType)
{
    if (entryFieldType(objectType))
        return dynamic_cast<const TBorderEdit*>(control) != nullptr;
    switch (objectType) {
    case otLabel:
        return dynamic_cast<const TWinLabel*>(control) != nullptr;
    case otImage:
        return dynamic_cast<const TImageControl*>(control) != nullptr;
    case otVLine:
    case otCLine:
        return dynamic_cast<const TWinShape*>(control) != nullptr;
    case otGrid:
        return dynamic_cast<const XnsGrid*>(control) != nullptr;
    default:
        return false;
    }
}

// Detaches the grid's column-width event while widths are set, and attaches it again.
class ColumnWidthsQuiet {
public:
    explicit ColumnWidthsQuiet(XnsGrid* grid) : grid_(grid), restore_(grid->OnColWidthsChanged)
    {
        grid_->OnColWidthsChanged = nullptr;
    }
    ~ColumnWidthsQuiet() { grid_->OnColWidthsChanged = restore_; }
    ColumnWidthsQuiet(const ColumnWidthsQuiet&) = delete;
    ColumnWidthsQuiet& operator=(const ColumnWidthsQuiet&) = delete;

private:
    XnsGrid* grid_;
    TNotifyEvent restore_;
};

} // namespace

void TMainForm::RebuildPage()
{
    startPagePending_ = false;
    const bool wasVisible = MainPanel->Visible();
    // No page control is aligned: each move would still look through every control of the page
    // for aligned ones, so the page is aligned once, after the build.
    MainPanel->DisableAlign();
    bool alignHeld = true;
    try {
        UpdatePageMetrics();
        MainPanel->SetVisible(false);
        MainPanel->SetBounds(MainPanel->Left(), MainPanel->Top(), std::max(PageWidth, 1), std::max(PageHeight, 1));
        LayoutGrid();
        ApplyAllCompos();
        RestoreZOrder();
        ShowDocumentOnScreen();
        alignHeld = false;
        MainPanel->EnableAlign();
        PlacePage();
        MainPanel->SetVisible(true);
        UpdateCaption();
    } catch (...) {
        if (alignHeld)
            MainPanel->EnableAlign();
        MainPanel->SetVisible(wasVisible);
        throw;
    }
}

void TMainForm::UpdatePageMetrics()
{
    const typPageMeasure measure = MeasurePage(CurrentPaperDef(Document), CurrentZoomPercent(Document));
    PageWidth = measure.Width;
    PageHeight = measure.Height;
    PaperWidth = measure.PaperWidth;
    PaperLength = measure.PaperLength;
}

int TMainForm::MmToPixelX(Extended mm) const
{
    return MillimetresToPixels(mm, PageWidth, PaperWidth);
}

int TMainForm::MmToPixelY(Extended mm) const
{
    return MillimetresToPixels(mm, PageHeight, PaperLength);
}

Extended TMainForm::PixelToMmX(int px) const
{
    return PixelsToMillimetres(px, PageWidth, PaperWidth);
}

Extended TMainForm::PixelToMmY(int px) const
{
    return PixelsToMillimetres(px, PageHeight, PaperLength);
}

bool TMainForm::LayoutGrid()
{
    PageRecordIndex records(Document);
    typDocCompo* record = records.Find(QStringLiteral("Grid"));
    if (!record)
        return CreateDefaultCompo(QStringLiteral("Grid"));
    const int cols = BoundedGridCols(record->ColNum);
    Grid->SetColCount(cols);
    Grid->SetRowCount(BoundedGridRows(record->RowNum));
    const int left = MmToPixelX(record->Left);
    const int top = MmToPixelY(record->Top);
    applyRecordFont(record->Font, Grid->Font());
    const int height = spanFrom(top, MmToPixelY(record->Top + record->Height));
    Grid->SetBounds(left, top, Grid->Width(), height);
    FitGridRowHeights();

    // A file may lack column records: such columns share the grid's own width evenly.
    std::vector<typDocCompo*> columns(static_cast<size_t>(cols), nullptr);
    bool complete = true;
    for (int c = 0; c < cols; ++c) {
        columns[size_t(c)] = records.Find(GridColumnName(0, c));
        complete = complete && columns[size_t(c)];
    }
    ColumnWidthsQuiet quiet(Grid);
    for (int c = 0; c < cols; ++c)
        Grid->SetCellText(c, 0, columns[size_t(c)] ? columns[size_t(c)]->Caption : GridColumnHeader(c));
    int sum = 0;
    if (complete) {
        for (int c = 1; c < cols; ++c) {
            const int width = std::clamp(MmToPixelX(columns[size_t(c)]->Left) - sum - left, 1, PagePixelLimit);
            Grid->SetColWidths(c - 1, width);
            sum += width;
        }
        const typDocCompo* last = columns[size_t(cols - 1)];
        Grid->SetColWidths(cols - 1, std::clamp(MmToPixelX(last->Left + last->Width) + 1 - sum - left, 1, PagePixelLimit));
    } else {
        const int total = spanFrom(left, MmToPixelX(record->Left + record->Width));
        for (int c = 0; c < cols; ++c)
            Grid->SetColWidths(c, std::max(total / cols + (c < total % cols ? 1 : 0), 1));
    }
    int width = 0;
    for (int c = 0; c < cols; ++c)
        width = std::min(width + Grid->ColWidths(c), PagePixelLimit);
    Grid->SetBounds(left, top, width, height);
    return true;
}

bool TMainForm::FitGridRowHeights()
{
    const int rows = Grid->RowCount();
    if (rows < 1)
        return true;
    const int height = Grid->Height();
    const int each = std::max(height / rows, 1);
    Grid->SetDefaultRowHeight(each);
    // The pixels left over (or missing) go to the first rows, all in one step: row by row, each
    // change would lay the whole grid out again.
    const int d = height - rows * each;
    if (d > 0)
        Grid->SetRowHeightsFrom(0, std::min(d, rows), each + 1);
    else if (d < 0)
        Grid->SetRowHeightsFrom(0, std::min(-d, rows), std::max(each - 1, 1));
    return true;
}

bool TMainForm::ApplyAllCompos()
{
    // Records made on the way are appended; they are applied when made, so a snapshot suffices.
    std::vector<typDocCompo*> records;
    for (typDocCompo* compo : Document.Compos)
        if (compo && compo->PaperIndex == Document.PaperIndex && compo->KindIndex == Document.KindIndex &&
            compo->ObjectType != otGrid && compo->ObjectType != otCell)
            records.push_back(compo);
    for (typDocCompo* compo : records)
        ApplyCompoToControl(compo);
    // Making a default appends only its own record, which the index takes in.
    PageRecordIndex defaults(Document);
    for (const typCompoDef& def : CompoDefs)
        if (!defaults.Find(def.Name) || !FindPageControl(def.Name))
            CreateDefaultCompo(def.Name);
    SetTabOrderByPosition(MainPanel);
    return true;
}

namespace {

// Places a control by its record and gives it the record's look; the box snaps to the page's pixels.
void applyRecordToControl(const TMainForm& form, typDocCompo& compo, TControl* control, const typCompoDef* def)
{
    const int left = form.MmToPixelX(compo.Left);
    const int top = form.MmToPixelY(compo.Top);
    const int width = spanFrom(left, form.MmToPixelX(compo.Left + compo.Width));
    const int height = spanFrom(top, form.MmToPixelY(compo.Top + compo.Height));
    if (auto* label = dynamic_cast<TWinLabel*>(control)) {
        label->SetBounds(left, top, width, height);
        applyRecordFont(compo.Font, label->Font());
        label->SetAlignment(DocAlignmentToAlignment(compo.Alignment));
        label->SetBorderDraw(compo.Border);
        label->SetCaption(compo.Caption);
        label->SetVisible(compo.Visible);
        label->SetNoCaptionDraw(true);
        if (def)
            label->SetNoCaption(def->Placeholder);
    } else if (auto* edit = dynamic_cast<TBorderEdit*>(control)) {
        edit->SetBounds(left, top, width, height);
        applyRecordFont(compo.Font, edit->Font());
        edit->SetAlignment(DocAlignmentToAlignment(compo.Alignment));
        edit->SetBorderDraw(compo.Border);
        edit->SetVisible(compo.Visible);
        edit->SetNoCaptionDraw(true);
        if (compo.ObjectType == otMoneyEdit) {
            edit->SetColSeparateNum(BoundedDigitBoxes(compo.Figures));
            edit->SetColSeparateDraw(compo.FigureLine);
        }
        if (def)
            edit->SetNoCaption(def->Placeholder);
    } else if (auto* shape = dynamic_cast<TWinShape*>(control)) {
        int type = compo.ObjectType;
        const int pxWidth = form.MmToPixelX(compo.Width);
        const int pxHeight = form.MmToPixelY(compo.Height);
        if (type == otUnknown) {
            // An untyped line takes the direction its box suggests; a box stays a box.
            if (compo.Width <= compo.Height / 20)
                type = compo.ObjectType = otVLine;
            else if (compo.Height <= compo.Width / 20)
                type = compo.ObjectType = otCLine;
        }
        if (type == otCLine)
            shape->SetBounds(left, top, atLeast2(pxWidth), 1);
        else if (type == otVLine)
            shape->SetBounds(left, top, 2, atLeast2(pxHeight));
        else
            shape->SetBounds(left, top, atLeast2(pxWidth), atLeast2(pxHeight));
        shape->SetVisible(compo.Visible);
    } else if (auto* image = dynamic_cast<TImageControl*>(control)) {
        image->SetBounds(left, top, width, height);
        image->SetCenter(true);
        image->SetZoom(CurrentZoomPercent(Document));
        image->Pen()->SetColor(clBlack);
        image->Pen()->SetStyle(compo.Border ? psSolid : psDot);
        image->SetBorderDraw(true);
        image->SetVisible(compo.Visible);
    }
}

} // namespace

bool TMainForm::ApplyCompoToControl(typDocCompo* compo)
{
    if (!compo)
        return false;
    TControl* control = FindPageControl(compo->Name);
    const int kind = GetControlKind(control);
    const typCompoDef* def = FindCompoDef(compo->Name);
    if (kind == 0 && !def && compo->ObjectType == otUnknown)
        return false;
    if (kind != 0 && compo->ObjectType == otUnknown)
        compo->ObjectType = kind;
    if (def) {
        const bool fits = (kind == otMoneyEdit && entryFieldType(def->ObjectType)) || (kind == def->ObjectType && kind == compo->ObjectType);
        // The item grid belongs to the window: a record that names it with another type is not shown.
        if (control == Grid && !fits)
            return true;
        if (!controlShowsType(control, def->ObjectType)) {
            DropFrameOf(control);
            delete control;
            control = CreateCompoControl(compo->Name, def->ObjectType);
        }
        if (control) {
            control->SetHint(def->DisplayName);
            control->SetShowHint(true);
        }
    } else if (!control || kind != compo->ObjectType) {
        // Outside the catalogue only a control already of the record's type can show it.
        return control != nullptr;
    }
    if (!control)
        return true;
    applyRecordToControl(*this, *compo, control, def);
    return true;
}


bool TMainForm::CreateDefaultCompo(const UnicodeString& name)
{
    const int divisor = PaperScaleDivisor(Document.PaperIndex);
    const int zoom = CurrentZoomPercent(Document);
    const TTemplateObject* templ = PaperTemplateForPaper(Document.PaperIndex).Find(name);
    if (!templ)
        return false;
    TControl* control = FindPageControl(name);
    const typCompoDef* def = FindCompoDef(name);
    if (!def)
        return false;
    // The template gives only the box and the font size: a page control already of the class the
    // catalogue asks for is kept, so the field being typed into keeps the cursor.
    if (!controlShowsType(control, def->ObjectType)) {
        if (control != Grid) {
            DropFrameOf(control);
            delete control;
        }
        control = control == Grid ? Grid : CreateCompoControl(name, def->ObjectType);
    }
    if (!control)
        return false;
    const int left = templ->Left * zoom / divisor;
    const int top = templ->Top * zoom / divisor;
    const int width = (templ->Left + templ->Width - 1) * zoom / divisor + 1 - left;
    const int height = (templ->Top + templ->Height - 1) * zoom / divisor + 1 - top;
    control->SetBounds(left, top, width, height);

    typDocCompo* compo = FindCompo(name);
    if (!compo) {
        compo = new typDocCompo;
        compo->PaperIndex = Document.PaperIndex;
        compo->KindIndex = Document.KindIndex;
        compo->Name = name;
        compo->Visible = def->Shown;
        compo->Print = true;
        Document.Compos.Add(compo);
    }
    compo->ObjectType = def->ObjectType;
    compo->Alignment = def->Alignment;
    compo->Border = def->Border != 0;
    // Only the template's labels and entry fields give a font size.
    const bool sized = templ->ClassName == QLatin1String("TWinLabel") || templ->ClassName == QLatin1String("TBorderEdit");
    const int templateSize = sized ? templ->FontSize : 0;
    if (templateSize > 0)
        compo->Font.Size = (templateSize * zoom / divisor) * 100 / zoom;
    compo->Caption = def->Caption;
    compo->Figures = 7;
    compo->FigureLine = false;

    {
        ColumnWidthsQuiet quiet(Grid);
        if (templ->ClassName == QLatin1String("XnsGrid") && control == Grid) {
            Grid->SetColCount(templ->ColCount);
            Grid->SetRowCount(templ->RowCount);
            Grid->Font()->SetSize(templ->FontSize * zoom / divisor);
            int templateSum = 0, sum = 0;
            const int cols = templ->ColCount;
            for (int i = 0; i < cols; ++i) {
                int w;
                if (i < cols - 1)
                    w = (templ->ColWidths[size_t(i)] + templateSum + templ->Left) * zoom / divisor - sum - left;
                else
                    w = (templ->Left + templ->Width - 1) * zoom / divisor + 1 - sum - left;
                w = std::max(w, 1);
                Grid->SetColWidths(i, w);
                templateSum += templ->ColWidths[size_t(i)];
                sum += w;
            }
            FitGridRowHeights();
        }
    }
    StoreControlToCompo(control);
    return true;
}

void TMainForm::bindEntryField(TBorderEdit* edit, int objectType)
{
    edit->OnEnter = [this](TObject* s) { EditEnter(s); };
    edit->OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { EditKeyDown(s, key, shift); };
    edit->OnChange = [this](TObject* s) { EditChange(s); };
    edit->OnDispFit = [this](TObject* s, TTextFit& fit) { FieldDisplayFit(s, fit); };
    if (objectType == otMoneyEdit) {
        edit->OnExit = [this](TObject* s) { MoneyEditExit(s); };
        edit->OnKeyPress = [this](TObject* s, char16_t& key) { MoneyFieldKeyPress(s, key); };
        edit->OnDispStr = [this](TObject* s, UnicodeString& text) { MoneyFieldDisplayText(s, text); };
    } else if (objectType == otNumEdit) {
        edit->OnExit = [this](TObject* s) { EditExit(s); };
        edit->OnKeyPress = [this](TObject* s, char16_t& key) { EditKeyPress(s, key); };
        edit->OnDispStr = [this](TObject* s, UnicodeString& text) { DateFieldDisplayText(s, text); };
    } else {
        edit->OnExit = [this](TObject* s) { EditExit(s); };
        edit->OnKeyPress = [this](TObject* s, char16_t& key) { EditKeyPress(s, key); };
    }
    // Plain fields offer the input history on a double click (only name and subject have one).
    if (objectType == otEdit)
        edit->OnDblClick = [this](TObject* s) { EditDblClick(s); };
}

TControl* TMainForm::CreateCompoControl(const UnicodeString& name, int objectType)
{
    TControl* control = nullptr;
    switch (objectType) {
    case otLabel: {
        auto* label = new TWinLabel(MainPanel);
        label->SetLayout(tlCenter);
        label->Pen()->SetColor(clBlack);
        control = label;
        break;
    }
    case otEdit:
    case otNumEdit:
    case otMoneyEdit: {
        auto* edit = new TBorderEdit(MainPanel);
        edit->SetBorderDraw(false);
        edit->SetColor(MainPanel->Color());
        edit->Pen()->SetColor(clBlack);
        edit->SetAlignment(objectType == otEdit ? taLeftJustify : taRightJustify);
        edit->ColPen()->SetColor(clBlack);
        edit->ColPen()->SetStyle(psDot);
        if (objectType != otMoneyEdit) {
            edit->SetTabStop(true);
            edit->SetText(UnicodeString());
        }
        if (objectType == otNumEdit) {
            // A date field takes the digits of a number the document keeps whole; full-width
            // digits count as digits, anything else is refused aloud.
            edit->Edit()->SetNumbersOnly(true);
            edit->Edit()->SetMaxLength(DateFieldDigits);
            edit->Edit()->SetOnInputText([](TObject*, UnicodeString& text) { text = DateFieldInput(text); });
        }
        bindEntryField(edit, objectType);
        control = edit;
        break;
    }
    case otImage:
        control = new TImageControl(MainPanel);
        break;
    case otVLine:
    case otCLine: {
        auto* shape = new TWinShape(MainPanel);
        shape->SetShape(wsHorLine);
        shape->Pen()->SetColor(clBlack);
        control = shape;
        break;
    }
    default:
        return nullptr;
    }
    bindPageObject(control, objectType);
    control->SetName(name);
    control->SetParent(MainPanel);
    return control;
}

TControl* TMainForm::FindPageControl(const UnicodeString& name) const
{
    return MainPanel->ChildNamed(name);
}

int TMainForm::GetControlKind(TControl* control) const
{
    if (!control)
        return 0;
    if (auto* shape = dynamic_cast<TWinShape*>(control))
        return shape->Height() < 3 ? otCLine : otVLine;
    if (dynamic_cast<TWinLabel*>(control))
        return otLabel;
    if (dynamic_cast<TBorderEdit*>(control))
        return otMoneyEdit;
    if (dynamic_cast<TImageControl*>(control))
        return otImage;
    if (dynamic_cast<XnsGrid*>(control))
        return otGrid;
    return 0;
}

void TMainForm::RestoreZOrder()
{
    typSortedPtrList<typDocCompoRef, typDocCompoRef> list(true);
    for (typDocCompo* compo : Document.Compos)
        if (compo && compo->PaperIndex == Document.PaperIndex && compo->KindIndex == Document.KindIndex)
            list.Add(new typDocCompoRef{compo});
    SortByOrderNumber(list);
    for (typDocCompoRef* ref : list)
        if (TControl* control = FindPageControl(ref->Compo->Name))
            control->BringToFront();
}

TWinControl* SetTabOrderByPosition(TWinControl* container)
{
    if (!container)
        return nullptr;
    std::vector<TWinControl*> pending;
    for (int i = 0; i < container->ControlCount(); ++i)
        if (auto* control = dynamic_cast<TWinControl*>(container->Controls(i)); control && control->TabStop())
            pending.push_back(control);
    TWinControl* first = nullptr;
    for (int order = 0; !pending.empty(); ++order) {
        size_t best = 0;
        for (size_t i = 1; i < pending.size(); ++i) {
            const TWinControl* b = pending[best];
            const TWinControl* c = pending[i];
            if (c->Top() + c->Height() <= b->Top())
                best = i;
            else if (c->Top() > b->Top())
                continue;
            else if (c->Left() < b->Left())
                best = i;
        }
        pending[best]->SetTabOrder(order);
        if (!first)
            first = pending[best];
        pending.erase(pending.begin() + std::ptrdiff_t(best));
    }
    return first;
}

void SortByOrderNumber(typSortedPtrList<typDocCompoRef, typDocCompoRef>& list)
{
    list.Sort();
}
