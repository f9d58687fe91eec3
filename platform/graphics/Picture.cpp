#include "Picture.h"

#include "JPEGImage.h"
#include "Metafile.h"

#include <QtEndian>

#include <memory>

namespace {

TGraphic* cloneGraphic(const TGraphic* source)
{
    std::unique_ptr<TGraphic> copy;
    if (dynamic_cast<const TBitmap*>(source))
        copy = std::make_unique<TBitmap>();
    else if (dynamic_cast<const TJPEGImage*>(source))
        copy = std::make_unique<TJPEGImage>();
    else if (dynamic_cast<const TMetafile*>(source))
        copy = std::make_unique<TMetafile>();
    else
        throw EInvalidGraphic(QStringLiteral("Unsupported kind of picture"));
    copy->Assign(source);
    return copy.release();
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
    std::unique_ptr<TGraphic> graphic;
    if (ext == u"bmp")
        graphic = std::make_unique<TBitmap>();
    else if (ext == u"jpg" || ext == u"jpeg")
        graphic = std::make_unique<TJPEGImage>();
    else
        throw EInvalidGraphic(QStringLiteral("Unknown picture file extension \"%1\"").arg(ext));
    graphic->LoadFromFile(fileName);
    setOwned(graphic.release());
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
    std::unique_ptr<TGraphic> graphic;
    if (className == u"TBitmap") {
        if (body.size() < 4)
            throw EInvalidGraphic(QStringLiteral("Truncated bitmap data"));
        const quint32 size = qFromLittleEndian<quint32>(body.constData());
        if (size > quint32(body.size() - 4))
            throw EInvalidGraphic(QStringLiteral("Truncated bitmap data"));
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromBytes(body.mid(4, qsizetype(size)));
        graphic = std::move(bitmap);
    } else if (className == u"TJPEGImage") {
        // The JPEG bytes follow their 32-bit length.
        if (body.size() >= 4 && qFromLittleEndian<quint32>(body.constData()) == quint32(body.size() - 4))
            body = body.mid(4);
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadFromBytes(body);
        graphic = std::move(jpeg);
    } else {
        throw EInvalidGraphic(QStringLiteral("Unknown picture class \"%1\"").arg(className));
    }
    setOwned(graphic.release());
}
