// The bytes the engine's PDF writer fixes: object numbers, cross-reference lines, fonts chosen,
// document information, concatenation, custom widths, strings, ASCII85 and shape operators.
#include "PdfRun.h"

#include "report/export/pdf/QRPDFFonts.h"

#include "report/device/QRPrinter.h"

#include <QRegularExpression>

using namespace pdftest;

namespace {

// Guard for the date switch and the metadata list, which all filters share. Its destructor clears
// the metadata too, so entries a test adds by hand do not reach the next test. It sets the switch
// to false rather than to its former value, so a nested guard would turn dates back on too early.
struct SuppressDate {
    SuppressDate() { QRPDFFilt::SuppressDateTime = true; }
    ~SuppressDate()
    {
        QRPDFFilt::SuppressDateTime = false;
        QRPDFFilt::MetaData().Clear();
    }
};

// Makes a page callback that draws one string. The capture copies the string but takes the font as
// a bare pointer, so the TFont must outlive the run that calls it.
std::function<void(TQRPDFDocumentFilter&)> text(TFont* font, const QString& s, Extended x = 200, Extended y = 200)
{
    return [=](TQRPDFDocumentFilter& f) { f.TextOut(x, y, font, clWhite, taLeftJustify, s); };
}

} // namespace

// The numbers follow from the layout: object 3 is the page tree, then each page takes two objects,
// itself and its content, so the first font is 4 + 2 x pages: 6 for one page, 8 for two. A
// substituted font takes one object, a described one two and an embedded one four, which puts
// /Info at 7, 8 or 10. /ProcSet comes last.
TEST(PdfBytes, ObjectNumbersTrailerAndCrossReference)
{
    SuppressDate date;
    auto arial = MakeFont(QStringLiteral("Arial"), 10);
    struct Case {
        const char* name;
        TFontHandling handling;
        int pages;
        int firstFont, info, procSet;
    } cases[] = {
        {"one page, substituted font", fhSubstitute, 1, 6, 7, 8},
        {"one page, embedded TrueType", fhAutoEmbed, 1, 6, 10, 11},
        {"one page, described TrueType", fhNoEmbedding, 1, 6, 8, 9},
        {"two pages, substituted", fhSubstitute, 2, 8, 9, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQRPDFDocumentFilter filter(QString{});
        filter.FontHandling = c.handling;
        // Both pages of the two-page case get copies of one callback with the same font, so a
        // single font object serves them: font 8, info 9.
        std::vector<std::function<void(TQRPDFDocumentFilter&)>> pages(size_t(c.pages), text(arial.get(), "Total"));
        const QByteArray doc = RunToBytes(filter, pages);
        const QList<QByteArray> lines = Lines(doc);
        // /Size is one more than the highest object number because the table also counts the free
        // entry 0.
        EXPECT_TRUE(lines.contains(QByteArray("/Size ") + QByteArray::number(c.procSet + 1)));
        EXPECT_TRUE(lines.contains(QByteArray("/Info ") + QByteArray::number(c.info) + " 0 R"));
        EXPECT_TRUE(lines.contains(QByteArray("  /F00 ") + QByteArray::number(c.firstFont) + " 0 R "));
        EXPECT_TRUE(lines.contains(QByteArray("/ProcSet ") + QByteArray::number(c.procSet) + " 0 R"));
        EXPECT_EQ(ObjectLines(doc, c.procSet).value(1), "[/PDF /Text]");
        EXPECT_EQ(ObjectLines(doc, 3).value(4), c.pages == 2 ? "/Kids [4 0 R 6 0 R]" : "/Kids [4 0 R]");
        EXPECT_EQ(doc.left(9), "%PDF-1.3\r");
        // The header line takes bytes 0 to 9 with its line feed, and this binary comment the seven
        // bytes 10 to 16. That is why object 1 must start at offset 17.
        EXPECT_EQ(doc.mid(10, 7), QByteArray("%\xC5\xAD\x6F\x81\r\n", 7));

        // Every entry is 18 characters and points at its object; the first is at 17.
        const qsizetype xref = doc.lastIndexOf("\r\nxref\r\n") + 2;
        // The search for the table includes the line end before "xref", or it would find the tail
        // of "startxref". The 11 skipped here are "startxref" and its CR LF; the number runs to
        // the next CR.
        EXPECT_EQ(doc.mid(doc.lastIndexOf("startxref\r\n") + 11).split('\r').value(0).toLongLong(), xref);
        const QList<QByteArray> table = Lines(doc.mid(xref));
        ASSERT_EQ(table.value(1), "0 " + QByteArray::number(c.procSet + 1));
        EXPECT_EQ(table.value(2), "0000000000 65535 f");
        for (int n = 1; n <= c.procSet; ++n) {
            const QByteArray entry = table.value(2 + n);
            // Ten offset digits, a space, five generation digits, a space and "n" make 18. Readers
            // find an entry by its fixed width, so a shorter number must be padded with zeros.
            ASSERT_EQ(entry.size(), 18) << entry.constData();
            EXPECT_TRUE(entry.endsWith(" 00000 n"));
            const qsizetype offset = entry.left(10).toLongLong();
            if (n == 1) {
                EXPECT_EQ(offset, 17);
            }
            EXPECT_TRUE(doc.mid(offset).startsWith(QByteArray::number(n) + " 0 obj\r\n")) << "object " << n;
        }
    }
}

// The style is added in the form the base font uses: Oblique for Helvetica and Courier, Italic for
// Times. Whatever finds no usable base font falls back to Courier but keeps its style.
TEST(PdfBytes, StandardFontSubstitution)
{
    // Arial is listed twice to show that the first entry wins. Futura-Book is not among the base
    // fonts and "Plain:" names none, so both lead to Courier.
    TStringList entries;
    for (const char* e : {"Arial:Helvetica", "Times New Roman:Times", "Courier New:Courier", "Arial:Times",
                          "Gothic:Futura-Book", "Plain:"})
        entries.Add(QString::fromLatin1(e));
    struct Case {
        const char* face;
        const char* style;
        const char* base;
    } cases[] = {
        {"Arial", "BI", "Helvetica-BoldOblique"}, {"Times New Roman", "B", "Times-Bold"},
        {"Times New Roman", "", "Times"},         {"Courier New", "I", "Courier-Oblique"},
        {"Times New Roman", "I", "Times-Italic"}, {"Unknown Face", "", "Courier"},
        {"Gothic", "B", "Courier-Bold"},          {"Arial", "", "Helvetica"},
        {"Ari", "", "Helvetica"},                 {"Plain", "", "Courier"},
    };
    // "Ari" gives Helvetica through the "Arial" entry, so part of a listed name is enough for a
    // match.
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveBaseFontName(entries, QString::fromLatin1(c.face), QString::fromLatin1(c.style)),
                  QString::fromLatin1(c.base))
            << c.face << " " << c.style;
    }
}

