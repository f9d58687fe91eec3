#include "ReportOnForm.h"

#include "report/controls/QRPBands.h"
#include "report/core/QRController.h"
#include "report/controls/QRLabelReport.h"
#include "RecordingCanvas.h"
#include "StoredPageTexts.h"

#include "platform/gui/PostedMessages.h"
#include "report/controls/QRDataText.h"
#include "report/expr/QRDataSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A label report in millimetres on A4 (10 mm margins), owned by a form as the program does.
// Zoom 300 keeps the pixel-rounded band widths within a tenth of a millimetre.
struct LabelSheet : ReportOnForm<TQuickLabelReport> {
    TQRLabelSetup* setup = nullptr;

    LabelSheet()
    {
        report->SetZoom(300);
        setup = report->LabelSetup();
    }
    TQRCustomBand* detail() const { return report->Bands()->DetailBand(); }
    // The gap band below each label (nullptr when there is none).
    TQRCustomBand* gap() const { return detail()->ChildBand(); }
};

} // namespace

TEST(LabelSetup, AReportHasItsDetailBandFromTheStartAndReadsItsPageAndBand)
{
    LabelSheet sheet;
    ASSERT_NE(sheet.detail(), nullptr);
    EXPECT_EQ(sheet.detail()->BandType(), rbDetail);
    EXPECT_EQ(sheet.detail()->Owner(), &sheet.form);
    EXPECT_EQ(sheet.detail()->Name(), QStringLiteral("DetailBand1"));

    sheet.report->Page()->SetValue(TQRPageValue::TopMargin, 12.5);
    sheet.report->Page()->SetValue(TQRPageValue::LeftMargin, 7);
    sheet.detail()->Size()->SetValue(TQRBandValue::Length, 35);
    EXPECT_DOUBLE_EQ(double(sheet.setup->TopMargin()), 12.5);
    EXPECT_DOUBLE_EQ(double(sheet.setup->SideMargin()), 7);
    EXPECT_DOUBLE_EQ(double(sheet.setup->LabelHeight()), 35);
    EXPECT_DOUBLE_EQ(double(sheet.setup->VerticalPitch()), 35) << "no gap band yet";
    EXPECT_NEAR(double(sheet.setup->LabelWidth()), 210 - 7 - 10, 0.1) << "the one column between the margins";
    EXPECT_EQ(sheet.setup->NumberAcross(), 1);
    EXPECT_EQ(sheet.setup->NumberDown(), 0);
    EXPECT_EQ(sheet.setup->GetValue(6), 0);
    EXPECT_EQ(sheet.setup->GetValue(-1), 0);
    EXPECT_EQ(sheet.setup->GetInteger(2), 0);

    // Setting through the setup reaches the page.
    sheet.setup->SetTopMargin(15);
    sheet.setup->SetSideMargin(8);
    EXPECT_DOUBLE_EQ(double(sheet.report->Page()->TopMargin()), 15);
    EXPECT_DOUBLE_EQ(double(sheet.report->Page()->LeftMargin()), 8);
    EXPECT_DOUBLE_EQ(double(sheet.report->Page()->RightMargin()), 8);
    sheet.setup->SetNumberAcross(4);
    sheet.setup->SetNumberDown(9);
    sheet.setup->SetValue(7, 99);
    sheet.setup->SetInteger(5, 99);
    EXPECT_EQ(sheet.report->Page()->Columns(), 4);
    EXPECT_EQ(sheet.setup->NumberDown(), 0) << "held nowhere";
}

