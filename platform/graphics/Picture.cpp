/*
 * Keeps one graphic on the heap and replaces it whole. Copies, picture files, blobs and the stored
 * form each end in setOwned, which frees the old graphic, hooks the new one's change event and
 * reports the change. The new graphic is built or read completely before that call, so an
 * exception on the way leaves the picture as it was. File bytes choose their kind by how they
 * begin, the stored form by the class name written in it.
 */
#include "Picture.h"

#include "JPEGImage.h"
#include "Metafile.h"

#include "platform/rtl/BoundedFile.h"

#include <QtEndian>

#include <memory>

namespace {

// The caller owns the result. A null source matches no kind and throws, so Assign handles null
// itself.
TGraphic* cloneGraphic(const TGraphic* source)
{
    // Held here so that the copy is freed if its Assign throws.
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

// The bytes after a 32-bit length that counts exactly the rest, or all of them.
QByteArray withoutLength(const QByteArray& body)
{
    // A body of 10 bytes starting 06 00 00 00 loses those four; with any other number there, all
    // 10 are kept as picture data.
    if (body.size() >= 4 && qFromLittleEndian<quint32>(body.constData()) == quint32(body.size() - 4))
        return body.mid(4);
    return body;
}

bool isMetafileImage(const QByteArray& bytes)
{
    // The header record (type 1) carries the signature " EMF" at byte 40.
    return bytes.size() >= 44 && qFromLittleEndian<quint32>(bytes.constData()) == 1 && bytes.mid(40, 4) == " EMF";
}

// Bytes that tell a picture's kind: as far as a metafile's signature.
constexpr qint64 KindHeadBytes = 44;

// An empty graphic of the kind the bytes begin with; throws EInvalidGraphic for no kind a
// picture holds.
std::unique_ptr<TGraphic> graphicFor(const QByteArray& head)
{
    if (head.startsWith("BM"))
        return std::make_unique<TBitmap>();
    if (head.startsWith("\xFF\xD8"))
        return std::make_unique<TJPEGImage>();
    if (isMetafileImage(head))
        return std::make_unique<TMetafile>();
    throw EInvalidGraphic(QStringLiteral("Unknown picture format"));
}

} // namespace

TPicture::~TPicture()
{
    delete graphic_;
}

void TPicture::changed()
{
    // Listeners get the picture as sender, even when the change began in the graphic.
    if (OnChange)
        OnChange(this);
}

void TPicture::setOwned(TGraphic* graphic)
{
    // The graphic passed in must not be the one already held, or it would be deleted here and then
    // stored. Pointers obtained earlier from Graphic() or Bitmap() dangle after this.
    delete graphic_;
    graphic_ = graphic;
    if (graphic_)
        graphic_->OnChange = [this](TObject*) { changed(); };
    // Comes last, so that listeners already see the new graphic.
    changed();
}

TBitmap* TPicture::Bitmap()
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_))
        return bitmap;
    // A JPEG or metafile held until now is lost, and OnChange is raised although the caller only
    // asked for the bitmap.
    setOwned(new TBitmap);
    return static_cast<TBitmap*>(graphic_);
}

void TPicture::Assign(const TGraphic* source)
{
    // Null goes on even when the picture is empty, so clearing always raises OnChange.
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
    std::unique_ptr<TGraphic> graphic;
    {
        // The head tells the kind; the kind's reader reads the rest.
        const TBoundedFile file(NativePath(fileName), KindHeadBytes);
        file.Require();
        const QByteArray head = file.Part<QByteArray>(0, KindHeadBytes);
        if (head.isEmpty()) {
            setOwned(nullptr);
            return;
        }
        graphic = graphicFor(head);
    }
    graphic->LoadFromFile(fileName);
    setOwned(graphic.release());
}

void TPicture::LoadFromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        setOwned(nullptr);
        return;
    }
    std::unique_ptr<TGraphic> graphic = graphicFor(bytes);
    graphic->LoadFromBytes(bytes);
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
    // Without the cast, a length above 127 would turn negative where char is signed.
    const int nameLength = static_cast<unsigned char>(data[0]);
    if (data.size() < 1 + nameLength)
        throw EInvalidGraphic(QStringLiteral("Truncated picture data"));
    const QString className = QString::fromLatin1(data.mid(1, nameLength));
    const QByteArray body = data.mid(1 + nameLength);
    std::unique_ptr<TGraphic> graphic;
    if (className == u"TBitmap") {
        if (body.size() < 4)
            throw EInvalidGraphic(QStringLiteral("Truncated bitmap data"));
        const quint32 size = qFromLittleEndian<quint32>(body.constData());
        // Bytes past the stated length are ignored: with a length of 100 in a body of 110, bytes 4
        // to 103 are read and the last 6 dropped.
        if (size > quint32(body.size() - 4))
            throw EInvalidGraphic(QStringLiteral("Truncated bitmap data"));
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromBytes(body.mid(4, qsizetype(size)));
        graphic = std::move(bitmap);
    } else if (className == u"TJPEGImage") {
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadFromBytes(withoutLength(body));
        graphic = std::move(jpeg);
    } else if (className == u"TMetafile") {
        auto metafile = std::make_unique<TMetafile>();
        metafile->LoadFromBytes(withoutLength(body));
        graphic = std::move(metafile);
    } else {
        throw EInvalidGraphic(QStringLiteral("Unknown picture class \"%1\"").arg(className));
    }
    setOwned(graphic.release());
}