// A new filter already holds three mappings. Entries are compared whole and without regard to
// case: "arial:times" takes the place of the trimmed "Arial:Times", while the built-in
// "Arial:Helvetica" stays, since only its face is the same.
TEST(PdfBytes, AddFontMapTrimsAndReplacesEqualEntries)
{
    TQRPDFDocumentFilter filter(QString{});
    filter.AddFontMap(QStringLiteral("  Arial :  Times "));
    filter.AddFontMap(QStringLiteral("arial:times"));
    filter.AddFontMap(QStringLiteral("Verdana:Helvetica"));
    EXPECT_EQ(filter.FSubstitutedFonts.Text(), QStringLiteral("Arial:Helvetica\r\nTimes New Roman:Times\r\n"
                                                              "Courier New:Courier\r\narial:times\r\nVerdana:Helvetica\r\n"));
    // Embedded font names also ignore case, so the second spelling adds nothing.
    filter.AddTTFont(QStringLiteral("IPAGothic"));
    filter.AddTTFont(QStringLiteral("ipagothic"));
    EXPECT_EQ(filter.FEmbedFonts.Count(), 1);
}

TEST(PdfBytes, DocumentInformation)
{
    auto arial = MakeFont(QStringLiteral("Arial"), 10);
    // An entry needs exactly one comma between key and value. "Keywords, invoices" is split and
    // trimmed, while "a,b,c" and "Lonely" do not appear in the output at all. The space in "My
    // Key" becomes #20, as a PDF name may not contain one.
    QRPDFFilt::MetaData().Add(QStringLiteral("Keywords, invoices"));
    QRPDFFilt::MetaData().Add(QStringLiteral("a,b,c"));
    QRPDFFilt::MetaData().Add(QStringLiteral("Lonely"));
    QRPDFFilt::MetaData().Add(QStringLiteral("My Key,(値)"));
    {
        TQRPDFDocumentFilter filter(QString{});
        filter.FontHandling = fhSubstitute;
        filter.SetDocumentInfo(QStringLiteral("Maker"), QStringLiteral("山田"), QStringLiteral("Bill (1)"),
                               QStringLiteral("Sub"));
        // With one page and a substituted font, /Info is object 7. Its first two lines are the
        // object header and the opening brackets, so the entries start at index 2.
        const QList<QByteArray> info = ObjectLines(RunToBytes(filter, {text(arial.get(), "x")}), 7);
        ASSERT_GE(info.size(), 4);
        // No guard exists yet, so the date is written: four digits for the year and two each for
        // month, day, hour, minute and second. The digits change with each run, so only their form
        // is checked.
        EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^/CreationDate \(D:\d{14}\)$)")).match(QString::fromLatin1(info[2])).hasMatch())
            << info[2].constData();
        const QList<QByteArray> rest = info.mid(3);
        const QList<QByteArray> expected{
            "/Producer (Ledgrin PDF Export)", "/Subject (Sub )", "/Creator (Maker)", "/Title (Bill \\(1\\))",
            "/Author (\\376\\377\\\\qu0)", "/Keywords(invoices)",
            "/My#20Key(\\376\\377\\000\\(P$\\000\\))", ">>", "endobj"};
        // Text outside the plain range is written as UTF-16 after the mark FE FF, then escaped
        // byte by byte. 山田 is 5C 71 75 30: the 5C is a backslash and gets doubled, the others read
        // "qu0". In (値) the parentheses are 00 28 and 00 29, and 値 is 50 24, or "P$".
        EXPECT_EQ(rest, expected);
    }
    // Created only now because the run above needs its date. When the test ends it also clears the
    // metadata added at the top.
    SuppressDate date;
    TQRPDFDocumentFilter filter(QString{});
    filter.FontHandling = fhSubstitute;
    const QList<QByteArray> info = ObjectLines(RunToBytes(filter, {text(arial.get(), "x")}), 7);
    // Without the date each entry moves up one line, so the producer is at index 2 instead of 3.
    EXPECT_EQ(info.value(2), "/Producer (Ledgrin PDF Export)") << "no creation date";
    EXPECT_EQ(info.value(4), "/Creator (Ledgrin)");
}

