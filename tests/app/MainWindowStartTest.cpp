// The main window's start and close as a user meets them: the real window offscreen, a private
// settings file, scripted message boxes.
#include "MainWindowSupport.h"
#include "ModalTestSupport.h"

#include "app/CompanyForm.h"
#include "app/MainForm.h"
#include "app/SettingForm.h"

#include "tests/common/OtherUsers.h"
#include "tests/common/RegistryTestSupport.h"
#include "tests/common/TestSupport.h"

#include "controls/PaintPanel.h"
#include "model/DocFile.h"
#include "model/Globals.h"
#include "model/InputHistory.h"
#include "model/MessageBoxes.h"
#include "model/RegIni.h"
#include "platform/graphics/Bitmap.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/PostedMessages.h"
#include "platform/gui/CommandLine.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/Timer.h"
#include "platform/win/MessageBoxScript.h"
#include "platform/win/ProgramPath.h"
#include "platform/win/RegistryFormat.h"
#include "platform/win/RegistryStore.h"
#include "platform/rtl/FileReplacement.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A fresh program state for each test: settings file, command line, document and lists.
class MainWindowStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCommandLineArguments({});
        startFolder_ = QDir::currentPath();
        freshProcess();
        OptionSettings = typOptionSettings();
        RecentFiles.Clear();
    }
    void TearDown() override
    {
        form_.reset();
        ResetCommandLineArguments();
        QDir::setCurrent(startFolder_);
    }
    // The document as a new process has it, before its window's first show.
    static void freshProcess()
    {
        Document.ClearCompos();
        Document.ResetAllData();
        Document.FileName.clear();
        Document.Modified = false;
    }
    // Creates and shows the window: its first show is the program's start.
    TMainForm* start()
    {
        form_ = std::make_unique<TMainForm>(nullptr);
        form_->Show();
        return form_.get();
    }
    UnicodeString readString(const char* section, const char* key)
    {
        LGRegIni ini;
        return ini.ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
    }

    testsupport::ScopedRegistryFile registry_;
    TMessageBoxScript boxes_;
    std::unique_ptr<TMainForm> form_;
    QString startFolder_;
};

TEST_F(MainWindowStartTest, FirstStartShowsAnUntitledInvoiceOnA4At100Percent)
{
    TMainForm* form = start();
    EXPECT_EQ(form->Caption(), QStringLiteral("無題 - Ledgrin プロ版"));
    EXPECT_EQ(form->StatusBar->Panels()->Items(0)->Text(), QStringLiteral("用紙:A4縦"));
    EXPECT_EQ(form->StatusBar->Panels()->Items(1)->Text(), QStringLiteral("ズーム:100%"));
    EXPECT_EQ(form->StatusBar->Panels()->Items(2)->Text(), QString());
    EXPECT_TRUE(form->BillBtn->Down());
    EXPECT_FALSE(form->DeliveredBtn->Down());
    EXPECT_EQ(form->BillBtn->Font()->Color(), clBlue);
    EXPECT_EQ(form->EstimateBtn->Font()->Color(), clBlack);
    // The first-run tick waits for the message loop.
    EXPECT_TRUE(form->FirstTimer->Enabled());
    EXPECT_FALSE(form->RubberBand1->Visible());
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(MainWindowStartTest, CloseWritesReopenStateHistoryAndWindowRectangle)
{
    TMainForm* form = start();
    form->SetBounds(60, 40, 820, 700);
    form->Close();
    // A first start keeps the stored option (on by default) and writes it.
    EXPECT_EQ(readString("REOPEN", "REOPEN"), QStringLiteral("1"));
    LGRegIni ini;
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("REOPEN"), QStringLiteral("FILENUM"), -1), 0);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("WINDOW_WIDTH"), 0), 820);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("WINDOW_HEIGHT"), 0), 700);
}

TEST_F(MainWindowStartTest, MinimisedWindowIsRememberedByItsNormalRectangle)
{
    TMainForm* form = start();
    form->SetBounds(70, 50, 810, 690);
    form->SetWindowState(wsNormal);
    form->Close();
    form_.reset();
    TMainForm* again = start();
    again->SetWindowState(wsMinimized);
    again->Close();
    LGRegIni ini;
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("WINDOW_WIDTH"), 0), 810);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("WINDOW_HEIGHT"), 0), 690);
}

