// The main window: construction, the form description's bindings and the window's life cycle.
#include "MainForm.h"
#include "FirstMesForm.h"
#include "MainFormIcons.h"

#include "controls/BorderEdit.h"
#include "controls/ImageControl.h"
#include "controls/PageControlClasses.h"
#include "controls/PaintPanel.h"
#include "controls/ResizeCtrl.h"
#include "controls/WinLabel.h"
#include "controls/WinShape.h"
#include "controls/XnsGrid.h"

#include "platform/gui/AfterPaint.h"
#include "platform/gui/ApplicationEvents.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/Timer.h"
#include "platform/gui/ToolBar.h"
#include "platform/gui/Application.h"
#include "platform/gui/CommandLine.h"
#include "platform/gui/Screen.h"
#include "platform/win/Registry.h"
#include "platform/win/RegistryFormat.h"
#include "platform/win/RegistryStore.h"

#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/CompanyInfo.h"
#include "model/DocFile.h"
#include "model/InputHistory.h"
#include "model/MessageBoxes.h"
#include "model/ProgramSettings.h"
#include "model/SettingsFailure.h"
#include "model/ZipTable.h"

#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>

#include <algorithm>
#include <utility>

TMainForm* MainForm = nullptr;

namespace {

// The program's name in titles and message boxes.
const UnicodeString ProgramTitle = QStringLiteral("Ledgrin プロ版");
// The kind buttons' caption colours.
constexpr TColor CurrentKindColor = clBlue;
constexpr TColor OtherKindColor = clBlack;

// The catalogue rows of the document's paper and zoom, or nullptr for an index out of range.
const typPaperDef* currentPaper()
{
    return Document.PaperIndex >= 0 && Document.PaperIndex < PaperDefCount ? &PaperDefs[Document.PaperIndex] : nullptr;
}

int currentZoomPercent()
{
    return Document.ZoomIndex >= 0 && Document.ZoomIndex < ZoomDefCount ? ZoomDefs[Document.ZoomIndex].Percent : 100;
}

UnicodeString paperText(const UnicodeString& paper)
{
    return QStringLiteral("用紙:") + paper;
}

UnicodeString zoomText(int percent)
{
    return QStringLiteral("ズーム:") + QString::number(percent) + QStringLiteral("%");
}

// The widths the window's description gives the panels fit a narrow face only; every paper and
// zoom text must fit whichever face the desktop shows them in.
void fitStatusPanels(TStatusBar* bar)
{
    auto widen = [bar](int index, const UnicodeString& text) {
        TStatusPanel* panel = bar->Panels()->Items(index);
        panel->SetWidth(std::max(panel->Width(), bar->PanelWidthFor(text)));
    };
    for (const typPaperDef& paper : PaperDefs)
        widen(0, paperText(paper.DisplayText));
    for (const typZoomDef& zoom : ZoomDefs)
        widen(1, zoomText(zoom.Percent));
}

} // namespace

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner)
{
    if (!MainForm)
        MainForm = this;
    RegisterPageControlClasses();
    RegisterHandler("FormCreate", &TMainForm::FormCreate);
    RegisterHandler("FormShow", &TMainForm::FormShow);
    RegisterHandler("FormCloseQuery", &TMainForm::FormCloseQuery);
    RegisterHandler("FormClose", &TMainForm::FormClose);
    RegisterHandler("FirstTimerTimer", &TMainForm::FirstTimerTimer);
    RegisterHandler("ScrollBoxResize", &TMainForm::ScrollBoxResize);
    RegisterHandler("SaveFromDispInfoMenuClick", &TMainForm::SaveFromDispInfoMenuClick);
    RegisterHandler("PrintBtnClick", &TMainForm::PrintBtnClick);
    RegisterHandler("BillBtnClick", &TMainForm::BillBtnClick);
    RegisterHandler("DeliveredBtnClick", &TMainForm::DeliveredBtnClick);
    RegisterHandler("EstimateBtnClick", &TMainForm::EstimateBtnClick);
    RegisterHandler("NewBtnClick", &TMainForm::NewBtnClick);
    RegisterHandler("OpenMenuClick", &TMainForm::OpenMenuClick);
    RegisterHandler("OpenFilesSpBtnClick", &TMainForm::OpenFilesSpBtnClick);
    RegisterHandler("RPMenuClick", &TMainForm::RPMenuClick);
    RegisterHandler("FileMenuClick", &TMainForm::FileMenuClick);
    RegisterHandler("OverWriteMenuClick", &TMainForm::OverWriteMenuClick);
    RegisterHandler("SaveBtnClick", &TMainForm::SaveBtnClick);
    RegisterHandler("EndBtnClick", &TMainForm::EndBtnClick);
    RegisterHandler("BasePanelFileDrop", &TMainForm::BasePanelFileDrop);
    RegisterHandler("GridKeyDown", &TMainForm::GridKeyDown);
    RegisterHandler("GridAfterEdit", &TMainForm::GridAfterEdit);
    RegisterHandler("GridDispCellStr", &TMainForm::GridDispCellStr);
    RegisterHandler("GridCellAttr", &TMainForm::GridCellAttr);
    RegisterHandler("GridStartEdit", &TMainForm::GridStartEdit);
    RegisterHandler("GridUserDrawCell", &TMainForm::GridUserDrawCell);
    RegisterHandler("GridEnter", &TMainForm::GridEnter);
    RegisterHandler("GridExit", &TMainForm::GridExit);
    RegisterField("MainToolBar", MainToolBar);
    RegisterField("BillBtn", BillBtn);
    RegisterField("DeliveredBtn", DeliveredBtn);
    RegisterField("EstimateBtn", EstimateBtn);
    RegisterField("Panel8", Panel8);
    RegisterField("NewBtn", NewBtn);
    RegisterField("OpenFileSettingSpBtn", OpenFileSettingSpBtn);
    RegisterField("OpenFilesSpBtn", OpenFilesSpBtn);
    RegisterField("SaveBtn", SaveBtn);
    RegisterField("Panel10", Panel10);
    RegisterField("PDFBtn", PDFBtn);
    RegisterField("PrintBtn", PrintBtn);
    RegisterField("Panel1", Panel1);
    RegisterField("CalendarBtn", CalendarBtn);
    RegisterField("Panel2", Panel2);
    RegisterField("ResizeEnableBtn", ResizeEnableBtn);
    RegisterField("Panel5", Panel5);
    RegisterField("EndBtn", EndBtn);
    RegisterField("Panel4", Panel4);
    RegisterField("Panel3", Panel3);
    RegisterField("StatusBar", StatusBar);
    RegisterField("BasePanel", BasePanel);
    RegisterField("EditToolBar", EditToolBar);
    RegisterField("LeftJustifyBtn", LeftJustifyBtn);
    RegisterField("CenterBtn", CenterBtn);
    RegisterField("RightJustifyBtn", RightJustifyBtn);
    RegisterField("Panel7", Panel7);
    RegisterField("BorderBtn", BorderBtn);
    RegisterField("Panel11", Panel11);
    RegisterField("ColSeparateBtn", ColSeparateBtn);
    RegisterField("Panel13", Panel13);
    RegisterField("FontBtn", FontBtn);
    RegisterField("Panel14", Panel14);
    RegisterField("ScrollBox", ScrollBox);
    RegisterField("DummyPanel", DummyPanel);
    RegisterField("MainPanel", MainPanel);
    RegisterField("RubberBand1", RubberBand1);
    RegisterField("RubberBand2", RubberBand2);
    RegisterField("RubberBand3", RubberBand3);
    RegisterField("RubberBand4", RubberBand4);
    RegisterField("Grid", Grid);
    RegisterField("MainMenu", MainMenu);
    RegisterField("FileMenu", FileMenu);
    RegisterField("NewMenu", NewMenu);
    RegisterField("OpenMenu", OpenMenu);
    RegisterField("ReopenMenu", ReopenMenu);
    RegisterField("RP1", RP1);
    RegisterField("RP2", RP2);
    RegisterField("RP3", RP3);
    RegisterField("RP4", RP4);
    RegisterField("RP5", RP5);
    RegisterField("PaperSelectParentMenu", PaperSelectParentMenu);
    RegisterField("A3P_Menu", A3P_Menu);
    RegisterField("A3L_Menu", A3L_Menu);
    RegisterField("A4P_Menu", A4P_Menu);
    RegisterField("A4L_Menu", A4L_Menu);
    RegisterField("A5P_Menu", A5P_Menu);
    RegisterField("A5L_Menu", A5L_Menu);
    RegisterField("A6P_Menu", A6P_Menu);
    RegisterField("A6L_Menu", A6L_Menu);
    RegisterField("B4P_Menu", B4P_Menu);
    RegisterField("B4L_Menu", B4L_Menu);
    RegisterField("B5P_Menu", B5P_Menu);
    RegisterField("B5L_Menu", B5L_Menu);
    RegisterField("OverWriteMenu", OverWriteMenu);
    RegisterField("SaveMenu", SaveMenu);
    RegisterField("SaveFromDispInfoMenu", SaveFromDispInfoMenu);
    RegisterField("PrintPreviewMenu", PrintPreviewMenu);
    RegisterField("PrintMenu", PrintMenu);
    RegisterField("PDFSaveMenu", PDFSaveMenu);
    RegisterField("EndMenu", EndMenu);
    RegisterField("EditMenu", EditMenu);
    RegisterField("ResizeModeMenu", ResizeModeMenu);
    RegisterField("DispSettingMenu", DispSettingMenu);
    RegisterField("LSetPosMenu", LSetPosMenu);
    RegisterField("AliginRightMenu", AliginRightMenu);
    RegisterField("AliginLeftMenu", AliginLeftMenu);
    RegisterField("VSetPosMenu", VSetPosMenu);
    RegisterField("AliginTopMenu", AliginTopMenu);
    RegisterField("AliginBottomMenu", AliginBottomMenu);
    RegisterField("WidthSetMenu", WidthSetMenu);
    RegisterField("MinWidthMenu", MinWidthMenu);
    RegisterField("MaxWidthMenu", MaxWidthMenu);
    RegisterField("HeightSetMenu", HeightSetMenu);
    RegisterField("MinHeightMenu", MinHeightMenu);
    RegisterField("MaxHeightMenu", MaxHeightMenu);
    RegisterField("ApplyCompanyInfoMenu", ApplyCompanyInfoMenu);
    RegisterField("ApplyCompanyInfo1Menu", ApplyCompanyInfo1Menu);
    RegisterField("ApplyCompanyInfo2Menu", ApplyCompanyInfo2Menu);
    RegisterField("ApplyCompanyInfo3Menu", ApplyCompanyInfo3Menu);
    RegisterField("VisialMenu", VisialMenu);
    RegisterField("ZoomMenu", ZoomMenu);
    RegisterField("FileFolderMenu", FileFolderMenu);
    RegisterField("DispComponentsMenu", DispComponentsMenu);
    RegisterField("SettingMenu", SettingMenu);
    RegisterField("CompanyInfoSettingMenu", CompanyInfoSettingMenu);
    RegisterField("SaveReportHist_Free_Menu", SaveReportHist_Free_Menu);
    RegisterField("OptionMenu", OptionMenu);
    RegisterField("H2", H2);
    RegisterField("HelpMenu", HelpMenu);
    RegisterField("BrindlecoveMenu", BrindlecoveMenu);
    RegisterField("SupportPageMenu", SupportPageMenu);
    RegisterField("AskMenu", AskMenu);
    RegisterField("VersionInfMenu", VersionInfMenu);
    RegisterField("ModifyLabelPopupMenu", ModifyLabelPopupMenu);
    RegisterField("OpenFilePopupMenu", OpenFilePopupMenu);
    RegisterField("PRP1", PRP1);
    RegisterField("PRP2", PRP2);
    RegisterField("PRP3", PRP3);
    RegisterField("PRP4", PRP4);
    RegisterField("PRP5", PRP5);
    RegisterField("GridPopupMenu", GridPopupMenu);
    RegisterField("OpenPictureDialog", OpenPictureDialog);
    RegisterField("SaveDialog", SaveDialog);
    RegisterField("OpenDialog", OpenDialog);
    RegisterField("PDFSaveDialog", PDFSaveDialog);
    RegisterField("ApplicationEvents", ApplicationEvents);
    RegisterField("FirstTimer", FirstTimer);
    RegisterField("FileMenuImageList", FileMenuImageList);
    RegisterField("PopupImageList", PopupImageList);
    RegisterField("EditMenuImageList", EditMenuImageList);
    registerViewHandlers();
    registerFormatEditing();
    LoadDescription("MainForm");
    ApplyMainFormPictures(this);
    fitStatusPanels(StatusBar);
    // Column widths of the item grid before any document lays it out.
    static const int columnWidths[] = {40, 138, 40, 68, 68, 64};
    for (int c = 0; c < 6; ++c)
        Grid->SetColWidths(c, columnWidths[c]);
    // From here on a width change is the user's, which the grid's records follow.
    Grid->OnColWidthsChanged = [this](TObject* sender) { GridColWidthsChanged(sender); };
    Grid->OnCellsPasted = [this](TObject* sender, const TGridRect& cells) { GridCellsPasted(sender, cells); };
    Grid->OnPasteDone = [this](TObject* sender, const TGridRect& cells) { GridPasteDone(sender, cells); };
    Grid->OnCellFit = [this](TObject* sender, int row, int col, TTextFit& fit) { GridCellFit(sender, row, col, fit); };
}

