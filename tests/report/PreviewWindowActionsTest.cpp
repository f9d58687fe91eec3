// The preview window's actions and its life with a run: go to page, copy, print, printer setup,
// load and save of page files, the report taking actions over, a preview controller, and runs
// on the GUI thread and on a worker while the window shows their pages.
#include "PreviewWindowSupport.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/PostedMessages.h"
#include "platform/gui/ToolBar.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/Printers.h"
#include "platform/win/MessageBoxScript.h"
#include "report/core/QRController.h"
#include "report/core/QRPageInfo.h"
#include "report/device/QRExportFilter.h"
#include "report/device/QRPageList.h"
#include "report/preview/QRPreviewImage.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <QTimer>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Restores the unit's replay flag, which the window's Load raises.
struct ReplayFlag {
    // Read when the object is made, so a test declares it before anything that may change the
    // flag. The destructor also runs when a failed ASSERT leaves the test early, which keeps the
    // value from reaching the next test.
    bool saved = PrintMetafileFromPreview;
    ~ReplayFlag() { PrintMetafileFromPreview = saved; }
};

// The texts of the message boxes shown.
std::vector<UnicodeString> texts(const TMessageBoxScript& boxes)
{
    // Copies the texts in the order the boxes came up, so a test can compare the whole sequence at
    // once.
    std::vector<UnicodeString> t;
    for (const auto& b : boxes.Boxes())
        t.push_back(b.Text);
    return t;
}

// A filter that records what it was made for and what the run gave it.
class RecordingFilter : public TQRExportFilter {
public:
    explicit RecordingFilter(const UnicodeString& fileName) : TQRExportFilter(fileName)
    {
        // An instance made with an empty name leaves the last real file name standing, so the test
        // still sees the name the export was given.
        if (!fileName.isEmpty())
            lastFileName = fileName;
    }
    UnicodeString GetExtension() override { return QStringLiteral("XLSX"); }
    UnicodeString GetFilterName() override { return QStringLiteral("Spreadsheet"); }
    void Start(int, int, TFont*) override { ++started; }
    // Both records are static because the test hands over the class, not an object, and so holds
    // no pointer to the instance that does the export. They outlive a test, which is why the count
    // is set to 0 before use.
    static inline UnicodeString lastFileName;
    static inline int started = 0;
};

} // namespace

TEST(PreviewWindowActions, GoToPageTakesTheAnswerOrPageOne)
{
    PreviewWindowFixture f;
    TQRStandardPreview* w = f.Open();
    // The cases share one window and build on each other. 0, 99 and x are no page from 1 to 5 and
    // lead to page 1; the cancelled 5 leaves page 3, where the case before it ended.
    struct Case {
        const char* answer;
        bool ok;
        int page;
    } cases[] = {{"2", true, 2}, {"0", true, 1}, {"4", true, 4}, {"99", true, 1}, {"x", true, 1}, {"3", true, 3},
                 {"5", false, 3}};
    for (const Case& c : cases) {
        UnicodeString caption, shownValue;
        TScopedInputQueryHandler answer([&](const UnicodeString& cap, const UnicodeString& prompt, UnicodeString& value) {
            caption = cap;
            EXPECT_EQ(prompt, u"Enter page number");
            shownValue = value;
            // A cancel leaves the value as it was offered and returns false, so the page must stay
            // because of the result and not because of the text.
            if (c.ok)
                value = QString::fromLatin1(c.answer);
            return c.ok;
        });
        // Taken before the click: the dialog is expected to offer the page shown at that moment,
        // and after the click the page may be another.
        const int before = f.Shown();
        w->GotoPageButton->Click();
        EXPECT_EQ(caption, u"Select a page from 1 to 5");
        EXPECT_EQ(shownValue, QString::number(before));
        EXPECT_EQ(f.Shown(), c.page) << c.answer << (c.ok ? "" : " cancelled");
    }
}