TEST_F(MainWindowStartTest, MaximisedWindowIsRememberedByItsLastNormalRectangle)
{
    // Resized by the user after the start, then maximised by the program or by the title bar.
    for (const bool byWindowSystem : {false, true}) {
        TMainForm* form = start();
        form->SetBounds(30, 20, 760, 580);
        if (byWindowSystem)
            form->Widget()->showMaximized();
        else
            form->SetWindowState(wsMaximized);
        EXPECT_EQ(form->WindowState(), wsMaximized);
        // The window system's maximised window has left the normal rectangle, which the close
        // must still store.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QRect(form->Left(), form->Top(), form->Width(), form->Height()) != QRect(30, 20, 760, 580); },
                                    apptest::Patience));
        form->Close();
        LGRegIni ini;
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("WINDOW_LEFT"), 0), 30) << byWindowSystem;
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("WINDOW_TOP"), 0), 20) << byWindowSystem;
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("WINDOW_WIDTH"), 0), 760) << byWindowSystem;
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("WINDOW_HEIGHT"), 0), 580) << byWindowSystem;
        form_.reset();
    }
}

TEST_F(MainWindowStartTest, CommandLineDocumentThatCannotBeOpenedIsReportedAndNotRemembered)
{
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/missing.lgd");
    SetCommandLineArguments({QStringLiteral("  ") + missing + QStringLiteral("  ")});
    TMainForm* form = start();
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].Text, QStringLiteral("Ledgrinファイル[%1]は存在しません。").arg(missing));
    for (std::int32_t i = 0; i < RecentFiles.GetCount(); ++i)
        EXPECT_NE(*RecentFiles.GetItem(i), missing);
    EXPECT_EQ(form->Caption(), QStringLiteral("無題 - Ledgrin プロ版"));
}

// A start on a machine that limits what a program may take, run as an ordinary user (the limit
// of threads binds no superuser): a document on the command line that memory cannot hold is
// refused in the sentence 開く says, nothing of it shown; a start that can start no thread for
// its settings' write writes them itself. The window stays in both.
TEST_F(MainWindowStartTest, AStartShortOfMemoryOrThreadsSaysSoAndKeepsTheWindow)
{
    const QString base = testsupport::asUserArgument();
    if (base.isEmpty()) {
        if (!testsupport::canActAsOtherUsers())
            GTEST_SKIP() << "only the superuser can start an ordinary user's process";
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QString home = dir.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home));
        // Two pictures of the largest size a document holds: small on disk, 128 MB unpacked.
        typDocument big;
        QImage picture(4096, 4096, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        big.Data[0].Stamp1->SetImage(picture);
        big.Data[0].Logo->SetImage(picture);
        ASSERT_TRUE(SaveDocFile(big, dir.filePath(QStringLiteral("big.lgd"))));
        EXPECT_EQ(testsupport::runCurrentTestAs(testsupport::TestUser, home, dir.path()), 0);
        return;
    }
    // The user's own run.
    ASSERT_NE(::geteuid(), 0u);
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEDGRIN_TEST_UNDER_ASAN 1
#endif
#endif
#ifndef LEDGRIN_TEST_UNDER_ASAN
    {
        // The address space a little beyond what the window takes: not the pictures' unpacking.
        const QString big = base + QStringLiteral("/big.lgd");
        SetCommandLineArguments({big});
        form_ = std::make_unique<TMainForm>(nullptr);
        QFile statm(QStringLiteral("/proc/self/statm"));
        ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
        const rlim_t used = rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(::sysconf(_SC_PAGESIZE));
        struct rlimit before {};
        ASSERT_EQ(::getrlimit(RLIMIT_AS, &before), 0);
        const struct rlimit tight {used + (rlim_t(160) << 20), before.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
        form_->Show();
        ::setrlimit(RLIMIT_AS, &before);
        ASSERT_EQ(boxes_.Boxes().size(), 1u);
        EXPECT_EQ(boxes_.Boxes()[0].Text, QStringLiteral("Ledgrinファイル[%1]は、メモリが足りないため開けませんでした。").arg(big));
        EXPECT_TRUE(form_->Visible());
        EXPECT_EQ(form_->Caption(), QStringLiteral("無題 - Ledgrin プロ版"));
        form_.reset();
        SetCommandLineArguments({});
    }
#endif
    const size_t shown = boxes_.Boxes().size();
    form_ = std::make_unique<TMainForm>(nullptr);
    // No thread more for this user: the one the process runs on counts already.
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NPROC, &before), 0);
    const struct rlimit none {1, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NPROC, &none), 0);
    form_->Show();
    ::setrlimit(RLIMIT_NPROC, &before);
    EXPECT_EQ(boxes_.Boxes().size(), shown);
    EXPECT_TRUE(form_->Visible());
    EXPECT_EQ(readString("SYSTEM_SETTING", "INSTALL_EXE"), GetProgramFileName()) << "the start's settings were not written";
}

