// The page's entry fields as a user types into them: the billed amount made plain on entry, the
// edit colour, Return and Up through the tab order, the money key filter, the display of each
// figure by its option slot with the yen sign, and the totals a typed change recomputes.
#include "MainWindowSupport.h"

#include "app/SubSelectForm.h"
#include "controls/PaintPanel.h"
#include "model/InputHistory.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/CodePage.h"

#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include <set>

using apptest::MainWindow;

TEST(EntryFieldsTest, BilledAmountTurnsPlainOnEntryKeepingItsSignAndPoint)
{
    MainWindow w;
    TBorderEdit* billed = w.field("MoneyEdit");
    struct Case {
        QString text;
        QString plain;
        bool modifies;
    };
    const Case cases[] = {
        {QStringLiteral("12,345.678"), QStringLiteral("12345.67"), true},
        {QStringLiteral("-500"), QStringLiteral("-500"), false},
        {QStringLiteral(".5"), QStringLiteral("0.5"), false},
        {QStringLiteral("+7"), QStringLiteral("7"), false},
        {QStringLiteral("¥1,000"), QStringLiteral("1000"), true},
        {QStringLiteral("￥-20円"), QStringLiteral("-20"), true},
        {QStringLiteral("\\3"), QStringLiteral("3"), true},
        {QStringLiteral("¥"), QString(), true},  // read as 0 before, as no value now
        {QStringLiteral("  "), QString(), true},
        {QStringLiteral("1000"), QStringLiteral("1000"), false},  // already plain: not touched
    };
    for (const Case& c : cases) {
        w.field("NoEdit")->SetFocus();
        billed->SetText(c.text);
        Document.Modified = false;
        billed->SetFocus();
        EXPECT_EQ(billed->Text(), c.plain) << c.text.toStdString();
        EXPECT_EQ(Document.Modified, c.modifies) << c.text.toStdString() << " became " << billed->Text().toStdString();
        EXPECT_EQ(billed->SelLength(), c.plain.size()) << "the whole text is selected";
    }
    // The other money fields keep their text on entry.
    w.field("TaxEdit")->SetText(QStringLiteral("1,234.5"));
    w.field("TaxEdit")->SetFocus();
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("1,234.5"));
    EXPECT_EQ(w.field("TaxEdit")->SelLength(), 7);
}

TEST(EntryFieldsTest, TheFieldBeingEditedIsYellowUntilTheFocusGoesElsewhereThanThePage)
{
    MainWindow w;
    TBorderEdit* name = w.field("NameEdit");
    name->SetFocus();
    EXPECT_EQ(name->Color(), EditingColor);
    const QImage face = name->Edit()->Widget()->grab().toImage();
    EXPECT_EQ(face.pixelColor(face.width() - 2, face.height() / 2), QColor(255, 255, 128));
    // Focus to the page surface keeps the mark; focus to another field ends it.
    w.form->MainPanel->SetFocus();
    EXPECT_EQ(name->Color(), EditingColor);
    w.field("ItemEdit")->SetFocus();
    EXPECT_EQ(w.field("ItemEdit")->Color(), EditingColor);
    name->SetFocus();
    w.field("SubtotalEdit")->SetFocus();
    EXPECT_EQ(name->Color(), clWindow);
    w.form->Grid->SetFocus();
    EXPECT_EQ(w.field("SubtotalEdit")->Color(), clWindow);
    const QImage shown = name->Widget()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, 1), QColor(Qt::white));
}

TEST(EntryFieldsTest, ReturnAndUpWalkThePagesTabStopsRoundInBothDirections)
{
    MainWindow w;
    // Return from every stop in turn: each field and the grid once, then back to the start.
    TBorderEdit* start = w.field("YearEdit");
    start->SetFocus();
    std::vector<TWinControl*> forward;
    TWinControl* at = start;
    for (int i = 0; i < 60 && (forward.empty() || at != start); ++i) {
        forward.push_back(at);
        if (at == w.form->Grid) {
            at->SetFocus();  // Return in the grid moves between cells: leave it by the walk
            w.form->SelectNext(w.form->Grid, true, true);
        } else {
            MainWindow::key(Qt::Key_Return);
        }
        at = w.form->ActiveControl();
        if (auto* parent = dynamic_cast<TBorderEdit*>(at ? at->Parent() : nullptr))
            at = parent;
    }
    ASSERT_EQ(at, start);
    std::set<TWinControl*> unique(forward.begin(), forward.end());
    EXPECT_EQ(unique.size(), forward.size());
    EXPECT_TRUE(unique.count(w.form->Grid));
    for (const char* name : {"NoEdit", "NameEdit", "ItemEdit", "MoneyEdit", "SubtotalEdit", "TaxEdit", "TotalEdit", "DayEdit"})
        EXPECT_TRUE(unique.count(w.field(name))) << name;
    // Up walks the same ring backwards, from the first stop to the last and on to the grid.
    auto stop = [&]() -> TWinControl* {
        TWinControl* c = w.form->ActiveControl();
        auto* field = dynamic_cast<TBorderEdit*>(c ? c->Parent() : nullptr);
        return field ? field : c;
    };
    forward.front()->SetFocus();
    for (size_t i = forward.size(); i > 0 && forward[i % forward.size()] != w.form->Grid; --i) {
        MainWindow::key(Qt::Key_Up);
        EXPECT_EQ(stop(), forward[i - 1]) << i;
    }
    // Return types nothing into a plain field.
    w.field("NameEdit")->SetFocus();
    MainWindow::keys(QStringLiteral("ab"));
    EXPECT_EQ(w.field("NameEdit")->Text(), QStringLiteral("ab"));
}

