// XML report documents converted: the HTML page as headless Chromium lays it out, its JPEG
// pictures through ImageMagick, the PDF through qpdf and poppler, the token operations through
// the reader, and the run-length decoder.
#include "HtmlBrowser.h"
#include "XDocumentSupport.h"

#include "report/export/xdoc/QRXDocument.h"

#include "tests/common/PdfTools.h"
#include "tests/common/SmallDisk.h"

#include "platform/graphics/Bitmap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>

using namespace xdoctest;

namespace {

QString fixture()
{
    return testsupport::fixturePath(QStringLiteral("qrx/eight-pages.qrx"));
}

// Pixels of a millimetre place on the HTML page, and the top of page n.
int px(double mm)
{
    // Rounds to the nearest whole pixel at 96 pixels an inch: 15 mm are 56.69 and give 57, 20 mm
    // are 75.59 and give 76.
    return int(std::nearbyint(mm * 96 / 25.4));
}
int pageTop(int n)
{
    // Takes the number of pages above, so page 2 starts at pageTop(1). The product is rounded once
    // at the end: one page of 297 mm gives 1123, but two give 2245 and not 2246, so adding up
    // rounded heights would drift.
    return int(std::nearbyint(n * 96 / 25.4 * 297));
}

// Per frame: character set, title, every block with its laid-out box, text and computed style,
// every rule with its box and attributes, every picture with whether it decoded.
const char* kLayoutSummary = R"JS(
function summary(doc){
  var win=doc.defaultView, s={charset:doc.characterSet,title:doc.title,blocks:[],hrs:[],imgs:[]};
  var d=doc.querySelectorAll('div');
  for(var i=0;i<d.length;i++){var e=d[i],r=e.getBoundingClientRect(),c=win.getComputedStyle(e);
    if(e.querySelector('hr,img')) continue;
    s.blocks.push({top:r.top,left:r.left,w:r.width,h:r.height,text:e.textContent.trim(),bg:c.backgroundColor,
      italic:c.fontStyle==='italic',weight:c.fontWeight,color:c.color,family:c.fontFamily,size:c.fontSize});}
  var h=doc.querySelectorAll('hr');
  for(var i=0;i<h.length;i++){var r=h[i].parentNode.getBoundingClientRect();
    s.hrs.push({top:r.top,left:r.left,width:h[i].getAttribute('width'),color:h[i].getAttribute('color')});}
  var m=doc.querySelectorAll('img');
  for(var i=0;i<m.length;i++){var r=m[i].getBoundingClientRect();
    s.imgs.push({src:m[i].getAttribute('src'),w:m[i].naturalWidth,h:m[i].naturalHeight,top:r.top,left:r.left});}
  return s;
}
window.onload=function(){
  var f=document.querySelectorAll('iframe'),out=[];
  for(var i=0;i<f.length;i++){ try{out.push(summary(f[i].contentDocument));}catch(e){out.push({error:String(e)});} }
  document.getElementById('out').textContent=JSON.stringify(out);
};
)JS";

// Compares with the trimmed text that the layout script collected and returns the first exact
// match. Without one the object is empty, and reading a place from it would give 0, so a test that
// reads numbers checks isEmpty first.
QJsonObject blockWithText(const QJsonArray& blocks, const QString& text)
{
    for (const QJsonValue& b : blocks)
        if (b.toObject()[QStringLiteral("text")].toString() == text)
            return b.toObject();
    return {};
}

// The colour must be written as the browser reports a computed one, for example "rgb(255, 204, 0)"
// with the blanks. The blocks keep the order of the page, which the checks on left and right edges
// rely on.
QJsonArray blocksWithBackground(const QJsonArray& blocks, const QString& colour)
{
    QJsonArray found;
    for (const QJsonValue& b : blocks)
        if (b.toObject()[QStringLiteral("bg")].toString() == colour)
            found.append(b);
    return found;
}

// A small image item's BMP as upper-case hexadecimal.
QString bmpHex(int w, int h)
{
    TBitmap bitmap;
    bitmap.SetSize(w, h);
    bitmap.MutableImage().fill(qRgb(0, 128, 0));
    // The bytes are those of a whole BMP file with its headers, not just the pixels.
    return QString::fromLatin1(bitmap.SaveToBytes().toHex().toUpper());
}

