// The company profiles dialog against a private registry file: what it shows, what "登録" and
// "ｷｬﾝｾﾙ" leave in the file, the tax edits' filter, and the postal lookup of the active sheet.
#include "MainWindowSupport.h"
#include "ModalTestSupport.h"

#include "app/CompanyForm.h"
#include "model/CompanyInfo.h"
#include "model/RegIni.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/StdCtrls.h"

using apptest::MainWindow;

namespace {

// Sections are numbered from 01 and the dialog's sheets from 0, so this section belongs to
// Sheets[1], SheetEdits(1) and CompanyInfo[1].
const QString Section2 = QStringLiteral("COMPANY_INFO_02");

QString stored(const QString& section, const char* ident)
{
    LGRegIni ini;
    return ini.ReadString(section, QString::fromLatin1(ident), QStringLiteral("<none>"));
}

// Types into an edit as the keyboard does.
void typeInto(TEdit* edit, const QString& text)
{
    edit->SetFocus();
    // The first key taken replaces the old text; without the selection the typed text would be
    // added to it.
    edit->SelectAll();
    // toLatin1 turns a character outside Latin-1 into 0, so only plain texts can be typed this
    // way; Japanese ones go in by SetText.
    for (QChar c : text)
        QTest::keyClick(edit->Widget(), c.toLatin1());
}

} // namespace

TEST(CompanyForm, RegisterWritesWhatWasTypedAndCancelLeavesTheFileAlone)
{
    MainWindow w;
    {
        LGRegIni ini;
        ini.WriteString(Section2, QStringLiteral("COMPANYNAME"), QStringLiteral("旧社名"));
        // Three characters on purpose: the edit cuts " 5 " to " 5", and registering trims that to
        // "5".
        ini.WriteString(Section2, QStringLiteral("TAXRATIO"), QStringLiteral(" 5 "));
    }
    TCompanyInfoForm dialog(w.form.get());
    apptest::RunModal(dialog, [&] {
        EXPECT_EQ(dialog.CPageCtrl->ActivePage(), dialog.Sheets[0]);
        EXPECT_EQ(dialog.ActiveControl(), dialog.SheetEdits(0)[0]);
        EXPECT_EQ(dialog.SheetEdits(1)[0]->Text(), QStringLiteral("旧社名"));
        EXPECT_EQ(dialog.SheetEdits(1)[9]->Text(), QStringLiteral(" 5")) << "held to the edit's two characters";
        dialog.CPageCtrl->SetActivePage(dialog.Sheets[1]);
        typeInto(dialog.SheetEdits(1)[1], QStringLiteral("Taro"));
        Clipboard()->SetAsText(QStringLiteral("03-1234"));
        dialog.SheetEdits(1)[5]->SetFocus();
        dialog.SheetEdits(1)[5]->PasteFromClipboard();
        // The tax edit: letters, a third digit and Return are not taken, however they come.
        typeInto(dialog.SheetEdits(2)[9], QStringLiteral("a1b2c3"));
        // Traced: a, b and c are refused as letters, 1 and 2 are taken, and 3 is refused because
        // the edit is full at two characters.
        EXPECT_EQ(dialog.SheetEdits(2)[9]->Text(), QStringLiteral("12"));
        // Emptied first, so that the length limit cannot be what keeps the next texts out.
        dialog.SheetEdits(2)[9]->SetText(QString());
        Clipboard()->SetAsText(QStringLiteral("8%"));
        // The paste is refused whole: the 8 is not kept with the % dropped, or the edit would not
        // be empty below.
        dialog.SheetEdits(2)[9]->PasteFromClipboard();
        QInputMethodEvent ime;
        ime.setCommitString(QStringLiteral("ｘ"));
        // An input method commits its text without a key press, so a filter on keys alone would
        // let this letter in.
        QApplication::sendEvent(dialog.SheetEdits(2)[9]->Widget(), &ime);
        EXPECT_EQ(dialog.SheetEdits(2)[9]->Text(), QString());
        QTest::mouseClick(dialog.ResistBtn->Widget(), Qt::LeftButton);
    });
    EXPECT_EQ(stored(Section2, "REPRESENT"), QStringLiteral("Taro"));
    EXPECT_EQ(stored(Section2, "TEL"), QStringLiteral("03-1234"));
    EXPECT_EQ(stored(Section2, "TAXRATIO"), QStringLiteral("5")) << "stored trimmed";
    EXPECT_EQ(stored(QStringLiteral("COMPANY_INFO_03"), "TAXRATIO"), QString()) << "an empty ratio is stored empty";
    EXPECT_EQ(CompanyInfo[1].Represent, QStringLiteral("Taro"));

    // Cancel: the file as it was, and the next showing shows what is stored.
    const QByteArray before = w.registry.contents();
    apptest::RunModal(dialog, [&] {
        typeInto(dialog.SheetEdits(0)[0], QStringLiteral("Abandoned"));
        QTest::keyClick(dialog.SheetEdits(0)[0]->Widget(), Qt::Key_Escape);
    });
    EXPECT_EQ(w.registry.contents(), before);
    apptest::RunModal(dialog, [&] {
        // The same dialog object is shown again, so "Abandoned" would still stand here if a
        // showing did not load the edits afresh.
        EXPECT_EQ(dialog.SheetEdits(0)[0]->Text(), QString());
        EXPECT_EQ(dialog.SheetEdits(1)[1]->Text(), QStringLiteral("Taro"));
    });
}