TMainForm::~TMainForm()
{
    // Focus and other events that the teardown causes must not reach the handlers below.
    BeginDestruction();
    // No read of the postal table may outlive the window that started it, nor the start's
    // settings write: freed before it painted, the window has no one left to tell a failure.
    WaitForZipTable();
    try {
        RegistryStore::FinishBackgroundUpdate();
    } catch (const ERegistryException&) {
    }
    SelectedFrames.Clear();
    if (MainForm == this)
        MainForm = nullptr;
}

bool TMainForm::runSettingsStep(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const ERegistryWriteError& e) {
        // One report per run, and none once a read failed, whose report said that nothing is
        // written: the file keeps what it held, and the program what it holds.
        if (!settingsWriteFailureShown_ && !settingsFailureShown_) {
            settingsWriteFailureShown_ = true;
            settingsNotice_ = SettingsNotWrittenText(e, QStringLiteral("書き込めない間に変えた設定は保存されません"));
            tellSettingsNotice();
        }
        return false;
    } catch (const ERegistryException& e) {
        // One report per run: the program goes on with defaults and never writes over the file.
        // It stands for a write failure not yet told, as it says that nothing is written.
        if (!settingsFailureShown_) {
            settingsFailureShown_ = true;
            settingsNotice_ = SettingsNotReadText(e, QStringLiteral("既定の設定で続けますが、設定の変更は保存されません"));
            tellSettingsNotice();
        }
        return false;
    }
}