TEST(PdfBytes, ConcatenatedRunsMakeOneDocumentInOneStream)
{
    SuppressDate date;
    auto arial = MakeFont(QStringLiteral("Arial"), 10);
    TQRPDFDocumentFilter filter(QString{});
    filter.FontHandling = fhSubstitute;
    // Must be set before the first run: from then on the end of a run keeps its pages in the
    // filter, and EndConcat writes them all as one document.
    filter.Concatenating = true;
    RunPages(filter, {text(arial.get(), "first")});
    TStream* stream = filter.Stream();
    EXPECT_EQ(stream->Size(), 0) << "Finish writes nothing while concatenating";
    RunPages(filter, {text(arial.get(), "second")});
    EXPECT_EQ(filter.Stream(), stream) << "the second run writes into the same stream";
    filter.EndConcat();
    // The stream belongs to the caller once the document is written. The cast below relies on it
    // being a memory stream, which this filter without a file name uses.
    const std::unique_ptr<TStream> owned(stream);
    const QByteArray doc = static_cast<TMemoryStream*>(stream)->Bytes();
    EXPECT_TRUE(Lines(doc).contains("/Count 2"));
    EXPECT_TRUE(doc.contains("(first) Tj"));
    EXPECT_TRUE(doc.contains("(second) Tj"));
}

