// The view, help and other commands of the main window, driven through its menus, keys and
// mouse: zoom and paper, the function keys, the page area, the desktop's opener, pictures,
// company profiles and the postal lookup.
#include "MainWindowSupport.h"
#include "PrintTestSupport.h"

#include "app/CalendarForm.h"
#include "app/FormatDialogs.h"
#include "app/ProductConfig.h"
#include "app/SettingForm.h"
#include "controls/ImageControl.h"
#include "controls/WinLabel.h"
#include "tests/common/TestSupport.h"
#include "model/CatalogueLookup.h"
#include "model/CompanyInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/gui/ListView.h"
#include "platform/gui/ScrollBox.h"

#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

using apptest::MainWindow;

namespace {

const QString ZoomPath = QStringLiteral("表示(&V)");
const QString ZoomMenuCaption = QStringLiteral("ズーム(&Z)");

// Closes the modal form that the next step shows, once it is up; remembers that it came.
void closeWhenShown(TForm* form, bool* shown, TModalResult result = mrCancel)
{
    QTimer::singleShot(0, [=] {
        *shown = form->Visible();
        form->SetModalResult(result);
    });
}

// Chooses an item of the object popup as if it had opened on `control`.
void popupCommand(MainWindow& w, TControl* control, const char* item)
{
    w.form->ModifyLabelPopupMenu->SetPopupComponent(control);
    auto* menuItem = dynamic_cast<TMenuItem*>(w.form->FindComponent(QString::fromLatin1(item)));
    ASSERT_NE(menuItem, nullptr);
    menuItem->Click();
}

// The file and info headers of an uncompressed bottom-up BMP picture.
QByteArray bmpHeaders(qint32 width, qint32 height, quint16 bitCount)
{
    QByteArray b(54, '\0');
    const auto put = [&](int at, quint32 v, int size) {
        for (int i = 0; i < size; ++i)
            b[at + i] = char(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, quint32(width), 4);
    put(22, quint32(height), 4);
    put(26, 1, 2);
    put(28, bitCount, 2);
    return b;
}

// A file of 2 GB beginning with `head`: the rest a hole that takes no disk.
QString twoGigabytesAfter(const MainWindow& w, const QString& name, const QByteArray& head)
{
    QFile file(w.path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head);
    file.close();
    EXPECT_TRUE(file.resize(qint64(1) << 31));
    return file.fileName();
}

} // namespace

TEST(ViewCommands, ZoomAndPaperMenusRebuildCheckAndLeaveTheFlag)
{
    MainWindow w;
    TControl* label = w.form->FindPageControl(QStringLiteral("CompanyNameLabel"));
    ASSERT_NE(label, nullptr);
    const int left = label->Left();

    // The step in use is rebuilt all the same: a control moved on screen only goes back.
    label->SetLeft(left + 37);
    w.chooseMenu({ZoomPath, ZoomMenuCaption, QStringLiteral("100%")});
    label = w.form->FindPageControl(QStringLiteral("CompanyNameLabel"));
    EXPECT_EQ(label->Left(), left);
    EXPECT_FALSE(Document.Modified);

    w.chooseMenu({ZoomPath, ZoomMenuCaption, QStringLiteral("50%")});
    EXPECT_EQ(ZoomDefs[Document.ZoomIndex].Percent, 50);
    label = w.form->FindPageControl(QStringLiteral("CompanyNameLabel"));
    EXPECT_NEAR(label->Left(), left / 2, 1);
    // Opening the menu again puts the mark on the new step only.
    EXPECT_TRUE(w.menuItem({ZoomPath, ZoomMenuCaption, QStringLiteral("50%")})->isChecked());
    EXPECT_FALSE(w.menuItem({ZoomPath, ZoomMenuCaption, QStringLiteral("100%")})->isChecked());
    EXPECT_FALSE(Document.Modified);

    // A modified document stays modified.
    w.typeField("NameEdit", QStringLiteral("Acme"));
    ASSERT_TRUE(Document.Modified);
    w.chooseMenu({QStringLiteral("ファイル(&F)"), QStringLiteral("用紙選択(&P)"), QStringLiteral("A4横")});
    EXPECT_EQ(PaperDefs[Document.PaperIndex].Code, QStringLiteral("A4L"));
    EXPECT_TRUE(Document.Modified);
    EXPECT_EQ(w.field("NameEdit")->Text(), QStringLiteral("Acme")) << "the screen was stored before the rebuild";
    EXPECT_TRUE(w.menuItem({QStringLiteral("ファイル(&F)"), QStringLiteral("用紙選択(&P)"), QStringLiteral("A4横")})->isChecked());
    EXPECT_FALSE(w.menuItem({QStringLiteral("ファイル(&F)"), QStringLiteral("用紙選択(&P)"), QStringLiteral("A4縦")})->isChecked());
}

TEST(ViewCommands, FunctionKeysReachTheirCommands)
{
    MainWindow w;
    w.programInTestFolder();
    w.field("NameEdit")->SetFocus();

    // F1: the help file beside the program; it is missing here.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    ASSERT_EQ(w.boxTexts().size(), 1);
    EXPECT_EQ(w.boxTexts()[0], QStringLiteral("ヘルプファイル[%1]のオープンに失敗しました。").arg(w.path("LedgrinPro.chm")));

    // F3 asks for a name even when the document has one.
    Document.FileName = w.path(QStringLiteral("named.lgd"));
    w.answers.push_back({QString(), true});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(w.dialogs.size(), 1u);

    // F2: a new document, after the question for a modified one (answered Cancel here).
    w.typeField("NameEdit", QStringLiteral("Acme"));
    w.boxes.Answer(IDCANCEL);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    ASSERT_EQ(w.boxTexts().size(), 2);
    EXPECT_EQ(w.field("NameEdit")->Text(), QStringLiteral("Acme"));

    // F4 prints at once, without a dialog, to the default printer (one that writes a PDF file).
    const QString printed = w.path(QStringLiteral("printed.pdf"));
    const size_t dialogsBefore = w.dialogs.size();
    {
        const apptest::ScopedPdfPrinter printer(printed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    }
    EXPECT_TRUE(QFileInfo::exists(printed));
    EXPECT_EQ(w.dialogs.size(), dialogsBefore);
    EXPECT_EQ(w.boxTexts().size(), 2);
    // The print's progress window took the activation; a window manager gives it back.
    w.form->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form->Widget(), apptest::Patience));

