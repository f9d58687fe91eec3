// Times a list report prepared into stored pages: 10,000 records made from the record number, a
// detail band of five text fields, a group header and footer every 100 records, page header and
// footer with page numbers. Prints page count, time, peak resident memory and spill-file size.
// Target: under 200 ms; the 10,000-record run raises the peak by less than 4 MB over a 1,000-record run.
// Then the same list written through the engine's PDF filter: its median time (target under 185
// ms, 30 % below the 265 ms it took while every text was kept until the end), the part of it the
// filter's Finish takes, and the process's peak resident memory after it (target under 80 MB).
// Then the list as a sheet that counts its pages ahead, its footer showing "N / M ページ", through
// the same filter: what the count adds to the export (target: under a quarter of the export
// without it). Last the same records as a list of the engine's own data texts and expressions
// (a group caption, COUNT and SUM subtotals that restart per group, "N / M ページ" in the footer),
// through the filter with and without the count ahead, the count's share printed (target: under a
// quarter of the export without it, as for the list above), and the page count the count found
// beside the pages the export made.
#include "BenchSupport.h"

#include "platform/graphics/FontSetup.h"
#include "platform/gui/Forms.h"
#include "platform/print/FakePrinterBackend.h"
#include "report/controls/QRDataText.h"
#include "report/controls/QRLabelReport.h"
#include "report/core/QRController.h"
#include "report/core/QREngine.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPageList.h"
#include "report/device/QRPrinter.h"
#include "report/export/pdf/QRPDFFilter.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Peak resident memory of the process, in kilobytes.
long peakResidentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Records made from their number: nothing is stored, so memory shows what the run keeps.
class NumberedRecords : public TDataSet {
public:
    explicit NumberedRecords(int count) : count_(count)
    {
        SetName(QStringLiteral("Items"));
        for (int i = 0; i < 5; ++i)
            fields_.emplace_back(this, i);
    }
    int FieldCount() const override { return 5; }
    TField* Fields(int index) const override { return const_cast<Field*>(&fields_[size_t(index)]); }
    void First() override { current_ = 0; }
    void Next() override { current_ = std::min(current_ + 1, count_); }
    void Prior() override { current_ = std::max(current_ - 1, 0); }
    void Last() override { current_ = count_ - 1; }
    bool Eof() const override { return current_ >= count_; }
    int RecordCount() const override { return count_; }

private:
    // Code, name, quantity, price and group of the current record.
    class Field : public TField {
    public:
        Field(const NumberedRecords* records, int index) : records_(records), index_(index) {}
        UnicodeString FieldName() const override
        {
            static const char* names[] = {"Code", "Name", "Quantity", "Price", "Group"};
            return QString::fromLatin1(names[index_]);
        }
        TQRFieldClass FieldClass() const override { return index_ == 1 ? fcWideString : fcInteger; }
        bool IsNull() const override { return false; }
        UnicodeString AsString() const override
        {
            return index_ == 1 ? QStringLiteral("品目 %1").arg(records_->current_ + 1) : QString::number(AsInteger());
        }
        AnsiString AsAnsiString() const override { return AsString().toLatin1(); }
        long long AsInteger() const override
        {
            const int n = records_->current_;
            switch (index_) {
            case 0: return n + 1;
            case 2: return n % 17 + 1;
            case 3: return (n % 250) * 10;
            case 4: return n / 100;
            default: return 0;
            }
        }
        double AsFloat() const override { return double(AsInteger()); }
        bool AsBoolean() const override { return AsInteger() != 0; }

    private:
        const NumberedRecords* records_;
        int index_;
    };
    int count_;
    int current_ = 0;
    std::vector<Field> fields_;
};

// A text drawn at its place in the band: the text a function gives for the current record,
// handed to the export filter as a label hands it when the run exports, and drawn, as a label
// draws, on the final pass only.
class BenchText : public TQRPrintable {
public:
    BenchText(TComponent* owner, std::function<QString()> text) : TQRPrintable(owner), text_(std::move(text)) {}
    void Print(int OfsX, int OfsY) override
    {
        TCustomRororAvu* report = ParentReport();
        const Extended x = OfsX + Size()->Left();
        const Extended y = OfsY + Size()->Top();
        if (report->Exporting() && report->ExportFilter()) {
            report->ExportFilter()->TextOut(x, y, Font(), Color(), taLeftJustify, text_());
            return;
        }
        if (!report->FinalPass())
            return;
        TQRPrinter* device = report->QRPrinter();
        TCanvas* canvas = device->GetCanvas();
        canvas->SetFont(Font());
        canvas->TextOut(device->XPos(x), device->YPos(y), text_());
    }

private:
    std::function<QString()> text_;
};