TEST(EntryFieldsTest, MoneyFieldsTakeDigitsSignsAndPointsFromKeysAndInputMethodWhilePasteStaysUnfiltered)
{
    MainWindow w;
    w.typeField("TaxEdit", QStringLiteral("1a2-x.3,4 "));
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("12-.3,4"));
    MainWindow::commit(QStringLiteral("5ｂ6円"));
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("12-.3,456"));
    MainWindow::key(Qt::Key_Backspace);
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("12-.3,45"));
    Clipboard()->SetAsText(QStringLiteral("¥9"));
    w.field("TaxEdit")->SelectAll();
    w.field("TaxEdit")->PasteFromClipboard();
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("¥9"));
    // Plain fields take everything the user types.
    w.typeField("NoEdit", QStringLiteral("A-1"));
    MainWindow::commit(QStringLiteral("号"));
    EXPECT_EQ(w.field("NoEdit")->Text(), QStringLiteral("A-1号"));
}

TEST(EntryFieldsTest, EachMoneyFieldShowsItsFigureByItsOwnSlot)
{
    MainWindow w;
    w.field("NameEdit")->SetFocus();
    struct Case {
        const char* field;
        int slot, decimals, mode;
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {"MoneyEdit", 5, 0, 1, QStringLiteral("12345.9"), QStringLiteral("¥12,345")},
        {"MoneyEdit", 5, 2, 2, QStringLiteral("-1234.565"), QStringLiteral("¥-1,234.57")},
        {"MoneyEdit", 5, 0, 1, QStringLiteral("abc"), QStringLiteral("¥0")},
        {"MoneyEdit", 5, 0, 1, QString(), QString()},
        {"MoneyEdit", 5, 0, 1, QStringLiteral("nan"), QString()},
        {"TaxEdit", 4, 1, 1, QStringLiteral("123.45"), QStringLiteral("123.4")},
        {"TaxEdit", 4, 0, 2, QStringLiteral("-0.4"), QStringLiteral("0")},  // never "-0"
        {"SubtotalEdit", 3, 2, 1, QStringLiteral("1,000.10"), QStringLiteral("1,000.1")},
        {"SubtotalEdit", 3, 7, 1, QStringLiteral("1.23456"), QStringLiteral("1.23")},  // decimals held to 2
        {"SubtotalEdit", 3, -3, 1, QStringLiteral("9.99"), QStringLiteral("9")},
        {"TotalEdit", 5, 1, 9, QStringLiteral("2.26"), QStringLiteral("2.3")},  // unknown mode: not cut
        {"TotalEdit", 5, 0, 1, QStringLiteral("1e300"), QString()},  // longer than a figure may be
        {"TotalEdit", 5, 0, 1, QString(130, QChar(u'1')), QString()},
    };
    for (const Case& c : cases) {
        MainWindow::setSlot(c.slot, c.decimals, c.mode);
        w.field(c.field)->SetText(c.text);
        EXPECT_EQ(w.field(c.field)->GetDispStr(), c.shown) << c.field << " " << c.text.toStdString();
    }
}