    // F5: the calendar, out of format-edit mode.
    w.form->ResizeEnableBtn->SetDown(true);
    bool shown = false;
    closeWhenShown(CalendarForm ? CalendarForm : new TCalendarForm(w.form.get()), &shown);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(w.form->ResizeEnableBtn->Down());
    delete CalendarForm;
}

TEST(ViewCommands, ClicksBesideThePageEndEditingAndTheWheelMovesEightPixels)
{
    MainWindow w;
    w.form->SetHeight(400);  // the page is taller than the window
    QApplication::processEvents();
    w.field("NameEdit")->SetFocus();
    QTest::mouseClick(w.form->ScrollBox->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 200));
    EXPECT_EQ(w.form->ActiveControl(), w.form->ScrollBox);
    // The same on an empty spot of the page itself, while a field is being typed into.
    w.typeField("ItemEdit", QStringLiteral("x"));
    QTest::mouseClick(w.form->MainPanel->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(w.form->ActiveControl(), w.form->ScrollBox);
    EXPECT_EQ(w.field("ItemEdit")->Text(), QStringLiteral("x"));

    TControlScrollBar* bar = w.form->ScrollBox->VertScrollBar();
    bar->SetPosition(40);
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(20, 20), w.form->ScrollBox->Widget()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.form->ScrollBox->Widget(), &e);
    };
    wheel(-120);
    EXPECT_EQ(bar->Position(), 48);
    wheel(120);
    wheel(120);
    EXPECT_EQ(bar->Position(), 32);
}

