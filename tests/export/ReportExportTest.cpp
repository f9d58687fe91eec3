// Whole report runs into the filters: a title and detail records exported by the engine's own
// calls, the spreadsheet laid out as one streaming page, each file read back independently.
#include "ExportRun.h"

#include "tests/report/FakePrinters.h"

#include "report/export/QRExportSettings.h"
#include "report/export/text/QRAsciiExportFilter.h"
#include "report/export/text/QRCommaSeparatedFilter.h"
#include "report/export/text/QRRTFExportFilter.h"
#include "report/export/text/QRWMFExportFilter.h"
#include "report/export/text/QRXLSFilter.h"

#include "report/controls/QRLabel.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"

#include "platform/gui/Forms.h"
#include "platform/graphics/WmfWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A report on a hidden form: a title and a detail band of three labels, filled from a list of
// records as the report asks for data.
struct InvoiceReport {
    // Declared ahead of the form, so it is constructed before it and destroyed after it.
    ScopedFakePrinters none;
    TForm form{nullptr};
    TRororAvu* report = new TRororAvu(&form);
    std::vector<QStringList> records;
    TQRLabel* cells[3] = {};
    // Index of the record the next OnNeedData call hands out; it equals records.size() once a run
    // has read them all.
    size_t next = 0;

    InvoiceReport()
    {
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
        report->ShowProgress = false;
        TQRBand* title = band(rbTitle, 12);
        label(title, 20, 60)->SetCaption(QString::fromUtf16(u"御請求書"));
        TQRBand* detail = band(rbDetail, 8);
        // Left edges in mm. With a width of 40 the cells span 20-60, 90-130 and 150-190 without
        // overlapping, and the title, also at 20, falls into the first column.
        const Extended lefts[] = {20, 90, 150};
        for (int i = 0; i < 3; ++i)
            cells[i] = label(detail, lefts[i], 40);
        cells[2]->SetAlignment(taRightJustify);
        // The callback holds this, so the struct must stay where it was built. An empty list ends
        // the data at the first call, and each record needs at least three strings.
        report->OnNeedData = [this](TObject*, bool& more) {
            more = next < records.size();
            if (more) {
                for (int i = 0; i < 3; ++i)
                    cells[i]->SetCaption(records[next][i]);
                ++next;
            }
        };
    }
    TQRBand* band(TQRBandType type, Extended heightMM)
    {
        TQRBand* b = report->CreateBand(type);
        b->Size()->SetValue(TQRBandValue::Length, heightMM);
        return b;
    }
    TQRLabel* label(TQRBand* band, Extended leftMM, Extended widthMM)
    {
        auto* l = new TQRLabel(&form);
        l->SetParent(band);
        l->SetAutoSize(false);
        l->Size()->SetValue(TQRSizeValue::Left, leftMM);
        l->Size()->SetValue(TQRSizeValue::Top, 1);
        l->Size()->SetValue(TQRSizeValue::Width, widthMM);
        l->Size()->SetValue(TQRSizeValue::Height, 5);
        return l;
    }
    void run(TQRExportFilter& filter)
    {
        // Rewinds the records; without this a second run on the same report would find next at the
        // end and print no details.
        next = 0;
        report->ExportToFilter(&filter);
    }
};

} // namespace

TEST(ReportExport, ARunWritesTheTitleAndEveryRecord)
{
    InvoiceReport r;
    // Record 40 is 品目40, 120 and 40,250. The comma in the amount has to stay inside one CSV field,
    // yet become part of the number 40250 in the spreadsheet.
    for (int i = 1; i <= 40; ++i)
        r.records.push_back({QString::fromUtf16(u"品目") + QString::number(i), QString::number(i * 3),
            QStringLiteral("%1,250").arg(i)});
    QTemporaryDir dir;

    TQRCommaSeparatedFilter csv(dir.filePath(QStringLiteral("run.csv")));
    r.run(csv);
    const std::vector<QStringList> rows = exporttest::ReadCsv(dir.filePath(QStringLiteral("run.csv")), "cp932");
    ASSERT_EQ(rows.size(), 41u);
    EXPECT_EQ(rows[0], (QStringList{QString::fromUtf16(u"御請求書"), QString(), QString()}));
    EXPECT_EQ(rows[40], (QStringList{QString::fromUtf16(u"品目40"), QStringLiteral("120"), QStringLiteral("40,250")}));

    TQRXLSFilter xls(dir.filePath(QStringLiteral("run.xls")));
    r.run(xls);
    const QStringList cells = exporttest::ReadXls(dir.filePath(QStringLiteral("run.xls")));
    // The sheet's size, the title and three cells per record make 122 entries; the two blank cells
    // beside the title are not listed.
    ASSERT_EQ(cells.size(), 1 + 1 + 40 * 3);
    EXPECT_EQ(cells[0], QStringLiteral("41,3"));
    EXPECT_EQ(cells[1], QString::fromUtf16(u"0,0:s:御請求書"));
    EXPECT_EQ(cells.mid(cells.size() - 3),
        (QStringList{
            QString::fromUtf16(u"40,0:s:品目40"), QStringLiteral("40,1:n:120.0"), QStringLiteral("40,2:n:40250.0")}));

    TQRAsciiExportFilter text(dir.filePath(QStringLiteral("run.txt")));
    r.run(text);
    const QStringList lines =
        AnsiToUnicode(testsupport::readFile(dir.filePath(QStringLiteral("run.txt")))).split(QStringLiteral("\r\n"));
    // Pieces 0 to 40 are the title and the forty records; the 42nd is what follows the last CR LF.
    ASSERT_EQ(lines.size(), 42);
    EXPECT_TRUE(lines[0].trimmed() == QString::fromUtf16(u"御請求書"));
    EXPECT_TRUE(lines[40].trimmed().startsWith(QString::fromUtf16(u"品目40"))) << lines[40].toStdString();
    // Compared untrimmed: the right-aligned amount must end its line with no padding after it.
    EXPECT_TRUE(lines[40].endsWith(QStringLiteral("40,250"))) << lines[40].toStdString();
}