TEST(PreviewWindowActions, CopyPutsTheShownPageOnTheClipboardUnlessTheReportTakesItOver)
{
    PreviewWindowFixture f;
    std::vector<std::pair<TStandPrevEventType, UnicodeString>> offered;
    bool takeOver = false;
    // Set before the window opens, since the first event expected is spOpen. takeOver is still
    // false then, so the opening is reported but not taken over.
    f.report->OnStandPrevEvent = [&](TObject* sender, TStandPrevEventType type, const UnicodeString& name, bool& handled) {
        EXPECT_NE(dynamic_cast<TQRStandardPreview*>(sender), nullptr);
        offered.emplace_back(type, name);
        handled = takeOver;
    };
    TQRStandardPreview* w = f.Open();
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0].first, spOpen);
    // Text on the clipboard gives a known start: a picture found later must come from the copy
    // button, and none may be there while the report takes the action over.
    Clipboard()->SetAsText(QStringLiteral("before"));
    takeOver = true;
    w->copybutton->Click();
    EXPECT_FALSE(Clipboard()->HasPicture()) << "taken over";
    takeOver = false;
    w->copybutton->Click();
    EXPECT_TRUE(Clipboard()->HasPicture());
    EXPECT_EQ(offered.back(), std::make_pair(spCopy, UnicodeString(QStringLiteral("Copy"))));

    // Taken-over actions do nothing of their own.
    takeOver = true;
    int dialogs = 0;
    // The comma expression counts the dialog and then answers it as cancelled. The count must stay
    // 0, because the report is asked before a file dialog opens.
    TScopedFileDialogHandler files([&](TFileDialogRequest&) { return ++dialogs, false; });
    w->SaveReport->Click();
    w->LoadReport->Click();
    w->Print->Click();
    w->PrintSetup->Click();
    EXPECT_EQ(dialogs, 0);
    const std::vector<TStandPrevEventType> expected{spSave, spLoad, spPrint, spPrintSetup};
    // The four clicks are the last four events, so the check starts at size - 4 and follows the
    // order of the clicks.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(offered[offered.size() - 4 + i].first, expected[i]);
    // takeOver is still true here. Closing goes ahead all the same: the report hears spClose and
    // the window is freed.
    w->Close();
    QApplication::processEvents();
    EXPECT_EQ(offered.back().first, spClose);
    EXPECT_TRUE(f.watch.freed);
}

TEST(PreviewWindowActions, WithoutAPrinterPrintAndSetupSaySoAndThePagesStay)
{
    PreviewWindowFixture f;
    TQRStandardPreview* w = f.Open();
    TMessageBoxScript boxes;
    w->Print->Click();
    w->PrintSetup->Click();
    // One message for each of the two buttons, both with the same text, and no further box.
    EXPECT_EQ(texts(boxes), (std::vector<UnicodeString>{NoPrinterMessage(), NoPrinterMessage()}));
    EXPECT_EQ(f.device->PageCount(), 5);
    EXPECT_TRUE(w->ExitButton->Enabled()) << "closing is possible again";
}

TEST(PreviewWindowActions, PrintReplaysTheStoredPagesOnThePrinter)
{
    ReplayFlag flag;
    PreviewWindowFixture f(3, {OfficePrinter(300)});
    f.report->PrinterSettings()->FUseStandardPrinter = true;
    TQRStandardPreview* w = f.Open();
    // With the flag true, Print sends the stored pages to the printer. With it false, as in
    // PrintRunsTheReportAgainAndSetupHandsTheChoiceToTheDevice, the report runs again instead.
    PrintMetafileFromPreview = true;
    w->Print->Click();
    TFakePrinterBackend* fake = ScopedFakePrinters::Of(f.device->aPrinter);
    ASSERT_EQ(fake->Jobs().size(), 1u);
    // All three stored pages arrive in one job, and the next check shows that replaying doesn't
    // use them up.
    EXPECT_EQ(fake->Jobs()[0].pages, 3);
    EXPECT_EQ(f.device->PageCount(), 3);
}