TEST(LabelSetup, LabelWidthCentresTheColumnsAndHorizontalPitchSpreadsThem)
{
    LabelSheet sheet;
    TQRPage* page = sheet.report->Page();
    sheet.setup->SetNumberAcross(3);
    page->SetValue(TQRPageValue::ColumnSpace, 5);
    sheet.setup->SetLabelWidth(60);
    EXPECT_NEAR(double(page->LeftMargin()), 10, 1e-12);
    EXPECT_NEAR(double(page->RightMargin()), 10, 1e-12);
    EXPECT_NEAR(double(sheet.setup->LabelWidth()), 60, 0.1);
    EXPECT_NEAR(double(sheet.setup->HorizontalPitch()), 65, 0.1);

    sheet.setup->SetLabelWidth(50);
    EXPECT_NEAR(double(page->LeftMargin()), 25, 1e-12);
    EXPECT_NEAR(double(sheet.setup->LabelWidth()), 50, 0.1);

    // The value given to HorizontalPitch is not used: the space between the columns becomes
    // what is left between the side margins.
    page->SetValue(TQRPageValue::LeftMargin, 15);
    page->SetValue(TQRPageValue::RightMargin, 15);
    const Extended width = sheet.setup->LabelWidth();
    sheet.setup->SetHorizontalPitch(1234);
    EXPECT_NEAR(double(page->ColumnSpace()), double((210 - 30 - 3 * width) / 2), 1e-9);
    sheet.setup->SetNumberAcross(1);
    sheet.setup->SetHorizontalPitch(70);
    EXPECT_EQ(page->ColumnSpace(), 0) << "one column has no space between columns";
}