TEST(ReportExport, ADocumentAndPageFilesFromTheEngine)
{
    InvoiceReport r;
    // Backslash and braces are RTF syntax and must arrive escaped. Sixty bands of 8 mm take 480
    // mm, more than one 297 mm page holds.
    for (int i = 1; i <= 60; ++i)
        r.records.push_back({QString::fromUtf16(u"品目\\") + QString::number(i), QString::number(i), QStringLiteral("{%1}").arg(i)});
    QTemporaryDir dir;

    TQRRTFExportFilter rtf(dir.filePath(QStringLiteral("run.rtf")));
    r.run(rtf);
    const QByteArray doc = testsupport::readFile(dir.filePath(QStringLiteral("run.rtf")));
    // A4 in twips with the report's 10 mm margins.
    EXPECT_TRUE(doc.startsWith("{\\rtf1\\ansi\\deff0\\deftab720\\paperh16838\\paperw11906\\psz")) << doc.left(80).toStdString();
    // 10 mm is 10 x 1440 / 25.4 = 566.9 twips, rounded to 567.
    EXPECT_TRUE(doc.contains("\\margl567\\margr567\\margt567\\margb567"));
    EXPECT_TRUE(doc.contains(" \\u24481?\\u-30005?\\u27714?\\u26360?{"));  // 御請求書
    EXPECT_TRUE(doc.contains(" \\u21697?\\u30446?\\\\60\\tab")) << "the last record";
    EXPECT_TRUE(doc.contains("\\tqr") && doc.contains(" \\{60\\}{"));
    EXPECT_GE(doc.count("{\\page }"), 1);
    for (const char c : doc)
        ASSERT_GT(static_cast<unsigned char>(c), 0) << "ASCII only";
    ASSERT_TRUE(doc.endsWith("\\par }\r\n"));

    // Prepare is called directly and not through run(), so the records are rewound by hand;
    // otherwise the page count would cover a report without details.
    r.next = 0;
    r.report->Prepare();
    const int pages = r.report->QRPrinter()->PageCount();
    ASSERT_GE(pages, 2);
    for (const bool enhanced : {false, true}) {
        QRExportUnit::Enhanced = enhanced;
        // The dot in the directory name checks that the page number and extension are worked out
        // from the file name alone.
        TQRWMFExportFilter wmf(dir.filePath(QStringLiteral("a.dir/page.wmf")));
        QDir(dir.path()).mkdir(QStringLiteral("a.dir"));
        r.run(wmf);
        for (int n = 1; n <= pages; ++n) {
            const QByteArray bytes = testsupport::readFile(QRWMFPageFileName(dir.filePath(QStringLiteral("a.dir/page")), n, enhanced));
            ASSERT_GE(bytes.size(), 44) << n;
            // An enhanced metafile carries its signature at offset 40, hence the 44 bytes asked
            // for above; a placeable one starts with its key.
            if (enhanced)
                EXPECT_EQ(bytes.mid(40, 4), QByteArray(" EMF"));
            else
                EXPECT_EQ(bytes.left(4), QByteArray("\xD7\xCD\xC6\x9A", 4));
        }
        // Together with the loop this pins the number of files to the engine's own page count.
        EXPECT_FALSE(QFile::exists(QRWMFPageFileName(dir.filePath(QStringLiteral("a.dir/page")), pages + 1, enhanced)));
    }
    // The flag lives outside the filters and would carry over into later tests.
    QRExportUnit::Enhanced = false;
}