TEST_F(MainWindowStartTest, RelativeCommandLinePathIsTakenFromTheStartFolder)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    SetCommandLineArguments({QStringLiteral("doc.lgd")});
    start();
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_TRUE(boxes_.Boxes()[0].Text.contains(QDir(dir.path()).absoluteFilePath(QStringLiteral("doc.lgd"))));
}

TEST_F(MainWindowStartTest, ReopenListSkipsDocumentsThatCannotBeOpened)
{
    registry_.seed(QByteArrayLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\REOPEN]\r\n"
                                     "\"REOPEN\"=\"1\"\r\n\"FILENUM\"=\"1\"\r\n\"PURL_01\"=\"/nonexistent/a.lgd\"\r\n"));
    start();
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_TRUE(boxes_.Boxes()[0].Text.contains(QStringLiteral("/nonexistent/a.lgd")));
    EXPECT_TRUE(OptionSettings.IsRemain);
}

TEST_F(MainWindowStartTest, TheDocumentOpenAtCloseComesBackAtTheNextStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("見積.lgd"));
    Document.PaperIndex = 3;
    Document.KindIndex = 2;
    Document.Data[2].CustomerName = QStringLiteral("山田商店");
    ASSERT_TRUE(SaveDocFile(Document, path));
    Document.ResetAllData();
    Document.FileName.clear();
    SetCommandLineArguments({path});
    start()->Close();
    form_.reset();

    SetCommandLineArguments({});
    TMainForm* form = start();
    EXPECT_TRUE(boxes_.Boxes().empty());
    EXPECT_EQ(form->Caption(), QStringLiteral("見積.lgd - Ledgrin プロ版"));
    EXPECT_EQ(form->StatusBar->Panels()->Items(0)->Text(), QStringLiteral("用紙:A4横"));
    EXPECT_TRUE(form->EstimateBtn->Down());
    EXPECT_FALSE(form->BillBtn->Down());
    EXPECT_EQ(GetControlText(form->FindPageControl(QStringLiteral("NameEdit"))), QStringLiteral("山田商店"));
    form->Close();
    // The customer name typed or opened at close enters the input history.
    typInputHistory history;
    history.Load();
    bool found = false;
    for (std::int32_t i = 0; i < history.GetCount(); ++i)
        found = found || (history.GetItem(i)->FieldKey == QStringLiteral("NameEdit") && history.GetItem(i)->InputText == QStringLiteral("山田商店"));
    EXPECT_TRUE(found);
}

// A settings file the store cannot read, damaged or (sparse files of a gigabyte and of a byte
// past the bound) larger than a settings file may be, is reported once at start, the run goes on
// with the defaults, and the file is never written over. The large ones are refused at once,
// unread, their size told in bytes as the bound is counted.
TEST_F(MainWindowStartTest, ASettingsFileThatCannotBeReadIsReportedOnceAndKept)
{
    const QString notRead = QStringLiteral("ため読み込めず、既定の設定で続けますが、設定の変更は保存されません。");
    const struct {
        const char* what;
        QByteArray damaged;
        qint64 sparseSize;
        QString why;
    } cases[] = {
        {"damaged", QByteArrayLiteral("this is not a settings file\r\n"), 0, QStringLiteral("設定ファイルの書式で書かれていない")},
        {"a gigabyte", QByteArray(), qint64(1) << 30,
         QStringLiteral("設定ファイルとしては大きすぎる（1,073,741,824 バイト、上限は 67,108,864 バイト）")},
        {"a byte past the bound", QByteArray(), MaxRegistryFileBytes + 1,
         QStringLiteral("設定ファイルとしては大きすぎる（67,108,865 バイト、上限は 67,108,864 バイト）")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedRegistryFile file;
        file.seed(c.damaged);
        if (c.sparseSize > 0) {
            ASSERT_EQ(::truncate(QFile::encodeName(file.path()).constData(), c.sparseSize), 0);
        }
        const std::size_t before = boxes_.Boxes().size();
        freshProcess();
        TMainForm* form = start();
        form->Close();
        ASSERT_EQ(boxes_.Boxes().size(), before + 1);
        EXPECT_EQ(boxes_.Boxes().back().Text, QStringLiteral("設定ファイル[%1]は、").arg(file.path()) + c.why + notRead);
        EXPECT_EQ(form->StatusBar->Panels()->Items(0)->Text(), QStringLiteral("用紙:A4縦"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file.path()).constData(), &st), 0);
        if (c.sparseSize > 0) {
            EXPECT_EQ(st.st_size, c.sparseSize);
            EXPECT_EQ(st.st_blocks, 0) << "nothing was written into the file";
        } else {
            EXPECT_EQ(file.contents(), c.damaged);
        }
        form_.reset();
    }
}