TEST(PreviewWindowActions, SaveAndLoadAPageFileAndRefuseABrokenOne)
{
    ReplayFlag flag;
    QTemporaryDir dir;
    PreviewWindowFixture f(4);
    TQRStandardPreview* w = f.Open();
    UnicodeString proposed;
    TScopedFileDialogHandler saveAs([&](TFileDialogRequest& r) {
        EXPECT_TRUE(r.Save);
        EXPECT_EQ(r.Title, u"レポートの保存");
        proposed = r.FileName;
        // The name is given without an extension and entry 1 is the page file, so the file must
        // appear with .VOR added.
        r.FileName = dir.filePath(QStringLiteral("請求"));
        r.FilterIndex = 1;
        return true;
    });
    w->SaveReport->Click();
    EXPECT_EQ(proposed, u"*.VOR") << "no PDF filter is registered";
    const QString saved = dir.filePath(QStringLiteral("請求.VOR"));
    ASSERT_TRUE(QFile::exists(saved));

    // A file that is not one, a damaged one, one without pages (what a run that made none
    // saves), a named pipe (never waited on) and a missing file: each refused in one Japanese
    // sentence over the window that loads, whichever is active, and the pages shown stay.
    PreviewWindowFixture other(2);
    TQRStandardPreview* second = other.Open();
    // The window that doesn't load is made the active one. The owner check in the loop can then
    // tell a box placed over the loading window from one placed over the active window.
    QApplication::setActiveWindow(w->Widget());
    TMessageBoxScript boxes;
    const QString broken = dir.filePath(QStringLiteral("broken.VOR")), damaged = dir.filePath(QStringLiteral("damaged.VOR"));
    const QString pipe = dir.filePath(QStringLiteral("pipe.VOR")), none = dir.filePath(QStringLiteral("none.VOR"));
    const QString empty = dir.filePath(QStringLiteral("empty.VOR"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 300 bytes are more than the 128 taken as the header further down, so this file is refused
    // for its content and not for being short.
    file.write(QByteArray(300, 'x'));
    file.close();
    QFile sound(saved);
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    QByteArray bytes = sound.readAll();
    // Byte 132 is the second 32-bit field of the record that starts at 128, after the page number.
    // The four bytes read as 0x7FFFFFF0 in little-endian order, which is still positive as a
    // signed 32-bit number.
    bytes.replace(132, 4, QByteArray("\xF0\xFF\xFF\x7F", 4));  // page 1's next record far past the end
    // The QFile object is used again for another name, which Qt allows only while it is closed.
    file.setFileName(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QByteArray header = bytes.left(128);
    // The rest of the header is real, so the file gets past the check that refuses broken.VOR and
    // fails on its page count, with a message of its own.
    header.replace(8, 4, QByteArray(4, '\0'));  // no page
    ASSERT_TRUE(testsupport::writeFile(empty, header));
    // Nothing opens this pipe for writing, so a plain blocking open for reading would hang the
    // test here instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        QString name;
        QString says;
    } cases[] = {
        {broken, QStringLiteral("ファイル[%1]はページファイルではありません。").arg(broken)},
        {damaged, QStringLiteral("ページファイル[%1]は、1ページ目の記録がファイルの外を指しているため、読み込めません。").arg(damaged)},
        {empty, QStringLiteral("ページファイル[%1]は、読み込めるページが1枚もないため、読み込めません。").arg(empty)},
        {pipe, QStringLiteral("ファイル[%1]は通常のファイルではない（名前付きパイプやデバイスなど）ため、読み込めません。").arg(pipe)},
        {none, QStringLiteral("ページファイル[%1]は存在しません。").arg(none)},
    };
    for (const auto& c : cases) {
        TScopedFileDialogHandler open([&](TFileDialogRequest& r) {
            EXPECT_FALSE(r.Save);
            EXPECT_EQ(r.Title, u"レポートの読込");
            EXPECT_EQ(r.Filter, u"Sheetloom file (*.VOR)|*.VOR");
            r.FileName = c.name;
            return true;
        });
        // The boxes pile up over all cases, so each case compares with the count before its click
        // and expects exactly one more.
        const size_t before = boxes.Boxes().size();
        second->LoadReport->Click();
        EXPECT_EQ(other.device->PageCount(), 2) << "the pages shown stay";
        EXPECT_EQ(other.Panel(1), u"ページ 1 of 2");
        ASSERT_EQ(boxes.Boxes().size(), before + 1) << c.name.toStdString();
        // Compared as UTF-8 strings, so that a mismatch is printed as readable text.
        EXPECT_EQ(boxes.Boxes().back().Text.toStdString(), c.says.toStdString());
        EXPECT_EQ(boxes.Boxes().back().Owner, second->Widget()) << c.name.toStdString();
    }

    // saveAs from the start of the test is still alive; the handler installed last answers. The
    // comma expression sets the name and returns true, which accepts the dialog.
    TScopedFileDialogHandler open([&](TFileDialogRequest& r) { return r.FileName = saved, true; });
    second->LoadReport->Click();
    EXPECT_EQ(other.device->PageCount(), 4);
    // The thumbnails, the page panel and the device must all move from 2 pages to 4 together; the
    // file name panel shows the file that was loaded.
    EXPECT_EQ(second->ThumbGrid->RowCount(), 4);
    EXPECT_EQ(other.Panel(1), u"ページ 1 of 4");
    EXPECT_EQ(other.Panel(3), saved);
    // The loaded pages don't come from this report's run, so Print has to replay them; the load
    // raises the flag for that.
    EXPECT_TRUE(PrintMetafileFromPreview);
    EXPECT_TRUE(second->Print->Enabled());
}

// The largest files a page file's 32-bit offsets allow, made sparse: one of zeros is refused from
// its header, and one page followed by zeros up to that size loads by its page alone, read once.
TEST(PreviewWindowActions, LoadLooksAtTheHeaderFirstAndReadsAndKeepsOnlyThePages)
{
    ReplayFlag flag;
    QTemporaryDir dir;
    const QString zeros = dir.filePath(QStringLiteral("zeros.VOR")), padded = dir.filePath(QStringLiteral("padded.VOR"));
    // 2147483647, the largest signed 32-bit number. It is held in 64 bits because file sizes are.
    const qint64 largest = 0x7FFFFFFF;
    {
        PreviewWindowFixture one(1);
        one.device->Save(padded);
    }
    // Measured before the file is stretched. This is the size the device's stream must have after
    // the load, when the file itself is 2 GB long.
    const qint64 onePage = QFileInfo(padded).size();
    ASSERT_GT(onePage, 128);
    // The empty file has to exist first; resize then extends it, and the added part reads as zeros
    // without being written.
    ASSERT_TRUE(testsupport::writeFile(zeros, QByteArray()));
    ASSERT_TRUE(QFile(zeros).resize(largest));
    ASSERT_TRUE(QFile(padded).resize(largest));

    PreviewWindowFixture f(2);
    TQRStandardPreview* w = f.Open();
    TMessageBoxScript boxes;
    // Far less than either file: what a page file's header and one page take, and what the
    // window's own threads may read meanwhile.
    constexpr qint64 little = 4 << 20;
    // Loads one file through the window and returns how many bytes the process read meanwhile. The
    // counter covers the whole process, other threads included, hence a limit of 4 MB and not an
    // exact figure.
    const auto load = [&](const QString& name) {
        TScopedFileDialogHandler open([&](TFileDialogRequest& r) { return r.FileName = name, true; });
        const qint64 before = testsupport::bytesReadSoFar();
        // A negative count means there is no figure to go by. The difference of two such values
        // would pass the limit without proving anything.
        EXPECT_GE(before, 0) << "the kernel counts no reads of this process";
        w->LoadReport->Click();
        return testsupport::bytesReadSoFar() - before;
    };

    EXPECT_LT(load(zeros), little);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text, QStringLiteral("ファイル[%1]はページファイルではありません。").arg(zeros));
    EXPECT_EQ(f.device->PageCount(), 2) << "the pages shown stay";

    EXPECT_LT(load(padded), little);
    // Still the one box from the file of zeros: the padded file loads without a message.
    EXPECT_EQ(boxes.Boxes().size(), 1u) << boxes.Boxes().back().Text.toStdString();
    EXPECT_EQ(f.device->PageCount(), 1);
    EXPECT_EQ(f.device->PageList()->Stream()->Size(), onePage) << "the zeros after the page are not kept";
    EXPECT_EQ(f.Panel(1), u"ページ 1 of 1");
    EXPECT_EQ(f.Panel(3), padded);
    // The counts alone don't show that the page is drawn, so a pixel 40 to the right of and 10
    // below the sheet's corner is compared with the band colour of page 1.
    const QImage page = w->QRPreview->Widget()->grab().toImage();
    const TRect sheet = w->QRPreview->PreviewImage()->BoundsRect();
    EXPECT_TRUE(NearColor(page.pixel(sheet.Left + 40, sheet.Top + 10), PageBandColor(1)));
}

// A page file of one page whose picture holds, before its end record, a comment of 1 GB that is
// a hole in the file: the load reads the page's records, passes over the comment and keeps the
// page as it draws, which the preview shows; the file is not read on past its page's records.
TEST(PreviewWindowActions, LoadKeepsAPageByWhatItDrawsAndPassesOverALongComment)
{
    ReplayFlag flag;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comment.VOR"));
    {
        PreviewWindowFixture one(1);
        one.device->Save(path);
    }
    const QByteArray page = testsupport::readFile(path);
    // The one record: number, next record's offset, the picture, the back link.
    const auto u32 = [](const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    // The picture starts at 136: 128 bytes of header, then the page number and the next record's
    // offset with 4 bytes each. Its byte length stands 48 bytes into it, and its last 20 bytes are
    // the end record, so eof is where the comment has to go in.
    const qsizetype picture = 128 + 8, eof = picture + u32(page, picture + 48) - 20;
    // The comment's data take 1073741824 bytes and its record 12 more, 1073741836 in all, which
    // still fits the 32-bit fields.
    const quint32 comment = 1u << 30, record = 12 + comment;
    QByteArray head = page.left(eof);
    // Putting a record into the picture changes three numbers that must agree with the file: the
    // picture's byte length, its record count, which grows by one, and the offset of the next page
    // record. If one kept its old value, the file would be refused or read wrongly for a reason
    // this test isn't about.
    qToLittleEndian<quint32>(u32(page, picture + 48) + record, head.data() + picture + 48);
    qToLittleEndian<quint32>(u32(page, picture + 52) + 1, head.data() + picture + 52);
    qToLittleEndian<quint32>(u32(page, 128 + 4) + record, head.data() + 128 + 4);
    // The 12 bytes in front of the comment's data: the record type 70, the size of the whole
    // record and the size of the data alone.
    QByteArray commentHead(12, '\0');
    qToLittleEndian<quint32>(70, commentHead.data());
    qToLittleEndian<quint32>(record, commentHead.data() + 4);
    qToLittleEndian<quint32>(comment, commentHead.data() + 8);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(head + commentHead), head.size() + 12);
    // Seeking past the end and writing there leaves the comment's data as a hole that reads as
    // zeros and takes next to no disk space.
    ASSERT_TRUE(file.seek(eof + record));
    // The end record and the back link follow the hole unchanged.
    ASSERT_EQ(file.write(page.mid(eof)), page.size() - eof);
    file.close();

    PreviewWindowFixture f(2);
    TQRStandardPreview* w = f.Open();
    TMessageBoxScript boxes;
    TScopedFileDialogHandler open([&](TFileDialogRequest& r) { return r.FileName = path, true; });
    const qint64 before = testsupport::bytesReadSoFar();
    ASSERT_GE(before, 0) << "the kernel counts no reads of this process";
    w->LoadReport->Click();
    EXPECT_LT(testsupport::bytesReadSoFar() - before, 4 << 20);
    // gtest evaluates the streamed message only when the check fails, so back() isn't called on an
    // empty list.
    EXPECT_TRUE(texts(boxes).empty()) << boxes.Boxes().back().Text.toStdString();
    EXPECT_EQ(f.device->PageCount(), 1);
    // The stream has the size of the file before the comment went in: the long record is left out
    // and the lengths are brought back to match.
    EXPECT_EQ(f.device->PageList()->Stream()->Size(), page.size()) << "the page as it draws, and no more";
    EXPECT_EQ(f.Panel(1), u"ページ 1 of 1");
    const QImage shown = w->QRPreview->Widget()->grab().toImage();
    const TRect sheet = w->QRPreview->PreviewImage()->BoundsRect();
    EXPECT_TRUE(NearColor(shown.pixel(sheet.Left + 40, sheet.Top + 10), PageBandColor(1)));
}

TEST(PreviewWindowActions, SaveWithoutAFilterSaysNothingWasSavedAndARegisteredFilterExports)
{
    QTemporaryDir dir;
    PreviewWindowFixture f(2);
    TQRStandardPreview* w = f.Open();
    TMessageBoxScript boxes;
    const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
    {
        // The block ends this handler before the next one is installed. No filter writes PDF at
        // this point, so the chosen name can't be saved.
        TScopedFileDialogHandler saveAs([&](TFileDialogRequest& r) { return r.FileName = pdf, true; });
        w->SaveReport->Click();
    }
    EXPECT_EQ(texts(boxes),
              std::vector<UnicodeString>{QStringLiteral("ファイル[%1]は、拡張子「.PDF」で書き出す機能がないため、保存しませんでした。").arg(pdf)});
    EXPECT_FALSE(QFile::exists(pdf));

    // Kept in a variable because the same class value is needed again to take the filter out.
    const TQRExportFilterClass spreadsheet = QRExportFilterClassOf<RecordingFilter>(QStringLiteral("TRecordingFilter"));
    // This library is shared by the whole program, so the filter has to go again before the test
    // ends. An ASSERT that failed between here and RemoveFilter would leave it registered for
    // later tests.
    QRExportFilterLibrary->AddFilter(spreadsheet);
    f.report->PreviewDefaultSaveType = stXLSX;
    RecordingFilter::started = 0;
    const QString xlsx = dir.filePath(QStringLiteral("book.xlsx"));
    UnicodeString proposed;
    TScopedFileDialogHandler saveAs([&](TFileDialogRequest& r) {
        proposed = r.FileName;
        EXPECT_EQ(r.Filter, u"Sheetloom file(*.VOR)|*.VOR|Spreadsheet (*.XLSX)|*.XLSX");
        return r.FileName = xlsx, true;
    });
    w->SaveReport->Click();
    QRExportFilterLibrary->RemoveFilter(spreadsheet);
    // The default type is proposed because a registered filter now writes it; the PDF default in
    // SaveAndLoadAPageFileAndRefuseABrokenOne fell back to *.VOR.
    EXPECT_EQ(proposed, u"*.XLSX");
    EXPECT_EQ(RecordingFilter::lastFileName, QStringLiteral("+++") + xlsx);
    EXPECT_EQ(RecordingFilter::started, 1) << "the report ran into the filter";
    // The one box is from the refused PDF; the export adds none.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST(PreviewWindowActions, AProgressStepOfFiveOrMoreShowsAndEmptyDevicesCloseQuietly)
{
    PreviewWindowFixture f;
    f.Open();
    std::vector<UnicodeString> shown;
    // The step is measured from the percentage last shown. 3 and 4 are less than 5 away from 0 and
    // change nothing, 7 is shown, and 12 is shown because it is exactly 5 more than 7. Measured
    // from the previous call, 7 would be only 3 on from 4.
    for (int p : {3, 4, 7, 12}) {
        f.device->SetProgress(p);
        ProcessPendingMessages();
        shown.push_back(f.Panel(0));
    }
    EXPECT_EQ(shown, (std::vector<UnicodeString>{QStringLiteral("0%"), QStringLiteral("0%"), QStringLiteral("7%"), QStringLiteral("12%")}));

    // A run that BeforePrint refused leaves a ready device without pages.
    TForm form(nullptr);
    auto* report = new TRororAvu(&form);
    report->SetParent(&form);
    auto* device = new TQRPrinter(report);
    // Device and report are tied together by hand in both directions, since no run does it here.
    device->SetMaster(report);
    report->SetQRPrinter(device);
    // The window has no owner, so closing it is what must free it; the watch below tells when that
    // has happened.
    auto* empty = new TQRStandardPreview(nullptr, device);
    FreeWatch watch;
    empty->FreeNotification(&watch);
    empty->Show();
    // Each of these keys would move through the pages. With none there, the page number stays at
    // 1.
    for (Qt::Key key : {Qt::Key_End, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Up})
        QTest::keyClick(empty->Widget(), key);
    EXPECT_EQ(empty->QRPreview->PageNumber(), 1);
    EXPECT_FALSE(empty->FirstPage->Enabled());
    TMessageBoxScript boxes;
    empty->ExitButton->Click();
    QApplication::processEvents();
    EXPECT_TRUE(watch.freed);
    EXPECT_TRUE(boxes.Boxes().empty());
    // The device went with the window, and the report no longer points to it.
    EXPECT_EQ(report->QRPrinter(), nullptr);
}

TEST(PreviewWindowActions, APreviewControllerHidesButtonsAndSetsTheWindow)
{
    PreviewWindowFixture f;
    // Declared after the fixture, so the controller is destroyed before the form it was given. Its
    // settings are made before the window opens, where they take effect.
    TQRPreviewController controller(&f.form);
    controller.ShowPrintButton = false;
    controller.ShowSaveReportButton = false;
    controller.ShowFindButton = false;
    controller.ShowMaximise = false;
    controller.ShowThumbs = false;
    controller.prevInitWidth = 820;
    controller.PrevInitZoom = qrZoomToWidth;
    f.report->SetPreviewController(&controller);
    TQRStandardPreview* w = f.Open();
    EXPECT_FALSE(w->Print->Visible());
    EXPECT_FALSE(w->SaveReport->Visible());
    EXPECT_FALSE(w->FindButton->Visible());
    // Load wasn't switched off, so it must stay visible; the same goes for the minimise icon
    // below. This tells hiding the chosen parts from hiding everything.
    EXPECT_TRUE(w->LoadReport->Visible());
    EXPECT_FALSE(w->Tabs->Visible());
    EXPECT_FALSE(w->BorderIcons().Contains(biMaximize));
    EXPECT_TRUE(w->BorderIcons().Contains(biMinimize));
    EXPECT_EQ(w->Width(), 820);
    EXPECT_TRUE(w->ZoomToWidth->Down());
    EXPECT_GT(w->ExitButton->Left(), w->CancelButton->Left() - 40);
}

TEST(PreviewWindowRuns, OnTheGuiThreadButtonsFollowThePagesAndCloseWaitsForTheEnd)
{
    LoggedReportForPreview r(4);
    std::vector<std::string> states;
    TMessageBoxScript boxes;
    r.report->OnStartPage = [&](TCustomRororAvu* report) {
        auto* w = dynamic_cast<TQRStandardPreview*>(report->QRPrinter()->PreviewControl());
        if (!w)
            return;
        // The event comes in the middle of the run on the GUI thread. Working off the pending
        // messages first brings the buttons up to date before their state is noted.
        ProcessPendingMessages();
        // Gives texts such as "2 nav cancel". On page 1 there is nothing to move to and no cancel
        // button yet; print is missing from all four, as it is enabled when the run has ended.
        states.push_back(std::to_string(report->PageCount()) + (w->FirstPage->Enabled() ? " nav" : "") +
                         (w->Print->Enabled() ? " print" : "") + (w->CancelButton->Visible() ? " cancel" : ""));
        if (report->PageCount() == 3)
            w->ExitButton->Click();  // refused: still executing
    };
    // Preview returns after the window has closed, so the closing has to come from a timer that
    // fires inside its event loop.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        TQRPrinter* device = r.report->QRPrinter();
        auto* w = device ? dynamic_cast<TQRStandardPreview*>(device->PreviewControl()) : nullptr;
        // The device may be gone or still at work when the timer fires. The window is closed once
        // the run is finished, as an earlier attempt would bring up the refusal message again.
        if (w && device->Status() == mpFinished) {
            EXPECT_TRUE(w->Print->Enabled());
            EXPECT_FALSE(w->CancelButton->Visible());
            w->Close();
        }
    });
    closer.start(10);
    r.report->Preview();
    EXPECT_EQ(states, (std::vector<std::string>{"1", "2 nav cancel", "3 nav cancel", "4 nav cancel"}));
    EXPECT_EQ(texts(boxes), std::vector<UnicodeString>{QStringLiteral("レポートを作成している途中のため、閉じられません。")});
    EXPECT_EQ(r.report->QRPrinter(), nullptr) << "the closed preview's device went";
}