TEST(PdfBytes, CustomWidthsNeedAll256AndUseTheFirst256)
{
    SuppressDate date;
    auto face = MakeFont(QStringLiteral("IPAGothic"), 10);
    // The error message names the font by this key, not by its face name.
    const QString key = QRPDFFontKey(QStringLiteral("IPAGothic"), false, false, 1);
    QStringList few, many;
    for (int i = 0; i < 300; ++i)
        (i < 255 ? few : many) << QString::number(i);
    few.clear();
    for (int i = 0; i < 255; ++i)
        few << QString::number(i);
    many.clear();
    // 300 values from 1000 up, so that a custom width is easy to tell from its position: 1000 to
    // 1255 must be written, 1256 to 1299 dropped.
    for (int i = 0; i < 300; ++i)
        many << QString::number(1000 + i);
    {
        TQRPDFDocumentFilter filter(QString{});
        filter.AddCustomWidths(QStringLiteral("IPAGothic"), few.join(QLatin1Char(' ')));
        // The widths are checked during the run, not in AddCustomWidths, so the exception comes
        // from RunToBytes.
        try {
            RunToBytes(filter, {text(face.get(), "x")});
            FAIL() << "too few widths";
        } catch (const EQRError& e) {
            EXPECT_EQ(e.Message, QStringLiteral("Not enough Custom widths (255 < 256) for font \"%1\"  ").arg(key));
        }
        // The run broke off before its stream was handed on, so the test frees it.
        delete filter.Stream();
    }
    TQRPDFDocumentFilter filter(QString{});
    // The face is given in another case and the numbers have leading and double spaces, so the
    // match must ignore case and the split must skip empty parts. Otherwise the widths would shift
    // or be lost.
    filter.AddCustomWidths(QStringLiteral("ipagothic"), QStringLiteral("  ") + many.join(QStringLiteral("  ")));
    const QList<QByteArray> font = ObjectLines(RunToBytes(filter, {text(face.get(), "x")}), 6);
    const qsizetype at = font.indexOf("/Widths [ ");
    ASSERT_GT(at, 0);
    QByteArray expected;
    for (int i = 0; i < 256; ++i)
        expected += QByteArray::number(1000 + i) + " ";
    EXPECT_EQ(font.value(at + 1), expected + " ]");
}

// Lookups ignore case and stop at the first match. RemoveKey takes away just that one, so the
// second entry moves to index 0 and its value shows. A missing key gives an empty string rather
// than an error.
TEST(PdfBytes, DictionaryKeepsDuplicateKeysAndFindsTheFirst)
{
    TDictionary d;
    d.Add(QStringLiteral("Face"), QStringLiteral("one"));
    d.Add(QStringLiteral("FACE"), QStringLiteral("two"));
    EXPECT_EQ(d.GetCount(), 2);
    EXPECT_EQ(d.Value(QStringLiteral("face")), QStringLiteral("one"));
    EXPECT_TRUE(d.KeyExists(QStringLiteral("fAcE")));
    EXPECT_EQ(d.Value(QStringLiteral("none")), QString());
    d.RemoveKey(QStringLiteral("face"));
    EXPECT_EQ(d.Value(QStringLiteral("face")), QStringLiteral("two"));
    EXPECT_EQ(d.Key(0), QStringLiteral("FACE"));
    d.Clear();
    EXPECT_EQ(d.GetCount(), 0);
}

// Four bytes become five characters, and a whole group of zeros becomes "z". A last group of n
// bytes is filled up with zeros and written as n + 1 characters: "Man" gives the four of "9jqo",
// and one zero byte gives "!!", since "z" stands for a full group only.
TEST(PdfBytes, Ascii85AndHex)
{
    struct Case {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {QByteArray(4, '\0'), "z~>"},
        {QByteArray(1, '\0'), "!!~>"},
        {"Man ", "9jqo^~>"},
        {"Man", "9jqo~>"},
        {QByteArray("\xFF\xFF\xFF\xFF", 4), "s8W-!~>"},
        {QByteArray(8, '\0'), "zz~>"},
    };
    for (const Case& c : cases) {
        TMemoryStream in, out;
        // Writing leaves the position at the end and nobody rewinds, so the encoder has to start
        // from the beginning itself.
        in.Write(c.in.constData(), int(c.in.size()));
        ASCII85Encode(&in, &out);
        EXPECT_EQ(out.Bytes(), c.out) << c.in.toHex().constData();
    }
    // Lines break once more than 200 characters are out: after 41 groups of five.
    TMemoryStream in, out;
    // Ones rather than zeros, as zero groups would shrink to "z". 40 groups are exactly 200
    // characters, not yet more than 200; the 41st makes 205, and the CR left by the split at line
    // feeds makes 206.
    const QByteArray ones(200, '\x01');
    in.Write(ones.constData(), int(ones.size()));
    ASCII85Encode(&in, &out);
    const QList<QByteArray> lines = out.Bytes().split('\n');
    EXPECT_EQ(lines.value(0).size(), 41 * 5 + 1);
    EXPECT_TRUE(lines.value(0).endsWith('\r'));

    TMemoryStream hexIn, hexOut;
    hexIn.Write("\x01\xAB", 2);
    AsciiHexEncodeFilter(&hexIn, &hexOut);
    EXPECT_EQ(hexOut.Bytes(), "01AB>");
}