TEST(EntryFieldsTest, BilledAmountDrawsARealYenSignNotABackslash)
{
    MainWindow w;
    w.field("NameEdit")->SetFocus();
    TBorderEdit* billed = w.field("MoneyEdit");
    billed->SetText(QStringLiteral("8"));
    ASSERT_EQ(billed->GetDispStr(), QStringLiteral("¥8"));
    // Two fields beside it without the display hook, one showing a yen sign and one a backslash.
    auto drawn = [&](const QString& text) {
        auto* plain = new TBorderEdit(w.form->MainPanel);
        plain->SetParent(w.form->MainPanel);
        plain->SetBounds(billed->Left(), billed->Top(), billed->Width(), billed->Height());
        plain->Font()->Assign(billed->Font());
        plain->SetAlignment(billed->Alignment());
        plain->SetColor(billed->Color());
        plain->SetText(text);
        const QImage image = plain->Widget()->grab().toImage();
        delete plain;
        return image;
    };
    const QImage billedImage = billed->Widget()->grab().toImage();
    EXPECT_EQ(billedImage, drawn(QStringLiteral("¥8")));
    EXPECT_NE(billedImage, drawn(QStringLiteral("\\8")));
    // Output in the code page (print, PDF) writes the sign as the byte 0x5C.
    EXPECT_EQ(UnicodeToAnsi(billed->GetDispStr()), AnsiString("\x5C" "8"));
}

TEST(EntryFieldsTest, TypingIntoSubtotalTaxAndTotalRecomputesWhatFollows)
{
    MainWindow w;
    w.typeField("SubtotalEdit", QStringLiteral("1234"));
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("123"));
    EXPECT_EQ(w.field("TotalEdit")->Text(), QStringLiteral("1,357"));
    EXPECT_EQ(w.field("MoneyEdit")->Text(), QStringLiteral("1,357"));
    EXPECT_TRUE(Document.Modified);
    w.typeField("TaxEdit", QStringLiteral("50"));
    EXPECT_EQ(w.field("TotalEdit")->Text(), QStringLiteral("1,284"));
    EXPECT_EQ(w.field("MoneyEdit")->Text(), QStringLiteral("1,284"));
    // The total's text goes to the billed amount as typed, keystroke by keystroke.
    w.typeField("TotalEdit", QStringLiteral("9"));
    EXPECT_EQ(w.field("MoneyEdit")->Text(), QStringLiteral("9"));
    MainWindow::keys(QStringLiteral(".5"));
    EXPECT_EQ(w.field("MoneyEdit")->Text(), QStringLiteral("9.5"));
    // Emptying the subtotal empties the tax; the typed tax is gone with it.
    w.field("SubtotalEdit")->SetFocus();
    w.field("SubtotalEdit")->SelectAll();
    MainWindow::key(Qt::Key_Delete);
    EXPECT_EQ(w.field("TaxEdit")->Text(), QString());
    EXPECT_EQ(w.field("TotalEdit")->Text(), QString());
    EXPECT_EQ(w.field("MoneyEdit")->Text(), QString());
    // Without a tax ratio the tax stays as typed and the total follows the two.
    Document.CurrentData().TaxRatio.clear();
    w.typeField("TaxEdit", QStringLiteral("7"));
    w.typeField("SubtotalEdit", QStringLiteral("100"));
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("7"));
    EXPECT_EQ(w.field("TotalEdit")->Text(), QStringLiteral("107"));
}

TEST(EntryFieldsTest, DoubleClickOnNameOrSubjectOffersTheHistoryAndTheChoiceMarksTheDocument)
{
    MainWindow w;
    InputHistory.Clear();
    InputHistory.AddEntry(QStringLiteral("NameEdit"), QStringLiteral("山田商店"));
    InputHistory.AddEntry(QStringLiteral("ItemEdit"), QStringLiteral("工事代金"));
    struct Case {
        const char* field;
        bool choose;
        const char* caption;
        QString text;
    };
    for (const Case& c : {Case{"NameEdit", true, "名前入力", QStringLiteral("山田商店")}, Case{"ItemEdit", false, "件名入力", QString()},
                          Case{"ItemEdit", true, "件名入力", QStringLiteral("工事代金")}}) {
        TBorderEdit* field = w.field(c.field);
        field->SetFocus();
        Document.Modified = false;
        QString caption;
        QStringList listed;
        QTimer::singleShot(0, [&] {
            ASSERT_NE(SubSelectForm, nullptr);
            caption = SubSelectForm->Caption();
            for (int i = 0; i < SubSelectForm->ItemListBox->Count(); ++i)
                listed << SubSelectForm->ItemListBox->Items()->Get(i);
            SubSelectForm->ItemListBox->SetItemIndex(0);
            (c.choose ? SubSelectForm->OkBtn : SubSelectForm->CancelBtn)->Click();
        });
        QTest::mouseDClick(field->Edit()->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(listed.size(), 1) << c.field;
        EXPECT_EQ(field->Text(), c.text) << c.field;
        EXPECT_EQ(Document.Modified, c.choose) << c.field;
    }
    // Other fields have no pick list.
    w.field("NoEdit")->SetFocus();
    QTest::mouseDClick(w.field("NoEdit")->Edit()->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(SubSelectForm && SubSelectForm->Visible());
    InputHistory.Clear();
}