// The engine's PDF filter, timing its write-out at Finish: the document assembled and written.
class TimedPdfFilter : public TQRPDFDocumentFilter {
public:
    using TQRPDFDocumentFilter::TQRPDFDocumentFilter;
    void Finish() override
    {
        const auto start = std::chrono::steady_clock::now();
        TQRPDFDocumentFilter::Finish();
        finishMs = msSince(start);
    }
    double finishMs = 0;
};

struct RunFigures {
    int pages = 0;
    double ms = 0;
    double finishMs = 0;  // of ms, the PDF filter's Finish
    // The count ahead of the run, part of `ms`.
    double countMs = 0;
    std::int64_t spillBytes = 0;
    bool spilled = false;
};

// Runs the list into stored pages, or through the engine's PDF filter into `pdfPath` when one is
// given. With `countPages` the list is a sheet that counts its pages ahead of the run and shows
// "N / M ページ" in its footer.
RunFigures runList(int records, const QString& pdfPath = QString(), bool countPages = false)
{
    TForm form(nullptr);
    TQRPRororavu* sheet = countPages ? new TQRPRororavu(&form) : nullptr;
    TRororAvu* report = sheet ? sheet : new TRororAvu(&form);
    if (sheet) {
        sheet->SetName(QStringLiteral("Sheetloom"));
        sheet->SetPrepareAutomatically(true);
    }
    report->SetParent(&form);
    report->SetUnits(TQRUnit::MM);
    report->ShowProgress = false;
    auto data = std::make_unique<NumberedRecords>(records);
    report->SetDataSet(data.get());

    auto text = [&](TQRCustomBand* band, double left, std::function<QString()> value) {
        auto* t = new BenchText(&form, std::move(value));
        t->SetParent(band);
        t->Size()->SetValue(TQRSizeValue::Left, left);
        t->Size()->SetValue(TQRSizeValue::Top, 1);
        t->Size()->SetValue(TQRSizeValue::Width, 30);
        t->Size()->SetValue(TQRSizeValue::Height, 4);
    };
    auto field = [&](int index) { return [&data, index] { return data->Fields(index)->AsString(); }; };
    auto pageNumber = [report] { return QStringLiteral("%1 ページ").arg(report->PageCount()); };

    TQRBand* header = report->CreateBand(rbPageHeader);
    header->Size()->SetValue(TQRBandValue::Length, 8);
    text(header, 150, pageNumber);
    auto* group = new TQRGroup(&form);
    group->SetParent(report);
    group->SetExpression(QStringLiteral("Group"));
    group->Size()->SetValue(TQRBandValue::Length, 6);
    text(group, 0, field(4));
    TQRBand* detail = report->CreateBand(rbDetail);
    detail->Size()->SetValue(TQRBandValue::Length, 5);
    for (int i = 0; i < 5; ++i)
        text(detail, i * 36, field(i));
    TQRBand* groupFooter = report->CreateBand(rbGroupFooter);
    groupFooter->Size()->SetValue(TQRBandValue::Length, 6);
    text(groupFooter, 0, field(4));
    group->SetFooterBand(groupFooter);
    TQRBand* footer = report->CreateBand(rbPageFooter);
    footer->Size()->SetValue(TQRBandValue::Length, 8);
    if (sheet)
        text(footer, 90, [sheet] { return QStringLiteral("%1 / %2 ページ").arg(sheet->PageCount()).arg(sheet->TotalPageCount); });
    else
        text(footer, 90, pageNumber);

    RunFigures f;
    if (!pdfPath.isEmpty()) {
        TimedPdfFilter filter(pdfPath);
        const auto start = std::chrono::steady_clock::now();
        if (sheet) {
            sheet->PrepareReportPrint();  // the export then runs with this count
            f.countMs = msSince(start);
        }
        report->ExportToFilter(&filter);
        f.ms = msSince(start);
        f.finishMs = filter.finishMs;
        f.pages = report->PageCount();
        f.spillBytes = QFileInfo(pdfPath).size();
        return f;
    }
    const auto start = std::chrono::steady_clock::now();
    report->Prepare();
    f.ms = msSince(start);
    TQRPrinter* device = report->QRPrinter();
    f.pages = device->PageCount();
    f.spillBytes = device->PageList()->Stream()->Size();
    f.spilled = !device->PageList()->Stream()->InMemory();
    return f;
}

