#include "Picture.h"

#include "JPEGImage.h"

#include <QtEndian>

namespace {

TGraphic* cloneGraphic(const TGraphic* source)
{
    TGraphic* copy = nullptr;
    if (dynamic_cast<const TBitmap*>(source))
        copy = new TBitmap;
    else if (dynamic_cast<const TJPEGImage*>(source))
        copy = new TJPEGImage;
    else
        throw EInvalidGraphic(QStringLiteral("Unsupported kind of picture"));
    try {
        copy->Assign(source);
    } catch (...) {
        delete copy;
        throw;
    }
    return copy;
}

} // namespace

TPicture::~TPicture()
{
    delete graphic_;
}

void TPicture::changed()
{
    if (OnChange)
        OnChange(this);
}

void TPicture::setOwned(TGraphic* graphic)
{
    delete graphic_;
    graphic_ = graphic;
    if (graphic_)
        graphic_->OnChange = [this](TObject*) { changed(); };
    changed();
}

TBitmap* TPicture::Bitmap()
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_))
        return bitmap;
    setOwned(new TBitmap);
    return static_cast<TBitmap*>(graphic_);
}

void TPicture::Assign(const TGraphic* source)
{
    if (source && source == graphic_)
        return;
    setOwned(source ? cloneGraphic(source) : nullptr);
}

void TPicture::Assign(const TPicture* source)
{
    if (source == this)
        return;
    Assign(source ? source->graphic_ : nullptr);
}

void TPicture::LoadFromFile(const UnicodeString& fileName)
{
    const QString ext = fileName.section(u'.', -1).toLower();
    TGraphic* graphic = nullptr;
    if (ext == u"bmp")
        graphic = new TBitmap;
    else if (ext == u"jpg" || ext == u"jpeg")
        graphic = new TJPEGImage;
    else
        throw EInvalidGraphic(QStringLiteral("Unknown picture file extension \"%1\"").arg(ext));
    try {
        graphic->LoadFromFile(fileName);
    } catch (...) {
        delete graphic;
        throw;
    }
    setOwned(graphic);
}

void TPicture::SaveToFile(const UnicodeString& fileName) const
{
    if (!graphic_)
        throw EInvalidGraphic(QStringLiteral("The picture is empty"));
    graphic_->SaveToFile(fileName);
}

void TPicture::LoadFromData(const QByteArray& data)
{
    if (data.isEmpty()) {
        setOwned(nullptr);
        return;
    }
    const int nameLength = static_cast<unsigned char>(data[0]);
    if (data.size() < 1 + nameLength)
        throw EInvalidGraphic(QStringLiteral("Truncated picture data"));
    const QString className = QString::fromLatin1(data.mid(1, nameLength));
    QByteArray body = data.mid(1 + nameLength);
    TGraphic* graphic = nullptr;
    if (className == u"TBitmap") {
        if (body.size() < 4)
            throw EInvalidGraphic(QStringLiteral("Truncated bitmap data"));
        const quint32 size = qFromLittleEndian<quint32>(body.constData());
        if (size > quint32(body.size() - 4))
            throw EInvalidGraphic(QStringLiteral("Truncated bitmap data"));
        auto* bitmap = new TBitmap;
        graphic = bitmap;
        try {
            bitmap->LoadFromBytes(body.mid(4, qsizetype(size)));
        } catch (...) {
            delete bitmap;
            throw;
        }
    } else if (className == u"TJPEGImage") {
        // The JPEG bytes follow their 32-bit length.
        if (body.size() >= 4 && qFromLittleEndian<quint32>(body.constData()) == quint32(body.size() - 4))
            body = body.mid(4);
        auto* jpeg = new TJPEGImage;
        graphic = jpeg;
        try {
            jpeg->LoadFromBytes(body);
        } catch (...) {
            delete jpeg;
            throw;
        }
    } else {
        throw EInvalidGraphic(QStringLiteral("Unknown picture class \"%1\"").arg(className));
    }
    setOwned(graphic);
}