// A start whose settings cannot be written (the file marked read-only, or its lock kept by
// another process, also while a backup tool touches the lock file every second) reads them all
// the same, opens its window, and says once that the file could not be written and stays as it
// was, and why: not that it could not be read. A lock given up meanwhile lets the close write
// again.
TEST_F(MainWindowStartTest, AStartWhoseSettingsCannotBeWrittenSaysSoAndKeepsTheFile)
{
    const QByteArray settings = "Windows Registry Editor Version 5.00\n\n"
                                "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\SETTING]\n"
                                "\"BACKUPFILE\"=\"1\"\n\n";
    const QString lost = QStringLiteral("ため書き込めず、書き込めない間に変えた設定は保存されません。");
    const struct {
        const char* what;
        bool locked;
        bool touched;
    } cases[] = {
        {"marked read-only", false, false},
        {"its lock kept by another process", true, false},
        {"its lock kept while its lock file is touched every second", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedRegistryFile file;
        file.seed(settings);
        const QString lockName = file.path() + QStringLiteral(".lock");
        const int lockFd = ::open(QFile::encodeName(lockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lockFd, 0);
        ::close(lockFd);
        if (!c.locked) {
            ASSERT_EQ(::chmod(QFile::encodeName(file.path()).constData(), 0444), 0);
        }
        // Another process takes the lock and keeps it until the window has told.
        std::optional<testsupport::LockHolder> holder;
        if (c.locked) {
            holder.emplace(lockName);
            ASSERT_TRUE(holder->holding());
        }
        std::optional<testsupport::FileChanger> toucher;
        if (c.touched)
            toucher.emplace(lockName, testsupport::FileChanger::Change::Touch, apptest::Patience);
        const pid_t holderPid = holder ? holder->pid() : -1;
        const std::size_t before = boxes_.Boxes().size();
        OptionSettings = typOptionSettings();
        TMainForm* form = start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes_.Boxes().size() > before; }, apptest::Patience));
        if (toucher) {
            EXPECT_TRUE(toucher->stop()) << "the start waited until the lock file stopped changing";
        }
        EXPECT_EQ(file.contents(), settings);
        holder.reset();
        EXPECT_TRUE(form->Visible());
        EXPECT_TRUE(OptionSettings.BackupFile) << "the settings are read";
        ASSERT_EQ(boxes_.Boxes().size(), before + 1);
        const QString text = boxes_.Boxes().back().Text;
        if (c.locked) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("設定ファイル[%1]は、ほかのプログラム（").arg(file.path()))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("プロセス番号 %1").arg(holderPid))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("）が使用中である") + lost)) << text.toStdString();
        } else {
            EXPECT_EQ(text, QStringLiteral("設定ファイル[%1]は、読み取り専用になっている").arg(file.path()) + lost);
        }
        // The close writes again: under the lock now free, or not at all, and unannounced.
        form->Close();
        EXPECT_EQ(boxes_.Boxes().size(), before + 1) << "told once";
        EXPECT_EQ(file.contents() == settings, !c.locked);
        form_.reset();
    }
}