// Octal escapes have three digits, so in \0001 the reader takes \000 as the zero byte and the "1"
// as the next character.
TEST(PdfBytes, TextIsConvertedThenEscapedOnBytes)
{
    SuppressDate date;
    auto gothic = MakeFont(QStringLiteral("IPAGothic"), 10, {}, 128);
    auto arial = MakeFont(QStringLiteral("Arial"), 10);
    TQRPDFDocumentFilter filter(QString{});
    filter.FontHandling = fhNoEmbedding;
    const QByteArray doc = RunToBytes(filter, {text(gothic.get(), QString::fromUtf16(u"ソ表(1)\\")),
                                               text(arial.get(), QString::fromUtf16(u"Café (é)"))});
    // Japanese text goes as UTF-16 (ソ 30 BD, 表 88 68): every byte, the backslash's 5C and a
    // 28 or 29 among them, is escaped as a byte.
    EXPECT_TRUE(doc.contains("Tm (0\\275\\210h\\000\\(\\0001\\000\\)\\000\\\\) Tj")) << doc.toStdString();
    // Code page 1252 for a Western TrueType font.
    EXPECT_TRUE(doc.contains("Tm (Caf\\351 \\(\\351\\)) Tj"));
    // /Length counts the real bytes between "stream" and "endstream".
    const qsizetype start = doc.indexOf("stream\r\n") + 8;
    // The first "stream" belongs to object 5, the content of page one. The length covers the line
    // end before "endstream" and counts escapes as written: \275 is four bytes.
    const qsizetype end = doc.indexOf("endstream", start);
    const QByteArray lengthLine = ObjectLines(doc, 5).value(1);
    EXPECT_EQ(lengthLine, "<< /Length " + QByteArray::number(end - start) + " >>");
}

TEST(PdfBytes, PageWithoutGraphicsHasTextOnly)
{
    SuppressDate date;
    auto arial = MakeFont(QStringLiteral("Arial"), 12);
    TQRPDFDocumentFilter filter(QString{});
    filter.FontHandling = fhSubstitute;
    const QList<QByteArray> content = ObjectLines(RunToBytes(filter, {text(arial.get(), "Hi", 254, 254)}), 5);
    // 254 x 0.1 mm at 96 ppi = 96 device units = 72 points; the baseline 12 points lower.
    const QList<QByteArray> expected{"5 0 obj", "<< /Length 67 >>", "stream", "BT", "0.00 0.00 0.00 rg",
                                     "/F00 12 Tf", " 1 0 0 1 72 757 Tm (Hi) Tj", "ET", "endstream", "endobj"};
    // The length is made up of the five lines between "stream" and "endstream", each with CR LF: 4
    // + 19 + 12 + 28 + 4 = 67. On a page 841.89 points high the baseline is 841.89 - 72 - 12 =
    // 757.89, cut to 757.
    EXPECT_EQ(content, expected);
}

