// The XML report document writer driven by the calls of a report run; xmllint validates every
// document against its own declarations and reads the values back, and so does the program.
#include "XDocumentSupport.h"

#include "report/export/pdf/Lzw.h"
#include "report/export/xdoc/QRXDocument.h"

#include "report/controls/QRImage.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRShape.h"

#include "platform/graphics/Bitmap.h"

#include <QTemporaryDir>

using namespace xdoctest;

namespace {

// Gives each test a temporary directory and guards the process-wide settings the writer reads. The
// encoding is saved while the fixture is constructed, before a test can change it, and is put back
// in TearDown along with an empty control name. Without this a test's result would depend on which
// tests ran before it.
struct WriterTest : ::testing::Test {
    QTemporaryDir dir;
    TExportTextEncoding savedEncoding = QRXMLUnit::TextEncoding;
    // The record number is the engine's process-wide value; earlier report runs leave theirs.
    void SetUp() override { ExportingRecordnumber = 0; }
    void TearDown() override
    {
        QRXMLUnit::TextEncoding = savedEncoding;
        ExportingControlName.clear();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

// Builds a 12-point font that differs in style and orientation alone, so differences between the
// written items can be traced to these two. The orientation is in tenths of a degree, 900 being a
// quarter turn.
TFont styledFont(TFontStyles style, int orientation = 0)
{
    TFont font;
    font.SetName(QStringLiteral("IPAMincho"));
    font.SetSize(12);
    font.SetStyle(style);
    font.SetOrientation(orientation);
    font.SetColor(TColor(0x0000FF));  // red in the low byte
    return font;
}

// One page with a text of every style, alignment and script the writer treats apart.
void textPage(TQRXDocumentFilter& f)
{
    // The fonts are static because SendText passes them on by pointer; they stay valid after this
    // function returns and are shared by later calls.
    static TFont plain = styledFont({});
    static TFont bold = styledFont({fsBold});
    static TFont decorated = styledFont({fsItalic, fsUnderline, fsStrikeOut});
    static TFont rotated = styledFont({}, 900);
    // The global name becomes the CID of whatever is sent next, so it has to be set before each
    // SendText. The tests find their items by these names.
    ExportingControlName = QStringLiteral("Plain");
    SendText(f, 100, 200, QStringLiteral("plain"), &plain);
    ExportingControlName = QStringLiteral("Bold");
    SendText(f, 100, 300, QStringLiteral("bold"), &bold, taLeftJustify, tlCenter);
    ExportingControlName = QStringLiteral("Deco");
    SendText(f, 100, 400, QStringLiteral("deco"), &decorated, taLeftJustify, tlBottom);
    ExportingControlName = QStringLiteral("Right");
    // The anchor of the right-aligned and the centred text is at 100 mm, far enough from the left
    // edge for the text to extend to its left.
    SendText(f, 1000, 500, QStringLiteral("right"), &plain, taRightJustify);
    ExportingControlName = QStringLiteral("Centre");
    SendText(f, 1000, 600, QStringLiteral("centre"), &plain, taCenter);
    ExportingControlName = QStringLiteral("Turned");
    SendText(f, 100, 700, QStringLiteral("turned"), &rotated);
    ExportingControlName = QStringLiteral("Japanese");
    SendText(f, 100, 800, QString::fromUtf16(u"御請求書 ñ €"), &plain);
    ExportingControlName = QStringLiteral("Escaped");
    // Character 1 is not allowed in XML 1.0 even as a reference, so the writer has to leave it out
    // to keep the document well formed.
    SendText(f, 100, 900, QStringLiteral("<\"x\">&'") + QChar(1), &plain);
    ExportingControlName = QStringLiteral("Empty");
    SendText(f, 100, 1000, QString(), &plain);
}

} // namespace

// Checks the file twice: as raw bytes, where line ends, escapes and attribute order count, and
// through xmllint, which shows what an independent reader makes of it.
TEST_F(WriterTest, TextsCarryTheirStylesAlignmentAndEscapes)
{
    SKIP_WITHOUT_XMLLINT();
    const QString file = path(QStringLiteral("texts.qrx"));
    TQRXDocumentFilter filter(file);
    // Set before the run, since Start begins the output with the header that carries the title.
    filter.Title = QStringLiteral("A&B");
    RunPages(filter, {textPage});
    const QByteArray bytes = testsupport::readFile(file);
    // The byte order mark comes first, and lines end with a carriage return and a line feed on
    // every platform.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n"));
    EXPECT_TRUE(bytes.contains("<Title>A&amp;B</Title>"));
    // The five markup characters are written as named entities, and nothing stands in place of the
    // dropped control character.
    EXPECT_TRUE(bytes.contains("\r\n&lt;&quot;x&quot;&gt;&amp;&apos;\r\n"));
    EXPECT_TRUE(bytes.contains("<Header Pagewidth=\"210.00\" Pageheight=\"297.00\" PaperName=\"A4\" Units=\"mm\">"));
    EXPECT_TRUE(bytes.contains("</Header>\r\n\r\n<Page Number=\"1\">"));
    // An empty text: the opening tag line is followed directly by the closing one.
    EXPECT_TRUE(bytes.contains("CID=\"Empty\" DBR=\"0\" HA=\"L\" VA=\"T\" OX=\"10.00\" OY=\"100.00\" IW=\"400.00\" IH=\"50.00\">\r\n</Item>"));

    QByteArray out;
    ASSERT_EQ(Xmllint({QStringLiteral("--valid"), QStringLiteral("--noout"), file}, &out), 0) << out.toStdString();
    // XPath asks for declared defaults too, so an attribute that was not written still yields its
    // default here. One with neither value nor default gives an empty string.
    const auto item = [&](const char* cid, const char* attribute) {
        return XPath(file, QStringLiteral("//Item[@CID='%1']/@%2").arg(QLatin1String(cid), QLatin1String(attribute)));
    };
    struct Case {
        const char* cid;
        const char* attribute;
        QString expected;
    };
    // Positions arrive in tenths of a millimetre and are written in millimetres: 100 becomes
    // 10.00. Height is the font size in points. Vertical placement shows as B or C, and the three
    // decorations share one attribute.
    const Case cases[] = {
        {"Plain", "FW", QStringLiteral("normal")},   {"Plain", "Dec", QStringLiteral("none none")},
        {"Plain", "FR", QStringLiteral("0")},        {"Plain", "X", QStringLiteral("10.00")},
        {"Plain", "Y", QStringLiteral("20.00")},     {"Plain", "Height", QStringLiteral("12")},
        {"Plain", "Color", QStringLiteral("#FF0000")}, {"Plain", "Font", QStringLiteral("IPAMincho")},
        {"Bold", "FW", QStringLiteral("Bold")},      {"Bold", "VA", QStringLiteral("C")},
        {"Deco", "Dec", QStringLiteral("Italic Underline Strike")}, {"Deco", "VA", QStringLiteral("B")},
        {"Right", "HA", QStringLiteral("R")},        {"Centre", "HA", QStringLiteral("C")},
        {"Turned", "FR", QStringLiteral("900")},     {"Escaped", "HA", QStringLiteral("L")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(item(c.cid, c.attribute), c.expected) << c.cid << " " << c.attribute;
    EXPECT_EQ(XPath(file, QStringLiteral("/QXDocument/Header/Title")), QStringLiteral("A&B"));
    EXPECT_EQ(XPath(file, QStringLiteral("//Item[@CID='Japanese']")), QString::fromUtf16(u"御請求書 ñ €"));
    // The control character is dropped, the rest kept.
    EXPECT_EQ(XPath(file, QStringLiteral("//Item[@CID='Escaped']")), QStringLiteral("<\"x\">&'"));
    // Right-aligned and centred texts lie left of their anchor by their width and half of it.
    const double right = item("Right", "X").toDouble();
    const double centre = item("Centre", "X").toDouble();
    EXPECT_LT(right, 100.0);
    EXPECT_GT(right, 85.0);
    // "centre" has six letters and "right" five, so its width is estimated as 6/5 of the other,
    // and half of that lies left of the anchor. A right-aligned width of 10 mm would predict 6 mm,
    // with 1.5 mm allowed for uneven letters.
    EXPECT_NEAR(100.0 - centre, (100.0 - right) * 6 / 5 / 2, 1.5);
}

// Runs the same page through each encoding and expects the same texts back, from xmllint and from
// the program. The bytes differ; the content must not.
TEST_F(WriterTest, EveryEncodingGivesAValidDocumentWithTheSameTexts)
{
    SKIP_WITHOUT_XMLLINT();
    struct Case {
        TExportTextEncoding encoding;
        QByteArray start;         // the first bytes
        const char* declaration;  // an encoding the prologue names, or ""
    };
    // The two UTF-16 rows give their length of 4 because the bytes contain a zero, at which a
    // plain literal would end. The rows with a byte order mark name no encoding in the
    // declaration, as the mark identifies it.
    const Case cases[] = {
        {UTF8Encoding, QByteArray("\xEF\xBB\xBF<?xml"), ""},
        {UnicodeEncoding, QByteArray("\xFF\xFE<\0", 4), ""},
        {BigEndianUnicodeEncoding, QByteArray("\xFE\xFF\0<", 4), ""},
        {DefaultEncoding, QByteArray("<?xml"), "Windows-31J"},
        {AnsiEncoding, QByteArray("<?xml"), "windows-1252"},
        {ASCIIEncoding, QByteArray("<?xml"), "US-ASCII"},
        {UTF7Encoding, QByteArray("<?xml"), "UTF-7"},
    };
    for (const Case& c : cases) {
        // The encoding is a global that the filter reads, so it is set before the filter is
        // created.
        QRXMLUnit::TextEncoding = c.encoding;
        const QString file = path(QStringLiteral("enc%1.qrx").arg(int(c.encoding)));
        TQRXDocumentFilter filter(file);
        // Gives the header a text outside ASCII too, as it is written apart from the page items.
        filter.Author = QString::fromUtf16(u"山田 ñ");
        RunPages(filter, {textPage});
        const QByteArray bytes = testsupport::readFile(file);
        EXPECT_TRUE(bytes.startsWith(c.start)) << int(c.encoding);
        // An empty string stands for a row whose encoding is not checked in the declaration.
        if (*c.declaration) {
            EXPECT_TRUE(bytes.contains(QByteArray("<?xml version=\"1.0\" encoding=\"") + c.declaration + "\"?>"));
        }
        QByteArray out;
        EXPECT_EQ(Xmllint({QStringLiteral("--valid"), QStringLiteral("--noout"), file}, &out), 0)
            << int(c.encoding) << out.toStdString();
        // Characters the encoding lacks travel as character references, never as "?".
        EXPECT_EQ(XPath(file, QStringLiteral("//Item[@CID='Japanese']")), QString::fromUtf16(u"御請求書 ñ €")) << int(c.encoding);
        EXPECT_EQ(XPath(file, QStringLiteral("/QXDocument/Header/Author")), QString::fromUtf16(u"山田 ñ")) << int(c.encoding);
        // The program reads back what it wrote.
        TQRXDocument document(nullptr);
        ASSERT_TRUE(document.LoadFromFile(file)) << int(c.encoding) << document.LoadError.toStdString();
        // The texts were written without Op, so the value shows that the program's reader applies
        // the declarations in the file just as xmllint does.
        EXPECT_EQ(document.GetPage(0).ElementsByTagName(QStringLiteral("Item")).front().Attribute(QStringLiteral("Op")),
                  QStringLiteral("1")) << "a declared default";
        EXPECT_TRUE(document.GetPage(0).Text().contains(QString::fromUtf16(u"御請求書 ñ €"))) << int(c.encoding);
    }
}

// LY, FT and SP are derived from the kind of shape, its pen and its brush. The shapes are all sent
// to one position and told apart by their name as CID.
TEST_F(WriterTest, ShapesAreClassifiedByFillAndOutline)
{
    SKIP_WITHOUT_XMLLINT();
    struct Case {
        const char* name;
        TQRShapeType shape;
        TPenStyle pen;
        TBrushStyle brush;
        const char* LY;
        const char* FT;
        const char* SP;
    };
    // For a rectangle a solid brush decides: LY is 2, with FT Fill if the pen is clear and SF if
    // it draws. Without a fill it is LY 1 and Out, even when the pen is clear as well. The line
    // kinds and the rounded rectangle stay at 1 and Out although their brush is solid.
    const Case cases[] = {
        {"FillOnly", qrsRectangle, psClear, bsSolid, "2", "Fill", "0"},
        {"Both", qrsRectangle, psSolid, bsSolid, "2", "SF", "0"},
        {"OutlineOnly", qrsCircle, psSolid, bsClear, "1", "Out", "1"},
        {"Neither", qrsRectangle, psClear, bsClear, "1", "Out", "0"},
        {"HLine", qrsHorLine, psSolid, bsSolid, "1", "Out", "2"},
        {"VLine", qrsVertLine, psSolid, bsSolid, "1", "Out", "3"},
        {"TopBottom", qrsTopAndBottom, psSolid, bsSolid, "1", "Out", "4"},
        {"RightLeft", qrsRightAndLeft, psSolid, bsSolid, "1", "Out", "5"},
        {"Round", qrsRoundRect, psSolid, bsSolid, "1", "Out", "6"},
        {"LeftDiag", qrsLeftDiagonal, psDot, bsSolid, "1", "Out", "7"},
        {"RightDiag", qrsRightDiagonal, psSolid, bsClear, "1", "Out", "8"},
    };
    // The shapes are made ahead and kept until the run is over, because the lambda below passes
    // plain pointers to them.
    std::vector<std::unique_ptr<TQRShape>> shapes;
    for (const Case& c : cases) {
        auto shape = std::make_unique<TQRShape>(nullptr);
        shape->SetName(QLatin1String(c.name));
        shape->SetShape(c.shape);
        shape->Pen()->SetColor(TColor(0x123456));
        shape->Brush()->SetColor(clYellow);  // a colour makes a clear brush solid: set it first
        shape->Pen()->SetStyle(c.pen);
        shape->Brush()->SetStyle(c.brush);
        shape->SetBounds(0, 0, 96, 1);  // one inch by one pixel
        shapes.push_back(std::move(shape));
    }
    const QString file = path(QStringLiteral("shapes.qrx"));
    TQRXDocumentFilter filter(file);
    RunPages(filter, {[&](TQRXDocumentFilter& f) {
        // Graphics are placed in pixels, not in the tenths of a millimetre that SendText takes: 96
        // and 192 pixels are one and two inches, or 25.40 and 50.80 mm.
        for (auto& s : shapes)
            f.AcceptGraphic(96, 192, s.get());
    }});
    QByteArray out;
    ASSERT_EQ(Xmllint({QStringLiteral("--valid"), QStringLiteral("--noout"), file}, &out), 0) << out.toStdString();
    for (const Case& c : cases) {
        const auto at = [&](const char* a) {
            return XPath(file, QStringLiteral("//Item[@CID='%1']/@%2").arg(QLatin1String(c.name), QLatin1String(a)));
        };
        EXPECT_EQ(at("LY"), QLatin1String(c.LY)) << c.name;
        EXPECT_EQ(at("FT"), QLatin1String(c.FT)) << c.name;
        EXPECT_EQ(at("SP"), QLatin1String(c.SP)) << c.name;
    }
    // Looks at the shape that has both a fill and an outline, so that Color and BC can be checked
    // on one item.
    const auto first = [&](const char* a) { return XPath(file, QStringLiteral("//Item[@CID='Both']/@%1").arg(QLatin1String(a))); };
    EXPECT_EQ(first("X"), QStringLiteral("25.40"));
    EXPECT_EQ(first("Y"), QStringLiteral("50.80"));
    EXPECT_EQ(first("Width"), QStringLiteral("25.40"));
    // One pixel would be 0.26 mm, below the minimum of 0.50 for a height. The pen width on the
    // next line keeps its 0.26, so the minimum does not apply to it.
    EXPECT_EQ(first("Height"), QStringLiteral("0.50"));  // one pixel is raised to the smallest size
    EXPECT_EQ(first("LW"), QStringLiteral("0.26"));
    // A TColor has red in its low byte, so 0x123456 is red 56, green 34 and blue 12, and the bytes
    // appear in reverse order.
    EXPECT_EQ(first("Color"), QStringLiteral("#563412"));
    EXPECT_EQ(first("BC"), QStringLiteral("#FFFF00"));
}

// Sends one small picture in four ways and, where data is written, unpacks it to the original
// pixels. This checks the full chain of bitmap, packing and hex digits.
TEST_F(WriterTest, PicturesPackedPlainWithoutDataAndByReference)
{
    SKIP_WITHOUT_XMLLINT();
    TBitmap bitmap;
    bitmap.SetSize(4, 3);
    bitmap.MutableImage().fill(QColor(0, 128, 255));
    TQRImage image(nullptr);
    image.SetName(QStringLiteral("Logo"));
    image.Picture()->Assign(&bitmap);
    image.SetBounds(0, 0, 4, 3);

    struct Case {
        const char* name;
        bool compress;
        bool doImages;
        bool byReference;
    };
    // The columns are compression, whether data is written at all, and whether the handler
    // supplies an address. The last row leaves data and compression switched on, so it shows that
    // a reference takes precedence over both.
    const Case cases[] = {
        {"packed", true, true, false},
        {"plain", false, true, false},
        {"nodata", true, false, false},
        {"reference", true, true, true},
    };
    for (const Case& c : cases) {
        const QString file = path(QLatin1String(c.name) + QStringLiteral(".qrx"));
        TQRXDocumentFilter filter(file);
        filter.CompressImages = c.compress;
        filter.DoImages = c.doImages;
        if (c.byReference)
            filter.OnImageURLNeeded = [](TObject*, TControl*, UnicodeString& url, bool& byRef) {
                // The ampersand has to be escaped in the attribute and comes back as a single
                // character through xmllint.
                url = QStringLiteral("pics/a&b.bmp");
                byRef = true;
            };
        RunPages(filter, {[&](TQRXDocumentFilter& f) { f.AcceptGraphic(0, 0, &image); }});
        QByteArray out;
        ASSERT_EQ(Xmllint({QStringLiteral("--valid"), QStringLiteral("--noout"), file}, &out), 0) << c.name << out.toStdString();
        const QString data = XPath(file, QStringLiteral("//Item[@Type='Image']"));
        if (c.byReference) {
            EXPECT_EQ(XPath(file, QStringLiteral("//Item/@ImageFile")), QStringLiteral("pics/a&b.bmp"));
            // An item by reference carries no control name, which is why the queries here select
            // by type or attribute and not by CID.
            EXPECT_FALSE(testsupport::readFile(file).contains("CID=\"Logo\""));
            EXPECT_TRUE(data.isEmpty());
            continue;
        }
        // Cmp follows the setting even in the row without data, where it says lzw over an empty
        // element.
        EXPECT_EQ(XPath(file, QStringLiteral("//Item/@Cmp")), c.compress ? QStringLiteral("lzw") : QStringLiteral("None"));
        EXPECT_EQ(XPath(file, QStringLiteral("//Item/@Width")), QStringLiteral("4"));
        // The size is given in pixels and XS is the millimetres per pixel: 25.4 / 96 = 0.2646,
        // written with three decimals.
        EXPECT_EQ(XPath(file, QStringLiteral("//Item/@XS")), QStringLiteral("0.265"));
        if (!c.doImages) {
            EXPECT_TRUE(data.isEmpty()) << c.name;
            continue;
        }
        // Has to be upper case, since the renderer draws nothing for lower-case digits.
        EXPECT_EQ(data, data.toUpper());
        // fromHex skips characters that are not hex digits, so line breaks between the data lines
        // do no harm.
        QByteArray bytes = QByteArray::fromHex(data.toLatin1());
        if (c.compress) {
            TMemoryStream packed, plain;
            packed.WriteBuffer(bytes.constData(), int(bytes.size()));
            // The last argument caps the unpacked size at 1,048,576 bytes, far more than this 4 by
            // 3 picture needs.
            LZWDecode(&packed, &plain, 1 << 20);
            bytes = QByteArray(static_cast<const char*>(plain.Memory()), int(plain.Size()));
        }
        TBitmap back;
        back.LoadFromBytes(bytes);
        ASSERT_EQ(back.Width(), 4) << c.name;
        EXPECT_EQ(back.Image().pixel(2, 1), QColor(0, 128, 255).rgb()) << c.name;
    }
}

// 5000 bytes split into 2048, 2048 and a rest of 904. Each byte becomes two digits, so a full line
// has 4096 characters.
TEST_F(WriterTest, LongPictureDataBreaksInto2048ByteLines)
{
    TStringList lines;
    AppendHexLines(QByteArray(5000, '\xAB'), lines);
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines.Get(0).size(), 4096);
    // Builds the expected rest from 1808 letters A, in which each pair turns into AB, giving 904
    // bytes of AB.
    EXPECT_EQ(lines.Get(2), QString(904 * 2, u'A').replace(QStringLiteral("AA"), QStringLiteral("AB")));
}

// Covers the two item kinds that come from calls of their own, then a run that never opens a page.
TEST_F(WriterTest, BandAndVectorItemsAndARunWithoutPages)
{
    SKIP_WITHOUT_XMLLINT();
    TQRShape band(nullptr);
    band.SetName(QStringLiteral("Detail"));
    band.SetBounds(0, 0, 700, 40);
    const QString file = path(QStringLiteral("band.qrx"));
    TQRXDocumentFilter filter(file);
    RunPages(filter, {[&](TQRXDocumentFilter& f) {
        // The position is written as given, without conversion to millimetres, and the renderer
        // reads a band's position in tenths. The last argument is added to the height: 40 + 4.5
        // comes out as 44, without its fraction.
        f.AcceptBand(&band, 100, 250, 4.5);
        TStringList commands;
        commands.Add(QStringLiteral("1?10?20"));
        commands.Add(QStringLiteral("2?30?40"));
        f.AcceptVector(commands);
    }});
    const QByteArray bytes = testsupport::readFile(file);
    EXPECT_TRUE(bytes.contains("<Item Type=\"Band\" X=\"100.00\" Y=\"250.00\" Width=\"700\" Height=\"44\" LY=\"1\" "
                               "XS=\" 1.000\" YS=\" 1.000\" Cmp=\"none\" CID=\"Detail\" DBR=\"0\"></Item>\r\n\r\n"));
    // The commands are joined into one line with "!" between them and a single space in front.
    EXPECT_TRUE(bytes.contains("<Item Type=\"Vector\">\r\n 1?10?20!2?30?40\r\n</Item>"));
    QByteArray out;
    EXPECT_EQ(Xmllint({QStringLiteral("--valid"), QStringLiteral("--noout"), file}, &out), 0) << out.toStdString();

    // No page at all still closes only what is open.
    const QString empty = path(QStringLiteral("empty.qrx"));
    TQRXDocumentFilter none(empty);
    none.Start(2100, 2970, &BaseFont());
    // EndPage without an open page must write nothing. RunPages depends on this as well, since it
    // calls EndPage before the first NewPage.
    none.EndPage();
    none.Finish();
    EXPECT_FALSE(testsupport::readFile(empty).contains("</Page>"));
    // The declarations accept a document with a header and no pages, so the file is valid too.
    EXPECT_EQ(Xmllint({QStringLiteral("--valid"), QStringLiteral("--noout"), empty}, &out), 0) << out.toStdString();
}

// A report may run in a program whose locale writes numbers with a comma. The format needs a point
// whatever the C locale says.
TEST_F(WriterTest, NumbersUseAPointUnderADecimalCommaLocale)
{
    const char* saved = setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the text behind the pointer may be overwritten by the next setlocale
    // call.
    const std::string restore = saved ? saved : "C";
    // This changes the locale of the whole process. A null result means nothing was changed, so
    // the test can be skipped without restoring anything.
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not generated";
    TQRXDocumentFilter filter(UnicodeString{});
    RunPages(filter, {[](TQRXDocumentFilter& f) { SendText(f, 125, 10, QStringLiteral("x"), &BaseFont()); }});
    // Restored before the checks, so a failed one cannot leave the comma in force for later tests.
    setlocale(LC_NUMERIC, restore.c_str());
    const QByteArray bytes(static_cast<const char*>(filter.Stream()->Memory()), int(filter.Stream()->Size()));
    EXPECT_TRUE(bytes.contains("X=\"12.50\""));
}

// In this mode the filter passes pages to an attached document while the report is still running,
// so a viewer can show them early. The counts after each EndPage show when a page arrives.
TEST_F(WriterTest, SinglePageModeHandsOverEachFinishedPageAndNothingBefore)
{
    TQRXDocument document(nullptr);
    // Gives the document its header values without a file. It counts as loaded from here on, with
    // no pages yet.
    document.InitialiseDoc(QStringLiteral("t"), 210, 297, QStringLiteral("paper"), QStringLiteral("portrait"), {});
    ASSERT_TRUE(document.FDocumentLoaded);
    TQRXDocumentFilter filter(UnicodeString{});
    filter.FSinglePageMode = true;
    // Mode and target document are both set before Start, so the first page already goes to the
    // document.
    filter.FQRXDocument = &document;
    filter.Start(2100, 2970, &BaseFont());
    filter.EndPage();
    // The EndPage before the first NewPage has nothing to hand over and must not add an empty
    // page.
    EXPECT_EQ(document.GetPageCount(), 0);
    for (int page = 1; page <= 3; ++page) {
        filter.NewPage();
        SendText(filter, 100, 100, QStringLiteral("page %1").arg(page), &BaseFont());
        filter.EndPage();
        // The page appears at its own EndPage, not when the next one begins, so the count equals
        // the page number in each round.
        EXPECT_EQ(document.GetPageCount(), page);
    }
    EXPECT_FALSE(document.FDisplayFinished);
    // Finish marks the display as complete. The text index is ready afterwards without a call to
    // MakeTextIndex, with one entry for each of the three pages.
    filter.Finish();
    EXPECT_TRUE(document.FDisplayFinished);
    EXPECT_EQ(document.FTextindex.size(), 3u);
    EXPECT_EQ(document.FTextindex[2]->cText, QStringLiteral("page 3"));
    // Page nodes are indexed from zero while the Number attribute counts from one, so index 1
    // carries number 2.
    EXPECT_EQ(document.GetPage(1).Attribute(QStringLiteral("Number")), QStringLiteral("2"));
}
