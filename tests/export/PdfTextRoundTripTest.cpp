// Every character a report prints reaches the engine's PDF and comes back out: the written file
// is read by poppler (and MuPDF where installed) and its text compared character for character,
// fonts not embedded and embedded, through the filter and through the XML document's conversion.
#include "PdfRun.h"
#include "XDocumentSupport.h"

#include "platform/graphics/OutlineFont.h"
#include "report/export/xdoc/QRXDocument.h"

#include <QStandardPaths>

using namespace pdftest;

namespace {

// The texts of the report, one line each: every printable ASCII character, the yen sign among
// Latin text, full-width forms, kana and kanji, and characters no installed Japanese face has.
const QString& printableAscii()
{
    static const QString text = [] {
        QString s;
        for (char16_t c = 0x21; c < 0x7F; ++c)
            s += QChar(c);
        return s;
    }();
    return text;
}

QStringList reportLines()
{
    // Printable ASCII in two lines, so that each fits the page.
    return {printableAscii().left(47), printableAscii().mid(47),
            QString::fromUtf16(u"Price \u00A5 1,200 \\ path ~ ` ^ | _"),
            QString::fromUtf16(u"\u00DCn\u00EFc\u00F6d\u00E9 caf\u00E9"),
            QString::fromUtf16(u"ＡＢＣ１２３！＃￥＄％＆（）＝～＼"),
            QString::fromUtf16(u"ひらがな カタカナ ｶﾀｶﾅ"),
            QString::fromUtf16(u"御請求書 納品書 見積書 合計金額"),
            QString::fromUtf16(u"smile \U0001F600 sushi \U0001F363 end")};
}

// A line of pdftotext's or MuPDF's output as a character string, ignoring where spaces fall
// (readers insert or drop them by glyph positions, which is not what is compared here).
QString squeezed(const QString& s)
{
    QString out;
    for (const QChar c : s) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

// The characters each line of the page should read as, in order.
QStringList expectedLines()
{
    QStringList lines;
    for (const QString& l : reportLines())
        lines << squeezed(l);
    return lines;
}

QStringList readLines(const QString& text)
{
    QStringList lines;
    for (const QString& l : text.split(u'\n')) {
        if (!squeezed(l).isEmpty() && !l.startsWith(QLatin1String("warning:")))
            lines << squeezed(l);
    }
    return lines;
}

QString mutoolText(const QString& path)
{
    QByteArray out;
    testsupport::runProgram(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                                       QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("-"), path},
                            &out);
    return QString::fromUtf8(out);
}

bool haveMutool()
{
    return !QStandardPaths::findExecutable(QStringLiteral("mutool")).isEmpty();
}

// Runs one page holding the report's lines in the face, one line every 8 mm.
void writeLines(const QString& path, TFontHandling handling, const QString& face, int charset)
{
    TQRPDFDocumentFilter filter(path);
    filter.FontHandling = handling;
    const auto font = MakeFont(face, 12, {}, charset);
    RunPages(filter, {[&](TQRPDFDocumentFilter& f) {
                 int y = 200;
                 for (const QString& line : reportLines()) {
                     f.TextOut(200, y, font.get(), clWhite, taLeftJustify, line);
                     y += 80;
                 }
             }});
}

} // namespace

class PdfTextRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::PdfToolsAvailable())
            GTEST_SKIP() << "poppler-utils and qpdf are needed";
    }
    void expectText(const QString& path)
    {
        QString report;
        ASSERT_TRUE(testsupport::QpdfCheck(path, &report)) << report.toStdString();
        EXPECT_EQ(readLines(testsupport::PdfPageText(path, 1)), expectedLines());
        // MuPDF leaves out a character drawn as the missing glyph: one that no installed face
        // has, or, on the road without embedded fonts, one outside the faces it substitutes.
        // That is allowed (it names no other character); dropping or changing any other is not.
        if (haveMutool()) {
            const QStringList read = readLines(mutoolText(path));
            QStringList withoutNoFace = expectedLines(), withoutOutside = expectedLines();
            for (const char32_t c : {U'\U0001F600', U'\U0001F363'}) {
                const QString character = QString::fromUcs4(&c, 1);
                for (QString& line : withoutOutside)
                    line.remove(character);
                if (FontFileForCharacter(QStringLiteral("IPAGothic"), c).FileName.isEmpty())
                    for (QString& line : withoutNoFace)
                        line.remove(character);
            }
            EXPECT_TRUE(read == expectedLines() || read == withoutNoFace || read == withoutOutside)
                << read.join(u'\n').toStdString();
        }
    }
    QTemporaryDir dir;
};