TEST(PreviewWindowRuns, OnAWorkerCancelStopsTheRunAndClosingFreesEverything)
{
    LoggedReportForPreview r(500);
    // From the fourth record on the worker waits until the user cancels.
    int given = 0;
    // The count goes up with each call and each turn of the loop. The first three calls pass
    // straight through, the fourth waits in steps of 1 ms, and after the cancel more becomes
    // false, which ends the data.
    r.report->OnNeedData = [&](TObject*, bool& more) {
        while (++given > 3 && !r.report->UserCancel)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        more = !r.report->UserCancel;
    };
    r.report->CreateInBGThread = true;
    r.report->PreviewModeless();
    TQRPrinter* device = r.report->QRPrinter();
    ASSERT_NE(device, nullptr);
    auto* w = dynamic_cast<TQRStandardPreview*>(device->PreviewControl());
    ASSERT_NE(w, nullptr);
    FreeWatch watch;
    w->FreeNotification(&watch);
    // The records let through before the wait supply these pages. Afterwards the worker sits in
    // its loop, so the run is certain to be still going when Exit is clicked.
    WaitForMessagesWhile([&] { return device->AvailablePages() < 2; });
    ProcessPendingMessages();
    EXPECT_TRUE(w->FirstPage->Enabled());
    EXPECT_TRUE(w->CancelButton->Enabled());
    TMessageBoxScript boxes;
    w->ExitButton->Click();
    EXPECT_FALSE(watch.freed) << "closing is refused while the worker runs";
    // Cancel sets UserCancel, which the data handler is waiting for; without this click the worker
    // would never end.
    w->CancelButton->Click();
    // Both have to be over, the worker itself and the device's busy state, before the second click
    // on Exit can be accepted.
    WaitForMessagesWhile([&] { return r.report->WorkerRunning() || device->Status() == mpBusy; });
    ProcessPendingMessages();
    EXPECT_LT(device->PageCount(), 500);
    w->ExitButton->Click();
    ProcessPendingMessages();
    EXPECT_TRUE(watch.freed);
    EXPECT_EQ(r.report->QRPrinter(), nullptr);
}