void TMainForm::tellSettingsNotice()
{
    if (holdSettingsNotice_ || settingsNotice_.isEmpty())
        return;
    const UnicodeString text = std::exchange(settingsNotice_, UnicodeString());
    writeStartSettingsAndBuildPage();
    ShowErrorMessageW(Widget(), QStringLiteral("%s"), {text});
}

void TMainForm::FormCreate(TObject*)
{
    BasePanel->SetAcceptFiles(true);
}

void TMainForm::FormShow(TObject*)
{
    // Later shows (a restore from the task bar) are not a start.
    if (started_)
        return;
    started_ = true;

    // The command line's path is taken against the folder the program was started in, before
    // the settings make the program's folder the current one.
    if (ParamCount() >= 1) {
        const UnicodeString argument = ParamStr(1).trimmed();
        if (!argument.isEmpty())
            startupPath_ = QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
    }

    // What the start reads and writes in the settings (the program's key made, its path, the
    // document opened as the newest recent file) is one write of the file, at the end of the
    // start or before a message, whichever comes first: a first start wrote it three times.
    const auto closeStartSettings = qScopeGuard([this] { startSettings_.reset(); });
    // The settings' trouble is told once they are all read, in one box under the program's title:
    // a lock that cannot be had and a file that cannot be read come from one cause as a rule.
    holdSettingsNotice_ = true;
    runSettingsStep([this] {
        auto settings = std::make_unique<TRegistry>();
        settings->BeginUpdate();
        startSettings_ = std::move(settings);
    });
    runSettingsStep([] { LoadOptionSettings(OptionSettings); });
    typWindowRect stored;
    runSettingsStep([&stored] { LoadSystemSettings(stored); });
    placeWindow(stored);
    StartLoadZipTable();
    runSettingsStep([] { LoadCompanyInfo(); });
    SetMessageCaption(ProgramTitle);
    // Keys of the settings file beyond the registry's limits were left out; the user hears which.
    QStringList leftOut;
    runSettingsStep([&leftOut] {
        for (const TRegistryKeyLeftOut& key : RegistryStore::TakeKeysLeftOut())
            leftOut.append(SettingsKeyLeftOutText(key));
    });
    holdSettingsNotice_ = false;
    tellSettingsNotice();
    if (!leftOut.isEmpty()) {
        writeStartSettings();
        const qsizetype shown = std::min<qsizetype>(leftOut.size(), 10);
        UnicodeString keys = leftOut.mid(0, shown).join(u'\n');
        if (leftOut.size() > shown)
            keys += QStringLiteral("\n…ほか%1件").arg(leftOut.size() - shown);
        ShowErrorMessageW(Widget(), QStringLiteral("設定ファイル[%s]の次のキーは大きすぎるため読み込みませんでした。\n%s"),
                          {RegistryFilePath(), keys});
    }

    Document.PaperIndex = 2;
    Document.ZoomIndex = 1;
    Document.KindIndex = 0;
    UpdateDocKindButtons();
    PlacePage();
    if (IsFirstRun)
        FirstTimer->SetEnabled(true);
    for (TPaintPanel* band : {RubberBand1, RubberBand2, RubberBand3, RubberBand4}) {
        band->SetVisible(false);
        band->SetDefaultPaint(false);
    }
    // The document opened or made at start builds the page: built here first, it was built
    // twice, its controls made and freed again, before the window first showed.
    startPagePending_ = true;
    OpenStartupDocuments();
    // The settings are written on a thread of their own, so that the wait for the disk to keep
    // them overlaps the window's first paint; other programs wait on the file's lock as before,
    // and any look at the settings here waits for the write. How it went is told once the window
    // has painted (a failed write as before), or at its close.
    if (startSettings_) {
        const std::unique_ptr<TRegistry> settings = std::move(startSettings_);
        runSettingsStep([&settings] { settings->EndUpdateInBackground(); });
        RunAfterFirstPaint(this, [this] { finishStartSettings(); }, StartSettingsLatestMilliseconds);
    }
    buildPendingStartPage();
    focusFirstPageField();
}

