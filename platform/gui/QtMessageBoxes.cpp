/*
 * Answers message-box requests with a modal Qt box and turns the clicked button back into the
 * caller's ID code. Show splits one style value through two lookups, for buttons and for icon,
 * runs the box, then matches the clicked button by its place in the list. InstallQtMessageBoxes
 * has to run before requests can reach this handler.
 */
#include "QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace {

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

// The buttons of each style, in the system's order; the first is the default unless the style
// names another.
QList<ButtonAnswer> buttonsOf(UINT type)
{
    // The masked style is one number, not a set of flags, so it is compared whole; a value without
    // a case gets a lone OK.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon iconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

class QtMessageBoxHandler : public TMessageBoxHandler {
public:
    int Show(HWND owner, const UnicodeString& text, const UnicodeString& caption, UINT type) override
    {
        // Only the GUI thread of a widget application can show a box.
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        // The 0 returned here differs from every button code, so a caller can tell that no box was
        // shown.
        if (!app || QThread::currentThread() != app->thread())
            return 0;

        QWidget* parent = WidgetFromHandle(owner);
        if (!parent)
            parent = QApplication::activeWindow();
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setTextFormat(Qt::PlainText);  // a file name with "<" stays text
        box.setText(text);
        box.setIcon(iconOf(type));
        // Without an owner or an active window there is nothing to attach to, so the box blocks
        // the whole application.
        box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);

        const QList<ButtonAnswer> buttons = buttonsOf(type);
        QList<QPushButton*> made;
        for (const ButtonAnswer& b : buttons)
            made.append(box.addButton(b.button));
        // The default button's index sits in bits 8 to 11: MB_DEFBUTTON2 is 0x100 and gives 1. An
        // index past the last button falls back to the first.
        const int defaultIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
        box.setDefaultButton(made.value(defaultIndex < made.size() ? defaultIndex : 0));
        // Esc and the close button give Cancel where there is one; a lone OK answers OK.
        for (qsizetype i = 0; i < buttons.size(); ++i)
            if (buttons[i].answer == IDCANCEL)
                box.setEscapeButton(made[i]);
        if (buttons.size() == 1)
            box.setEscapeButton(made[0]);

        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        // made and buttons were filled in the same order, so one index serves both.
        for (qsizetype i = 0; i < made.size(); ++i)
            if (made[i] == clicked)
                return buttons[i].answer;
        return IDCANCEL;
    }
};

} // namespace

void InstallQtMessageBoxes()
{
    // Static because the handler is registered by address and has to outlive this call.
    static QtMessageBoxHandler handler;
    SetMessageBoxHandler(&handler);
}
