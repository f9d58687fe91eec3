// The main window's view, help and other commands: zoom and paper, the function keys, the page
// area's clicks and wheel, the dialogs of the menus, the help file and the maker's pages, the
// document's folder, and the commands that put pictures, company profiles and addresses on the
// page.
#include "AboutForm.h"
#include "CalendarForm.h"
#include "CompanyForm.h"
#include "FormatDialogs.h"
#include "MainForm.h"
#include "ProductConfig.h"
#include "SettingForm.h"

#include "controls/BorderEdit.h"
#include "controls/ImageControl.h"
#include "controls/PaintPanel.h"

#include "model/CatalogueLookup.h"
#include "model/Globals.h"
#include "model/CompanyInfo.h"
#include "model/DocFileLimits.h"
#include "model/MessageBoxes.h"
#include "model/ZipTable.h"

#include "platform/graphics/Bitmap.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/VirtualKeys.h"
#include "platform/win/ProgramPath.h"
#include "platform/win/ShellOpen.h"
#include "platform/win/ShellProcess.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

// Pixels one wheel notch moves the page.
constexpr int WheelStep = 8;

// Catalogue ids of the three picture objects.
constexpr int Stamp1Id = 33;
constexpr int Stamp2Id = 34;
constexpr int LogoId = 35;

// A picture within a document's pixels keeps file bytes within a document's picture member.
static_assert(BmpMaxPixelOffset + 4 * MaxDocPicturePixels <= std::int64_t(MaxDocPictureBytes));

// Most pixels a picture put in place of `replaced` may have for the document to be saved: as many
// as a document's largest picture, or what the other pictures leave of all of theirs.
std::int64_t pictureRoom(const TBitmap* replaced)
{
    std::int64_t others = 0;
    for (const typDocData& data : Document.Data) {
        for (const TBitmap* picture : {data.Stamp1, data.Stamp2, data.Logo}) {
            if (picture && picture != replaced && !picture->Empty())
                others += std::int64_t(picture->Width()) * picture->Height();
        }
    }
    return std::max<std::int64_t>(0, std::min(MaxDocPicturePixels, MaxDocPicturesPixels - others));
}

// The company labels in the order of a profile's first nine texts.
const char* const CompanyLabels[] = {"CompanyNameLabel", "PersonLabel", "ZipCodeLabel", "AddressLabel1", "AddressLabel2",
                                     "TELLabel", "FAXLabel", "TransferLabel1", "TransferLabel2"};

// The part of a menu item's name before the first "_": the code of its zoom step or paper.
UnicodeString menuCode(TObject* sender)
{
    auto* item = dynamic_cast<TMenuItem*>(sender);
    return item ? item->Name().section(u'_', 0, 0) : UnicodeString();
}

// Ticks the item of a submenu whose name is the code followed by "_Menu".
void checkCurrent(TMenuItem* parent, const UnicodeString& code)
{
    const UnicodeString current = code + QStringLiteral("_Menu");
    for (int i = 0; i < parent->Count(); ++i)
        parent->Items(i)->SetChecked(parent->Items(i)->Name() == current);
}

// Opens a page or folder through the desktop; failures are the desktop's to show.
void openQuietly(void* owner, const UnicodeString& target)
{
    (void)ShellExecute(owner, QStringLiteral("open"), target, UnicodeString(), UnicodeString(), SW_SHOWNORMAL);
}

} // namespace