void TMainForm::buildPendingStartPage()
{
    if (std::exchange(startPagePending_, false))
        RebuildPage();
}

void TMainForm::finishStartSettings()
{
    runSettingsStep([] { RegistryStore::FinishBackgroundUpdate(); });
}

void TMainForm::writeStartSettings()
{
    if (!startSettings_)
        return;
    // Taken first: a write that fails is reported by the step, with the update already ended.
    const std::unique_ptr<TRegistry> settings = std::move(startSettings_);
    runSettingsStep([&settings] { settings->EndUpdate(); });
}

void TMainForm::writeStartSettingsAndBuildPage()
{
    writeStartSettings();
    finishStartSettings();
    buildPendingStartPage();
}

void TMainForm::focusFirstPageField()
{
    if (!Visible())
        return;
    if (TWinControl* first = MainPanel->FindNextControl(nullptr, true, true, false); first && first->CanFocus())
        first->SetFocus();
}

void TMainForm::placeWindow(const typWindowRect& stored)
{
    std::vector<typWindowRect> screens;
    for (const TRect& area : Screen()->MonitorWorkAreas())
        screens.push_back(typWindowRect{area.Left, area.Top, area.Width(), area.Height()});
    const typWindowRect placed = PlaceWindowRect(stored, screens);
    SetBounds(placed.Left, placed.Top, placed.Width, placed.Height);
}

