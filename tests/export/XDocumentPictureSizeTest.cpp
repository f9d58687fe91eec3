// Pictures fitted into their controls keep their proportions through an XML report document:
// the item carries its bitmap's size (xmllint reads it), the page drawn at two zooms shows the
// picture in that shape, and the HTML page's picture, as Chromium decodes it, has that size.
#include "HtmlBrowser.h"
#include "XDocumentSupport.h"

#include "report/export/xdoc/QRXDocument.h"

#include "report/controls/QRGrImgCtrl.h"
#include "report/controls/QRImage.h"
#include "report/expr/QRDataSet.h"

#include "platform/graphics/Bitmap.h"
#include "platform/gui/ExtCtrls.h"

#include <QTemporaryDir>

#include <functional>

using namespace xdoctest;

namespace {

// A solid red picture.
TBitmap solidRedPicture(int w, int h)
{
    TBitmap bitmap;
    bitmap.SetSize(w, h);
    bitmap.MutableImage().fill(qRgb(255, 0, 0));
    return bitmap;
}

// The box of the red pixels of an image.
QRect redPixelBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

TEST(XDocumentPictureSize, AFittedPictureKeepsItsShapeAtEveryZoomAndInHtml)
{
    SKIP_WITHOUT_XMLLINT();
    TComponent owner(nullptr);
    const TBitmap wide = solidRedPicture(80, 40);
    auto* items = new TQRMemDataSet(QStringLiteral("Items"), &owner);
    items->AddField(QStringLiteral("Photo"), fcGraphic);
    items->AppendRecord({wide.SaveToBytes()});
    items->SetActive(true);
    items->First();

    struct Case {
        const char* name;
        std::function<TControl*(TComponent* owner)> make;  // the control, showing an 80 x 40 picture
    };
    const Case cases[] = {
        {"fitted", [&](TComponent* o) -> TControl* {
             auto* c = new TQRGrImage(o);
             c->Picture()->Assign(&wide);
             c->SetFitMode(fmInsideProp);
             return c;
         }},
        {"record", [&](TComponent* o) -> TControl* {
             auto* c = new TQRDBImage(o);
             c->SetDataSet(items);
             c->SetDataField(QStringLiteral("Photo"));
             c->Prepare();
             return c;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        TControl* control = c.make(&owner);
        control->SetName(QString::fromLatin1(c.name));
        control->SetBounds(0, 0, 40, 40);
        const QString file = dir.filePath(QStringLiteral("fitted.qrx"));
        TQRXDocumentFilter filter(file);
        RunPages(filter, {[&](TQRXDocumentFilter& f) { f.AcceptGraphic(0, 0, control); }});
        EXPECT_EQ(XPath(file, QStringLiteral("//Item[@Type='Image']/@Width")), QStringLiteral("40"));
        EXPECT_EQ(XPath(file, QStringLiteral("//Item[@Type='Image']/@Height")), QStringLiteral("20"));

        TQRXDocument doc(nullptr);
        ASSERT_TRUE(doc.LoadFromFile(file));
        TImage image(nullptr);
        doc.SetImageControl(&image);
        for (int zoom : {100, 200}) {
            doc.SetZoomFactor(zoom);
            doc.RenderPage(0);
            const QRect box = redPixelBox(image.Picture()->Bitmap()->Image());
            EXPECT_EQ(box.width(), 40 * zoom / 100) << "zoom " << zoom;
            EXPECT_EQ(box.height(), 20 * zoom / 100) << "zoom " << zoom;
        }

        // The conversion writes the page at the document's zoom: the page's own size here.
        doc.SetZoomFactor(100);
        const QString page = dir.filePath(QStringLiteral("fitted.htm"));
        doc.SaveAsHTMLFile(page);
        const htmltest::BrowserRun run = htmltest::LoadPages({page}, dir.path());
        if (!run.ran)
            continue;  // no browser here: the drawn pages above still hold
        ASSERT_EQ(run.pages.size(), 1);
        const QJsonArray imgs = run.pages[0].toObject()[QStringLiteral("imgs")].toArray();
        ASSERT_EQ(imgs.size(), 1);
        EXPECT_EQ(imgs[0].toObject()[QStringLiteral("w")].toInt(), 40);
        EXPECT_EQ(imgs[0].toObject()[QStringLiteral("h")].toInt(), 20);
    }
}