// The same records as a list of data texts and expressions: a page header, a group caption
// ("グループ n"), five data texts a record, COUNT and SUM of the group in its footer and
// "N / M ページ" in the page footer. Written through the PDF filter into `pdfPath`; with
// `countPages` the sheet counts its pages ahead of the export. The figures' pages are the
// export's; `countedPages` gets the count's.
RunFigures runExpressionList(int records, const QString& pdfPath, bool countPages, int* countedPages = nullptr)
{
    TForm form(nullptr);
    auto* sheet = new TQRPRororavu(&form);
    sheet->SetName(QStringLiteral("Sheetloom"));
    sheet->SetPrepareAutomatically(countPages);
    sheet->SetParent(&form);
    sheet->SetUnits(TQRUnit::MM);
    sheet->ShowProgress = false;
    auto data = std::make_unique<NumberedRecords>(records);
    sheet->SetDataSet(data.get());

    auto place = [&](TQRCustomLabel* control, TQRCustomBand* band, double left) {
        control->SetParent(band);
        control->Size()->SetValue(TQRSizeValue::Left, left);
        control->Size()->SetValue(TQRSizeValue::Top, 1);
    };
    auto expression = [&](TQRCustomBand* band, double left, const char* text, bool perGroup = false) {
        auto* e = new TQRExpr(&form);
        place(e, band, left);
        e->SetExpression(QString::fromUtf8(text));
        e->SetResetAfterPrint(perGroup);
        return e;
    };

    TQRBand* header = sheet->CreateBand(rbPageHeader);
    header->Size()->SetValue(TQRBandValue::Length, 8);
    auto* title = new TQRLabel(&form);
    place(title, header, 0);
    title->SetCaption(QStringLiteral("品目一覧"));
    auto* group = new TQRGroup(&form);
    group->SetParent(sheet);
    group->SetExpression(QStringLiteral("Group"));
    group->Size()->SetValue(TQRBandValue::Length, 6);
    expression(group, 0, "'グループ ' + STR(Group)");
    TQRBand* detail = sheet->CreateBand(rbDetail);
    detail->Size()->SetValue(TQRBandValue::Length, 5);
    static const char* const fields[] = {"Code", "Name", "Quantity", "Price", "Group"};
    for (int i = 0; i < 5; ++i) {
        auto* t = new TQRDBText(&form);
        place(t, detail, i * 36);
        t->SetDataSet(data.get());
        t->SetDataField(QString::fromLatin1(fields[i]));
    }
    TQRBand* groupFooter = sheet->CreateBand(rbGroupFooter);
    groupFooter->Size()->SetValue(TQRBandValue::Length, 6);
    expression(groupFooter, 0, "'件数 ' + STR(COUNT)", true);
    expression(groupFooter, 72, "SUM(Price)", true)->SetMask(QStringLiteral("#,##0"));
    group->SetFooterBand(groupFooter);
    TQRBand* footer = sheet->CreateBand(rbPageFooter);
    footer->Size()->SetValue(TQRBandValue::Length, 8);
    expression(footer, 90, "STR(PAGENUMBER) + ' / ' + STR(PAGECOUNT) + ' ページ'");

    RunFigures f;
    TimedPdfFilter filter(pdfPath);
    const auto start = std::chrono::steady_clock::now();
    if (countPages) {
        sheet->PrepareReportPrint();  // the export then runs with this count
        f.countMs = msSince(start);
        if (countedPages)
            *countedPages = sheet->TotalPageCount;
    }
    sheet->ExportToFilter(&filter);
    f.ms = msSince(start);
    f.finishMs = filter.finishMs;
    f.pages = sheet->PageCount();
    f.spillBytes = QFileInfo(pdfPath).size();
    return f;
}

// Median of `runs` runs of the expression list: its figures, and the median count time.
struct ExpressionFigures {
    RunFigures last;
    double medianMs = 0;
    double medianCountMs = 0;
    int countedPages = -1;
};