void TMainForm::FormClose(TObject*, TCloseAction&)
{
    finishStartSettings();
    typReopenList reopen;
    if (!Document.FileName.isEmpty())
        reopen.Add(new typReopenEntry{Document.FileName});
    const bool keep = OptionSettings.IsRemain;
    runSettingsStep([keep, &reopen] { SaveReopenState(keep, reopen); });
    AddNameSubjectHistory();
    runSettingsStep([] { InputHistory.Save(); });
    // A minimised or maximised window is remembered by its normal place.
    const TRect normal = NormalBounds();
    const typWindowRect rect{normal.Left, normal.Top, normal.Width(), normal.Height()};
    runSettingsStep([rect] { SaveWindowRect(rect); });
    SelectedFrames.Clear();
}

void TMainForm::FirstTimerTimer(TObject*)
{
    FirstTimer->SetEnabled(false);
    // The dialog stores its own flag. The program's start has it made here, off the road to the
    // first window; a window run without the program's start shows one only if made beforehand.
    if (!FirstMesForm && WelcomeAtStart)
        new TFirstMesForm(this);
    if (FirstMesForm)
        FirstMesForm->ShowModal();
}

void TMainForm::ScrollBoxResize(TObject*)
{
    PlacePage();
}

void TMainForm::UpdateDocKindButtons()
{
    TSpeedButton* const buttons[] = {BillBtn, DeliveredBtn, EstimateBtn};
    for (int kind = 0; kind < 3; ++kind) {
        const bool current = kind == Document.KindIndex;
        buttons[kind]->SetDown(current);
        buttons[kind]->Font()->SetColor(current ? CurrentKindColor : OtherKindColor);
    }
}

