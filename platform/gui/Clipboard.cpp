/*
 * Passes text and pictures to and from Qt's application clipboard, keeping no copy, so every call
 * works on what the desktop holds at that moment.
 */
#include "Clipboard.h"

#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

UnicodeString TClipboard::AsText() const
{
    return QGuiApplication::clipboard()->text();
}

void TClipboard::SetAsText(const UnicodeString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

void TClipboard::Assign(const TGraphic* graphic)
{
    if (!graphic || graphic->Empty()) {
        QGuiApplication::clipboard()->clear();
        return;
    }
    // The clipboard takes ownership in setMimeData(), so nothing here deletes this object. Both
    // formats go into it first, because each setMimeData() call replaces the whole previous
    // content.
    auto* data = new QMimeData;
    data->setImageData(graphic->ImageForDrawing());
    // Programs that take drawing records get the page as it was recorded.
    if (const auto* metafile = dynamic_cast<const TMetafile*>(graphic))
        data->setData(QStringLiteral("image/x-emf"), metafile->Bytes());
    QGuiApplication::clipboard()->setMimeData(data);
}

void TClipboard::Assign(const TPicture* picture)
{
    // A null picture becomes a null graphic, which the other overload answers by clearing the
    // clipboard.
    Assign(picture ? picture->Graphic() : nullptr);
}

bool TClipboard::HasPicture() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}
