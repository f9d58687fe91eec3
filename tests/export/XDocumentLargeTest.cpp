// The reader loads what the writer writes: an A3 page holding a picture over the whole page is
// one text of many megabytes; beyond the reader's stated limits a load fails with a clear error.
#include "XDocumentSupport.h"

#include "report/export/xdoc/QRXDocument.h"

#include "report/controls/QRImage.h"

#include "platform/graphics/Bitmap.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace xdoctest;

namespace {

// A picture of the whole A3 page at 96 pixels per inch, of noise so that nothing packs it small.
void fillWithNoise(TBitmap& bitmap)
{
    bitmap.SetSize(1123, 1587);
    QImage& image = bitmap.MutableImage();
    QRandomGenerator random(46);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
}

} // namespace

TEST(XDocumentLarge, AnA3PageWithAFullPagePictureReadsBack)
{
    QTemporaryDir dir;
    TBitmap bitmap;
    fillWithNoise(bitmap);
    TQRImage image(nullptr);
    image.Picture()->Assign(&bitmap);
    image.SetBounds(0, 0, bitmap.Width(), bitmap.Height());

    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "packed" : "plain");
        const QString file = dir.filePath(compress ? QStringLiteral("packed.qrx") : QStringLiteral("plain.qrx"));
        TQRXDocumentFilter filter(file);
        filter.CompressImages = compress;
        filter.Start(2970, 4200, &BaseFont());
        filter.EndPage();
        filter.NewPage();
        filter.AcceptGraphic(0, 0, &image);
        filter.EndPage();
        filter.Finish();
        ASSERT_GT(QFileInfo(file).size(), 10 * 1000 * 1000) << "past libxml2's own limit on one text";

        TQRXDocument document(nullptr);
        ASSERT_TRUE(document.LoadFromFile(file)) << document.LoadError.toStdString();
        EXPECT_TRUE(document.LoadError.isEmpty());
        EXPECT_EQ(document.GetPageCount(), 1);
        const std::vector<TXMLNode> items = document.GetPage(0).ElementsByTagName(QStringLiteral("Item"));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_GT(items[0].Text().size(), 10 * 1000 * 1000);
        // The picture draws from what was read: the page's middle is the bitmap's middle.
        TBitmap page;
        page.SetSize(1, 1);
        document.RenderPageToBM(&page, 0);
        ASSERT_GT(page.Width(), 1000);
        const QRgb drawn = page.Image().pixel(page.Width() / 2, page.Height() / 2);
        EXPECT_NE(drawn & 0xFFFFFF, 0xFFFFFFu) << "the page is blank where the picture lies";
    }
}

TEST(XDocumentLarge, BeyondTheReadersLimitsALoadFailsWithAClearError)
{
    QTemporaryDir dir;
    TQRXDocument document(nullptr);
    ASSERT_TRUE(document.LoadQXDString(DocText(QStringLiteral("<Page Number=\"1\"></Page>"))));

    // A file over the size limit (sparse: no disk is used) is refused before it is read.
    const QString huge = dir.filePath(QStringLiteral("huge.qrx"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(kXMLMaxDocumentBytes + 1));
    file.close();
    EXPECT_FALSE(document.LoadFromFile(huge));
    EXPECT_TRUE(document.LoadError.contains(QStringLiteral("larger than 64 MB"))) << document.LoadError.toStdString();

    // Pages nested deeper than the limit.
    QString deep = DocText(QString());
    const QString items = QString(QStringLiteral("<Page>")).repeated(300);
    deep.replace(QStringLiteral("</QXDocument>"), items + QString(QStringLiteral("</Page>")).repeated(300) + QStringLiteral("</QXDocument>"));
    EXPECT_FALSE(document.LoadQXDString(deep));
    EXPECT_TRUE(document.LoadError.contains(QStringLiteral("deeper than 256"))) << document.LoadError.toStdString();

    // A document without its header.
    EXPECT_FALSE(document.LoadQXDString(QStringLiteral("<QXDocument><Page/></QXDocument>")));
    EXPECT_TRUE(document.LoadError.contains(QStringLiteral("no header"))) << document.LoadError.toStdString();

    // The document loaded first is still there, and a good load clears the error.
    EXPECT_TRUE(document.FDocumentLoaded);
    EXPECT_EQ(document.GetPageCount(), 1);
    ASSERT_TRUE(document.LoadQXDString(DocText(QStringLiteral("<Page Number=\"1\"></Page><Page Number=\"2\"></Page>"))));
    EXPECT_TRUE(document.LoadError.isEmpty());
    EXPECT_EQ(document.GetPageCount(), 2);
}

// Documents past the limits only once decoded, or through their document type, read from their
// files as the viewer and the conversions read them: each is refused at once with a clear error,
// and the document loaded first stays.
TEST(XDocumentLarge, DocumentsPastTheLimitsOnceDecodedOrDeclaredAreRefusedFromTheirFiles)
{
    QTemporaryDir dir;
    TQRXDocument document(nullptr);
    ASSERT_TRUE(document.LoadQXDString(DocText(QStringLiteral("<Page Number=\"1\"></Page>"))));
    QString wide = QStringLiteral("<Page Number=\"1\"><Item");
    for (int i = 0; i < 40; ++i)
        wide += QStringLiteral(" a%1=\"1\"").arg(i);
    const QString text = DocText(wide + QStringLiteral("/></Page>"));
    const QString afterDeclaration = text.mid(text.indexOf(u'\n') + 1);
    // The format's own declarations and ten more defaults for an item.
    QString declaredMore = DocText(QStringLiteral("<Page Number=\"1\"><Item/></Page>"));
    QString more;
    for (int i = 0; i < 10; ++i)
        more += QStringLiteral("<!ATTLIST Item a%1 CDATA \"1\">\n").arg(i);
    declaredMore.replace(QStringLiteral("]>"), more + QStringLiteral("]>"));
    const struct {
        const char* what;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"UTF-7, the markup in base64",
         "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n" + testsupport::encodedIn(afterDeclaration, "UTF-7"),
         "an element of the document has more than 32 attributes"},
        {"EBCDIC", testsupport::encodedIn(QStringLiteral("<?xml version=\"1.0\" encoding=\"IBM037\"?>\n") + afterDeclaration, "IBM037"),
         "the document is in an encoding the program does not read"},
        {"defaults", declaredMore.toUtf8(), "the document type declares more than 32 attributes for an element"},
    };
    for (const auto& c : cases) {
        const QString file = dir.filePath(QStringLiteral("hostile.qrx"));
        ASSERT_TRUE(testsupport::writeFile(file, c.bytes));
        EXPECT_FALSE(document.LoadFromFile(file)) << c.what;
        EXPECT_EQ(document.LoadError, QLatin1String(c.error)) << c.what;
        EXPECT_EQ(document.GetPageCount(), 1) << c.what;
    }
}