// Coordinates are cut to whole points before they are combined: top 770.2 becomes 770 and height
// 50.5 becomes 50, so the bottom is 720, where 770.2 - 50.5 = 719.7 would give 719. The middle
// lines lie at 720 + 25 = 745 and 10 + 50 = 60. S_OBLIQUE adds no operators.
TEST(PdfBytes, ShapeOperators)
{
    struct Case {
        TPDFShapeType shape;
        bool filled;
        QList<QByteArray> lines;
    } cases[] = {
        {S_BOX, true, {"2.000000 w", "1.00 0.00 0.00 rg", "10 720 100 50 re f"}},
        {S_BOX, false, {"2.000000 w", "0.00 0.00 1.00 RG", "10 720 100 50 re s"}},
        {S_HLINE, false, {" 2 w", "0.00 0.00 1.00 RG", "10 745 m 110 745 l s"}},
        {S_VLINE, false, {" 2 w", "0.00 0.00 1.00 RG", "60 720 m 60 770 l s"}},
        {S_TOPBOTTOM, false, {" 2 w", "0.00 0.00 1.00 RG", "10 770 m 110 770 l s", "10 720 m 110 720 l s"}},
        {S_LEFTRIGHT, false, {" 2 w", "0.00 0.00 1.00 RG", "10 720 m 10 770 l s", "110 720 m 110 770 l s"}},
        {S_RIGHTDIAG, false, {" 2 w", "0.00 0.00 1.00 RG", "10 770 m 110 720 l s"}},
        {S_LEFTDIAG, false, {" 2 w", "0.00 0.00 1.00 RG", "10 720 m 110 770 l s"}},
        {S_OBLIQUE, false, {}},
        {S_CIRCLE, true, {" 2 w", "1.00 0.00 0.00 rg", "  60.0  770.0 m",
                          "87.6   770.0   110.0   758.8   110.0   745.0 c",
                          "110.0   731.2    87.6   720.0    60.0   720.0 c",
                          "32.4   720.0    10.0   731.2    10.0   745.0 c",
                          "10.0   758.8    32.4   770.0    60.0   770.0 c f"}},
    };
    // The circle is an ellipse of four Bézier arcs around (60, 745) with radii 50 and 25,
    // clockwise from the top. The control points lie about 0.552 of a radius from the axis: 60 +
    // 27.6 = 87.6 and 745 + 13.8 = 758.8.
    for (const Case& c : cases) {
        TQRPDFDocumentFilter filter(QString{});
        // The page size is in tenths of a millimetre: 2970 is 297 mm, or 841.89 points. Start
        // opens the page that AddPDFItem writes to.
        filter.Start(2100, 2970, nullptr);
        const std::unique_ptr<TStream> stream(filter.Stream());  // the caller's
        TPDFItemRec item;
        item.ItemType = IT_GRAPHIC;
        item.Shape = c.shape;
        item.Filled = c.filled;
        item.XPos = 10.7;
        item.YPos = 840 - 770.2 + 1.89;  // top 770 in PDF coordinates on an A4 page of 841.89 points
        item.Width = 100.9;
        item.Height = 50.5;
        item.thickness = 2;
        // Both colours are set and differ, so the output shows which one was used: red with "rg"
        // for a filled shape, blue with "RG" for an outline.
        item.RGBFColor = {255, 0, 0};
        item.RGBStrokeColor = {0, 0, 255};
        filter.AddPDFItem(item);
        const std::vector<QByteArray>& g = filter.Pages().at(0).Graphics;
        EXPECT_EQ(QList<QByteArray>(g.begin(), g.end()), c.lines) << int(c.shape);
    }
    TQRPDFDocumentFilter filter(QString{});
    // An item left at its defaults must be refused with an exception.
    TPDFItemRec invalid;
    EXPECT_THROW(filter.AddPDFItem(invalid), EQRError);
}

TEST(PdfBytes, TextOnTopOrderAndRightToLeft)
{
    SuppressDate date;
    auto arial = MakeFont(QStringLiteral("Arial"), 12);
    auto shape = std::make_unique<TQRShape>(nullptr);
    shape->SetBounds(0, 0, 10, 10);
    // The shape is drawn before the text in both rounds, so the order in the content depends on
    // SetTextOnTop alone.
    for (const bool onTop : {true, false}) {
        TQRPDFDocumentFilter filter(QString{});
        filter.FontHandling = fhSubstitute;
        filter.SetTextOnTop(onTop);
        filter.BiDiMode = bdRightToLeft;
        const QList<QByteArray> content = ObjectLines(RunToBytes(filter, {[&](TQRPDFDocumentFilter& f) {
            f.AcceptGraphic(10, 10, shape.get());
            f.TextOut(100, 100, arial.get(), clWhite, taLeftJustify, QStringLiteral("abc"));
        }}), 5);
        // Text drawn last lies on top of the graphics.
        EXPECT_EQ(content.value(3) == "BT", !onTop) << onTop;
        // Index 3 above is the first operator, after the object header, the length and "stream".
        // The last operator is third from the end, before "endstream" and "endobj". With text on
        // top, the text block closes the content instead of opening it.
        EXPECT_EQ(content.value(content.size() - 3) == "ET", onTop) << onTop;
        // In right-to-left mode the characters are written in reverse order.
        EXPECT_TRUE(content.join("\n").contains("(cba) Tj"));
    }
}