// An administrator's copy of the settings, in a folder and a file of the superuser's that the user
// may read but not write, on a Japanese desktop: the start reads all of it (the start's first
// write, the program's path, refused, stops no read: the window takes its stored place and size
// and the File menu shows the recent files) and says in one sentence under the program's title
// which file cannot be written, why, and what is not kept; 自社情報's 登録 and the options' OK
// each say the same of what was typed, keep their dialog open with it and change nothing; the
// file is left as it was.
TEST_F(MainWindowStartTest, SettingsTheUserMayNotWriteAreReadAndEachRefusalSaysWhyInOneJapaneseSentence)
{
    const QString base = testsupport::asUserArgument();
    if (base.isEmpty()) {
        if (!testsupport::canActAsOtherUsers())
            GTEST_SKIP() << "only the superuser can lay out an administrator's copy";
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QString home = dir.filePath(QStringLiteral("home")), admin = dir.filePath(QStringLiteral("admin"));
        ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(admin));
        ::chmod(QFile::encodeName(admin).constData(), 0755);
        const QString settings = admin + QStringLiteral("/registry.reg");
        ASSERT_TRUE(testsupport::writeFile(settings, "Windows Registry Editor Version 5.00\n\n"
                                                     "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\COMPANY_INFO_01]\n"
                                                     "\"COMPANYNAME\"=\"本社\"\n\n"
                                                     "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\SETTING]\n"
                                                     "\"SET_TODAY\"=\"0\"\n\n"
                                                     "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\SYSTEM_SETTING]\n"
                                                     "\"IS_FIRST\"=\"0\"\n\"WINDOW_TOP\"=dword:00000014\n"
                                                     "\"WINDOW_LEFT\"=dword:0000001e\n\"WINDOW_WIDTH\"=dword:000002bc\n"
                                                     "\"WINDOW_HEIGHT\"=dword:000001f4\n\n"
                                                     "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\HISTRY]\n"
                                                     "\"HISTRY_01\"=\"/srv/帳票/見積.lgd\"\n\"HISTRY_02\"=\"/srv/帳票/請求.lgd\"\n\n"));
        ::chmod(QFile::encodeName(settings).constData(), 0644);
        const QByteArray before = testsupport::readFile(settings);
        const QByteArray locale = qgetenv("LC_ALL"), language = qgetenv("LANGUAGE");
        qputenv("LC_ALL", "ja_JP.UTF-8");
        qputenv("LANGUAGE", "");

        EXPECT_EQ(testsupport::runCurrentTestAs(testsupport::TestUser, home, dir.path()), 0);

        qputenv("LC_ALL", locale);
        qputenv("LANGUAGE", language);
        EXPECT_EQ(testsupport::readFile(settings), before);
        EXPECT_EQ(QDir(admin).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("registry.reg")});
        return;
    }
    // The user's own run.
    ASSERT_NE(::geteuid(), 0u);
    const QString settings = base + QStringLiteral("/admin/registry.reg");
    qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(settings));
    const QString refused = QStringLiteral("設定ファイル[%1]は、ユーザー「root」のフォルダーにあって、このユーザーには変更が許されていない"
                                           "ため書き込めず、")
                                .arg(settings);
    SetMessageCaption(QString());
    TMainForm* form = start();
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].Caption, UnicodeString::fromUtf16(ProgramMessageCaption));
    EXPECT_EQ(boxes_.Boxes()[0].Text, refused + QStringLiteral("書き込めない間に変えた設定は保存されません。"));
    EXPECT_EQ(CompanyInfo[0].CompanyName, QStringLiteral("本社")) << "the settings are read";
    EXPECT_FALSE(OptionSettings.SetToday) << "the settings are read";
    EXPECT_EQ(QRect(form->Left(), form->Top(), form->Width(), form->Height()), QRect(30, 20, 700, 500))
        << "the window takes its stored place and size";
    QMenu* file = form->MainMenu->Bar()->actions().at(0)->menu();
    form->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget(), apptest::Patience));
    QTest::keyClick(form->Widget(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, apptest::Patience));
    EXPECT_TRUE(form->ReopenMenu->Enabled());
    EXPECT_TRUE(form->RP1->Visible() && form->RP2->Visible() && !form->RP3->Visible());
    EXPECT_EQ(form->RP1->Caption(), QStringLiteral("/srv/帳票/見積.lgd"));
    EXPECT_EQ(form->RP2->Caption(), QStringLiteral("/srv/帳票/請求.lgd"));
    file->close();

    TCompanyInfoForm company(form);
    apptest::RunModal(company, [&] {
        TEdit* name = company.SheetEdits(0)[0];
        name->SetFocus();
        name->SelectAll();
        QTest::keyClicks(name->Widget(), QStringLiteral("Mine"));
        QTest::keyClick(name->Widget(), Qt::Key_Return);  // Enter presses "登録"
        EXPECT_TRUE(company.Visible());
        EXPECT_EQ(company.ModalResult(), mrNone);
        EXPECT_EQ(name->Text(), QStringLiteral("Mine"));
        ASSERT_EQ(boxes_.Boxes().size(), 2u);
        EXPECT_EQ(boxes_.Boxes()[1].Text, refused + QStringLiteral("入力した自社情報は登録されていません（入力はこの画面に残っています）。"));
    });
    EXPECT_EQ(CompanyInfo[0].CompanyName, QStringLiteral("本社"));

    TSettingForm options(form);
    apptest::RunModal(options, [&] {
        QTest::mouseClick(options.TodayCBox->Widget(), Qt::LeftButton, {}, QPoint(4, 8));
        QTest::mouseClick(options.OkBtn->Widget(), Qt::LeftButton);
        EXPECT_TRUE(options.Visible());
        EXPECT_EQ(options.ModalResult(), mrNone);
        EXPECT_TRUE(options.TodayCBox->Checked());
        ASSERT_EQ(boxes_.Boxes().size(), 3u);
        EXPECT_EQ(boxes_.Boxes()[2].Text, refused + QStringLiteral("オプションは変更されていません（選んだ内容はこの画面に残っています）。"));
    });
    EXPECT_FALSE(OptionSettings.SetToday);
    for (const auto& box : boxes_.Boxes())
        EXPECT_EQ(box.Caption, UnicodeString::fromUtf16(ProgramMessageCaption));
    form->Close();
    EXPECT_EQ(boxes_.Boxes().size(), 3u) << "the close's writes are not told again";
}

