// The window system's texts in the desktop's language: the buttons of message boxes with their
// access keys, the file dialog with its replace question, the calendar's header, the face of the
// window system's own dialogs, and the words of errors that bring none of their own.
#include "GuiTestSupport.h"

#include "platform/graphics/FontSetup.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MonthCalendar.h"
#include "platform/gui/QtMessageBoxes.h"
#include "platform/gui/SystemTranslations.h"
#include "platform/rtl/DateUtils.h"
#include "platform/win/MessageBoxScript.h"
#include "tests/common/DesktopLanguage.h"
#include "tests/common/ModalWatch.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

using testsupport::inDesktopLanguage;
using testsupport::whenModalShows;

namespace {

QStringList buttonTexts(const QList<QAbstractButton*>& buttons)
{
    QStringList texts;
    for (const QAbstractButton* b : buttons)
        texts << b->text();
    texts.sort();
    return texts;
}

class DesktopLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadSystemTranslations();
        previous_ = GetMessageBoxHandler();
        InstallQtMessageBoxes();
    }
    void TearDown() override { SetMessageBoxHandler(previous_); }
    TMessageBoxHandler* previous_ = nullptr;
};

} // namespace

TEST_F(DesktopLanguage, MessageBoxButtonsAndTheirAccessKeys)
{
    ShownForm owner;
    QStringList shown;
    whenModalShows<QMessageBox>([&](QMessageBox* box) {
        shown = buttonTexts(box->buttons());
        QTest::keyClick(box, Qt::Key_N);  // the access key of No
    });
    const int answer = MessageBoxW(owner.form.Widget(), u"[無題]は変更されています、保存しますか？", u"Ledgrin プロ版",
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(answer, IDNO);
    QStringList expected = {inDesktopLanguage(u"はい(&Y)"_qs, u"&Yes"_qs), inDesktopLanguage(u"いいえ(&N)"_qs, u"&No"_qs),
                            inDesktopLanguage(u"キャンセル"_qs, u"Cancel"_qs)};
    expected.sort();
    EXPECT_EQ(shown, expected);
}

TEST_F(DesktopLanguage, TheInputBoxAndANewEditShowTheFormsFace)
{
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    UseFormFaceForTheApplication();
    ShownForm owner;
    QString typedIn;
    whenModalShows<QInputDialog>([&](QInputDialog* box) {
        if (const auto* edit = box->findChild<QLineEdit*>())
            typedIn = QFontInfo(edit->font()).family();
        box->reject();
    });
    UnicodeString value = u"請求書"_qs;
    EXPECT_FALSE(InputQuery(u"名前の変更"_qs, u"新しい名前"_qs, value));
    // The IPA face by its name in the desktop's language.
    EXPECT_EQ(typedIn, QFontInfo(QFont(QStringLiteral("IPAPGothic"))).family());
    // A control's widget before its control gives it a font: the face the forms take.
    QLineEdit fresh;
    EXPECT_EQ(fresh.font(), TFont().ToQFont());
}

TEST_F(DesktopLanguage, FileDialogButtonsAndItsReplaceQuestion)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(u"請求書.lgd"_qs);
    ASSERT_TRUE(QFile(existing).open(QIODevice::WriteOnly));
    TForm form(nullptr);
    TSaveDialog save(&form);
    save.SetFilter(u"Ledgrinファイル (*.lgd)|*.lgd"_qs);
    save.SetInitialDir(dir.path());
    save.SetOptions(TOpenOptions{ofOverwritePrompt});
    QStringList dialogButtons, questionButtons;
    QString question;
    whenModalShows<QFileDialog>([&](QFileDialog* dialog) {
        if (auto* box = dialog->findChild<QDialogButtonBox*>())
            dialogButtons = buttonTexts(box->buttons());
        // Choosing the file that exists asks before replacing it; No keeps the dialog open.
        whenModalShows<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            questionButtons = buttonTexts(box->buttons());
            QTest::keyClick(box, Qt::Key_N);
        });
        auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_qs);
        ASSERT_NE(name, nullptr);
        name->setText(u"請求書.lgd"_qs);
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    EXPECT_FALSE(save.Execute());
    QStringList expectedButtons = {inDesktopLanguage(u"保存(&S)"_qs, u"&Save"_qs), inDesktopLanguage(u"キャンセル"_qs, u"Cancel"_qs)};
    expectedButtons.sort();
    EXPECT_EQ(dialogButtons, expectedButtons);
    EXPECT_EQ(question, inDesktopLanguage(u"請求書.lgd は既に存在します。\n置き換えますか?"_qs,
                                          u"請求書.lgd already exists.\nDo you want to replace it?"_qs));
    QStringList expectedQuestion = {inDesktopLanguage(u"はい(&Y)"_qs, u"&Yes"_qs), inDesktopLanguage(u"いいえ(&N)"_qs, u"&No"_qs)};
    expectedQuestion.sort();
    EXPECT_EQ(questionButtons, expectedQuestion);
}

TEST_F(DesktopLanguage, CalendarHeaderReadsAsTheLocaleWritesAMonth)
{
    ShownForm shown(260, 220);
    TMonthCalendar calendar(&shown.form);
    calendar.SetParent(&shown.form);
    calendar.SetBounds(0, 0, 250, 200);
    calendar.SetDate(EncodeDate(2026, 12, 15));
    QApplication::processEvents();
    // The header's buttons as the eye reads them, left to right.
    QList<QToolButton*> buttons;
    for (QToolButton* b : calendar.Calendar()->findChildren<QToolButton*>())
        if (b->isVisible() && !b->text().isEmpty())
            buttons << b;
    std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
    QString header;
    for (const QToolButton* b : buttons)
        header += b->text();
    EXPECT_EQ(header, inDesktopLanguage(u"2026年12月"_qs, u"December2026"_qs));
}

// An error that brings no words of its own (the memory ran out, or something was thrown that is
// no error of the class library) reaches the application's handler from a click and is said in
// the desktop's language, as the system says it.
TEST_F(DesktopLanguage, AnErrorWithoutWordsOfItsOwnIsSaidInTheDesktopsLanguage)
{
    struct Case {
        std::function<void()> fail;
        QString said;
    };
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, inDesktopLanguage(u"メモリが不足しています。"_qs, u"Out of memory."_qs)},
        {[] { throw 42; }, inDesktopLanguage(u"不明なエラーが発生しました。"_qs, u"An unknown error occurred."_qs)},
    };
    TApplication app;
    app.SetTitle(u"Ledgrin プロ版"_qs);
    ShownForm shown;
    std::vector<std::string> log;
    auto* control = new LoggingControl(&shown.form, &log, "C");
    control->SetParent(&shown.form);
    control->SetBounds(0, 0, 50, 50);
    for (const Case& c : cases) {
        control->OnClick = [&c](TObject*) { c.fail(); };
        TMessageBoxScript boxes;
        QTest::mouseClick(control->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].Text, c.said);
    }
}