TEST(ViewCommands, TheSidewaysBarAndThePageMoveTogetherThroughResizesAndRebuilds)
{
    MainWindow w;
    w.form->SetBounds(50, 50, 500, 600);
    w.chooseMenu({ZoomPath, ZoomMenuCaption, QStringLiteral("200%")});
    TControlScrollBar* bar = w.form->ScrollBox->HorzScrollBar();
    QScrollBar* shown = nullptr;
    for (QScrollBar* b : w.form->ScrollBox->Widget()->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Horizontal)
            shown = b;
    ASSERT_TRUE(shown && shown->isVisible()) << "a page at 200% is wider than the window";
    TPaintPanel* page = w.form->MainPanel;
    // The page's left edge stands 4 pixels in from the scrolled area's: where it shows, the
    // bar's value says how far the view has moved right.
    const auto rightArrow = [&] { QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(shown->width() - 4, shown->height() / 2)); };
    rightArrow();
    rightArrow();
    EXPECT_EQ(shown->value(), 2 * bar->Increment());
    EXPECT_EQ(page->Left(), 4 - shown->value());

    // A wider window places the page again and the view stays where the bar says; another kind
    // rebuilds the page and both start again from the left.
    w.form->SetWidth(520);
    EXPECT_EQ(shown->value(), 2 * bar->Increment());
    EXPECT_EQ(page->Left(), 4 - shown->value());
    w.click(w.form->DeliveredBtn);
    EXPECT_EQ(page->Left(), 4 - shown->value());
    const int value = shown->value();
    rightArrow();
    EXPECT_EQ(shown->value(), value + bar->Increment());
    EXPECT_EQ(page->Left(), 4 - shown->value());

    // Narrower than the window the page is centred and there is nothing to scroll.
    w.chooseMenu({ZoomPath, ZoomMenuCaption, QStringLiteral("50%")});
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(page->Left(), (w.form->ScrollBox->Width() - page->Width()) / 2);
}

TEST(ViewCommands, OptionsKeepFormatEditModeWhileTheCompanyDialogLeavesIt)
{
    MainWindow w;
    auto* settings = SettingForm ? SettingForm : new TSettingForm(w.form.get());
    w.form->ResizeEnableBtn->SetDown(true);
    bool shown = false;
    closeWhenShown(settings, &shown);
    w.chooseMenu({QStringLiteral("設定(&S)"), QStringLiteral("オプション(&O)...")});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(w.form->ResizeEnableBtn->Down());
    delete settings;
}

