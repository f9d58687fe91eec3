/*
 * Lists the components of the current paper and lets the user edit the position and size of one of
 * them. TComponentsForm::FormShow builds rows that carry pointers to the records in Document; its
 * format button hands the selected pointer to TPropertyForm, which shows the figures and, when
 * confirmed, writes them into the record and on to the main form's control. Both dialogs are made
 * by Instance on first request and then reused. The rows and Compo borrow their records, which
 * must therefore outlive the showing.
 */
#include "FormatDialogs.h"
#include "MainForm.h"

#include "model/Globals.h"

#include "platform/gui/ListView.h"
#include "platform/gui/StdCtrls.h"

#include <cstdio>

namespace {

// Each is set by its form's constructor and cleared by its destructor, so Instance makes a new
// form once the old one is gone.
TComponentsForm* componentsForm = nullptr;
TPropertyForm* propertyForm = nullptr;

// A length in millimetres as the lists show it, two decimals.
UnicodeString millimetres(Extended mm)
{
    char text[64];
    // The L in the format demands a long double, hence the cast whatever type Extended is. 12.5
    // becomes "12.50".
    std::snprintf(text, sizeof text, "%.2Lf", static_cast<long double>(mm));
    return QString::fromLatin1(text);
}

} // namespace

TComponentsForm::TComponentsForm(TComponent* AOwner) : TForm(AOwner)
{
    if (!componentsForm)
        componentsForm = this;
    RegisterHandler("FormShow", &TComponentsForm::FormShow);
    RegisterHandler("FormatBtnClick", &TComponentsForm::FormatBtnClick);
    RegisterHandler("CloseBtnClick", &TComponentsForm::CloseBtnClick);
    RegisterField("ListView", ListView);
    RegisterField("FormatBtn", FormatBtn);
    RegisterField("CloseBtn", CloseBtn);
    LoadDescription(QStringLiteral("ComponentsForm"));
    // The first column shows the row's caption and the other seven its sub-items, so their order
    // is tied to the order of the Add calls in FormShow.
    const std::pair<const char16_t*, int> columns[] = {{u"名称", 200}, {u"表示", 50},     {u"印刷", 50}, {u"水平位置", 65},
                                                       {u"垂直位置", 60}, {u"幅", 50}, {u"高さ", 50}, {u"内容", 200}};
    for (const auto& [caption, width] : columns)
        ListView->AddColumn(QString::fromUtf16(caption), width);
    ListView->SetRowSelect(true);
}

TComponentsForm::~TComponentsForm()
{
    if (componentsForm == this)
        componentsForm = nullptr;
}

TComponentsForm* TComponentsForm::Instance(TComponent* owner)
{
    // The constructor records the new form, so the next call finds it. The owner matters only to
    // the call that creates the form.
    return componentsForm ? componentsForm : new TComponentsForm(owner);
}

void TComponentsForm::FormShow(TObject*)
{
    ListView->Clear();
    for (typDocCompo* compo : Document.Compos) {
        // Leaves out empty slots, components of other papers, those without a name and those whose
        // name starts with "D_". The prefix test is case-sensitive.
        if (!compo || compo->PaperIndex != Document.PaperIndex || compo->Name.isEmpty() || compo->Name.startsWith(QStringLiteral("D_")))
            continue;
        TListItem* row = ListView->Add();
        row->SetCaption(compo->Name);
        row->SetData(compo);
        TStrings* texts = row->SubItems();
        texts->Add(compo->Visible ? QStringLiteral("する") : QStringLiteral("しない"));
        texts->Add(compo->Print ? QStringLiteral("する") : QStringLiteral("しない"));
        texts->Add(millimetres(compo->Left));
        texts->Add(millimetres(compo->Top));
        texts->Add(millimetres(compo->Width));
        texts->Add(millimetres(compo->Height));
        texts->Add(compo->Caption);
    }
}

void TComponentsForm::FormatBtnClick(TObject*)
{
    // Without a selected row there is no record to edit.
    TListItem* row = ListView->Selected();
    if (!row || !row->Data())
        return;
    // The property form gets this form's owner, not this form, so it is not tied to the list's
    // lifetime.
    TPropertyForm* dialog = TPropertyForm::Instance(Owner());
    // Compo has to be set before ShowModal, because the property form reads it in its FormShow.
    dialog->Compo = static_cast<typDocCompo*>(row->Data());
    dialog->ShowModal();
}

void TComponentsForm::CloseBtnClick(TObject*)
{
    // Edits made through the property form are already in the records; this result does not take
    // them back.
    SetModalResult(mrCancel);
}

TPropertyForm::TPropertyForm(TComponent* AOwner) : TForm(AOwner)
{
    if (!propertyForm)
        propertyForm = this;
    RegisterHandler("FormShow", &TPropertyForm::FormShow);
    RegisterHandler("FormatBtnClick", &TPropertyForm::FormatBtnClick);
    RegisterField("NameLabel", NameLabel);
    RegisterField("XEdit", XEdit);
    RegisterField("YEdit", YEdit);
    RegisterField("WidthEdit", WidthEdit);
    RegisterField("HeightEdit", HeightEdit);
    RegisterField("FormatBtn", FormatBtn);
    RegisterField("CloseBtn", CloseBtn);
    LoadDescription(QStringLiteral("PropertyForm"));
}

TPropertyForm::~TPropertyForm()
{
    if (propertyForm == this)
        propertyForm = nullptr;
}

TPropertyForm* TPropertyForm::Instance(TComponent* owner)
{
    return propertyForm ? propertyForm : new TPropertyForm(owner);
}

void TPropertyForm::FormShow(TObject*)
{
    if (!Compo)
        return;
    NameLabel->SetCaption(Compo->Name);
    XEdit->SetText(millimetres(Compo->Left));
    YEdit->SetText(millimetres(Compo->Top));
    WidthEdit->SetText(millimetres(Compo->Width));
    HeightEdit->SetText(millimetres(Compo->Height));
}

void TPropertyForm::FormatBtnClick(TObject*)
{
    if (Compo) {
        // The record is filled before ApplyCompoToControl, which is handed nothing but the record
        // and so needs the new figures in it.
        Compo->Left = LeadingNumber(XEdit->Text());
        Compo->Top = LeadingNumber(YEdit->Text());
        Compo->Width = LeadingNumber(WidthEdit->Text());
        Compo->Height = LeadingNumber(HeightEdit->Text());
        if (TMainForm* main = OwningMainForm(this)) {
            main->ApplyCompoToControl(Compo);
            // The change is the user's: without the mark it would go at close without a question.
            Document.Modified = true;
            main->UpdateCaption();
        }
    }
    SetModalResult(mrOk);
}