// The run-length code of bytes: literal runs of up to 128 bytes.
QString rleHex(const QByteArray& bytes)
{
    QByteArray code;
    // An empty input gives an empty code, and the last run may be shorter than 128 bytes.
    for (qsizetype i = 0; i < bytes.size(); i += 128) {
        const QByteArray run = bytes.mid(i, 128);
        // The first byte of a run is its length less one: three bytes get 02 and a full run of 128
        // gets 7F. It stays below 80, where the codes for repeated bytes begin.
        code.append(char(run.size() - 1));
        code.append(run);
    }
    return QString::fromLatin1(code.toHex().toUpper());
}

QString imageItem(const QString& attributes, const QString& hex)
{
    // The caller's attributes must bring the size and the packing. Passing both texts in one arg
    // call fills the two places in a single pass, so a percent sign in the first text cannot be
    // taken for a place of the second.
    return QStringLiteral("<Item Type=\"Image\" X=\"10\" Y=\"10\" LY=\"1\" %1>\n%2\n</Item>\n").arg(attributes, hex);
}

// Each test gets its own freshly loaded document and its own folder, which goes away with the
// test, so changes to tokens, zoom or files do not reach the next one.
struct ConvertTest : ::testing::Test {
    TQRXDocument doc{nullptr};
    QTemporaryDir dir;
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests may rely on a loaded
        // document.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(doc.LoadFromFile(fixture()));
        ASSERT_EQ(doc.GetPageCount(), 8);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

// Exports the document, has Chromium lay the page out, and compares the boxes and styles it
// computed with places worked out from millimetres, so errors in the markup and in the rounding
// both show up.
TEST_F(ConvertTest, HtmlPageLaysOutEveryPageOneBelowTheOtherInChromium)
{
    // Goes into a subfolder, so that pictures written to the wrong folder would be noticed.
    const QString page = path(QStringLiteral("out/report.htm"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
    doc.SaveAsHTMLFile(page);
    // The pictures lie beside the page, whatever the process's current folder.
    for (const char* name : {"out/Image0.jpg", "out/Image1.jpg"})
        EXPECT_TRUE(QFile::exists(path(QString::fromLatin1(name)))) << name;
    EXPECT_FALSE(QFile::exists(QStringLiteral("Image0.jpg")));
    // The numbers start at 0, so after Image0 and Image1 the next free one is 2.
    EXPECT_EQ(doc.FNextImage, 2);

    const htmltest::BrowserRun run = htmltest::LoadPages({page}, dir.path(), kLayoutSummary);
    // The skip comes after the checks on the files, so those run even without the browser.
    if (!run.ran)
        GTEST_SKIP() << "chromium-headless-shell is not installed (package chromium-headless-shell)";
    EXPECT_TRUE(run.uncaught.isEmpty()) << run.uncaught.join(u'\n').toStdString();
    ASSERT_EQ(run.pages.size(), 1) << run.dom.toStdString();
    const QJsonObject html = run.pages[0].toObject();
    EXPECT_EQ(html[QStringLiteral("charset")].toString(), QStringLiteral("UTF-8"));
    EXPECT_EQ(html[QStringLiteral("title")].toString(), QStringLiteral("Eight pages & more"));
    const QJsonArray blocks = html[QStringLiteral("blocks")].toArray();

    // Texts: escaped, in place, with their style ("Italic none " is not italic, "Bold" is bold).
    const QJsonObject title = blockWithText(blocks, QStringLiteral("請求書 Invoice"));
    // Needed before the places are read, because a missing block would read as 0.
    ASSERT_FALSE(title.isEmpty()) << run.dom.toStdString();
    EXPECT_EQ(title[QStringLiteral("top")].toDouble(), px(15));
    EXPECT_EQ(title[QStringLiteral("left")].toDouble(), px(20));
    EXPECT_EQ(title[QStringLiteral("weight")].toString(), QStringLiteral("700"));
    // At 96 pixels and 72 points an inch, 18 x 96 / 72 = 24.
    EXPECT_EQ(title[QStringLiteral("size")].toString(), QStringLiteral("24px"));  // 18 points
    const QJsonObject customer = blockWithText(blocks, QStringLiteral("Customer & Sons <Ltd>"));
    ASSERT_FALSE(customer.isEmpty());
    EXPECT_FALSE(customer[QStringLiteral("italic")].toBool());
    // The computed value of a background that was never set: fully transparent.
    EXPECT_EQ(customer[QStringLiteral("bg")].toString(), QStringLiteral("rgba(0, 0, 0, 0)"));
    const QJsonObject slanted = blockWithText(blocks, QStringLiteral("Slanted"));
    EXPECT_TRUE(slanted[QStringLiteral("italic")].toBool());
    EXPECT_EQ(slanted[QStringLiteral("color")].toString(), QStringLiteral("rgb(0, 0, 255)"));

    // Later pages follow one page height lower each.
    for (int n = 2; n <= 8; ++n) {
        // The text must match exactly, and each heading stands at the same place on its page, so
        // only the height of the n - 1 pages above is added.
        const QJsonObject heading = blockWithText(blocks, QStringLiteral("Page %1").arg(n));
        ASSERT_FALSE(heading.isEmpty()) << n;
        EXPECT_EQ(heading[QStringLiteral("top")].toDouble(), px(15) + pageTop(n - 1)) << n;
        EXPECT_EQ(heading[QStringLiteral("left")].toDouble(), px(20)) << n;
    }
    EXPECT_EQ(blockWithText(blocks, QStringLiteral("Page 2"))[QStringLiteral("top")].toDouble() -
                  title[QStringLiteral("top")].toDouble(),
              pageTop(1));

    // A filled box is one block in its brush colour; an outlined one two edges and two rules
    // in its pen colour; the ellipse gives nothing.
    const QJsonArray filled = blocksWithBackground(blocks, QStringLiteral("rgb(255, 204, 0)"));
    // Exactly one block: a filled box drawn with separate edges as well would give more.
    ASSERT_EQ(filled.size(), 1);
    EXPECT_EQ(filled[0].toObject()[QStringLiteral("left")].toDouble(), px(20));
    // The box begins 10 pixels above its place: 50 mm are 189 pixels, so 179 is expected.
    EXPECT_EQ(filled[0].toObject()[QStringLiteral("top")].toDouble(), px(50) - 10);
    EXPECT_EQ(filled[0].toObject()[QStringLiteral("w")].toDouble(), px(60));
    const QJsonArray edges = blocksWithBackground(blocks, QStringLiteral("rgb(255, 0, 0)"));
    ASSERT_EQ(edges.size(), 2);
    EXPECT_EQ(edges[0].toObject()[QStringLiteral("left")].toDouble(), px(100));
    // The right edge starts 4 pixels inside the end of the box: 378 + 227 - 4 = 601.
    EXPECT_EQ(edges[1].toObject()[QStringLiteral("left")].toDouble(), px(100) + px(60) - 4);
    const QJsonArray hrs = html[QStringLiteral("hrs")].toArray();
    // Each rule becomes one text of colour, top and width, so a single comparison covers their
    // number, order and values.
    QStringList rules;
    for (const QJsonValue& hr : hrs)
        rules << QStringLiteral("%1@%2:%3").arg(hr[QStringLiteral("color")].toString()).arg(hr[QStringLiteral("top")].toDouble())
                     .arg(hr[QStringLiteral("width")].toString());
    // In pixels these are tops of 179 and 255 with a width of 227 for the box, whose rules lie 76
    // pixels or 20 mm apart, and 292 with a width of 529 for the green line.
    EXPECT_EQ(rules, (QStringList{QStringLiteral("#FF0000@%1:%2").arg(px(50) - 10).arg(px(60)),
                                  QStringLiteral("#FF0000@%1:%2").arg(px(50) - 10 + px(20)).arg(px(60)),
                                  QStringLiteral("#008000@%1:%2").arg(px(80) - 10).arg(px(140))}));

    // Both pictures decode where they belong.
    const QJsonArray imgs = html[QStringLiteral("imgs")].toArray();
    ASSERT_EQ(imgs.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject img = imgs[i].toObject();
        EXPECT_EQ(img[QStringLiteral("src")].toString(), QStringLiteral("./Image%1.jpg").arg(i));
        // The browser gives a natural size only for a picture it could decode; a missing or broken
        // file would read 0 here.
        EXPECT_EQ(img[QStringLiteral("w")].toInt(), 16);
        EXPECT_EQ(img[QStringLiteral("h")].toInt(), 12);
        // Pictures stand 5 pixels above their place, not 10 like the boxes: 359 - 5 = 354.
        EXPECT_EQ(img[QStringLiteral("top")].toDouble(), px(95) - 5);
    }
    EXPECT_EQ(imgs[0][QStringLiteral("left")].toDouble(), px(60));
    EXPECT_EQ(imgs[1][QStringLiteral("left")].toDouble(), px(110));
}

// Checks the picture files outside the browser, by their format and size and then by the colour of
// one pixel.
TEST_F(ConvertTest, PicturesAreJpegFilesImageMagickReads)
{
    const QString page = path(QStringLiteral("report.htm"));
    doc.SaveAsHTMLFile(page);
    if (htmltest::Tool(QStringLiteral("identify")).isEmpty())
        GTEST_SKIP() << "identify is not installed (package imagemagick)";
    QByteArray out;
    // The format has no line break, so the bar separates the answers for the two files.
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("identify"),
                                      {QStringLiteral("-format"), QStringLiteral("%m %w %h|"), path(QStringLiteral("Image0.jpg")),
                                       path(QStringLiteral("Image1.jpg"))},
                                      &out),
              0);
    EXPECT_EQ(out, "JPEG 16 12|JPEG 16 12|");
    // The plain picture is blue, the packed one red.
    QImage plain(path(QStringLiteral("Image0.jpg"))), packed(path(QStringLiteral("Image1.jpg")));
    // JPEG changes colours slightly, so the middle pixel only has to be strong in the right
    // channel. A wrongly unpacked picture or swapped red and blue would fail here.
    EXPECT_GT(qBlue(plain.pixel(8, 6)), 200);
    EXPECT_GT(qRed(packed.pixel(8, 6)), 200);
}

// Reads the PDF back with separate tools: its structure, the page sizes, the texts and their
// places, the fonts and the drawing operators.
TEST_F(ConvertTest, PdfHasOnePageOfTheHeaderSizePerDocumentPageWithItsTexts)
{
    if (!testsupport::PdfToolsAvailable())
        GTEST_SKIP() << "the PDF tools are not installed (packages poppler-utils and qpdf)";
    // The zoom belongs to the viewer. The conversion must neither scale the pages by it nor leave
    // it changed afterwards.
    doc.SetZoomFactor(50);
    const QString pdf = path(QStringLiteral("report.pdf"));
    doc.SaveAsPDFFile(pdf);
    EXPECT_EQ(doc.ZoomFactor(), 50);
    QString report;
    EXPECT_TRUE(testsupport::QpdfCheck(pdf, &report)) << report.toStdString();
    const QString info = testsupport::PdfInfo(pdf);
    EXPECT_EQ(testsupport::PdfPageCount(info), 8);
    // A page of 210 x 297 mm has 595.28 x 841.89 points; the expected size is cut to whole points,
    // not rounded.
    for (int p = 1; p <= 8; ++p)
        EXPECT_EQ(testsupport::PdfPageSizeOf(pdf, p), QSize(595, 841)) << p;  // A4 in whole points

    const QString first = testsupport::PdfPageText(pdf, 1);
    for (const char* text : {"請求書 Invoice", "Customer & Sons <Ltd>", "Slanted", "Total"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(text))) << text << "\n" << first.toStdString();
    // Also makes sure that no text slips to a neighbouring page: "Invoice" belongs to page 1
    // alone, and "Total" to pages 3 and 6 besides the first.
    for (int p = 2; p <= 8; ++p) {
        const QString text = testsupport::PdfPageText(pdf, p);
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1").arg(p))) << p;
        EXPECT_FALSE(text.contains(QStringLiteral("Invoice"))) << p;
        EXPECT_EQ(text.contains(QStringLiteral("Total")), p == 3 || p == 6) << p;
    }
    // Each text at its place at zoom 100, whatever the viewer's zoom.
    int placed = 0;
    for (const testsupport::PdfWord& word : testsupport::PdfWords(pdf, 1)) {
        if (word.text != QStringLiteral("Slanted"))
            continue;
        ++placed;
        // In points 120 mm are 340.2 and 30 mm are 85.0. At the viewer's zoom of 50 the left side
        // would be about 170, far outside the tolerance. The height gets the wider tolerance.
        EXPECT_NEAR(word.box.left(), 120 * 72 / 25.4, 2);
        EXPECT_NEAR(word.box.top(), 30 * 72 / 25.4, 6);
    }
    // Without this count the loop would pass even if the word were missing and nothing had been
    // compared.
    EXPECT_EQ(placed, 1);
    // Bold and italic faces, the filled box, lines and both pictures are drawn.
    const QString fonts = testsupport::PdfFonts(pdf).join(u'\n');
    EXPECT_TRUE(fonts.contains(QStringLiteral("Bold"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("Italic"))) << fonts.toStdString();
    const QString content = testsupport::PdfContent(pdf);
    // The operator rg sets the fill colour and RG the line colour, each with parts from 0 to 1:
    // green 204 of 255 is 0.80.
    EXPECT_TRUE(content.contains(QStringLiteral("1.00 0.80 0.00 rg"))) << "filled box";
    EXPECT_TRUE(content.contains(QStringLiteral("1.00 0.00 0.00 RG"))) << "outlined box";
    EXPECT_EQ(testsupport::PdfImages(pdf).size(), 2);
}

TEST_F(ConvertTest, UnwritablePlaceRaisesAFileErrorAndLeavesNothing)
{
    ASSERT_TRUE(testsupport::writeFile(path(QStringLiteral("plain")), "x"));
    // A folder that is a file cannot hold the page.
    const QString htm = path(QStringLiteral("plain/report.htm"));
    EXPECT_THROW(doc.SaveAsHTMLFile(htm), EFCreateError);
    EXPECT_THROW(doc.SaveAsPDFFile(path(QStringLiteral("plain/report.pdf"))), EFCreateError);
    // The listing covers pictures too, so neither a page nor an Image file may be left when the
    // target cannot be created.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("plain")});
}

// A disk that fills up fails the conversion with the system's reason and keeps the older file.
TEST_F(ConvertTest, AFullDiskRaisesAWriteErrorAndKeepsTheOlderFile)
{
    testsupport::SmallDisk disk(path(QStringLiteral("disk")));
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString htm = disk.path(QStringLiteral("report.htm")), pdf = disk.path(QStringLiteral("report.pdf"));
    // Both older files must be written before the disk is filled, as there is no room for them
    // afterwards.
    ASSERT_TRUE(testsupport::writeFile(htm, "older page"));
    ASSERT_TRUE(testsupport::writeFile(pdf, "older document"));
    ASSERT_TRUE(disk.fill());
    // A try block instead of EXPECT_THROW because the message is examined: it has to name the
    // system's reason for a full disk, not just report a failure.
    try {
        doc.SaveAsHTMLFile(htm);
        ADD_FAILURE() << "the page was reported written";
    } catch (const EWriteError& e) {
        EXPECT_TRUE(e.Message.contains(testsupport::systemReason(ENOSPC))) << e.Message.toStdString();
    }
    EXPECT_THROW(doc.SaveAsPDFFile(pdf), EWriteError);
    EXPECT_EQ(testsupport::readFile(htm), QByteArray("older page"));
    EXPECT_EQ(testsupport::readFile(pdf), QByteArray("older document"));
    // Hidden files are listed as well, so a temporary file with a leading dot would show up. The
    // .filler is the file that takes up the space.
    EXPECT_EQ(QDir(disk.path(QString())).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral(".filler"), QStringLiteral("report.htm"), QStringLiteral("report.pdf")}));
}