TEST(CompanyForm, AStoreThatCannotBeWrittenKeepsTheDialogOpenWithTheTypedTexts)
{
    MainWindow w;
    TCompanyInfoForm dialog(w.form.get());
    apptest::RunModal(dialog, [&] {
        typeInto(dialog.SheetEdits(0)[0], QStringLiteral("Kept"));
        // Damaged only once the dialog is up, so that it is the writing at "登録" that meets the bad
        // file.
        w.registry.seed("damaged\n");
        QTest::keyClick(dialog.SheetEdits(0)[0]->Widget(), Qt::Key_Return);  // Enter presses "登録"
        EXPECT_TRUE(dialog.Visible());
        EXPECT_EQ(dialog.ModalResult(), mrNone);
        EXPECT_EQ(dialog.SheetEdits(0)[0]->Text(), QStringLiteral("Kept"));
        // Must stop here on a wrong count, since the next line reads the first box.
        ASSERT_EQ(w.boxTexts().size(), 1);
        EXPECT_TRUE(w.boxTexts()[0].contains(w.registry.path())) << w.boxTexts()[0].toStdString();
        EXPECT_EQ(w.registry.contents(), QByteArray("damaged\n"));
        EXPECT_EQ(CompanyInfo[0].CompanyName, QString()) << "memory keeps what the store holds";
    });
}

TEST(CompanyForm, TheActiveSheetsButtonLooksUpItsOwnPostalCode)
{
    MainWindow w;
    w.zipTable(QStringLiteral("1230004,東京都,足立区,舎人\n"));
    TCompanyInfoForm dialog(w.form.get());
    apptest::RunModal(dialog, [&] {
        for (int s = 0; s < 3; ++s) {
            // The mark, the full-width digits and the full-width hyphen must come down to 1230004,
            // the table's key.
            dialog.SheetEdits(s)[2]->SetText(QStringLiteral("〒１２３－０００４"));
            // All three sheets hold the same code and a marker address, so a lookup that wrote to
            // the wrong sheet would show.
            dialog.SheetEdits(s)[3]->SetText(QStringLiteral("前"));
        }
        dialog.CPageCtrl->SetActivePage(dialog.Sheets[1]);
        QTest::mouseClick(dialog.ZipButtons[1]->Widget(), Qt::LeftButton);
        EXPECT_EQ(dialog.SheetEdits(1)[3]->Text(), QStringLiteral("東京都足立区舎人"));
        EXPECT_EQ(dialog.SheetEdits(0)[3]->Text(), QStringLiteral("前"));
        EXPECT_EQ(dialog.SheetEdits(2)[3]->Text(), QStringLiteral("前"));
        EXPECT_EQ(dialog.SheetEdits(1)[2]->Text(), QStringLiteral("〒１２３－０００４"));
        EXPECT_FALSE(dialog.ZipButtons[1]->TabStop());

        // Eight digits: the message, nothing changed; a code not in the table: nothing at all.
        dialog.SheetEdits(1)[2]->SetText(QStringLiteral("123-45678"));
        dialog.ZipToAddressBtnClick(dialog.ZipButtons[1]);
        // Comparing the whole list also proves that the successful lookup before it showed no box.
        EXPECT_EQ(w.boxTexts(), QStringList{QStringLiteral("郵便番号の桁数が７桁ではありません。\n処理を中止します。")});
        dialog.SheetEdits(1)[2]->SetText(QStringLiteral("9999999"));
        dialog.ZipToAddressBtnClick(dialog.ZipButtons[1]);
        EXPECT_EQ(dialog.SheetEdits(1)[3]->Text(), QStringLiteral("東京都足立区舎人"));
        EXPECT_EQ(w.boxTexts().size(), 1);
    });
}
