// The Qt message box behind MessageBoxA/W: shown modal to its owner, with the style's icon,
// buttons and default button, answering the button pressed.
#include "platform/gui/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

namespace {

// Runs `act` on the first modal message box once it shows.
void whenBoxShows(std::function<void(QMessageBox*)> act)
{
    // MessageBoxA/W does not return until the box closes, so the poll has to be set up before the
    // call. The box's own event loop then delivers the ticks.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // While no modal widget is up, or it is not a message box, the cast gives null and the
        // next tick tries again.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before acting, since `act` may run events and a further tick would act on
            // the box twice. deleteLater is needed because the running lambda belongs to the
            // timer's connection.
            timer->stop();
            timer->deleteLater();
            act(box);
        }
    });
    timer->start();
}

class QtMessageBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler is shared by the whole program, so the one found here is put back in
        // TearDown for later tests.
        previous_ = GetMessageBoxHandler();
        InstallQtMessageBoxes();
    }
    void TearDown() override { SetMessageBoxHandler(previous_); }
    TMessageBoxHandler* previous_ = nullptr;
};

TEST_F(QtMessageBoxes, YesNoCancelShowsEverythingAndEscapeCancels)
{
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QWidget* parent = nullptr;
    // The box is gone once MessageBoxW returns, so its state is copied into locals here and
    // compared afterwards.
    whenBoxShows([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        parent = box->parentWidget();
        for (QAbstractButton* b : box->buttons())
            buttons << box->standardButton(b);
        defaultButton = box->standardButton(box->defaultButton());
        // Escape closes the box, so it comes after everything has been read.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    const int answer = MessageBoxW(&owner, u"[無題]は変更されています、保存しますか？\n<b>二行目</b>",
                                   u"Ledgrin プロ版", MB_YESNOCANCEL | MB_ICONINFORMATION);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(title, QString::fromUtf16(u"Ledgrin プロ版"));
    EXPECT_EQ(text, QString::fromUtf16(u"[無題]は変更されています、保存しますか？\n<b>二行目</b>"));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(parent, &owner);
    // The order of buttons() depends on the platform's button layout. Sorting by enum value gives
    // Yes, No, Cancel everywhere.
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}));
    EXPECT_EQ(defaultButton, QMessageBox::Yes);
}

TEST_F(QtMessageBoxes, PressedButtonIsTheAnswerAndTheFirstIsDefault)
{
    const struct {
        UINT type;
        QMessageBox::StandardButton press;  // NoButton: press Return on the default button
        int expected;
        QMessageBox::Icon icon;
    } cases[] = {
        {MB_YESNOCANCEL | MB_ICONINFORMATION, QMessageBox::No, IDNO, QMessageBox::Information},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, QMessageBox::NoButton, IDYES, QMessageBox::Information},
        {MB_YESNO | MB_ICONINFORMATION, QMessageBox::NoButton, IDYES, QMessageBox::Information},
        {MB_YESNO | MB_ICONINFORMATION, QMessageBox::No, IDNO, QMessageBox::Information},
        {MB_OK | MB_ICONERROR, QMessageBox::NoButton, IDOK, QMessageBox::Critical},
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, IDOK, QMessageBox::Information},
    };
    // A poller stops after the first box it meets, so each case starts its own.
    for (const auto& c : cases) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenBoxShows([&](QMessageBox* box) {
            icon = box->icon();
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(c.press)->click();
        });
        // The streamed type and button tell which row of the table failed.
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.expected) << c.type << " " << c.press;
        EXPECT_EQ(icon, c.icon);
    }
}

} // namespace
