// The settings file removed or replaced under the running program, as users found it: options
// confirmed, then the company dialog and the company profile applied to the document. Nothing
// the program held may be dropped when the file goes, a complete file put in its place stands as
// written, and a profile never filled in does not blank the document's company block without
// the user saying so.
#include "ModalTestSupport.h"
#include "WindowSystemSupport.h"

#include "app/CompanyForm.h"
#include "app/SettingForm.h"
#include "controls/WinLabel.h"
#include "model/CompanyInfo.h"
#include "platform/gui/StdCtrls.h"

#include <QFile>

#include <gtest/gtest.h>

using apptest::UserWindow;

namespace {

// The profiles go back to what a first start knows when the test ends.
struct ProfilesReset {
    ~ProfilesReset()
    {
        for (typCompanyInfo& profile : CompanyInfo)
            profile = typCompanyInfo();
    }
};

QString labelText(const UserWindow& w, const char* name)
{
    const auto* label = dynamic_cast<const TWinLabel*>(w.object(name));
    return label ? label->Caption() : QStringLiteral("<none>");
}

} // namespace

TEST(SettingsFileGone, ItsProfilesComeBackAndAnEmptyProfileAsksBeforeBlanking)
{
    ProfilesReset reset;
    UserWindow w;
    CompanyInfo[0].CompanyName = QStringLiteral("ブリンドル商会");
    CompanyInfo[0].Tel = QStringLiteral("03-1234-5678");
    SaveCompanyInfo();
    ASSERT_TRUE(QFile::exists(w.registry.path()));

    // The file goes; the options are confirmed with OK.
    ASSERT_TRUE(QFile::remove(w.registry.path()));
    apptest::whileModal<TSettingForm>([&] { w.menuBarPick(QStringLiteral("設定(S)"), {QStringLiteral("オプション(O)...")}); },
                                        [&](TSettingForm* dialog) { QTest::mouseClick(dialog->OkBtn->Widget(), Qt::LeftButton); });
    const QString written = w.registry.text();
    EXPECT_TRUE(written.contains(QStringLiteral("COMPANY_INFO_01]"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("\"COMPANYNAME\"=\"ブリンドル商会\"")));

    // The company dialog shows the profile.
    QString shown;
    apptest::whileModal<TCompanyInfoForm>([&] { w.menuBarPick(QStringLiteral("設定(S)"), {QStringLiteral("自社情報の設定(C)")}); },
                                            [&](TCompanyInfoForm* dialog) { shown = dialog->SheetEdits(0)[0]->Text(); });
    EXPECT_EQ(shown, QStringLiteral("ブリンドル商会"));

    // Applying it fills the company block.
    ASSERT_TRUE(w.menuBarPick(QStringLiteral("編集(E)"), {QStringLiteral("自社情報の反映(C)"), QStringLiteral("自社情報１")}));
    EXPECT_EQ(labelText(w, "CompanyNameLabel"), QStringLiteral("ブリンドル商会"));
    EXPECT_TRUE(w.boxes.Boxes().empty());

    // The second profile was never filled in: the question comes first, and No keeps the block.
    w.boxes.Answer(IDNO);
    ASSERT_TRUE(w.menuBarPick(QStringLiteral("編集(E)"), {QStringLiteral("自社情報の反映(C)"), QStringLiteral("自社情報２")}));
    ASSERT_EQ(w.boxes.Boxes().size(), 1u);
    EXPECT_TRUE(w.boxes.Boxes()[0].Text.contains(QStringLiteral("自社情報2は登録されていません")));
    EXPECT_EQ(labelText(w, "CompanyNameLabel"), QStringLiteral("ブリンドル商会"));
    EXPECT_EQ(labelText(w, "TELLabel"), QStringLiteral("03-1234-5678"));

    // Yes blanks it, as asked.
    w.boxes.Answer(IDYES);
    ASSERT_TRUE(w.menuBarPick(QStringLiteral("編集(E)"), {QStringLiteral("自社情報の反映(C)"), QStringLiteral("自社情報２")}));
    EXPECT_EQ(labelText(w, "CompanyNameLabel"), QString());
}

// Another program puts a complete settings file in the place of the one the program runs with,
// holding only the first profile's name and tax rate (another company's): the company dialog
// shows that company alone, and applying the profile puts nothing of the earlier company on the
// invoice.
TEST(SettingsFileGone, ACompleteFileOfAnotherCompanyStandsAsWritten)
{
    ProfilesReset reset;
    UserWindow w;
    CompanyInfo[0].CompanyName = QStringLiteral("ブリンドル商会");
    CompanyInfo[0].Represent = QStringLiteral("山田太郎");
    CompanyInfo[0].Address1 = QStringLiteral("東京都港区1-2-3");
    CompanyInfo[0].Tel = QStringLiteral("03-1234-5678");
    SaveCompanyInfo();

    const QString replacement = w.registry.folder() + QStringLiteral("/other.reg");
    QFile other(replacement);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QStringLiteral("Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\COMPANY_INFO_01]\n"
                               "\"COMPANYNAME\"=\"ミナト工業\"\n\"TAXRATIO\"=\"8\"\n\n")
                    .toUtf8());
    other.close();
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(w.registry.path()).constData()), 0);

    QStringList shown;
    apptest::whileModal<TCompanyInfoForm>([&] { w.menuBarPick(QStringLiteral("設定(S)"), {QStringLiteral("自社情報の設定(C)")}); },
                                            [&](TCompanyInfoForm* dialog) {
                                                for (const TEdit* edit : dialog->SheetEdits(0))
                                                    shown << edit->Text();
                                            });
    ASSERT_EQ(shown.size(), 10);
    EXPECT_EQ(shown[0], QStringLiteral("ミナト工業"));
    EXPECT_EQ(shown.mid(1, 5), (QStringList{QString(), QString(), QString(), QString(), QString()}));
    EXPECT_EQ(shown[9], QStringLiteral("8"));

    ASSERT_TRUE(w.menuBarPick(QStringLiteral("編集(E)"), {QStringLiteral("自社情報の反映(C)"), QStringLiteral("自社情報１")}));
    EXPECT_EQ(labelText(w, "CompanyNameLabel"), QStringLiteral("ミナト工業"));
    for (const char* label : {"PersonLabel", "AddressLabel1", "TELLabel"})
        EXPECT_EQ(labelText(w, label), QString()) << label;
}