TEST_F(PdfTextRoundTrip, EveryCharacterComesBackOutOfEachFontRoad)
{
    struct Case {
        const char* name;
        TFontHandling handling;
        const char* face;
        int charset;
    };
    const Case cases[] = {
        {"japanese face, not embedded", fhNoEmbedding, "IPAGothic", SHIFTJIS_CHARSET},
        {"japanese face, embedded", fhAutoEmbed, "IPAGothic", SHIFTJIS_CHARSET},
        {"japanese mincho, not embedded", fhNoEmbedding, "IPAMincho", SHIFTJIS_CHARSET},
        {"western face, not embedded", fhNoEmbedding, "DejaVu Sans", DEFAULT_CHARSET},
        {"western face, embedded", fhAutoEmbed, "DejaVu Sans", DEFAULT_CHARSET},
        {"standard fonts", fhSubstitute, "Arial", SHIFTJIS_CHARSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(u' ', u'_').remove(u',') + ".pdf");
        writeLines(path, c.handling, QString::fromLatin1(c.face), c.charset);
        expectText(path);
    }
}

TEST_F(PdfTextRoundTrip, AsciiOnlyTextsKeepBackslashAndTilde)
{
    // A page of Latin texts alone is drawn with a one-byte encoding.
    for (const TFontHandling handling : {fhNoEmbedding, fhAutoEmbed}) {
        SCOPED_TRACE(int(handling));
        const QString path = dir.filePath(QStringLiteral("ascii%1.pdf").arg(int(handling)));
        TQRPDFDocumentFilter filter(path);
        filter.FontHandling = handling;
        const auto font = MakeFont(QStringLiteral("IPAGothic"), 12, {}, SHIFTJIS_CHARSET);
        RunPages(filter, {[&](TQRPDFDocumentFilter& f) {
                     f.TextOut(200, 200, font.get(), clWhite, taLeftJustify, printableAscii().left(47));
                     f.TextOut(200, 280, font.get(), clWhite, taLeftJustify, printableAscii().mid(47));
                 }});
        EXPECT_EQ(readLines(testsupport::PdfPageText(path, 1)), (QStringList{printableAscii().left(47), printableAscii().mid(47)}));
    }
}

TEST_F(PdfTextRoundTrip, TheXmlDocumentsConversionKeepsEveryCharacter)
{
    const QString qrx = dir.filePath(QStringLiteral("lines.qrx"));
    {
        TQRXDocumentFilter writer(qrx);
        TFont font;
        font.SetName(QStringLiteral("IPAGothic"));
        font.SetSize(12);
        xdoctest::RunPages(writer, {[&](TQRXDocumentFilter& f) {
                               int y = 200;
                               for (const QString& line : reportLines()) {
                                   xdoctest::SendText(f, 200, y, line, &font);
                                   y += 80;
                               }
                           }});
    }
    TQRXDocument document(nullptr);
    ASSERT_TRUE(document.LoadFromFile(qrx));
    const QString pdf = dir.filePath(QStringLiteral("lines.pdf"));
    document.SaveAsPDFFile(pdf);
    expectText(pdf);
}