void TMainForm::registerViewHandlers()
{
    RegisterHandler("ZoomSetMenuClick", &TMainForm::ZoomSetMenuClick);
    RegisterHandler("PaperSelectMenuClick", &TMainForm::PaperSelectMenuClick);
    RegisterHandler("ZoomMenuClick", &TMainForm::ZoomMenuClick);
    RegisterHandler("PaperSelectParentMenuClick", &TMainForm::PaperSelectParentMenuClick);
    RegisterHandler("YearEditDblClick", &TMainForm::YearEditDblClick);
    RegisterHandler("CompanyInfoBtnClick", &TMainForm::CompanyInfoBtnClick);
    RegisterHandler("ApplyCompanyInfoMenuClick", &TMainForm::ApplyCompanyInfoMenuClick);
    RegisterHandler("OptionMenuClick", &TMainForm::OptionMenuClick);
    RegisterHandler("DispSettingMenuClick", &TMainForm::DispSettingMenuClick);
    RegisterHandler("FileFolderMenuClick", &TMainForm::FileFolderMenuClick);
    RegisterHandler("HelpMenuClick", &TMainForm::HelpMenuClick);
    RegisterHandler("BrindlecoveMenuClick", &TMainForm::BrindlecoveMenuClick);
    RegisterHandler("SupportPageMenuClick", &TMainForm::SupportPageMenuClick);
    RegisterHandler("AskMenuClick", &TMainForm::AskMenuClick);
    RegisterHandler("VersionInfMenuClick", &TMainForm::VersionInfMenuClick);
    RegisterHandler("StampImageClick", &TMainForm::StampImageClick);
    RegisterHandler("CancelStampImageClick", &TMainForm::CancelStampImageClick);
    RegisterHandler("ZipToAddressMenuClick", &TMainForm::ZipToAddressMenuClick);
    RegisterHandler("FormKeyDown", &TMainForm::FormKeyDown);
    RegisterHandler("MainPanelClick", &TMainForm::MainPanelClick);
    RegisterHandler("ScrollBoxClick", &TMainForm::ScrollBoxClick);
    RegisterHandler("ScrollBoxMouseWheelDown", &TMainForm::ScrollBoxMouseWheelDown);
    RegisterHandler("ScrollBoxMouseWheelUp", &TMainForm::ScrollBoxMouseWheelUp);
    RegisterHandler("SaveReportHist_Free_MenuClick", &TMainForm::SaveReportHist_Free_MenuClick);
}

void TMainForm::ZoomSetMenuClick(TObject* Sender)
{
    const UnicodeString code = menuCode(Sender);
    if (code.isEmpty())
        return;
    LeaveFormatEditMode();
    StoreScreenToDocument();
    Document.ZoomIndex = FindZoomDef(code)->Index;
    RebuildPage();
    ScrollBox->SetFocus();
}

void TMainForm::PaperSelectMenuClick(TObject* Sender)
{
    const UnicodeString code = menuCode(Sender);
    if (code.isEmpty())
        return;
    LeaveFormatEditMode();
    StoreScreenToDocument();
    Document.PaperIndex = FindPaperDef(code)->Index;
    RebuildPage();
    ScrollBox->SetFocus();
}

void TMainForm::ZoomMenuClick(TObject*)
{
    if (Document.ZoomIndex >= 0 && Document.ZoomIndex < ZoomDefCount)
        checkCurrent(ZoomMenu, ZoomDefs[Document.ZoomIndex].Code);
}

void TMainForm::PaperSelectParentMenuClick(TObject*)
{
    if (Document.PaperIndex >= 0 && Document.PaperIndex < PaperDefCount)
        checkCurrent(PaperSelectParentMenu, PaperDefs[Document.PaperIndex].Code);
}

void TMainForm::YearEditDblClick(TObject*)
{
    LeaveFormatEditMode();
    if (!CalendarForm)
        new TCalendarForm(this);  // made when first needed, the window's own
    CalendarForm->ShowModal();
}

void TMainForm::CompanyInfoBtnClick(TObject*)
{
    LeaveFormatEditMode();
    if (!CompanyInfoForm)
        new TCompanyInfoForm(this);
    CompanyInfoForm->ShowModal();
}