ExpressionFigures timeExpressionList(const QString& pdfPath, bool countPages, int runs = 5)
{
    ExpressionFigures e;
    std::vector<double> ms, countMs;
    for (int i = 0; i < runs; ++i) {
        e.last = runExpressionList(10000, pdfPath, countPages, &e.countedPages);
        ms.push_back(e.last.ms);
        countMs.push_back(e.last.countMs);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(countMs.begin(), countMs.end());
    e.medianMs = ms[ms.size() / 2];
    e.medianCountMs = countMs[countMs.size() / 2];
    return e;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv, [] {
        SetPrinterBackendFactory([] { return std::make_unique<TFakePrinterBackend>(); });
    });

    runList(1000);  // warm caches
    const long peakSmall = peakResidentKB();
    RunFigures best;
    best.ms = 1e9;
    for (int i = 0; i < 5; ++i) {
        const RunFigures f = runList(10000);
        if (f.ms < best.ms)
            best = f;
    }
    const long peakLarge = peakResidentKB();
    const double raisedMB = (peakLarge - peakSmall) / 1024.0;
    std::printf("10,000 records, group every 100, page header and footer: %d pages in %.1f ms (target under 200 ms: "
                "%s)\n",
                best.pages, best.ms, best.ms < 200 ? "met" : "missed");
    std::printf("peak resident %.1f MB after 1,000 records, %.1f MB after 10,000: raised by %.2f MB (target under 4 MB: "
                "%s); stored pages %.1f MB %s\n",
                peakSmall / 1024.0, peakLarge / 1024.0, raisedMB, raisedMB < 4 ? "met" : "missed",
                best.spillBytes / 1048576.0, best.spilled ? "in the spill file" : "in memory");

    QTemporaryDir dir;
    const QString pdfPath = dir.filePath(QStringLiteral("list.pdf"));
    runList(1000, pdfPath);  // warm the filter's fonts
    std::vector<double> pdfMs;
    std::vector<double> finishMs;
    RunFigures pdf;
    for (int i = 0; i < 5; ++i) {
        pdf = runList(10000, pdfPath);
        pdfMs.push_back(pdf.ms);
        finishMs.push_back(pdf.finishMs);
    }
    std::sort(pdfMs.begin(), pdfMs.end());
    std::sort(finishMs.begin(), finishMs.end());
    const double pdfMedian = pdfMs[pdfMs.size() / 2];
    const double peakPdfMB = peakResidentKB() / 1024.0;
    std::printf("the same list through the engine's PDF filter: %d pages, %.1f MB, median %.1f ms of 5 (target under 185 "
                "ms: %s)\n",
                pdf.pages, pdf.spillBytes / 1048576.0, pdfMedian, pdfMedian < 185 ? "met" : "missed");
    std::printf("of it, the filter's write-out at Finish (the document assembled and written): median %.1f ms (no "
                "target)\n",
                finishMs[finishMs.size() / 2]);
    std::printf("peak resident after the PDF runs %.1f MB (target under 80 MB: %s)\n", peakPdfMB,
                peakPdfMB < 80 ? "met" : "missed");

    runList(1000, pdfPath, true);
    std::vector<double> countedMs, countMs;
    RunFigures counted;
    for (int i = 0; i < 5; ++i) {
        counted = runList(10000, pdfPath, true);
        countedMs.push_back(counted.ms);
        countMs.push_back(counted.countMs);
    }
    std::sort(countedMs.begin(), countedMs.end());
    std::sort(countMs.begin(), countMs.end());
    const double countMedian = countMs[countMs.size() / 2];
    const double countShare = countMedian / pdfMedian;
    std::printf("the same list counting its pages ahead (\"N / M ページ\") through the PDF filter: %d pages, median %.1f "
                "ms of 5, of which the count %.1f ms: %.0f %% of the export without it (target under 25 %%: %s)\n",
                counted.pages, countedMs[countedMs.size() / 2], countMedian, countShare * 100,
                countShare < 0.25 ? "met" : "missed");

    runExpressionList(1000, pdfPath, true);
    const ExpressionFigures plain = timeExpressionList(pdfPath, false);
    const ExpressionFigures ahead = timeExpressionList(pdfPath, true);
    const double expressionShare = ahead.medianCountMs / plain.medianMs;
    std::printf("the same records as data texts and expressions (group caption, COUNT/SUM subtotals, \"N / M ページ\") "
                "through the PDF filter: %d pages, median %.1f ms of 5; counting its pages ahead (%d counted) median "
                "%.1f ms, of which the count %.1f ms: %.0f %% of the export without it (target under 25 %%: %s)\n",
                plain.last.pages, plain.medianMs, ahead.countedPages, ahead.medianMs, ahead.medianCountMs,
                expressionShare * 100, expressionShare < 0.25 ? "met" : "missed");
    return 0;
}