TEST(ViewCommands, HelpPagesAndFolderOpenThroughTheDesktop)
{
    MainWindow w;
    w.programInTestFolder();
    SetHomePageAddress(QStringLiteral("https://maker.example/"));
    const QString help = w.path("LedgrinPro.chm");
    {
        QFile f(help);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    w.chooseMenu({QStringLiteral("ヘルプ(&H)"), QStringLiteral("Ledgrin プロ版 ヘルプ(&H)")});
    EXPECT_TRUE(w.boxTexts().isEmpty());
    // No program for the file: the same message as a missing one.
    w.desktopOpens = false;
    w.chooseMenu({QStringLiteral("ヘルプ(&H)"), QStringLiteral("Ledgrin プロ版 ヘルプ(&H)")});
    EXPECT_EQ(w.boxTexts(), QStringList{QStringLiteral("ヘルプファイル[%1]のオープンに失敗しました。").arg(help)});

    // The pages report nothing when they do not open.
    w.chooseMenu({QStringLiteral("ヘルプ(&H)"), QStringLiteral("Brindlecoveホームページ(&S)")});
    w.chooseMenu({QStringLiteral("ヘルプ(&H)"), QStringLiteral("Ledgrin プロ版 サポートページ(&P)")});
    w.chooseMenu({QStringLiteral("ヘルプ(&H)"), QStringLiteral("Brindlecoveへお問合せ(&Q)")});
    EXPECT_EQ(w.boxTexts().size(), 1);

    // An untitled document has no folder to open; a saved one opens its own.
    w.desktopOpens = true;
    w.chooseMenu({ZoomPath, QStringLiteral("ファイル格納フォルダ(&F)")});
    Document.FileName = w.path(QStringLiteral("見積 1.lgd"));
    w.chooseMenu({ZoomPath, QStringLiteral("ファイル格納フォルダ(&F)")});
    EXPECT_EQ(w.opened, (QStringList{QUrl::fromLocalFile(help).toString(QUrl::FullyEncoded),
                                     QUrl::fromLocalFile(help).toString(QUrl::FullyEncoded),
                                     QStringLiteral("https://maker.example/"), QStringLiteral("https://maker.example/Ledgrin/"),
                                     QStringLiteral("https://maker.example/mail.htm"),
                                     QUrl::fromLocalFile(w.dir.path()).toString(QUrl::FullyEncoded)}));
    SetHomePageAddress(QStringLiteral("https://www.brindlecove.co.jp/"));
}


TEST(ViewCommands, StampsAndLogoComeFromBitmapsOnlyAndGoOneAtATime)
{
    MainWindow w;
    auto* stamp = dynamic_cast<TImageControl*>(w.form->FindPageControl(QStringLiteral("StampImage1")));
    auto* logo = dynamic_cast<TImageControl*>(w.form->FindPageControl(QStringLiteral("LogoImage")));
    ASSERT_NE(stamp, nullptr);
    ASSERT_NE(logo, nullptr);
    const QString bmp = testsupport::fixturePath(QStringLiteral("bmp/info-24.bmp"));

    w.answers.push_back({bmp});
    popupCommand(w, stamp, "SetStampImage");
    ASSERT_FALSE(Document.Data[0].Stamp1->Empty());
    EXPECT_TRUE(Document.Modified);
    EXPECT_EQ(FindCompo(QStringLiteral("StampImage1"))->Caption, bmp);
    ASSERT_NE(stamp->Picture(), nullptr);
    EXPECT_FALSE(stamp->Picture()->Graphic() == nullptr);
    // The dialog offered the last path.
    w.answers.push_back({bmp});
    popupCommand(w, logo, "SetStampImage");
    EXPECT_EQ(w.dialogs.back().FileName, QString());
    EXPECT_FALSE(Document.Data[0].Logo->Empty());
    EXPECT_TRUE(Document.Data[0].Stamp2->Empty());

    // Files that are no bitmap: the path named, nothing changed.
    QFile text(w.path(QStringLiteral("memo.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
    text.close();
    const QByteArray before = Document.Data[0].Stamp1->SaveToBytes();
    for (const QString& bad : {testsupport::fixturePath(QStringLiteral("bmp/bad-jpeg.bmp")),
                               testsupport::fixturePath(QStringLiteral("bmp/bad-truncated.bmp")), text.fileName()}) {
        Document.Modified = false;
        w.answers.push_back({bad});
        popupCommand(w, stamp, "SetStampImage");
        EXPECT_EQ(w.boxTexts().last(), QStringLiteral("画像ファイル[%1]はビットマップ形式ではありません。").arg(bad));
        EXPECT_EQ(Document.Data[0].Stamp1->SaveToBytes(), before);
        EXPECT_EQ(FindCompo(QStringLiteral("StampImage1"))->Caption, bmp);
        EXPECT_FALSE(Document.Modified);
    }
    EXPECT_EQ(w.dialogs.back().FileName, bmp) << "the dialog starts at the record's last path";

    // Removing the invoice's stamp 1 leaves its logo and the estimate's stamp alone.
    Document.Data[2].Stamp1->Assign(Document.Data[0].Stamp1);
    popupCommand(w, stamp, "CancelStampImage");
    EXPECT_TRUE(Document.Data[0].Stamp1->Empty());
    EXPECT_FALSE(Document.Data[0].Logo->Empty());
    EXPECT_FALSE(Document.Data[2].Stamp1->Empty());
    EXPECT_EQ(FindCompo(QStringLiteral("StampImage1"))->Caption, QString());
    EXPECT_TRUE(Document.Modified);
}

// A picture file is judged by its headers before anything more of it is read: one that is no
// bitmap, or whose picture the document could not save, is refused at once however long, and of a
// sound one no more is read than its headers say the picture holds.
TEST(ViewCommands, APictureFileIsJudgedByItsHeadersAndReadNoFurtherThanItsPicture)
{
    MainWindow w;
    auto* stamp = w.control<TImageControl>("StampImage1");
    auto* logo = w.control<TImageControl>("LogoImage");
    const QString noBitmap = QStringLiteral("画像ファイル[%1]はビットマップ形式ではありません。");
    const QString tooLarge = QStringLiteral("画像ファイル[%1]の画像は、文書が保存できる画像の大きさの上限を超えているため、使えません。");
    struct Case {
        const char* name;
        QByteArray head;
        const QString& message;
    };
    // 8192 x 8192 pixels may be read, but no document holds more than 4096 x 4096; no picture
    // may have 30000 x 30000.
    const Case refused[] = {{"bm.bmp", "BM", noBitmap},
                            {"huge.bmp", bmpHeaders(8192, 8192, 32), tooLarge},
                            {"vast.bmp", bmpHeaders(30000, 30000, 24), tooLarge}};
    // What the window itself reads meanwhile is far less than the holes.
    constexpr qint64 little = 1 << 20;
    for (const Case& c : refused) {
        const QString file = twoGigabytesAfter(w, QString::fromLatin1(c.name), c.head);
        w.answers.push_back({file});
        const testsupport::ReadCount read = testsupport::readBy([&] { popupCommand(w, stamp, "SetStampImage"); });
        ASSERT_GE(read.bytes, 0) << "the kernel counts no reads of this process";
        EXPECT_LT(read.bytes, little) << c.name;
        EXPECT_EQ(w.boxTexts().last(), c.message.arg(file));
        EXPECT_TRUE(Document.Data[0].Stamp1->Empty());
        EXPECT_FALSE(Document.Modified);
    }

    // Two rows of two pixels, then the hole: the picture and its 70 bytes are all that is kept.
    const QByteArray rows = QByteArray::fromHex("0000ff00ff000000" "ffffff0000000000");
    const QString small = twoGigabytesAfter(w, QStringLiteral("small.bmp"), bmpHeaders(2, 2, 24) + rows);
    w.answers.push_back({small});
    const testsupport::ReadCount read = testsupport::readBy([&] { popupCommand(w, stamp, "SetStampImage"); });
    EXPECT_LT(read.bytes, little);
    ASSERT_EQ(Document.Data[0].Stamp1->Width(), 2);
    EXPECT_EQ(Document.Data[0].Stamp1->Image().pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(Document.Data[0].Stamp1->SaveToBytes(), bmpHeaders(2, 2, 24) + rows);
    EXPECT_TRUE(Document.Modified);

    // Two pictures of the largest size in the delivery slip leave the others no room: the logo is
    // refused, though a picture in place of one of the two is not.
    QImage largest(4096, 4096, QImage::Format_Mono);
    largest.fill(1);
    Document.Data[1].Stamp1->SetImage(largest);
    Document.Data[1].Stamp2->SetImage(largest);
    w.answers.push_back({small});
    popupCommand(w, logo, "SetStampImage");
    EXPECT_EQ(w.boxTexts().last(),
              QStringLiteral("画像ファイル[%1]の画像は、文書のほかの画像と合わせると文書が保存できる画像の大きさの上限を超えるため、使えません。").arg(small));
    EXPECT_TRUE(Document.Data[0].Logo->Empty());
    w.click(w.form->DeliveredBtn);
    w.answers.push_back({small});
    popupCommand(w, w.control<TImageControl>("StampImage2"), "SetStampImage");
    EXPECT_EQ(Document.Data[1].Stamp2->Width(), 2);
}

TEST(ViewCommands, ACompanyProfileGoesOntoTheCurrentKindOnly)
{
    MainWindow w;
    CompanyInfo[1] = {QStringLiteral("株式会社テスト"), QStringLiteral("代表 一郎"), QStringLiteral("100-0001"),
                      QStringLiteral("東京都千代田区"), QStringLiteral("1-1"), QStringLiteral("03-0000-0000"),
                      QStringLiteral("03-0000-0001"), QStringLiteral("銀行A"), QStringLiteral("銀行B"), QStringLiteral("8")};
    const QString invoiceName = Document.Data[0].Labels[size_t(FindCompoDef(QStringLiteral("CompanyNameLabel"))->Id)];
    w.form->DeliveredBtnClick(nullptr);
    w.chooseMenu({QStringLiteral("編集(&E)"), QStringLiteral("自社情報の反映(&C)"), QStringLiteral("自社情報２")});

    const char* labels[] = {"CompanyNameLabel", "PersonLabel", "ZipCodeLabel", "AddressLabel1", "AddressLabel2",
                            "TELLabel", "FAXLabel", "TransferLabel1", "TransferLabel2"};
    const QString expected[] = {CompanyInfo[1].CompanyName, CompanyInfo[1].Represent, CompanyInfo[1].ZipNumber,
                                CompanyInfo[1].Address1, CompanyInfo[1].Address2, CompanyInfo[1].Tel,
                                CompanyInfo[1].Fax, CompanyInfo[1].Transfer1, CompanyInfo[1].Transfer2};
    for (size_t i = 0; i < std::size(labels); ++i) {
        auto* label = dynamic_cast<TWinLabel*>(w.form->FindPageControl(QString::fromLatin1(labels[i])));
        ASSERT_NE(label, nullptr) << labels[i];
        EXPECT_EQ(label->Caption(), expected[i]) << labels[i];
    }
    EXPECT_EQ(Document.Data[1].TaxRatio, QStringLiteral("8"));
    EXPECT_EQ(Document.Data[1].Labels[size_t(FindCompoDef(QStringLiteral("CompanyNameLabel"))->Id)], CompanyInfo[1].CompanyName);
    EXPECT_TRUE(Document.Modified);
    EXPECT_EQ(Document.Data[0].TaxRatio, QStringLiteral("10"));
    EXPECT_EQ(Document.Data[0].Labels[size_t(FindCompoDef(QStringLiteral("CompanyNameLabel"))->Id)], invoiceName);
    CompanyInfo[1] = typCompanyInfo();
}

TEST(ViewCommands, PostalCodeLookupOnThePage)
{
    MainWindow w;
    w.zipTable(QStringLiteral("1230004,東京都,足立区,舎人\n1000001,東京都,千代田区,千代田\n"));
    const struct {
        const char16_t* code;
        const char16_t* address;  // nullptr: the seven-digit message
    } cases[] = {
        {u"〒１２３－０００４", u"東京都足立区舎人"},
        {u" 100-0001 ", u"東京都千代田区千代田"},
        {u"123-45678", nullptr},
        {u"123-456", nullptr},
    };
    for (const auto& c : cases) {
        w.field("CustomerAddress1Edit")->SetText(QStringLiteral("前の住所"));
        w.field("CustomerZipCodeEdit")->SetText(QString::fromUtf16(c.code));
        Document.Modified = false;
        const qsizetype boxes = w.boxTexts().size();
        popupCommand(w, w.field("CustomerZipCodeEdit"), "ZipToAddressMenu");
        if (c.address) {
            EXPECT_EQ(w.field("CustomerAddress1Edit")->Text(), QString::fromUtf16(c.address));
            EXPECT_TRUE(Document.Modified);
            EXPECT_EQ(w.boxTexts().size(), boxes);
        } else {
            EXPECT_EQ(w.field("CustomerAddress1Edit")->Text(), QStringLiteral("前の住所"));
            EXPECT_FALSE(Document.Modified);
            EXPECT_EQ(w.boxTexts().last(), QStringLiteral("郵便番号の桁数が７桁ではありません。\n処理を中止します。"));
        }
        EXPECT_EQ(w.field("CustomerZipCodeEdit")->Text(), QString::fromUtf16(c.code));
    }
    // A code the table lacks leaves address and flag as they were, without a message.
    w.field("CustomerZipCodeEdit")->SetText(QStringLiteral("9999999"));
    const qsizetype boxes = w.boxTexts().size();
    popupCommand(w, w.field("CustomerZipCodeEdit"), "ZipToAddressMenu");
    EXPECT_EQ(w.field("CustomerAddress1Edit")->Text(), QStringLiteral("前の住所"));
    EXPECT_FALSE(Document.Modified);
    EXPECT_EQ(w.boxTexts().size(), boxes);
}

TEST(ViewCommands, DisplaySettingsRebuildThePageOnOkOnly)
{
    MainWindow w;
    TDispSettingForm* dialog = TDispSettingForm::Instance(w.form.get());
    const auto untickCompanyName = [&](bool ok) {
        QTimer::singleShot(0, [=] {
            for (int i = 0; i < dialog->ObjectListView->Count(); ++i) {
                TListItem* row = dialog->ObjectListView->Item(i);
                if (row->Data() == FindCompo(QStringLiteral("CompanyNameLabel")))
                    row->SetChecked(false);
            }
            QTest::mouseClick((ok ? dialog->OkBtn : dialog->CancelBtn)->Widget(), Qt::LeftButton);
        });
        w.chooseMenu({QStringLiteral("編集(&E)"), QStringLiteral("書類部品表示設定(&D)")});
    };
    w.form->ResizeEnableBtn->SetDown(true);
    untickCompanyName(false);
    EXPECT_FALSE(w.form->ResizeEnableBtn->Down());
    TControl* label = w.form->FindPageControl(QStringLiteral("CompanyNameLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->Visible());
    untickCompanyName(true);
    label = w.form->FindPageControl(QStringLiteral("CompanyNameLabel"));
    EXPECT_TRUE(label == nullptr || !label->Visible());
}

TEST(ViewCommands, DoubleClicksOnAPictureAndADateFieldOpenTheirDialogs)
{
    MainWindow w;
    auto* stamp = dynamic_cast<TImageControl*>(w.form->FindPageControl(QStringLiteral("StampImage2")));
    ASSERT_NE(stamp, nullptr);
    w.answers.push_back({testsupport::fixturePath(QStringLiteral("bmp/info-8.bmp"))});
    // The page binds the double click of pictures and date fields.
    ASSERT_TRUE(stamp->OnDblClick);
    stamp->OnDblClick(stamp);
    EXPECT_EQ(w.dialogs.size(), 1u);
    EXPECT_FALSE(Document.Data[0].Stamp2->Empty());

    auto* calendar = CalendarForm ? CalendarForm : new TCalendarForm(w.form.get());
    bool shown = false;
    closeWhenShown(calendar, &shown);
    ASSERT_TRUE(w.field("MonthEdit")->OnDblClick);
    w.field("MonthEdit")->OnDblClick(w.field("MonthEdit"));
    EXPECT_TRUE(shown);
    delete calendar;
}
