#include "Bitmap.h"

#include <QBuffer>
#include <QFile>

void TBitmap::LoadFromFile(const UnicodeString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
    LoadFromBytes(f.readAll());
}

void TBitmap::SaveToFile(const UnicodeString& fileName) const
{
    QFile f(fileName);
    const QByteArray bytes = SaveToBytes();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\"").arg(fileName));
}

void TBitmap::Assign(const TGraphic* source)
{
    if (source == this)
        return;
    if (!source) {
        Clear();
        return;
    }
    const auto* bitmap = dynamic_cast<const TBitmap*>(source);
    if (!bitmap)
        throw EConvertError(QStringLiteral("Cannot assign this picture to a bitmap"));
    image_ = bitmap->image_;
    fileBytes_ = bitmap->fileBytes_;
    Changed();
}

void TBitmap::LoadFromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        Clear();
        return;
    }
    QImage image;
    if (!image.loadFromData(bytes, "BMP"))
        throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    image_ = image;
    fileBytes_ = bytes;
    Changed();
}

QByteArray TBitmap::SaveToBytes() const
{
    if (image_.isNull())
        return QByteArray();
    if (!fileBytes_.isEmpty())
        return fileBytes_;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image_.save(&buffer, "BMP");
    return bytes;
}

void TBitmap::Clear()
{
    image_ = QImage();
    fileBytes_.clear();
    Changed();
}

void TBitmap::SetImage(const QImage& image)
{
    image_ = image;
    fileBytes_.clear();
    Changed();
}
