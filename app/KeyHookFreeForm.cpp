/*
 * FormShow takes the OnMessage handler off the main form's event object, and FormClose puts it
 * back. A second show without a close between would overwrite the kept handler with null.
 * LeadingNumber stands apart and reads the number a text starts with.
 */
#include "FormatDialogs.h"
#include "MainForm.h"

#include "platform/gui/ApplicationEvents.h"

#include <QLocale>

TKeyHookFreeForm::TKeyHookFreeForm(TComponent* AOwner) : TForm(AOwner) {}

void TKeyHookFreeForm::FormShow(TObject*)
{
    TMainForm* main = OwningMainForm(this);
    hookOwner_ = main ? main->ApplicationEvents : nullptr;
    if (!hookOwner_)
        return;
    keptHook_ = hookOwner_->OnMessage;
    hookOwner_->OnMessage = nullptr;
}

void TKeyHookFreeForm::FormClose(TObject*, TCloseAction&)
{
    TMainForm* main = OwningMainForm(this);
    // The kept pointer is compared with the main form's current object before it is used, so
    // nothing is restored into another one.
    if (hookOwner_ && main && main->ApplicationEvents == hookOwner_)
        hookOwner_->OnMessage = keptHook_;
    hookOwner_ = nullptr;
    keptHook_ = nullptr;
}

Extended LeadingNumber(const UnicodeString& text)
{
    const QByteArray bytes = text.toLatin1();
    const char* s = bytes.constData();
    while (*s == ' ' || *s == '\t')
        ++s;
    // The longest leading number: sign, digits, one point, digits.
    const char* p = s;
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p == '.')
        ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    const std::string number(s, size_t(p - s));
    // Without a digit the result is 0, as for "-" or "."; "-.5mm" gives -0.5.
    if (p == digits || number == "." || number == "+." || number == "-.")
        return 0;
    bool ok = false;
    const double v = QLocale::c().toDouble(QString::fromLatin1(number.c_str()), &ok);
    return ok ? Extended(v) : 0;
}