// A decomposed が (か and U+3099, as text pasted from some systems arrives) draws composed, as
// the screen shows it, and joiners and variation selectors draw as nothing, on each font road
// and through the XML document's conversion; the text copies out as it is held.
TEST_F(PdfTextRoundTrip, ComposedAndJoinedCharactersDrawAsTheScreenShowsThem)
{
    const QString held = QString::fromUtf16(u"か\u3099き\u3099 \u2702\uFE0E\u2764\uFE0F a\u200Db 𠮷野家");
    const QString shown = QString::fromUtf16(u"がぎ \u2702\u2764 ab 𠮷野家");
    const auto drawn = [&](const QString& pdf) {
        const QString prefix = pdf.left(pdf.size() - 4);
        testsupport::runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-singlefile"),
                                                             QStringLiteral("-png"), pdf, prefix});
        return QImage(prefix + QStringLiteral(".png"));
    };
    struct Road {
        const char* name;
        std::function<void(const QString& path, const QString& text)> write;
    };
    const auto filter = [](TFontHandling handling) {
        return [handling](const QString& path, const QString& text) {
            TQRPDFDocumentFilter f(path);
            f.FontHandling = handling;
            const auto font = MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 14, {}, SHIFTJIS_CHARSET);
            RunPages(f, {[&](TQRPDFDocumentFilter& page) { page.TextOut(200, 200, font.get(), clWhite, taLeftJustify, text); }});
        };
    };
    const auto converted = [](const QString& path, const QString& text) {
        const QString qrx = path + QStringLiteral(".qrx");
        {
            TQRXDocumentFilter writer(qrx);
            TFont font;
            font.SetSize(14);
            xdoctest::RunPages(writer, {[&](TQRXDocumentFilter& f) { xdoctest::SendText(f, 200, 200, text, &font); }});
        }
        TQRXDocument document(nullptr);
        ASSERT_TRUE(document.LoadFromFile(qrx));
        document.SaveAsPDFFile(path);
    };
    const Road roads[] = {{"fonts described", filter(fhNoEmbedding)}, {"fonts embedded", filter(fhAutoEmbed)},
                          {"standard fonts", filter(fhSubstitute)}, {"xml conversion", converted}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const QString name = QString::fromLatin1(road.name).replace(u' ', u'_');
        const QString typed = dir.filePath(name + QStringLiteral("_held.pdf")), composed = dir.filePath(name + QStringLiteral("_shown.pdf"));
        road.write(typed, held);
        road.write(composed, shown);
        QString report;
        ASSERT_TRUE(testsupport::QpdfCheck(typed, &report)) << report.toStdString();
        EXPECT_EQ(testsupport::PdfPageText(typed, 1).trimmed(), held);
        const QImage a = drawn(typed), b = drawn(composed);
        ASSERT_FALSE(a.isNull());
        EXPECT_TRUE(a == b) << "the held text does not draw as the screen shows it";
    }
}

// A described face's Western letters outside ASCII take their own widths: a line of them is as
// wide as with the face embedded, not spread out by an em for each accented letter.
TEST_F(PdfTextRoundTrip, AccentedLettersOfADescribedFaceKeepTheirWidths)
{
    const QString text = QString::fromUtf16(u"\u00DCn\u00EFc\u00F6d\u00E9 caf\u00E9 \u00C0 la cr\u00E8me");
    const auto inkedRight = [&](TFontHandling handling) {
        const QString path = dir.filePath(QStringLiteral("width%1.pdf").arg(int(handling)));
        TQRPDFDocumentFilter filter(path);
        filter.FontHandling = handling;
        const auto font = MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 14, {}, SHIFTJIS_CHARSET);
        RunPages(filter, {[&](TQRPDFDocumentFilter& f) { f.TextOut(200, 200, font.get(), clWhite, taLeftJustify, text); }});
        if (haveMutool()) {
            QStringList read = mutoolText(path).split(u'\n');
            read.removeIf([](const QString& l) { return l.startsWith(QLatin1String("warning:")) || l.trimmed().isEmpty(); });
            EXPECT_EQ(read.join(u'\n'), text) << int(handling);
        }
        const QString prefix = dir.filePath(QStringLiteral("width%1").arg(int(handling)));
        testsupport::runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-singlefile"),
                                                             QStringLiteral("-gray"), path, prefix});
        const QImage page(prefix + QStringLiteral(".pgm"));
        int right = -1;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (qGray(page.pixel(x, y)) < 128)
                    right = std::max(right, x);
            }
        }
        return right;
    };
    const int embedded = inkedRight(fhAutoEmbed);
    const int described = inkedRight(fhNoEmbedding);
    ASSERT_GT(embedded, 0);
    EXPECT_NEAR(described, embedded, 3);
}