void TMainForm::ApplyCompanyInfoMenuClick(TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || item->Tag() < 0 || item->Tag() >= CompanyInfoCount)
        return;
    const typCompanyInfo& profile = CompanyInfo[item->Tag()];
    const UnicodeString texts[] = {profile.CompanyName, profile.Represent, profile.ZipNumber,
                                   profile.Address1,    profile.Address2,  profile.Tel,
                                   profile.Fax,         profile.Transfer1, profile.Transfer2};
    // A profile never filled in would blank the company block the document carries: only when
    // the user says so.
    const bool empty = std::all_of(std::begin(texts), std::end(texts), [](const UnicodeString& t) { return Trim(t).isEmpty(); });
    if (empty && AskYesNo(Widget(), "自社情報%dは登録されていません。\n書類の自社情報を空白にしますか？", item->Tag() + 1) != AnswerYes)
        return;
    // The labels' records are applied to the page: a move of the selection goes into them first.
    StoreSelectionToCompos();
    for (size_t i = 0; i < std::size(CompanyLabels); ++i) {
        typDocCompo* record = FindCompo(QString::fromLatin1(CompanyLabels[i]));
        if (!record)
            continue;
        record->Caption = texts[i];
        ApplyCompoToControl(record);
    }
    RefitSelection();
    const UnicodeString taxRatio = Document.CurrentData().TaxRatio;
    Document.CurrentData().TaxRatio = profile.TaxRatio;
    FollowTaxRatio(taxRatio);
    StoreScreenToDocument();
    Document.Modified = true;
    UpdateCaption();
}

void TMainForm::OptionMenuClick(TObject*)
{
    if (!SettingForm)
        new TSettingForm(this);
    SettingForm->ShowModal();
}

void TMainForm::DispSettingMenuClick(TObject*)
{
    LeaveFormatEditMode();
    if (TDispSettingForm::Instance(this)->ShowModal() == mrOk)
        RebuildPage();
}

void TMainForm::FileFolderMenuClick(TObject*)
{
    // An untitled document has no folder, and an empty target opens nothing.
    const UnicodeString name = Document.FileName;
    const UnicodeString folder = name.isEmpty() ? UnicodeString() : QFileInfo(name).absolutePath();
    if (!folder.isEmpty())
        openQuietly(Widget(), folder);
}

void TMainForm::HelpMenuClick(TObject*)
{
    UnicodeString folder = GetProgramFolder();
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const UnicodeString path = folder + u'/' + QString::fromUtf16(HelpFileName);
    if (ShellExecute(Widget(), QStringLiteral("open"), path, UnicodeString(), UnicodeString(), SW_SHOWNORMAL) <= 32)
        ShowErrorMessageW(Widget(), QStringLiteral("ヘルプファイル[%s]のオープンに失敗しました。"), {path});
}

void TMainForm::BrindlecoveMenuClick(TObject*)
{
    openQuietly(Widget(), HomePageAddress());
}

void TMainForm::SupportPageMenuClick(TObject*)
{
    openQuietly(Widget(), SupportPageAddress());
}

void TMainForm::AskMenuClick(TObject*)
{
    openQuietly(Widget(), EnquiryPageAddress());
}

void TMainForm::VersionInfMenuClick(TObject*)
{
    if (!AboutBox)
        new TAboutBox(this);
    AboutBox->ShowModal();
}

TBitmap** TMainForm::pictureSlot(typDocData& data, int compoId)
{
    switch (compoId) {
    case Stamp1Id:
        return &data.Stamp1;
    case Stamp2Id:
        return &data.Stamp2;
    case LogoId:
        return &data.Logo;
    default:
        return nullptr;
    }
}

typDocCompo* TMainForm::pictureTarget(TObject* Sender, TControl** control) const
{
    TControl* target = dynamic_cast<TImageControl*>(Sender);
    if (!target)
        target = dynamic_cast<TControl*>(ModifyLabelPopupMenu->PopupComponent());
    *control = target;
    return target ? FindCompo(target->Name()) : nullptr;
}