// Records with each box whether the settings file was written and free of its lock as it showed.
class SettingsFreeBoxes : public TMessageBoxScript {
public:
    explicit SettingsFreeBoxes(const QString& settingsFile) : file_(settingsFile) {}
    int Show(HWND owner, const UnicodeString& text, const UnicodeString& caption, UINT type) override
    {
        bool free = true;
        const int fd = ::open(QFile::encodeName(file_ + QStringLiteral(".lock")).constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
        }
        FreeAndWritten.push_back(free && QFile::exists(file_));
        return TMessageBoxScript::Show(owner, text, caption, type);
    }
    std::vector<bool> FreeAndWritten;

private:
    QString file_;
};

// A first start makes the program's key, stores its path and the document it opened as the
// newest recent file: one replacement of the settings file, not three. A message at start comes
// after that write, so that no other program waits on the settings file while the user reads.
TEST_F(MainWindowStartTest, AFirstStartWritesTheSettingsFileOnceAndBeforeAnyMessage)
{
    QTemporaryDir dir;
    const QString opens = dir.filePath(QStringLiteral("請求.lgd"));
    ASSERT_TRUE(SaveDocFile(Document, opens));
    const struct {
        QString document;
        std::size_t boxes;
        bool remembered;  // as the newest recent file
    } cases[] = {{opens, 0, true}, {dir.filePath(QStringLiteral("missing.lgd")), 1, false}};
    for (const auto& c : cases) {
        testsupport::ScopedRegistryFile fresh;
        testsupport::FileWatch watch(fresh);
        ASSERT_TRUE(watch.ok());
        SettingsFreeBoxes boxes(fresh.path());
        SetCommandLineArguments({c.document});
        start();
        // The write runs beside the first paint; the window's paint waits for it as this does.
        RegistryStore::FinishBackgroundUpdate();
        EXPECT_EQ(watch.take().second, 1) << c.document.toStdString();
        ASSERT_EQ(boxes.FreeAndWritten.size(), c.boxes) << c.document.toStdString();
        for (bool ok : boxes.FreeAndWritten)
            EXPECT_TRUE(ok) << c.document.toStdString();
        EXPECT_EQ(readString("SYSTEM_SETTING", "INSTALL_EXE"), GetProgramFileName()) << c.document.toStdString();
        EXPECT_EQ(readString("HISTRY", "HISTRY_01") == c.document, c.remembered) << c.document.toStdString();
        form_.reset();
    }
}

// Sets a flag on the first paint of any widget, and wakes those waiting for it.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(std::atomic<bool>* painted) : painted_(painted) { qApp->installEventFilter(this); }
    ~PaintSpy() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_->exchange(true))
            painted_->notify_all();
        return false;
    }

private:
    std::atomic<bool>* painted_;
};

// The start's settings are written beside the window's first paint: held on its way to the disk
// until the window has painted, the write keeps the window from neither showing nor painting,
// and what it wrote is in the file once the start is over. A window that waited for the write
// would never paint, and the test limit would end the test.
TEST_F(MainWindowStartTest, TheWindowPaintsWhileTheStartsSettingsGoToTheDisk)
{
    {
        LGRegIni ini;  // not a first start: no welcome box
        ini.WriteBool(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("IS_FIRST"), false);
    }
    std::atomic<bool> painted{false};
    const PaintSpy spy(&painted);
    std::atomic<bool> paintedBeforeRenamed{false};
    const QString settings = registry_.path();
    SetReplacementStepHook([&](TReplacementStep step, const std::string& target) {
        if (QFile::decodeName(target.c_str()) != settings)
            return;
        if (step == TReplacementStep::Written)
            painted.wait(false);
        else if (step == TReplacementStep::Renamed)
            paintedBeforeRenamed = painted.load();
    });
    start();
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (int pass = 0; pass < 3; ++pass)
        ProcessPendingMessages();
    RegistryStore::FinishBackgroundUpdate();
    SetReplacementStepHook({});
    EXPECT_TRUE(paintedBeforeRenamed);
    EXPECT_EQ(readString("SYSTEM_SETTING", "INSTALL_EXE"), GetProgramFileName());
}