TEST(PdfBytes, TheComponentOffersTheFilterWhileItExists)
{
    ASSERT_TRUE(QRExportFilterLibrary);
    {
        // The constructor registers the PDF filter in the shared library and the destructor
        // removes it, so the entry pointer may be used only inside this block.
        TQRPDFFilter component(nullptr);
        TQRExportFilterLibraryEntry* entry = QRExportFilterLibrary->GetFilterByExtension(QStringLiteral("pdf"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->FName, QStringLiteral("PDF document"));
        const std::unique_ptr<TQRExportFilter> made = entry->FExportFilterClass.Create(QStringLiteral("a.pdf"));
        EXPECT_TRUE(AsPDFDocumentFilter(made.get()));
        EXPECT_EQ(made->GetDescription(), QStringLiteral("PDF document filter"));
        component.SetCodepage(QStringLiteral("1252"));
        EXPECT_EQ(QRPDFFilt::Codepage, QStringLiteral("1252"));
        // The code page is kept in QRPDFFilt, not in the component, so it is set to 932 here
        // rather than left at 1252 for whatever runs next.
        component.SetCodepage(QStringLiteral("932"));
    }
    EXPECT_EQ(QRExportFilterLibrary->GetFilterByExtension(QStringLiteral("pdf")), nullptr);
}

// A font's encoding depends on all text drawn with it, including text on later pages. A string can
// therefore be put into its final bytes only when the whole document is known, not when its page
// ends.
TEST(PdfBytes, AStringIsWrittenInTheEncodingTheWholeDocumentGivesItsFont)
{
    SuppressDate date;
    auto gothic = MakeFont(QStringLiteral("IPAGothic"), 10, {}, 128);
    const QString plain = QStringLiteral("A\x01(B)");
    const QString kanji = QString::fromUtf16(u"御請求書");
    // The string of `plain` in a two-page document, drawn on the page given, the kanji on the other.
    const auto plainString = [&](TFontHandling handling, bool plainFirst) {
        // Each call uses a new filter, so what one document made of the font cannot affect the
        // next.
        TQRPDFDocumentFilter filter(QString{});
        filter.FontHandling = handling;
        const QByteArray doc = plainFirst ? RunToBytes(filter, {text(gothic.get(), plain), text(gothic.get(), kanji)})
                                          : RunToBytes(filter, {text(gothic.get(), kanji), text(gothic.get(), plain)});
        // The content streams of pages one and two are objects 5 and 7. The part returned starts
        // after "Tm ", so the position does not matter in the comparison.
        const QList<QByteArray> content = ObjectLines(doc, plainFirst ? 5 : 7);
        for (const QByteArray& line : content) {
            if (line.endsWith(" Tj"))
                return line.mid(line.indexOf("Tm ") + 3);
        }
        return QByteArray();
    };
    // Described only, the kanji make the font draw by UTF-16 code, on the page ended before the
    // kanji came as well: the control character and parentheses escaped.
    const QByteArray codes = "(\\000A\\000\\001\\000\\(\\000B\\000\\)) Tj";
    EXPECT_EQ(plainString(fhNoEmbedding, true), codes);
    EXPECT_EQ(plainString(fhNoEmbedding, false), codes);
    // Embedded, they make it draw by glyph, whichever page came first.
    for (const bool plainFirst : {true, false}) {
        // Glyph numbers depend on the font file installed, so no fixed string is expected. The
        // result must just differ from both the single-byte form and the UTF-16 form.
        const QByteArray glyphs = plainString(fhAutoEmbed, plainFirst);
        EXPECT_NE(glyphs, "(A\\001\\(B\\)) Tj") << plainFirst;
        EXPECT_NE(glyphs, codes) << plainFirst;
    }
}