void TMainForm::PlacePage()
{
    DummyPanel->SetColor(ScrollBox->Color());
    DummyPanel->SetBounds(MainPanel->Left(), MainPanel->Top() + MainPanel->Height(), 8, 8);
    const int boxWidth = ScrollBox->Width();
    // Children sit in scrolled coordinates: left unscrolled, a page scrolled sideways would show
    // its left edge while the bar still stands to the right.
    const int left = boxWidth > PageWidth + 8 ? (boxWidth - PageWidth) / 2 : 4;
    MainPanel->SetLeft(left - ScrollBox->HorzScrollBar()->Position());
    MainPanel->SetTop(4 - ScrollBox->VertScrollBar()->Position());
}

void TMainForm::OpenStartupDocuments()
{
    if (!startupPath_.isEmpty()) {
        openStartupDocument(startupPath_, false);
    } else {
        bool keep = OptionSettings.IsRemain;
        typReopenList reopen;
        runSettingsStep([&keep, &reopen] { LoadReopenState(keep, reopen); });
        OptionSettings.IsRemain = keep;
        if (keep && reopen.GetCount() > 0) {
            bool opened = false;
            for (std::int32_t i = 0; i < reopen.GetCount(); ++i) {
                if (const typReopenEntry* entry = reopen.GetItem(i))
                    opened = openStartupDocument(entry->Path, opened) || opened;
            }
        } else {
            NewDocument();
        }
    }
    UpdateDocKindButtons();
    runSettingsStep([] { InputHistory.Load(); });
}