// Records with each box whether the window showed the page of the document behind it.
class PageBehindBoxes : public TMessageBoxScript {
public:
    int Show(HWND owner, const UnicodeString& text, const UnicodeString& caption, UINT type) override
    {
        int pageRecords = 0;
        for (typDocCompo* compo : Document.Compos)
            pageRecords += compo->PaperIndex == Document.PaperIndex && compo->KindIndex == Document.KindIndex;
        PageShown.push_back(MainForm && MainForm->MainPanel->Visible() && pageRecords > 0);
        return TMessageBoxScript::Show(owner, text, caption, type);
    }
    std::vector<bool> PageShown;
};

// The page is built once at start, by the document opened or made then: a start whose
// documents all fail still shows the blank invoice's page, already behind the first message.
TEST_F(MainWindowStartTest, StartDocumentsThatCannotBeOpenedAreReportedOverThePage)
{
    const QByteArray reopenTwo = QByteArrayLiteral(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\REOPEN]\r\n"
        "\"REOPEN\"=\"1\"\r\n\"FILENUM\"=\"2\"\r\n\"PURL_01\"=\"/nonexistent/a.lgd\"\r\n"
        "\"PURL_02\"=\"/nonexistent/b.lgd\"\r\n");
    const struct {
        const char* name;
        bool commandLine;
        std::size_t boxes;
    } cases[] = {{"command line", true, 1}, {"reopen list", false, 2}};
    for (const auto& c : cases) {
        Document.ClearCompos();
        if (c.commandLine)
            SetCommandLineArguments({QStringLiteral("/nonexistent/c.lgd")});
        else
            registry_.seed(reopenTwo);
        PageBehindBoxes boxes;
        TMainForm* form = start();
        ASSERT_EQ(boxes.PageShown.size(), c.boxes) << c.name;
        for (bool shown : boxes.PageShown)
            EXPECT_TRUE(shown) << c.name;
        EXPECT_EQ(form->Caption(), QStringLiteral("無題 - Ledgrin プロ版")) << c.name;
        EXPECT_TRUE(form->MainPanel->Visible()) << c.name;
        form_.reset();
        SetCommandLineArguments({});
    }
}

// What the page shows of the open document: paper, kind, tax rate, and each page object's text
// and whether it shows.
QStringList pageAsShown(TMainForm* form)
{
    QStringList shown{QString::number(Document.PaperIndex), QString::number(Document.KindIndex),
                      QStringLiteral("tax ") + Document.CurrentData().TaxRatio};
    for (const typDocCompo* compo : Document.Compos) {
        if (compo->PaperIndex != Document.PaperIndex || compo->KindIndex != Document.KindIndex)
            continue;
        TControl* control = form->FindPageControl(compo->Name);
        shown << compo->Name + QStringLiteral(" = ")
                     + (!control ? QStringLiteral("(no control)")
                                 : GetControlText(control) + (control->Visible() ? QString() : QStringLiteral(" (hidden)")));
    }
    return shown;
}