TEST(PreviewWindowActions, PrintRunsTheReportAgainAndSetupHandsTheChoiceToTheDevice)
{
    ReplayFlag flag;
    // Set by hand because an earlier load may have raised it; with the flag true, Print would
    // replay the two stored pages instead of running the report.
    PrintMetafileFromPreview = false;
    PreviewWindowFixture f(2, {OfficePrinter(300)});
    f.report->PrinterSettings()->FUseStandardPrinter = true;
    // The unit is set before the band's length, so 200 is taken as millimetres. A band that long
    // leaves no room for a second on the page, so three records make three pages.
    f.report->SetUnits(TQRUnit::MM);
    f.report->CreateBand(rbDetail)->Size()->SetValue(TQRBandValue::Length, 200);
    int records = 3;
    // A run leaves the count at -1: 3, 2 and 1 give a record, 0 ends the data and is still counted
    // down. It must be set to 3 again before the next run.
    f.report->OnNeedData = [&](TObject*, bool& more) { more = records-- > 0; };
    TQRStandardPreview* w = f.Open();
    TFakePrinterBackend* fake = ScopedFakePrinters::Of(Printer());
    w->Print->Click();
    ASSERT_EQ(fake->Jobs().size(), 1u);
    // The preview holds 2 pages and the run makes 3, so the number tells a new run from a replay.
    EXPECT_EQ(fake->Jobs()[0].pages, 3) << "the report ran again, straight to the printer";
    EXPECT_EQ(w->QRPreview->QRPrinter(), f.device) << "the preview keeps its pages";

    int dialogs = 0;
    TScopedPrintDialogHandler answer([&](TPrintDialogRecord& d) {
        ++dialogs;
        d.Copies = 3;
        return true;
    });
    // With this set, accepting the printer setup also prints, which is why the records are filled
    // up again first.
    f.report->PrintAfterSetup = true;
    records = 3;
    w->PrintSetup->Click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(f.device->GetCopies(), 3);
    EXPECT_EQ(f.report->PrinterSettings()->FCopies, 3) << "a run again prints with the choice";
    // The setup chose the printer again, so its jobs are counted afresh.
    fake = ScopedFakePrinters::Of(Printer());
    EXPECT_EQ(fake->Jobs().size(), 1u) << "printed after the setup";
    // Counts the dialog and answers it as cancelled, so the number of jobs must stay at 1.
    TScopedPrintDialogHandler cancel([&](TPrintDialogRecord&) { return ++dialogs, false; });
    w->PrintSetup->Click();
    EXPECT_EQ(ScopedFakePrinters::Of(Printer())->Jobs().size(), 1u) << "a cancelled setup prints nothing";
}