bool TMainForm::openStartupDocument(const UnicodeString& path, bool documentOpen)
{
    // A document that cannot be opened stays out of the recent files. Where no document is open
    // yet, the window takes a new one first, as a start without documents does: the empty
    // document of the start has no title, labels, date or tax rate, and an invoice typed on it
    // would print and save without them.
    TFileRefusal refusal;
    if (!LoadDocFile(Document, path, DocDataDefaultsOf(OptionSettings, CompanyInfo[0]), &refusal)) {
        if (!documentOpen)
            NewDocument();
        showOpenFailure(path, refusal);
        return false;
    }
    RebuildPage();
    AddRecentFile(path);
    return true;
}

void TMainForm::NewDocument()
{
    Document.ClearCompos();
    const typDocDataDefaults defaults = DocDataDefaultsOf(OptionSettings, CompanyInfo[0]);
    if (OptionSettings.UseTemplate && !OptionSettings.TemplateFile.isEmpty()) {
        // The template gives the layout only; a missing one leaves the default layout.
        TFileRefusal refusal;
        if (!LoadDocFile(Document, OptionSettings.TemplateFile, defaults, &refusal))
            showOpenFailure(OptionSettings.TemplateFile, refusal);
    }
    Document.FileName.clear();
    Document.FileStamp = TFileStamp();
    Document.BackupHoldsOtherSave = false;
    backupLeftOutFor_.clear();
    Document.ResetAllData();
    LoadDocData(Document, UnicodeString(), defaults);
    RebuildPage();
    Document.Modified = false;
    UpdateCaption();
}

void TMainForm::AddNameSubjectHistory()
{
    for (const char* name : {"NameEdit", "ItemEdit"}) {
        const UnicodeString key = QString::fromLatin1(name);
        if (TControl* control = FindPageControl(key))
            InputHistory.AddEntry(key, GetControlText(control));
    }
}

void TMainForm::UpdateCaption()
{
    const UnicodeString name = Document.FileName.isEmpty() ? QStringLiteral("無題") : QFileInfo(Document.FileName).fileName();
    const UnicodeString title = name + QStringLiteral(" - ") + ProgramTitle;
    SetCaption(title);
    if (Application)
        Application->SetTitle(title);
    const typPaperDef* paper = currentPaper();
    StatusBar->Panels()->Items(0)->SetText(paperText(paper ? paper->DisplayText : UnicodeString()));
    StatusBar->Panels()->Items(1)->SetText(zoomText(currentZoomPercent()));
    StatusBar->Panels()->Items(2)->SetText(Document.Modified ? QStringLiteral("変更") : UnicodeString());
}

void TMainForm::AddRecentFile(const UnicodeString& path)
{
    ::AddRecentFile(RecentFiles, path);
    runSettingsStep([] { SaveRecentFiles(); });
}

void ApplyFontInfo(const typFontInfo& info, TFont* font, bool scale)
{
    if (!font)
        return;
    // The record's look is put together aside and handed over at once: every attribute set on the
    // control's own font makes the control take the font again.
    TFont wanted;
    wanted.SetPixelsPerInch(font->PixelsPerInch());
    wanted.Assign(font);
    wanted.SetName(info.Name);
    int size = info.Size;
    if (scale) {
        size = int(static_cast<long long>(info.Size) * currentZoomPercent() / 100);
    }
    wanted.SetSize(size);
    wanted.SetColor(TColor(info.Color));
    TFontStyles style = wanted.Style();
    auto setStyle = [&style](TFontStyle bit, bool on) {
        if (on)
            style << bit;
        else
            style >> bit;
    };
    setStyle(fsBold, info.Bold);
    setStyle(fsItalic, info.Italic);
    setStyle(fsUnderline, info.Underline);
    wanted.SetStyle(style);
    font->Assign(&wanted);
}

TMainForm* OwningMainForm(const TComponent* component)
{
    for (const TComponent* c = component; c; c = c->Owner()) {
        if (auto* main = dynamic_cast<TMainForm*>(const_cast<TComponent*>(c)))
            return main;
    }
    return nullptr;
}