// Converts a page with one good picture among damaged ones. Each bad item is left out by itself,
// and the rest of the page is still written to its end.
TEST(ConvertItems, DamagedAndOversizedPicturesAreSkippedAndItemsWithoutLayerConverted)
{
    QTemporaryDir dir;
    const QString plain = bmpHex(3, 2);
    // The first picture is sound and packed as runs. The seven after it each have one fault: a
    // horizontal scale of 0, a vertical scale of -1, a width of 0, a size of 100 million pixels, a
    // BMP cut after three bytes, a packing "zip", and "lzw" data that does not unpack to a
    // picture.
    const QString page = QStringLiteral("<Page Number=\"1\">\n") +
                         imageItem(QStringLiteral("Width=\"3\" Height=\"2\" Cmp=\"rle\" CID=\"Rle\""),
                                   rleHex(QByteArray::fromHex(plain.toLatin1()))) +
                         imageItem(QStringLiteral("Width=\"3\" Height=\"2\" XS=\"0\" Cmp=\"None\""), plain) +
                         imageItem(QStringLiteral("Width=\"3\" Height=\"2\" YS=\"-1\" Cmp=\"None\""), plain) +
                         imageItem(QStringLiteral("Width=\"0\" Height=\"2\" Cmp=\"None\""), plain) +
                         imageItem(QStringLiteral("Width=\"100000\" Height=\"1000\" Cmp=\"None\""), plain) +
                         imageItem(QStringLiteral("Width=\"3\" Height=\"2\" Cmp=\"None\""), QStringLiteral("424D00")) +
                         imageItem(QStringLiteral("Width=\"3\" Height=\"2\" Cmp=\"zip\""), plain) +
                         imageItem(QStringLiteral("Width=\"3\" Height=\"2\" Cmp=\"lzw\""), QStringLiteral("0102FFFF80")) +
                         QStringLiteral("<Item Type=\"Text\" X=\"5\" Y=\"5\">\nNo layer\n</Item>\n</Page>");
    // Without the declarations no attribute takes a default: the text really has no layer.
    TQRXDocument doc(nullptr);
    ASSERT_TRUE(doc.LoadQXDString(DocText(page, false)));
    TMemoryStream html;
    // A stream has no folder of its own, so the folder for the pictures is passed along.
    doc.SaveAsHTMLStream(&html, dir.path());
    const QString text = QString::fromUtf8(html.Bytes());
    EXPECT_EQ(text.count(QStringLiteral("<img ")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("src=\"./Image0.jpg\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nNo layer\r\n</DIV>")));
    // The closing tags show that no damaged item ended the conversion early.
    EXPECT_TRUE(text.endsWith(QStringLiteral("</body >\r\n</html>\r\n")));
    // Skipped pictures leave no file behind, not even an empty one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Image0.jpg")});
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("Image0.jpg"))).size(), QSize(3, 2));
}