void TMainForm::StampImageClick(TObject* Sender)
{
    TControl* control = nullptr;
    typDocCompo* record = pictureTarget(Sender, &control);
    if (!record)
        return;
    OpenPictureDialog->SetFileName(record->Caption);
    if (!OpenPictureDialog->Execute())
        return;
    const UnicodeString path = OpenPictureDialog->FileName();
    const typCompoDef* def = FindCompoDef(record->Name);
    TBitmap** slot = def ? pictureSlot(Document.CurrentData(), def->Id) : nullptr;
    TBitmap loaded;
    try {
        // A picture the document could not save is refused from its header, its pixels unread.
        loaded.LoadFromFile(path, pictureRoom(slot ? *slot : nullptr));
    } catch (const EPictureTooLarge& e) {
        ShowErrorMessageW(Widget(),
                          e.Width * e.Height > MaxDocPicturePixels
                              ? QStringLiteral("画像ファイル[%s]の画像は、文書が保存できる画像の大きさの上限を超えているため、使えません。")
                              : QStringLiteral("画像ファイル[%s]の画像は、文書のほかの画像と合わせると文書が保存できる画像の大きさの上限を超えるため、使えません。"),
                          {path});
        return;
    } catch (const EInOutError&) {
        ShowErrorMessageW(Widget(), QStringLiteral("画像ファイル[%s]を読み込めませんでした。"), {path});
        return;
    } catch (const Exception&) {
        loaded.Clear();
    }
    // A file that holds no picture (an empty one included) is no bitmap to put on a document.
    if (loaded.Empty()) {
        ShowErrorMessageW(Widget(), QStringLiteral("画像ファイル[%s]はビットマップ形式ではありません。"), {path});
        return;
    }
    if (slot)
        (*slot)->Assign(&loaded);
    if (auto* image = dynamic_cast<TImageControl*>(control)) {
        image->AssignPicture(&loaded);
        image->Repaint();
    }
    record->Caption = path;
    Document.Modified = true;
    UpdateCaption();
}

void TMainForm::CancelStampImageClick(TObject*)
{
    auto* control = dynamic_cast<TControl*>(ModifyLabelPopupMenu->PopupComponent());
    typDocCompo* record = control ? FindCompo(control->Name()) : nullptr;
    if (!record)
        return;
    const typCompoDef* def = FindCompoDef(record->Name);
    if (TBitmap** slot = def ? pictureSlot(Document.CurrentData(), def->Id) : nullptr) {
        delete *slot;
        *slot = new TBitmap;
    }
    if (auto* image = dynamic_cast<TImageControl*>(control)) {
        image->AssignPicture(nullptr);
        image->Repaint();
    }
    record->Caption.clear();
    Document.Modified = true;
    UpdateCaption();
}

void TMainForm::ZipToAddressMenuClick(TObject*)
{
    const UnicodeString digits = ZipCodeDigits(fieldText("CustomerZipCodeEdit"));
    if (digits.size() != 7) {
        ShowErrorMessage(Widget(), "郵便番号の桁数が７桁ではありません。\n処理を中止します。");
        return;
    }
    UnicodeString prefecture, city, town;
    // A code the table lacks leaves the address as the user had it.
    if (!LookupZipCode(digits, prefecture, city, town))
        return;
    setFieldText("CustomerAddress1Edit", prefecture + city + town);
    Document.Modified = true;
    UpdateCaption();
}

void TMainForm::FormKeyDown(TObject*, WORD& Key, TShiftState)
{
    switch (Key) {
    case VK_F1:
        HelpMenuClick(this);
        break;
    case VK_F2:
        NewBtnClick(this);
        break;
    case VK_F3:
        SaveAs();
        break;
    case VK_F4:
        // The window as the sender: printing without a dialog.
        PrintBtnClick(this);
        break;
    case VK_F5:
        YearEditDblClick(this);
        break;
    default:
        break;
    }
}

void TMainForm::MainPanelClick(TObject*)
{
    // Taking the focus ends the editing of an entry field.
    ScrollBox->SetFocus();
    DeselectAll(true);
}

void TMainForm::ScrollBoxClick(TObject* Sender)
{
    MainPanelClick(Sender);
}

void TMainForm::scrollPageBy(int pixels)
{
    TControlScrollBar* bar = ScrollBox->VertScrollBar();
    bar->SetPosition(bar->Position() + pixels);
    MainPanel->Repaint();
}

void TMainForm::ScrollBoxMouseWheelDown(TObject*, TShiftState, TPoint, bool& Handled)
{
    scrollPageBy(WheelStep);
    // The scroll box would add its own lines-per-notch step on top.
    Handled = true;
}

void TMainForm::ScrollBoxMouseWheelUp(TObject*, TShiftState, TPoint, bool& Handled)
{
    scrollPageBy(-WheelStep);
    Handled = true;
}