TEST(PreviewWindowActions, PageItemsUnderTheMouseReachTheReport)
{
    PreviewWindowFixture f(1);
    f.report->UsePreviewLinks = true;
    // An empty entry comes first: the items of page 1 are looked up in the second entry of the
    // list.
    f.report->PageLinkInfoList()->addPageRec(new TQRLinkPage);
    auto* page = new TQRLinkPage;
    auto* item = new TPageItemRec;
    item->controlname = QStringLiteral("CustomerName");
    // The item covers x from 100 to 250 and y from 200 to 230. The point 120, 210 lies inside it
    // and 400, 600 outside.
    item->left = 100;
    item->top = 200;
    item->width = 150;
    item->height = 30;
    page->addItemRec(item);
    f.report->PageLinkInfoList()->addPageRec(page);
    std::vector<std::pair<TStandPrevMouseEventType, TPageItemRec*>> seen;
    f.report->onStandPrevMouseEvent = [&](TObject*, TStandPrevMouseEventType type, TPageItemRec* info) {
        seen.emplace_back(type, info);
    };
    TQRStandardPreview* w = f.Open();
    // At 100 percent the mouse positions are the same as the item's own coordinates.
    w->Zoom100->Click();
    TQRPreviewImage* image = w->QRPreview->PreviewImage();
    image->DispatchMouseMove({}, 120, 210);
    image->DispatchMouseMove({}, 400, 600);
    image->DispatchMouseDown(mbLeft, {}, 400, 600, false);
    image->DispatchMouseDown(mbLeft, {}, 120, 210, false);
    // At 200 percent the position is halved before the lookup: 240, 420 becomes 120, 210 and hits
    // the item again.
    w->QRPreview->SetZoom(200);
    image->DispatchMouseMove({}, 240, 420);
    // Five mouse actions give four events, as the click outside the item reports nothing. The last
    // move counts as a new entry because the mouse had left the item before. The item pointer
    // itself is compared, and leaving passes null.
    const std::vector<std::pair<TStandPrevMouseEventType, TPageItemRec*>> expected{
        {meMouseOver, item}, {meMouseOut, nullptr}, {meMouseClick, item}, {meMouseOver, item}};
    EXPECT_EQ(seen, expected);
}