TEST(ConvertItems, APictureTakesItsPageSizeWhateverItsScale)
{
    // The scales are millimetres per picture pixel: a 3 x 2 picture shown at 40 x 30 pixels has
    // the scales 3.528 and 3.969, and its page picture is 40 x 30 (the page size divided by
    // the scales would give 11 x 8).
    QTemporaryDir dir;
    // The scales follow from 96 pixels an inch: 40 x 25.4 / 96 / 3 = 3.528 and 30 x 25.4 / 96 / 2
    // = 3.969. Both are written with a leading blank, which must not spoil the number.
    const QString page = QStringLiteral("<Page Number=\"1\">\n") +
                         imageItem(QStringLiteral("Width=\"40\" Height=\"30\" XS=\" 3.528\" YS=\" 3.969\" Cmp=\"None\""),
                                   bmpHex(3, 2)) +
                         QStringLiteral("</Page>");
    TQRXDocument doc(nullptr);
    ASSERT_TRUE(doc.LoadQXDString(DocText(page, false)));
    TMemoryStream html;
    doc.SaveAsHTMLStream(&html, dir.path());
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("Image0.jpg"))).size(), QSize(40, 30));
}

TEST(ConvertItems, UnRLEDecodesRunsAndCopiesAndStopsAtTheEndOfItsInput)
{
    // A first byte n below 80 copies the next n + 1 bytes; from 80 on it repeats the next byte 257
    // - n times. So 02 copies three bytes, FE repeats three times, FF twice and 80, the longest
    // run, 129 times.
    const struct {
        const char* code;
        QByteArray decoded;
    } cases[] = {
        {"024142 43FE44", QByteArray::fromHex("414243444444")},
        {"8041", QByteArray(129, 'A')},
        {"FF41", QByteArray("AA")},
        {"0541 42", QByteArray("AB")},   // a copy cut short
        {"0042FE", QByteArray("B")},     // a run without its byte
        {"", QByteArray()},
    };
    for (const auto& c : cases) {
        const QByteArray code = QByteArray::fromHex(QByteArray(c.code).replace(' ', ""));
        TMemoryStream source, dest;
        // The stream goes to the decoder straight after writing, without its position being set
        // back.
        source.WriteBuffer(code.constData(), int(code.size()));
        TQRXDocument::UnRLE(&source, &dest);
        EXPECT_EQ(dest.Bytes(), c.decoded) << c.code;
    }
}

