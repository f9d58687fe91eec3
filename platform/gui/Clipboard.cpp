#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

UnicodeString TClipboard::AsText() const
{
    return QGuiApplication::clipboard()->text();
}

void TClipboard::SetAsText(const UnicodeString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}