// A start whose document cannot be opened, whatever stands in its place, tells why and then
// holds a new document as a start without one makes it: title, labels, date, and the tax rate of
// the first company profile (8 % here). An invoice typed on it is taxed.
TEST_F(MainWindowStartTest, AStartWhoseDocumentCannotBeOpenedHoldsANewDocument)
{
    const QByteArray company = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                              "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\COMPANY_INFO_01]\r\n"
                                              "\"TAXRATIO\"=\"8\"\r\n")
                                   .toUtf8();
    registry_.seed(company);
    const QStringList plain = pageAsShown(start());
    ASSERT_TRUE(plain.contains(QStringLiteral("BillLabel = 請 求 書")));
    ASSERT_TRUE(plain.contains(QStringLiteral("tax 8")));
    form_.reset();

    QTemporaryDir dir;
    const QString placed = dir.filePath(QStringLiteral("placed.lgd"));
    const auto write = [&placed](const QByteArray& head, qint64 size) {
        QFile f(placed);
        return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize(size);
    };
    const struct {
        const char* what;
        bool reopen;
        std::function<bool()> make;
    } cases[] = {
        {"moved away, from the reopen list", true, [] { return true; }},
        {"moved away, from the command line", false, [] { return true; }},
        {"damaged", false, [&write] { return write(QByteArrayLiteral("MSCF\0\0\0\0garbage"), 16); }},
        {"a named pipe", true, [&placed] { return ::mkfifo(QFile::encodeName(placed).constData(), 0644) == 0; }},
        {"larger than a document may be", false, [&write] { return write(QByteArrayLiteral("MSCF"), (qint64(1) << 31) - 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(placed);
        ASSERT_TRUE(c.make());
        if (c.reopen)
            registry_.seed(company + "\r\n[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\REOPEN]\r\n"
                                     "\"REOPEN\"=\"1\"\r\n\"FILENUM\"=\"1\"\r\n\"PURL_01\"=\""
                           + placed.toUtf8() + "\"\r\n");
        else
            SetCommandLineArguments({placed});
        const std::size_t before = boxes_.Boxes().size();
        freshProcess();
        TMainForm* form = start();
        EXPECT_EQ(boxes_.Boxes().size(), before + 1);
        EXPECT_EQ(pageAsShown(form), plain);
        EXPECT_EQ(form->Caption(), QStringLiteral("無題 - Ledgrin プロ版"));
        EXPECT_EQ(form->StatusBar->Panels()->Items(2)->Text(), QString()) << "a new document is not changed";
        form_.reset();
        SetCommandLineArguments({});
    }

    // 2 × 1,000 typed on the page a failed start left, as a user does.
    SetCommandLineArguments({dir.filePath(QStringLiteral("gone.lgd"))});
    freshProcess();
    TMainForm* form = start();
    form->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget(), apptest::Patience));
    form->Grid->SetFocus();
    form->Grid->SetRow(1);
    form->Grid->SetCol(2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    form->Grid->SetFocus();
    form->Grid->SetCol(4);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1000"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(GetControlText(form->FindPageControl(QStringLiteral("SubtotalEdit"))), QStringLiteral("2,000"));
    EXPECT_EQ(GetControlText(form->FindPageControl(QStringLiteral("TaxEdit"))), QStringLiteral("160"));
    EXPECT_EQ(GetControlText(form->FindPageControl(QStringLiteral("TotalEdit"))), QStringLiteral("2,160"));
}

TEST_F(MainWindowStartTest, PageIsCentredInAWideScrollBoxElseAtFour)
{
    TMainForm* form = start();
    const struct {
        int boxWidth;
        int pageWidth;
        int left;
    } cases[] = {{900, 600, 150}, {608, 600, 4}, {609, 600, 4}, {610, 600, 5}};
    for (const auto& c : cases) {
        form->SetClientWidth(c.boxWidth);
        form->PageWidth = c.pageWidth;
        form->PlacePage();
        EXPECT_EQ(form->ScrollBox->Width(), c.boxWidth);
        EXPECT_EQ(form->MainPanel->Left(), c.left) << c.boxWidth;
        EXPECT_EQ(form->DummyPanel->Width(), 8);
    }
}

} // namespace

// A settings file with a key at the registry's depth limit starts as any other; one with a key
// 40,000 levels deep (which once crashed every start) and one with a key name too long start
// too, with the rest of the file read, and the user is told in Japanese which keys were left out
// and which limit each passes.
TEST_F(MainWindowStartTest, SettingsKeysBeyondTheRegistrysLimitsAreLeftOutAndNamed)
{
    const QByteArray settings = "Windows Registry Editor Version 5.00\n\n"
                                "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\SETTING]\n"
                                "\"BACKUPFILE\"=\"1\"\n\n";
    auto deepKey = [](int levels, const QByteArray& name) {
        QByteArray path = "HKEY_CURRENT_USER";
        for (int i = 1; i < levels; ++i)
            path += '\\' + name;
        return '[' + path + "]\n\"v\"=\"deep\"\n\n";
    };
    const struct {
        const char* what;
        QByteArray more;
        const char* limit;  // the limit named, when the key is left out
    } cases[] = {
        {"a key at the depth limit", deepKey(MaxRegistryKeyDepth, "k"), nullptr},
        {"a key 40,000 levels deep", deepKey(40000, "k"), "]（深さ 40000 段、上限は 512 段）"},
        {"a key name of 256 characters", deepKey(3, QByteArray(256, 'n')), "]（名前 256 文字、上限は 255 文字）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OptionSettings = typOptionSettings();
        registry_.seed(settings + c.more);
        const std::size_t before = boxes_.Boxes().size();
        start();
        EXPECT_TRUE(OptionSettings.BackupFile) << "the rest of the file is read";
        const std::size_t shown = boxes_.Boxes().size() - before;
        if (!c.limit) {
            EXPECT_EQ(shown, 0u);
        } else {
            ASSERT_EQ(shown, 1u);
            const QString text = boxes_.Boxes().back().Text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("設定ファイル[%1]の次のキーは大きすぎるため読み込みませんでした。\n6行目: [HKEY_CURRENT_USER\\")
                                            .arg(registry_.path())))
                << text.toStdString();
            EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.limit))) << text.toStdString();
        }
        form_.reset();
    }
}