TEST_F(ConvertTest, ReplaceTokenEscapesTheReplacementAndKeepsTheDocumentOnFailure)
{
    // A token that occurs nowhere leaves the content as it was, reloaded.
    EXPECT_TRUE(doc.ReplaceToken(QStringLiteral("{none}"), QStringLiteral("x")));
    EXPECT_EQ(doc.GetPageCount(), 8);

    // The replacement holds markup characters and quotes. It must be escaped in the document, or
    // the reload would fail or read it as tags, while the search below finds it in its plain form.
    EXPECT_TRUE(doc.ReplaceToken(QStringLiteral("Total"), QStringLiteral("Sum <&> \"q\"")));
    TStringList found;
    // The search works on this index, so it is built again after the content has changed.
    doc.MakeTextIndex();
    doc.FindText(QStringLiteral("Sum <&> \"q\""), true, &found);
    EXPECT_EQ(found.Count(), 3);  // page 1, 3 and 6
    // Emptied so that the next count comes from the second search alone.
    found.Clear();
    doc.FindText(QStringLiteral("Total"), false, &found);
    EXPECT_EQ(found.Count(), 0);

    // Without its header the result is no document: the old one stays.
    EXPECT_FALSE(doc.ReplaceToken(QStringLiteral("Header"), QStringLiteral("Top")));
    EXPECT_TRUE(doc.FDocumentLoaded);
    EXPECT_EQ(doc.GetPageCount(), 8);
    EXPECT_EQ(doc.FPageheight, 297);
}

