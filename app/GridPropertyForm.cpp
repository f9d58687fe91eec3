/*
 * Edits the item table's row count and its columns' settings through the page records.
 * GridFormShow copies the records into the controls and FormatBtnClick copies the controls back,
 * so an edit reaches a record only through that button. Column controls are found by name, a
 * prefix and the column number, and a column's values live in the record of its header cell in row
 * 0.
 */
#include "FormatDialogs.h"
#include "PageRecords.h"

#include "model/CatalogueLookup.h"
#include "model/Globals.h"
#include "model/MessageBoxes.h"

#include "platform/gui/CheckControls.h"
#include "platform/gui/ComboBoxEx.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/StdCtrls.h"

#include <QPainter>

#include <algorithm>

namespace {

TGridPropertyForm* gridPropertyForm = nullptr;

// Three lines placed left, centred and right: the pictures of the alignment rows.
void drawAlignmentImages(TImageList* images)
{
    // One 48 by 16 strip holds the three 16-pixel pictures side by side; white is the mask colour.
    images->SetWidth(16);
    images->SetHeight(16);
    TBitmap strip;
    strip.SetSize(48, 16);
    QImage picture(48, 16, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    const int lengths[] = {12, 8, 12, 6};
    for (int kind = 0; kind < 3; ++kind) {
        for (int line = 0; line < 4; ++line) {
            const int length = lengths[line];
            // Each picture keeps a margin of 2 pixels: the 6-pixel line runs from 2 to 7 on the
            // left, 5 to 10 in the centre and 8 to 13 on the right.
            const int left = kind == 0 ? 2 : kind == 1 ? 8 - length / 2 : 14 - length;
            painter.drawLine(kind * 16 + left, 3 + line * 3, kind * 16 + left + length - 1, 3 + line * 3);
        }
    }
    painter.end();
    strip.SetImage(picture);
    images->AddMasked(&strip, clWhite);
}

// The control of column c named by a prefix ("CT_" …), or nullptr.
template <class C>
C* columnControl(const TForm* form, const char* prefix, int c)
{
    // The cast also gives nullptr when the control of that name is of another class, so callers
    // test the result.
    return dynamic_cast<C*>(form->FindComponent(QString::fromLatin1(prefix) + QString::number(c)));
}

int integerOr(const UnicodeString& text, int otherwise)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : otherwise;
}

// A typed digit count, bounded to what the page draws as a count read from a file is; no number
// gives the default 7.
int digitCountOf(const UnicodeString& text)
{
    bool ok = false;
    // Read as long long so that a count beyond int is still bounded: 3000000000 gives
    // MaxDigitBoxes, where an int read would fail and give 7. A negative count gives 0.
    const long long v = text.trimmed().toLongLong(&ok);
    return ok ? int(std::clamp<long long>(v, 0, MaxDigitBoxes)) : 7;
}

} // namespace

TGridPropertyForm::TGridPropertyForm(TComponent* AOwner) : TKeyHookFreeForm(AOwner)
{
    if (!gridPropertyForm)
        gridPropertyForm = this;
    RegisterHandler("FormShow", &TGridPropertyForm::GridFormShow);
    RegisterHandler("FormClose", &TGridPropertyForm::FormClose);
    RegisterHandler("FormatBtnClick", &TGridPropertyForm::FormatBtnClick);
    RegisterHandler("CloseBtnClick", &TGridPropertyForm::CloseBtnClick);
    RegisterField("RowNumEdit", RowNumEdit);
    RegisterField("FormatBtn", FormatBtn);
    RegisterField("CloseBtn", CloseBtn);
    RegisterField("AlignmentImageList", AlignmentImageList);
    LoadDescription(QStringLiteral("GridPropertyForm"));
    // LoadDescription sets the registered fields, so the image list can be drawn into only after
    // it.
    drawAlignmentImages(AlignmentImageList);
    for (int c = 0; c < 6; ++c)
        if (auto* box = columnControl<TComboBoxEx>(this, "AL_", c))
            box->SetImages(AlignmentImageList);
}

TGridPropertyForm::~TGridPropertyForm()
{
    if (gridPropertyForm == this)
        gridPropertyForm = nullptr;
}

TGridPropertyForm* TGridPropertyForm::Instance(TComponent* owner)
{
    return gridPropertyForm ? gridPropertyForm : new TGridPropertyForm(owner);
}

void TGridPropertyForm::GridFormShow(TObject* Sender)
{
    FormShow(Sender);
    // Without a grid record the row count shows 0 and the column loop does not run.
    const typDocCompo* grid = FindCompo(QStringLiteral("Grid"));
    RowNumEdit->SetText(QString::number(grid ? grid->RowNum : 0));
    for (int c = 0; grid && c < grid->ColNum; ++c) {
        const typDocCompo* h = FindCompo(GridColumnName(0, c));
        if (auto* title = columnControl<TEdit>(this, "CT_", c))
            title->SetText(h ? h->Caption : UnicodeString());
        // Records count 0 left, 1 right, 2 centre, while the list runs left, centre, right, so 1
        // and 2 change places. A column without a header record shows left.
        if (auto* alignment = columnControl<TComboBoxEx>(this, "AL_", c))
            alignment->SetItemIndex(!h ? 0 : h->Alignment == 1 ? 2 : h->Alignment == 2 ? 1 : 0);
        if (auto* line = columnControl<TCheckBox>(this, "FL_", c))
            line->SetChecked(h && h->FigureLine);
        if (auto* figures = columnControl<TEdit>(this, "FN_", c))
            figures->SetText(QString::number(h ? h->Figures : 7));
    }
    if (RowNumEdit->CanFocus())
        RowNumEdit->SetFocus();
}

void TGridPropertyForm::FormatBtnClick(TObject*)
{
    // A text that is no number becomes -1 and fails the range test, which stands before the first
    // write, so a refused count leaves the records as they were.
    const int rows = integerOr(RowNumEdit->Text(), -1);
    if (rows < 2 || rows > 50) {
        ShowErrorMessageW(Widget(), QStringLiteral("行数は2～50の間で設定してください。"));
        return;
    }
    typDocCompo* grid = FindCompo(QStringLiteral("Grid"));
    if (grid) {
        grid->RowNum = rows;
        for (int c = 0; c < grid->ColNum; ++c) {
            typDocCompo* h = FindCompo(GridColumnName(0, c));
            if (!h)
                continue;
            if (auto* title = columnControl<TEdit>(this, "CT_", c))
                h->Caption = title->Text();
            if (auto* alignment = columnControl<TComboBoxEx>(this, "AL_", c)) {
                const int index = alignment->ItemIndex();
                // The same swap backwards: item 1 is stored as 2, item 2 as 1, and no selection as
                // 0, left.
                h->Alignment = index == 1 ? 2 : index == 2 ? 1 : 0;
            }
            if (auto* line = columnControl<TCheckBox>(this, "FL_", c))
                h->FigureLine = line->Checked();
            if (auto* figures = columnControl<TEdit>(this, "FN_", c))
                h->Figures = digitCountOf(figures->Text());
        }
    }
    SetModalResult(mrOk);
}

void TGridPropertyForm::CloseBtnClick(TObject*)
{
    SetModalResult(mrCancel);
}