TEST(PreviewWindowRuns, AModalPreviewClosesAndItsDeviceGoes)
{
    LoggedReportForPreview r(2);
    bool closed = false;
    QTimer closer;
    // PreviewModal doesn't return while the window is open, so the timer finds it as the active
    // modal widget and closes it from inside. The closed flag keeps later ticks from doing so
    // again.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* w = dynamic_cast<TQRStandardPreview*>(TWinControl::FromWidget(QApplication::activeModalWidget()));
        if (!w || closed)
            return;
        EXPECT_EQ(w->QRPreview->QRPrinter()->PageCount(), 2);
        EXPECT_TRUE(w->Print->Enabled());
        w->Close();
        closed = true;
    });
    closer.start(5);
    r.report->PreviewModal();
    EXPECT_TRUE(closed);
    EXPECT_EQ(r.report->QRPrinter(), nullptr);
    // Works off what the closing left in the queue while the report and the timer still exist.
    ProcessPendingMessages();
}

TEST(PreviewWindowRuns, CancelOnTheGuiThreadEndsTheRunAtTheNextRecord)
{
    LoggedReportForPreview r(50);
    int pagesWhenClosed = 0;
    r.report->OnStartPage = [&](TCustomRororAvu* report) {
        auto* w = dynamic_cast<TQRStandardPreview*>(report->QRPrinter()->PreviewControl());
        // Lets the window catch up with the run before the click on its cancel button.
        ProcessPendingMessages();
        if (w && report->PageCount() == 2)
            w->CancelButton->Click();
    };
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        TQRPrinter* device = r.report->QRPrinter();
        auto* w = device ? dynamic_cast<TQRStandardPreview*>(device->PreviewControl()) : nullptr;
        // Any state but busy will do here, while the test of a full run waits for mpFinished.
        if (w && device->Status() != mpBusy) {
            // Read before the window closes, because the device goes with it.
            pagesWhenClosed = device->PageCount();
            w->Close();
        }
    });
    closer.start(5);
    r.report->Preview();
    // The cancel comes as page 2 starts, so that page is there, and at most one more follows
    // before the run asks for the next record. Without the cancel all 50 records would be run.
    EXPECT_GE(pagesWhenClosed, 2);
    EXPECT_LE(pagesWhenClosed, 3);
    EXPECT_EQ(r.report->QRPrinter(), nullptr);
}