TEST(LabelSetup, PitchAndLabelHeightKeepTheGapBandInStep)
{
    struct Case {
        std::string what;
        std::function<void(TQRLabelSetup*)> act;
        double label;
        double pitch;
        bool gap;
    };
    // Each case starts from labels of 30 mm with no gap band.
    const std::vector<Case> cases = {
        {"a pitch above the label adds the gap", [](TQRLabelSetup* s) { s->SetVerticalPitch(34); }, 30, 34, true},
        {"a pitch equal to the label removes the gap",
         [](TQRLabelSetup* s) {
             s->SetVerticalPitch(34);
             s->SetVerticalPitch(s->LabelHeight());
         },
         30, 30, false},
        {"a pitch below the label shrinks the label, never a gap of negative height",
         [](TQRLabelSetup* s) {
             s->SetVerticalPitch(34);
             s->SetVerticalPitch(25);
         },
         25, 25, false},
        {"a smaller label keeps the pitch",
         [](TQRLabelSetup* s) {
             s->SetVerticalPitch(34);
             s->SetLabelHeight(28);
         },
         28, 34, true},
        {"a label taller than the pitch becomes the pitch",
         [](TQRLabelSetup* s) {
             s->SetVerticalPitch(34);
             s->SetLabelHeight(40);
         },
         40, 40, false},
        {"a label without gap keeps having none", [](TQRLabelSetup* s) { s->SetLabelHeight(22); }, 22, 22, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelSheet sheet;
        sheet.setup->SetLabelHeight(30);
        ASSERT_EQ(sheet.gap(), nullptr);
        c.act(sheet.setup);
        EXPECT_NEAR(double(sheet.setup->LabelHeight()), c.label, 1e-12);
        EXPECT_NEAR(double(sheet.setup->VerticalPitch()), c.pitch, 1e-12);
        EXPECT_EQ(sheet.gap() != nullptr, c.gap);
        if (TQRCustomBand* gap = sheet.gap()) {
            EXPECT_NEAR(double(gap->Size()->Length()), c.pitch - c.label, 1e-12);
            EXPECT_EQ(gap->BandType(), rbChild);
            const auto& bands = sheet.report->BandList();
            ASSERT_EQ(bands.size(), 2u);
            EXPECT_EQ(bands[0], sheet.detail());
            EXPECT_EQ(bands[1], gap) << "the gap follows its label";
        }
    }
}

TEST(LabelSetup, ValuesAreInTheReportsUnitsWhateverUnitABandHolds)
{
    LabelSheet sheet;
    sheet.report->SetUnits(TQRUnit::Inches);
    sheet.setup->SetLabelHeight(1);
    // The gap band is made now, its holder in the default millimetres.
    sheet.setup->SetVerticalPitch(1.5);
    ASSERT_NE(sheet.gap(), nullptr);
    EXPECT_NEAR(double(sheet.setup->VerticalPitch()), 1.5, 1e-12);
    EXPECT_NEAR(double(sheet.gap()->Height()), 0.5 * 96 * 3, 0.5) << "half an inch at zoom 300";
    sheet.setup->SetLabelHeight(1.25);
    EXPECT_NEAR(double(sheet.setup->VerticalPitch()), 1.5, 1e-12);
    EXPECT_NEAR(double(sheet.setup->LabelHeight()), 1.25, 1e-12);
}

// -- Skipping the used labels of a sheet ------------------------------------------------------

namespace {

// A label report on A4 in millimetres (10 mm margins: 277 mm of printable length), owned by a
// form, with its label band.
struct SkipSheet {
    ScopedFakePrinters none;
    TForm form{nullptr};
    TQRPRororavu* report = nullptr;
    TQRBand* label = nullptr;

    explicit SkipSheet(double labelHeight, const char* labelName = "LabelBand")
    {
        SetQRDefaultUnits(TQRUnit::MM);
        report = new TQRPRororavu(&form);
        report->SetParent(&form);
        label = report->CreateBand(rbDetail);
        label->SetName(QString::fromLatin1(labelName));
        label->Size()->SetValue(TQRBandValue::Length, labelHeight);
    }
    // A band named "RowSpace" below each label row.
    TQRChildBand* AddRowSpace(double height)
    {
        label->SetHasChild(true);
        TQRChildBand* space = label->ChildBand();
        space->SetName(QStringLiteral("RowSpace"));
        space->Size()->SetValue(TQRBandValue::Length, height);
        return space;
    }
};

} // namespace

TEST(LabelSkip, SpacersBeforeTheFirstLabelPushItToItsPlaceOnTheSheet)
{
    struct Case {
        std::string what;
        double labelHeight;
        double rowSpace;  // 0: no row spacer
        int firstLabel;
        int pitches;  // spacer 3 in label pitches
        bool secondBreaks, thirdBreaks;  // ForceNewColumn of spacers 2 and 3
    };
    // 277 mm of printable length: labels of 27.7 mm give 10 per column.
    const std::vector<Case> cases = {
        {"the fourth of ten", 27.7, 0, 4, 3, false, false},
        {"the last of the first column", 27.7, 0, 10, 9, false, false},
        {"the first of the second column", 27.7, 0, 11, 0, true, false},
        {"the second of the second column", 27.7, 0, 12, 1, true, false},
        {"the second of the third column", 27.7, 0, 22, 1, true, true},
        {"with a row spacer, (277 + 3) / (25 + 3) = 10 per column", 25, 3, 4, 3, false, false},
        {"with a row spacer, in the second column", 25, 3, 13, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkipSheet sheet(c.labelHeight);
        if (c.rowSpace > 0)
            sheet.AddRowSpace(c.rowSpace);
        const int components = sheet.form.ComponentCount();
        sheet.report->LabelSettings()->SetFirstLabel(c.firstLabel);
        EXPECT_TRUE(sheet.report->PrepareReportPrint());

        auto* group = dynamic_cast<TQRGroup*>(sheet.report->SkipLabelsBand(1));
        auto* second = dynamic_cast<TQRPChildBand*>(sheet.report->SkipLabelsBand(2));
        auto* third = dynamic_cast<TQRPChildBand*>(sheet.report->SkipLabelsBand(3));
        ASSERT_TRUE(group && second && third);
        EXPECT_EQ(sheet.form.ComponentCount(), components + 3) << "owned by the report's owner";
        EXPECT_EQ(group->Parent(), sheet.report);
        EXPECT_EQ(second->ParentBand(), group);
        EXPECT_EQ(third->ParentBand(), second);
        EXPECT_EQ(group->Size()->Length(), 0);
        EXPECT_EQ(second->Size()->Length(), 0);
        EXPECT_NEAR(double(third->Size()->Length()), c.pitches * (c.labelHeight + c.rowSpace), 1e-9);
        EXPECT_FALSE(group->ForceNewColumn());
        EXPECT_EQ(second->ForceNewColumn(), c.secondBreaks);
        EXPECT_EQ(third->ForceNewColumn(), c.thirdBreaks);
        for (TQRCustomBand* spacer : {static_cast<TQRCustomBand*>(group), static_cast<TQRCustomBand*>(second),
                                      static_cast<TQRCustomBand*>(third)})
            EXPECT_TRUE(spacer->TransparentBand());
        // They print before the first label: the group and its children come ahead of the detail.
        const auto& bands = sheet.report->BandList();
        ASSERT_GE(bands.size(), 4u);
        EXPECT_EQ(bands[0], group);
        EXPECT_EQ(bands[1], second);
        EXPECT_EQ(bands[2], third);
        EXPECT_EQ(bands[3], sheet.label);

        sheet.report->DoneReportPrint();
        EXPECT_EQ(sheet.report->SkipLabelsBand(1), nullptr);
        EXPECT_EQ(sheet.report->SkipLabelsBand(3), nullptr);
        EXPECT_EQ(sheet.form.ComponentCount(), components) << "the spacers are freed";
        EXPECT_EQ(sheet.report->BandList().front(), sheet.label);
    }
}

namespace {

// A label report whose bands print without a device: native units, columns and pages counted
// as the report's run counts them.
class SheetRun : public TQRPRororavu {
public:
    using TQRPRororavu::TQRPRororavu;
    void BeginRun()
    {
        SetUnits(TQRUnit::Native);
        FAvailable = false;
        FCurrentY = -1;
        FPagecount = 0;
        FCurrentColumn = Page()->Columns();
    }
    void EndRun()
    {
        SetUnits(TQRUnit::MM);
        FAvailable = true;
    }
    int AvailableSpace() override
    {
        return FCurrentY == -1 ? 0 : QRRound(Page()->Length() - Page()->BottomMargin() - FCurrentY);
    }
    void NewColumn() override
    {
        if (FCurrentColumn >= Page()->Columns()) {
            NewPage(false);
            return;
        }
        ++FCurrentColumn;
        FCurrentY = FColumnTopPosition;
    }
    void NewPage(bool) override
    {
        ++FPagecount;
        FCurrentColumn = 1;
        FCurrentY = QRRound(Page()->TopMargin());
        FColumnTopPosition = FCurrentY;
    }
};

} // namespace

TEST(LabelSkip, TheFirstLabelPrintsAtItsPlaceOnASheetOfThreeColumns)
{
    struct Case {
        int firstLabel;
        int column, row;
    };
    // Ten labels of 27.7 mm fill each column's 277 mm exactly.
    const std::vector<Case> cases = {
        {2, 1, 2}, {4, 1, 4}, {10, 1, 10}, {11, 2, 1}, {12, 2, 2}, {20, 2, 10}, {22, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLabel);
        ScopedFakePrinters none;
        SetQRDefaultUnits(TQRUnit::MM);
        TForm form(nullptr);
        auto* report = new SheetRun(&form);
        report->SetParent(&form);
        report->Page()->SetColumns(3);
        TQRBand* label = report->CreateBand(rbDetail);
        label->SetName(QStringLiteral("LabelBand"));
        label->Size()->SetValue(TQRBandValue::Length, 27.7);
        int page = 0, column = 0, top = 0;
        label->AfterPrint = [&](TQRCustomBand*, bool) {
            page = report->PageCount();
            column = report->CurrentColumn();
            top = report->CurrentY() - 277;
        };
        report->LabelSettings()->SetFirstLabel(c.firstLabel);
        report->PrepareReportPrint();
        report->BeginRun();
        report->PrintBand(report->SkipLabelsBand(1));
        report->PrintBand(label);
        report->EndRun();
        report->DoneReportPrint();
        EXPECT_EQ(page, 1);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(top, 100 + (c.row - 1) * 277);
    }
}

TEST(LabelSkip, LabelsPerColumnRoundHalvesToEven)
{
    // 297 - 43.5 - 43.5 = 210 mm over labels of 20 mm: 10.5 labels, counted as 10, so the
    // eleventh label starts the next column (counted as 11 it would be 10 pitches down).
    SkipSheet sheet(20);
    sheet.report->Page()->SetValue(TQRPageValue::TopMargin, 43.5);
    sheet.report->Page()->SetValue(TQRPageValue::BottomMargin, 43.5);
    sheet.report->LabelSettings()->SetFirstLabel(11);
    sheet.report->PrepareReportPrint();
    ASSERT_NE(sheet.report->SkipLabelsBand(3), nullptr);
    EXPECT_EQ(sheet.report->SkipLabelsBand(3)->Height(), 0);
    EXPECT_TRUE(sheet.report->SkipLabelsBand(2)->ForceNewColumn());
}

TEST(LabelSkip, NoSpacersWithoutALabelToSkipOrALabelBandThatCanBeCounted)
{
    struct Case {
        std::string what;
        const char* labelName;
        double labelHeight;
        int firstLabel;
        bool spacers;
    };
    const std::vector<Case> cases = {
        {"the first label", "LabelBand", 27.7, 1, false},
        {"no first label set", "LabelBand", 27.7, 0, false},
        {"a band named DetailBand serves when there is no LabelBand", "DetailBand", 27.7, 3, true},
        {"no band of either name", "Labels", 27.7, 3, false},
        // Labels per column would be a division by zero.
        {"a label band of height 0", "LabelBand", 0, 3, false},
        // Round(277 / 600) = 0 labels per column: skipping by repeated subtraction would never end.
        {"a label band taller than twice the page", "LabelBand", 600, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkipSheet sheet(c.labelHeight, c.labelName);
        const size_t bands = sheet.report->BandList().size();
        sheet.report->LabelSettings()->SetFirstLabel(c.firstLabel);
        bool result = false;
        EXPECT_NO_THROW(result = sheet.report->PrepareReportPrint());
        EXPECT_TRUE(result);
        EXPECT_TRUE(sheet.report->Prepared());
        EXPECT_EQ(sheet.report->SkipLabelsBand(1) != nullptr, c.spacers);
        EXPECT_EQ(sheet.report->BandList().size(), bands + (c.spacers ? 3 : 0));
        sheet.report->DoneReportPrint();
        EXPECT_FALSE(sheet.report->Prepared());
        EXPECT_EQ(sheet.report->BandList().size(), bands);
    }
}

TEST(LabelSkip, PreparingTwiceKeepsOneSetOfSpacersAndDoneClearsTheRunState)
{
    SkipSheet sheet(27.7);
    sheet.report->LabelSettings()->SetFirstLabel(5);
    const int components = sheet.form.ComponentCount();
    sheet.report->PrepareReportPrint();
    TQRCustomBand* spacer = sheet.report->SkipLabelsBand(3);
    sheet.report->LabelSettings()->SetFirstLabel(8);
    EXPECT_TRUE(sheet.report->PrepareReportPrint());
    EXPECT_EQ(sheet.report->SkipLabelsBand(3), spacer);
    EXPECT_EQ(sheet.form.ComponentCount(), components + 3);

    sheet.report->DetailBand = sheet.label;
    sheet.report->TotalPageCount = 7;
    sheet.report->DoneReportPrint();
    EXPECT_EQ(sheet.report->DetailBand, nullptr);
    EXPECT_EQ(sheet.report->TotalPageCount, 0);
    // A second Done has nothing left to do; a new prepare takes the new first label.
    sheet.report->DoneReportPrint();
    EXPECT_EQ(sheet.form.ComponentCount(), components);
    sheet.report->PrepareReportPrint();
    ASSERT_NE(sheet.report->SkipLabelsBand(3), nullptr);
    EXPECT_NEAR(double(sheet.report->SkipLabelsBand(3)->Size()->Length()), 7 * 27.7, 1e-9);
    sheet.report->DoneReportPrint();
}

TEST(LabelSkip, ASpacerFreedByItsOwnerIsNotFreedAgain)
{
    SkipSheet sheet(27.7);
    sheet.report->LabelSettings()->SetFirstLabel(3);
    sheet.report->PrepareReportPrint();
    delete sheet.report->SkipLabelsBand(2);
    EXPECT_EQ(sheet.report->SkipLabelsBand(2), nullptr);
    sheet.report->DoneReportPrint();
    EXPECT_EQ(sheet.report->BandList().size(), 1u);
}

TEST(LabelSkip, AnAutomaticPrepareHidesTheBandsUntilDone)
{
    for (const bool hiddenBefore : {false, true}) {
        SCOPED_TRACE(hiddenBefore);
        SkipSheet sheet(27.7);
        sheet.report->SetHideBands(hiddenBefore);
        sheet.report->SetPrepareAutomatically(true);
        sheet.report->PrepareReportPrint();
        EXPECT_TRUE(sheet.report->HideBands());
        sheet.report->DoneReportPrint();
        EXPECT_EQ(sheet.report->HideBands(), hiddenBefore);
    }
    SkipSheet manual(27.7);
    manual.report->PrepareReportPrint();
    EXPECT_FALSE(manual.report->HideBands()) << "without the automatic prepare the bands stay";
    manual.report->DoneReportPrint();
}


TEST(LabelSkip, EntryPointsRunWithTheSpacersAndTakeThemAwayAfter)
{
    SkipSheet sheet(27.7);
    sheet.report->ShowProgress = false;
    sheet.report->Page()->SetColumns(3);
    sheet.report->LabelSettings()->SetFirstLabel(12);
    sheet.report->SetPrepareAutomatically(true);
    int records = 25;
    std::vector<int> columns;
    sheet.label->BeforePrint = [&](TQRCustomBand*, bool&) { columns.push_back(sheet.report->CurrentColumn()); };
    sheet.report->OnNeedData = [&](TObject*, bool& more) { more = records-- > 0; };
    // Each run, the automatic one included, starts the records afresh.
    sheet.report->BeforePrint = [&](TCustomRororAvu*, bool&) {
        records = 25;
        columns.clear();
    };
    const int components = sheet.form.ComponentCount();

    // Prepare keeps the spacers with the prepared pages; the automatic prepare counted them.
    sheet.report->Prepare();
    EXPECT_NE(sheet.report->SkipLabelsBand(1), nullptr);
    EXPECT_EQ(sheet.report->TotalPageCount, sheet.report->QRPrinter()->PageCount());
    sheet.report->DoneReportPrint();

    // An export runs with them and takes them away.
    RecordingFilter filter;
    sheet.report->ExportToFilter(&filter);
    EXPECT_EQ(sheet.report->SkipLabelsBand(1), nullptr);
    EXPECT_EQ(sheet.form.ComponentCount(), components);
    EXPECT_EQ(sheet.report->TotalPageCount, 0);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), 2) << "label 12 is the second of the second column";
}

TEST(LabelSheetCount, EveryPageShowsTheCountOfItsOwnRunAndTheCountLeavesThePagesHeld)
{
    SkipSheet sheet(20);
    sheet.report->SetName(QStringLiteral("Sheetloom"));
    sheet.report->ShowProgress = false;
    sheet.report->SetPrepareAutomatically(true);
    TQRMemDataSet data(QStringLiteral("Items"), &sheet.form);
    data.AddField(QStringLiteral("Note"), fcWideString);
    sheet.report->SetDataSet(&data);
    // A note that wraps stretches its label: the count must see the band grow as the pages do.
    auto* note = new TQRDBText(&sheet.form);
    note->SetParent(sheet.label);
    note->SetAutoSize(false);
    note->Size()->SetValue(TQRSizeValue::Left, 0);
    note->Size()->SetValue(TQRSizeValue::Width, 40);
    note->Size()->SetValue(TQRSizeValue::Height, 5);
    note->SetDataSet(&data);
    note->SetDataField(QStringLiteral("Note"));
    note->SetWordWrap(true);
    note->SetAutoStretch(true);
    TQRBand* footer = sheet.report->CreateBand(rbPageFooter);
    footer->Size()->SetValue(TQRBandValue::Length, 10);
    auto* count = new TQRExpr(&sheet.form);
    count->SetParent(footer);
    count->Size()->SetValue(TQRSizeValue::Width, 60);
    count->SetExpression(QStringLiteral("'p ' + PAGENUMBER + ' / ' + PAGECOUNT"));
    const auto expected = [](int pages) {
        QStringList texts;
        for (int n = 1; n <= pages; ++n)
            texts << QStringLiteral("p %1 / %2").arg(n).arg(pages);
        return texts.join(u'|').toStdString();
    };
    const auto footers = [](const QStringList& words) {
        return words.filter(QRegularExpression(QStringLiteral("^p \\d+ / \\d+$"))).join(u'|').toStdString();
    };
    const auto addRecords = [&data](int n, const QString& text) {
        for (int i = 0; i < n; ++i)
            data.AppendRecord({text});
    };

    addRecords(20, QStringLiteral("short"));
    sheet.report->Prepare();
    EXPECT_EQ(footers(Words(PageTexts(sheet.report))), expected(2)) << "13 labels of 20 mm to a page";
    sheet.report->DoneReportPrint();

    // Data added between two runs: the next count sees it, wrapped notes stretching their labels.
    addRecords(20, QStringLiteral("a note long enough to wrap onto several lines of its label, "
                                  "and so to push the labels after it down the sheet; ")
                       .repeated(3));
    sheet.report->Prepare();
    TQRPrinter* prepared = sheet.report->QRPrinter();
    const int pages = prepared->PageCount();
    EXPECT_GT(pages, 4) << "unstretched, 40 labels of 20 mm would fill 4 pages";
    EXPECT_EQ(sheet.report->TotalPageCount, pages);
    const QStringList preparedTexts = PageTexts(sheet.report);
    EXPECT_EQ(footers(Words(preparedTexts)), expected(pages));
    sheet.report->DoneReportPrint();

    // An export counts afresh and gets the same figure; the pages the report held stay with it.
    RecordingFilter filter;
    sheet.report->ExportToFilter(&filter);
    QStringList exported;
    for (const QString& entry : filter.log.filter(QStringLiteral("text ")))
        exported << entry.section(u' ', 2);
    EXPECT_EQ(footers(exported), expected(pages));
    EXPECT_EQ(sheet.report->QRPrinter(), prepared);
    EXPECT_TRUE(PageTexts(sheet.report) == preparedTexts);
}

// The list of data texts and expressions the run benchmark exports: a page header, a group
// caption per 100 records, five data texts a record, COUNT and SUM of each group, "N / M ページ"
// in the footer; here also texts the count must still format: a note that stretches its record
// on every seventh one, a centred caption that sizes itself, a framed right-aligned sum.
struct ExpressionSheet {
    ScopedFakePrinters none;
    TForm form{nullptr};
    TQRPRororavu* sheet = nullptr;
    TQRMemDataSet data{QStringLiteral("Items"), &form};
    std::vector<TQRCustomLabel*> texts;

    explicit ExpressionSheet(int records)
    {
        SetQRDefaultUnits(TQRUnit::MM);
        sheet = new TQRPRororavu(&form);
        sheet->SetName(QStringLiteral("Sheetloom"));
        sheet->SetParent(&form);
        sheet->ShowProgress = false;
        sheet->SetPrepareAutomatically(true);
        for (const char* field : {"Code", "Name", "Quantity", "Price", "Group", "Note"})
            data.AddField(QString::fromLatin1(field), *field == 'N' ? fcWideString : fcInteger);
        const QString note = QStringLiteral("備考が長いので二行目、三行目へと折り返して明細の帯を伸ばします。").repeated(3);
        for (int n = 0; n < records; ++n)
            data.AppendRecord({n + 1, QStringLiteral("品目 %1").arg(n + 1), n % 17 + 1, (n % 250) * 10, n / 100,
                               n % 7 == 0 ? note : QString()});
        sheet->SetDataSet(&data);

        TQRBand* header = band(rbPageHeader, 8);
        text<TQRLabel>(header, 0)->SetCaption(QStringLiteral("品目一覧"));
        auto* group = new TQRGroup(&form);
        group->SetParent(sheet);
        group->SetExpression(QStringLiteral("Group"));
        group->Size()->SetValue(TQRBandValue::Length, 6);
        expression(group, 0, "'グループ ' + STR(Group)");
        TQRCustomLabel* centred = expression(group, 80, "'第' + STR(Group * Group * 7) + '群'");
        centred->SetAlignment(taCenter);
        TQRBand* detail = band(rbDetail, 5);
        int left = 0;
        for (const char* field : {"Code", "Name", "Quantity", "Price", "Group"}) {
            auto* t = text<TQRDBText>(detail, left);
            t->SetDataSet(&data);
            t->SetDataField(QString::fromLatin1(field));
            left += 30;
        }
        auto* stretching = text<TQRDBText>(detail, left);
        stretching->SetDataSet(&data);
        stretching->SetDataField(QStringLiteral("Note"));
        stretching->SetAutoSize(false);
        stretching->Size()->SetValue(TQRSizeValue::Width, 40);
        stretching->Size()->SetValue(TQRSizeValue::Height, 4);
        stretching->SetWordWrap(true);
        stretching->SetWrapStyle(BreakAnywhere);
        stretching->SetAutoStretch(true);
        TQRBand* groupFooter = band(rbGroupFooter, 6);
        expression(groupFooter, 0, "'件数 ' + STR(COUNT)")->SetResetAfterPrint(true);
        auto* sum = expression(groupFooter, 100, "SUM(Price)");
        sum->SetResetAfterPrint(true);
        sum->SetMask(QStringLiteral("#,##0"));
        sum->SetAlignment(taRightJustify);
        sum->Frame()->SetDrawLeft(true);
        sum->Frame()->SetDrawBottom(true);
        group->SetFooterBand(groupFooter);
        expression(band(rbPageFooter, 8), 90, "STR(PAGENUMBER) + ' / ' + STR(PAGECOUNT) + ' ページ'");
    }
    TQRBand* band(TQRBandType type, double length)
    {
        TQRBand* b = sheet->CreateBand(type);
        b->Size()->SetValue(TQRBandValue::Length, length);
        return b;
    }
    template <class T>
    T* text(TQRCustomBand* band, double left)
    {
        auto* t = new T(&form);
        t->SetParent(band);
        t->Size()->SetValue(TQRSizeValue::Left, left);
        t->Size()->SetValue(TQRSizeValue::Top, 1);
        texts.push_back(t);
        return t;
    }
    TQRExpr* expression(TQRCustomBand* band, double left, const char* source)
    {
        auto* e = text<TQRExpr>(band, left);
        e->SetExpression(QString::fromUtf8(source));
        return e;
    }
    // Exports through a filter that logs every text with its place; the count ahead found
    // *counted pages.
    QStringList exported(int* counted)
    {
        RecordingFilter filter;
        sheet->PrepareReportPrint();
        *counted = sheet->TotalPageCount;
        sheet->ExportToFilter(&filter);
        sheet->DoneReportPrint();
        return filter.log;
    }
};

// The count ahead passes over the texts that cannot move a page break; a print handler on every
// text makes it format and measure them all, as it did before. Both give the count of the pages
// the export makes, and the export after them is the same, text for text and place for place.
TEST(LabelSheetCount, TheCountThatPassesOverTextsGivesTheSamePagesAsOneThatFormatsThemAll)
{
    // A sheet of its own each time: a centred text that sizes itself starts each run where the
    // last one left it, and PAGECOUNT reads the first sheet of the name it finds.
    const auto exported = [](bool handlers, int* counted) {
        ExpressionSheet list(1000);
        if (handlers) {
            for (TQRCustomLabel* text : list.texts)
                text->OnPrint = [](TObject*, UnicodeString&) {};
        }
        return list.exported(counted);
    };
    int counted = 0;
    const QStringList passing = exported(false, &counted);
    const QStringList footers = passing.filter(QRegularExpression(QStringLiteral(" \\d+ / \\d+ ページ$")));
    ASSERT_GT(footers.size(), 20) << "a thousand records, a seventh of them stretched";
    EXPECT_EQ(counted, footers.size());
    EXPECT_TRUE(footers.last().endsWith(QStringLiteral("%1 / %1 ページ").arg(counted)));
    EXPECT_EQ(passing.filter(QStringLiteral("NewPage")).size(), counted);

    int countedInFull = 0;
    const QStringList formatting = exported(true, &countedInFull);
    EXPECT_EQ(countedInFull, counted);
    EXPECT_TRUE(formatting == passing);
}

TEST(LabelSkip, ABackgroundRunKeepsTheSpacersUntilItEnds)
{
    SkipSheet sheet(27.7);
    const ScopedFakePrinters office({OfficePrinter(300)});
    sheet.report->PrinterSettings()->FUseStandardPrinter = true;
    sheet.report->LabelSettings()->SetFirstLabel(3);
    int records = 40;
    sheet.report->OnNeedData = [&](TObject*, bool& more) { more = records-- > 0; };
    const int components = sheet.form.ComponentCount();
    sheet.report->PrintBackground();
    // As long as the run takes: the test limit ends one that never does.
    while (sheet.report->WorkerRunning() || sheet.report->SkipLabelsBand(1))
        ProcessPendingMessages();
    EXPECT_EQ(sheet.report->SkipLabelsBand(1), nullptr) << "taken away once the worker ended";
    EXPECT_EQ(sheet.form.ComponentCount(), components);
    const auto& jobs = ScopedFakePrinters::Of(Printer())->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].ended);
}