TEST(ConvertTokens, ReNumberpagesPutsEachPagesNumberAndTheCount)
{
    QString pages;
    // Each page holds the page token twice, once between escaped angle brackets, so replacing only
    // the first on a page would show.
    for (int n = 1; n <= 3; ++n)
        pages += QStringLiteral("<Page Number=\"%1\">\n<Item Type=\"Text\" LY=\"0\" X=\"5\" Y=\"5\">\n{P}/{C} &lt;{P}&gt;\n</Item>\n</Page>\n").arg(n);
    TQRXDocument doc(nullptr);
    ASSERT_TRUE(doc.LoadQXDString(DocText(pages)));
    // The first token gets the number of the page it stands on and the second the total: page 1
    // reads "1/3 <1>".
    ASSERT_TRUE(doc.ReNumberpages(QStringLiteral("{P}"), QStringLiteral("{C}")));
    ASSERT_EQ(doc.GetPageCount(), 3);
    for (int n = 1; n <= 3; ++n) {
        // GetPage counts from 0, while the numbers in the document start at 1.
        const TXMLNode item = doc.GetPage(n - 1).FirstElement(QStringLiteral("Item"));
        EXPECT_EQ(item.Text().trimmed(), QStringLiteral("%1/3 <%1>").arg(n));
    }
    // A token written with markup characters is found as the text holds it.
    ASSERT_TRUE(doc.ReplaceToken(QStringLiteral("<2>"), QStringLiteral("two")));
    // Only page 2 held "<2>", stored as &lt;2&gt;, so the token has to be escaped in the same way
    // before the search; the number before it stays.
    EXPECT_EQ(doc.GetPage(1).FirstElement(QStringLiteral("Item")).Text().trimmed(), QStringLiteral("2/3 two"));
}

} // namespace
