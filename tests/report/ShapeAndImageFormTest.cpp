// Shapes and images read from a form description: their own published properties, a stored
// picture, and a data set named by the description.
#include "platform/gui/FormReader.h"
#include "platform/gui/Forms.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRShape.h"
#include "report/expr/QRDataSet.h"

#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

// One description holds all four objects and is read in a single pass; each object is then fetched
// from the form by name and asked for its values. The failing case gets its own form at the end.
TEST(ShapeAndImageForm, PublishedPropertiesAreRead)
{
    // The width of 4 is the number the logo's picture must show once it has gone through bytes,
    // hex text and the reader.
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    TBitmap bitmap;
    bitmap.SetImage(red);
    const QByteArray bmp = bitmap.SaveToBytes();
    // The length is written low byte first whatever the host's byte order, so the stored bytes are
    // the same on every machine.
    char size[4];
    qToLittleEndian<quint32>(quint32(bmp.size()), size);
    // Layout: a count byte, the class name, four length bytes, then the bitmap. The count 7 is the
    // number of letters in "TBitmap" and must change with the name. The length is copied with an
    // explicit 4 because the array has no terminator and may hold zero bytes.
    const QByteArray data = char(7) + QByteArray("TBitmap") + QByteArray(size, 4) + bmp;

    const QString text = QStringLiteral(
                             "object F: TForm\n"
                             "  object Box: TQRShape\n"
                             "    Shape = qrsRoundRect\n"
                             "    RoundFactor = 0.25\n"
                             "    VertAdjust = 3\n"
                             "    Pen.Width = 2\n"
                             "    Pen.Style = psDot\n"
                             "    Brush.Style = bsClear\n"
                             "  end\n"
                             "  object Logo: TQRImage\n"
                             "    AutoSize = True\n"
                             "    Center = True\n"
                             "    Stretch = False\n"
                             "    Picture.Data = {%1}\n"
                             "  end\n"
                             "  object Photo: TQRDBImage\n"
                             "    DataSet = Items\n"
                             "    DataField = 'Picture'\n"
                             "    Center = False\n"
                             "    Stretch = True\n"
                             "  end\n"
                             "  object Web: TQRHTMLImage\n"
                             "    ImageURL = 'img/logo.png'\n"
                             "  end\n"
                             "end\n")
                             .arg(QString::fromLatin1(data.toHex().toUpper()));
    TForm form(nullptr);
    // Made before the read, so that the name is there for "DataSet = Items" to find. The form owns
    // it and deletes it.
    auto* items = new TQRMemDataSet(QStringLiteral("Items"), &form);
    ReadFormText(&form, text, QStringLiteral("r.form"));

    // The cast gives null both for a missing name and for an object of another class, so the
    // assertion covers both before the pointer is used.
    auto* box = dynamic_cast<TQRShape*>(form.FindComponent(QStringLiteral("Box")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Shape(), qrsRoundRect);
    EXPECT_FLOAT_EQ(box->RoundFactor(), 0.25f);
    EXPECT_EQ(box->VertAdjust, 3);
    EXPECT_EQ(box->Pen()->Width(), 2);
    EXPECT_EQ(box->Pen()->Style(), psDot);
    EXPECT_EQ(box->Brush()->Style(), bsClear);

    auto* logo = dynamic_cast<TQRImage*>(form.FindComponent(QStringLiteral("Logo")));
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->AutoSize());
    EXPECT_TRUE(logo->Center());
    EXPECT_EQ(logo->Picture()->Width(), 4);

    auto* photo = dynamic_cast<TQRDBImage*>(form.FindComponent(QStringLiteral("Photo")));
    ASSERT_NE(photo, nullptr);
    // Compares pointers: the name must lead to this very data set, not to an equal one.
    EXPECT_EQ(photo->DataSet(), items);
    EXPECT_EQ(photo->DataField(), QStringLiteral("Picture"));
    EXPECT_FALSE(photo->Center());
    EXPECT_TRUE(photo->Stretch());

    auto* web = dynamic_cast<TQRHTMLImage*>(form.FindComponent(QStringLiteral("Web")));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->ImageURL(), QStringLiteral("img/logo.png"));

    // A data set that the form does not hold is an error naming the line.
    TForm other(nullptr);
    // The unknown name stands on the third line of this text, after the two object lines, hence
    // the 3 expected below.
    try {
        ReadFormText(&other, QStringLiteral("object F: TForm\n  object P: TQRDBImage\n    DataSet = Nowhere\n  end\nend\n"),
                     QStringLiteral("d.form"));
        // Reached only when the read returns without throwing.
        ADD_FAILURE() << "no error for an unknown data set";
    } catch (const EFormError& e) {
        // Only the start is compared, the description's name as passed in and the line; the
        // wording after it is free to change.
        EXPECT_TRUE(e.Message.startsWith(QStringLiteral("d.form:3:"))) << e.Message.toStdString();
    }
}
