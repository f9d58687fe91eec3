/*
 * Offers the components of the current paper and kind as a checklist of what is visible. FormShow
 * rebuilds the list from Document and ties each row to its record by pointer; OkBtnClick follows
 * these pointers to store the ticks, so the records stay as they were until then and Cancel has
 * nothing to undo. One form, made by Instance on first request, serves all showings.
 */
#include "FormatDialogs.h"

#include "model/Catalogue.h"
#include "model/CatalogueLookup.h"
#include "model/Globals.h"

#include "platform/gui/ListView.h"
#include "platform/gui/StdCtrls.h"

namespace {

TDispSettingForm* dispSettingForm = nullptr;

// The word the list shows for an object type.
UnicodeString typeWord(int objectType)
{
    switch (objectType) {
    case otLabel:
        return QStringLiteral("ラベル");
    // Plain, number and money edits are one kind of thing to the user and share a word.
    case otEdit:
    case otNumEdit:
    case otMoneyEdit:
        return QStringLiteral("入力エディット");
    case otImage:
        return QStringLiteral("画像");
    case otVLine:
        return QStringLiteral("縦線");
    case otCLine:
        return QStringLiteral("横線");
    default:
        return QStringLiteral("不明");
    }
}

} // namespace

TDispSettingForm::TDispSettingForm(TComponent* AOwner) : TForm(AOwner)
{
    if (!dispSettingForm)
        dispSettingForm = this;
    RegisterHandler("FormShow", &TDispSettingForm::FormShow);
    RegisterHandler("OkBtnClick", &TDispSettingForm::OkBtnClick);
    RegisterHandler("CancelBtnClick", &TDispSettingForm::CancelBtnClick);
    RegisterField("ObjectListView", ObjectListView);
    RegisterField("OkBtn", OkBtn);
    RegisterField("CancelBtn", CancelBtn);
    LoadDescription(QStringLiteral("DispSettingForm"));
    // The first column carries the tick box; the type and the name are the row's two sub-items,
    // added in this order by FormShow.
    ObjectListView->AddColumn(QStringLiteral("表示"), 40);
    ObjectListView->AddColumn(QStringLiteral("タイプ"), 100);
    ObjectListView->AddColumn(QStringLiteral("名称"), 200);
}

TDispSettingForm::~TDispSettingForm()
{
    if (dispSettingForm == this)
        dispSettingForm = nullptr;
}

TDispSettingForm* TDispSettingForm::Instance(TComponent* owner)
{
    return dispSettingForm ? dispSettingForm : new TDispSettingForm(owner);
}

void TDispSettingForm::FormShow(TObject*)
{
    ObjectListView->Clear();
    for (typDocCompo* compo : Document.Compos) {
        // Grids and their cells are left out, so they cannot be switched on or off here.
        if (!compo || compo->PaperIndex != Document.PaperIndex || compo->KindIndex != Document.KindIndex ||
            compo->ObjectType == otGrid || compo->ObjectType == otCell)
            continue;
        TListItem* row = ObjectListView->Add();
        row->SetData(compo);
        row->SetChecked(compo->Visible);
        row->SubItems()->Add(typeWord(compo->ObjectType));
        // The catalogue's display name is preferred; a component the catalogue does not know
        // appears under its own name.
        const typCompoDef* def = FindCompoDef(compo->Name);
        row->SubItems()->Add(def ? def->DisplayName : compo->Name);
    }
    // The list has the keys at every showing, its first row marked: the arrows move in it and
    // Space ticks, whichever button had the keys when the dialog last closed.
    if (TListItem* first = ObjectListView->Item(0))
        first->SetSelected(true);
    ObjectListView->SetFocus();
}

void TDispSettingForm::OkBtnClick(TObject*)
{
    for (int i = 0; i < ObjectListView->Count(); ++i) {
        TListItem* row = ObjectListView->Item(i);
        // Each row with a record is written, changed or not; an untouched tick just stores the
        // value it was loaded with.
        if (auto* compo = static_cast<typDocCompo*>(row->Data()))
            compo->Visible = row->Checked();
    }
    SetModalResult(mrOk);
}

void TDispSettingForm::CancelBtnClick(TObject*)
{
    SetModalResult(mrCancel);
}
