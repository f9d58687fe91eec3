// The HTML export: escaping, the document and page files as the engine's runs write them, every
// encoding, pictures, options and failures; pages are read back by headless Chromium, pictures
// by ImageMagick, script strings by Node.js.
#include "ExportRun.h"
#include "HtmlBrowser.h"

#include "tests/report/FakePrinters.h"

#include "report/export/html/QRHTMLDocumentFilter.h"
#include "report/export/html/QRHTMLFilter.h"
#include "report/export/html/QRHTMLFilterEscape.h"

#include "report/controls/QRDataText.h"
#include "report/controls/QRGrImgCtrl.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRShape.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "report/preview/QRPreviewSaveTarget.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::readFile;

// Reads up to the terminating null. A character above U+FFFF, such as 𠮷, takes two UTF-16 units
// and stays one pair in the QString.
QString u(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// The page lines of a file written in code page 1252 or ASCII.
QStringList latinLines(const QString& path)
{
    // Latin-1 turns each byte into one character, so no byte is lost in reading. It differs from
    // code page 1252 only in 0x80 to 0x9F. The file's closing line break leaves an empty string as
    // the last entry.
    return QString::fromLatin1(readFile(path)).split(QStringLiteral("\r\n"));
}

// The options a test gives the filter once it is made: the HTML filters' shared settings, which a
// form's HTML filter component sets the same way.
struct Options {
    bool multiPage = false;
    bool links = false;
    // The page that the "last" link leads to: 3 makes the links of r.htm's pages name r3.html.
    int finalPage = 0;
    // A relative folder is taken from the export's own folder and also stands in the picture
    // links, as in pics/Logo.jpg. When empty, the pictures lie beside the pages.
    QString pictureDir;
};

TBitmap Stamp(int w, int h, QColor colour)
{
    // The size comes first, since fill colours only the pixels the image already has.
    TBitmap b;
    b.SetSize(w, h);
    b.MutableImage().fill(colour);
    return b;
}

// A three-page report: a title with an HTML label, rules and shapes and a picture; detail
// records of a name, a data-set picture and a filled box.
struct PicturesReport {
    // Declared first, so the fake printers are in place before the form and report are built and
    // go only after these are destroyed.
    ScopedFakePrinters none;
    TForm form{nullptr};
    // The form is passed as owner to the report, the data set and every control made below, so
    // nothing here deletes them.
    TRororAvu* report = new TRororAvu(&form);
    TQRMemDataSet* items = new TQRMemDataSet(QStringLiteral("Items"), &form);

    // The record count decides the number of pages. The title takes 60 mm and each record 70 mm,
    // so eight records need 60 + 8 x 70 = 620 mm, more than two pages of 297 mm, and run on to a
    // third. Two records need 200 mm and fit on one page.
    PicturesReport(int records = 8)
    {
        report->SetParent(&form);
        // From here on the sizes and positions given to bands and controls are millimetres.
        report->SetUnits(TQRUnit::MM);
        report->ShowProgress = false;
        items->AddField(QStringLiteral("Name"), fcString);
        items->AddField(QStringLiteral("Photo"), fcGraphic);
        // Odd records get the wide picture and even ones the tall picture, so a mix-up of
        // neighbouring records shows in the picture sizes.
        const TBitmap wide = Stamp(200, 100, Qt::red);
        const TBitmap tall = Stamp(100, 200, Qt::blue);
        for (int i = 1; i <= records; ++i)
            items->AppendRecord({u(u"品目 ") + QString::number(i) + QStringLiteral(" R&D <x>"),
                                 (i % 2 ? wide : tall).SaveToBytes()});
        items->SetActive(true);
        report->SetDataSet(items);

        TQRBand* title = band(rbTitle, 60);
        auto* caption = add<TQRLabel>(title, "Caption", 10, 5, 80, 8);
        caption->SetCaption(u(u"御請求書 £5"));
        caption->Font()->SetStyle(TFontStyles{fsBold, fsItalic});
        caption->Font()->SetColor(clRed);
        auto* link = add<TQRHTMLLabel>(title, "Home", 120, 5, 60, 8);
        link->SetCaption(QStringLiteral("Go \"home\""));
        // The ampersand and the quotes would break an attribute if written as they are; the
        // browser has to give back exactly this address.
        link->LinkText = QStringLiteral("https://example.invalid/a?b=1&c=\"2\"");
        auto* anchor = add<TQRHTMLLabel>(title, "Top", 120, 15, 60, 8);
        anchor->SetCaption(QStringLiteral("dropped"));
        anchor->LinkText = QStringLiteral("top");
        // With this link type LinkText becomes the name of an anchor: the tests expect "top" among
        // the anchors.
        anchor->LinkType = ldNameLabel;
        add<TQRHRule>(title, "Rule", 10, 20, 150, 3);
        auto* box = add<TQRShape>(title, "Outline", 10, 26, 60, 20);
        // A clear brush leaves just the outline, whose top and bottom edges come out as rules. The
        // box in the detail band has a coloured brush and gives no rules.
        box->Brush()->SetStyle(bsClear);
        auto* vline = add<TQRShape>(title, "Upright", 80, 26, 4, 20);
        vline->SetShape(qrsVertLine);
        auto* logo = add<TQRImage>(title, "Logo", 100, 26, 30, 20);
        const TBitmap stamp = Stamp(40, 20, Qt::green);
        logo->Picture()->Assign(&stamp);

        TQRBand* detail = band(rbDetail, 70);
        auto* name = add<TQRDBText>(detail, "ItemName", 10, 2, 90, 6);
        name->SetDataSet(items);
        name->SetDataField(QStringLiteral("Name"));
        auto* photo = add<TQRDBImage>(detail, "Photo", 110, 2, 26, 26);
        photo->SetDataSet(items);
        photo->SetDataField(QStringLiteral("Photo"));
        photo->SetCenter(false);
        auto* fill = add<TQRShape>(detail, "Fill", 10, 40, 40, 10);
        fill->Brush()->SetColor(clYellow);
    }
    TQRBand* band(TQRBandType type, Extended heightMM)
    {
        TQRBand* b = report->CreateBand(type);
        b->Size()->SetValue(TQRBandValue::Length, heightMM);
        return b;
    }
    // The control's name matters: the export writes it as the element's ID and builds the picture
    // file names from it, as in Photo1.jpg.
    template <class T>
    T* add(TQRBand* band, const char* name, Extended left, Extended top, Extended width, Extended height)
    {
        auto* c = new T(&form);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(band);
        c->Size()->SetValue(TQRSizeValue::Left, left);
        c->Size()->SetValue(TQRSizeValue::Top, top);
        c->Size()->SetValue(TQRSizeValue::Width, width);
        c->Size()->SetValue(TQRSizeValue::Height, height);
        return c;
    }
    // Exports the report once with a fresh filter. The report and its records are reused, so one
    // PicturesReport can be run several times with different options.
    void run(const QString& file, const Options& o = {}, bool web = false)
    {
        TQRGHTMLDocumentFilter filter(file);
        // The options can only be set after the filter is constructed, because its constructor
        // resets the shared settings. Each run therefore states all of its options and takes
        // nothing over from the run before.
        filter.setMultiPage(o.multiPage);
        filter.setPageLinks(o.links);
        filter.setFirstLastLinks(o.links);
        filter.setFinalPage(o.finalPage);
        filter.setPictureDir(o.pictureDir);
        // An earlier run leaves the data set at its end; going back to the first record lets the
        // next run print all of them again.
        items->First();
        if (web)
            report->ExportWebForm(&filter);
        else
            report->ExportToFilter(&filter);
    }
};

// The object of the page's element with this ID.
QJsonObject element(const QJsonObject& page, const QString& id)
{
    // IDs repeat in a report, once per printed record, and the first match wins. An ID that is not
    // there gives an empty object, which callers can test with isEmpty().
    for (const QJsonValue& v : page[QStringLiteral("ids")].toArray())
        if (v.toObject()[QStringLiteral("id")].toString() == id)
            return v.toObject();
    return {};
}

QStringList strings(const QJsonArray& a)
{
    QStringList out;
    for (const QJsonValue& v : a)
        out << v.toString();
    return out;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, which must be the
// test itself. Both arguments have to be string literals, as they are joined to the message by the
// compiler. The do-while makes it a single statement.
#define SKIP_WITHOUT(tool, package)                                                      \
    do {                                                                                 \
        if (htmltest::Tool(QStringLiteral(tool)).isEmpty())                              \
            GTEST_SKIP() << tool " is missing: install the package " package;            \
    } while (false)

} // namespace

// Text and attributes need different escapes. In text a space becomes &nbsp;, so runs of spaces
// keep their width, and quotes stay as they are. In attributes the quotes are escaped and spaces
// remain.
TEST(HtmlEscape, EachContextKeepsItsText)
{
    const struct {
        QString in, text, attribute;
    } cases[] = {
        {QStringLiteral("R&D <x>"), QStringLiteral("R&amp;D&nbsp;&lt;x&gt;"), QStringLiteral("R&amp;D &lt;x&gt;")},
        {u(u"\"£'"), u(u"\"&pound;'"), QStringLiteral("&quot;&pound;&apos;")},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HtmlTextEscape(c.in), c.text);
        EXPECT_EQ(HtmlEscape(c.in), c.attribute);
    }
    const struct {
        QString name, base;
    } names[] = {
        {QStringLiteral("/out/rep.htm"), QStringLiteral("/out/rep")},
        {QStringLiteral("/my.dir/r.htm"), QStringLiteral("/my.dir/r")},
        {QStringLiteral("/out/a.b.htm"), QStringLiteral("/out/a")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("/my.dir/noext"), QStringLiteral("/my.dir/noext")},
    };
    for (const auto& n : names)
        EXPECT_EQ(Qrwebfilt::basename(n.name), n.base) << n.name.toStdString();
    EXPECT_EQ(Qrwebscript::ColTrans(clRed), QStringLiteral("#ff0000"));
    // Each part takes two lower-case hex digits, so 1 has to be padded to 01 or the colour would
    // have too few digits.
    EXPECT_EQ(Qrwebscript::ColTrans(RGB(1, 0xAB, 0x10)), QStringLiteral("#01ab10"));
    EXPECT_EQ(Qrwebscript::ColTrans(clWindow), QStringLiteral("#ffffff")) << "system colours resolve";
    // In a file name, "#" and "?" are ordinary characters and must be encoded, or the browser
    // would read a fragment or a query. In the address below, "?" and "&" do their usual work, so
    // "?" stays and "&" is only escaped for the markup.
    EXPECT_EQ(HtmlFileUrl(QStringLiteral("a b#c?d%.jpg")), QStringLiteral("a%20b%23c%3Fd%25.jpg"));
    EXPECT_EQ(HtmlUrl(QStringLiteral("x.png?a=1&b=(\"2\")")), QStringLiteral("x.png?a=1&amp;b=%28%222%22%29"));

    // Characters an encoding lacks: references in markup, escapes in scripts.
    EXPECT_EQ(ReplaceUnencodable(u(u"é請𠮷"), TByteEncoding::CodePage1252, TUnencodableStyle::CharacterReference),
              u(u"é&#35531;&#134071;"));
    // Script escapes go by UTF-16 unit, so 𠮷 (U+20BB7) becomes the pair D842 and DFB7. A character
    // reference names the whole code point, which is 134071 in the check above.
    EXPECT_EQ(ReplaceUnencodable(u(u"é𠮷"), TByteEncoding::Ascii, TUnencodableStyle::ScriptEscape),
              QStringLiteral("\\u00E9\\uD842\\uDFB7"));
    // Code page 932 has this character, so it passes through unchanged; code page 1252 lacks it
    // and gets &#35531; above.
    EXPECT_EQ(ReplaceUnencodable(u(u"請"), TByteEncoding::CodePage932, TUnencodableStyle::CharacterReference), u(u"請"));
}

// Writes each text as a script literal, lets Node.js evaluate all of them in one array, and
// compares the array that comes back as JSON with the texts.
TEST(HtmlEscape, ScriptStringsReadBackInNode)
{
    const QStringList texts{QStringLiteral("plain"), QStringLiteral("a \"quoted\" 'text'"),
                            QStringLiteral("back\\slash"), QStringLiteral("line\r\nbreak\ttab"),
                            QStringLiteral("</script><script>alert(1)</script>"), u(u"請求 \u2028 𠮷"),
                            QStringLiteral("<!-- & -->"), QString(QChar(0x01))};
    for (const QString& t : texts) {
        const QString lit = JsString(t);
        // An HTML parser ends a script element at "</script" even inside a string literal, so the
        // literal must not hold "</" in plain form.
        EXPECT_FALSE(lit.contains(QStringLiteral("</"))) << lit.toStdString();
        // A raw line break inside a quoted script string is a syntax error and would stop the
        // whole script from loading.
        EXPECT_FALSE(lit.contains(QLatin1Char('\n')) || lit.contains(QLatin1Char('\r'))) << lit.toStdString();
    }
    // The checks above need no outside program, so the skip comes after them and they run on every
    // machine.
    SKIP_WITHOUT("node", "nodejs");
    QTemporaryDir dir;
    QString script = QStringLiteral("const got=[");
    // The comma after the last literal adds no element to a script array, so the result has as
    // many entries as there are texts.
    for (const QString& t : texts)
        script += JsString(t) + QLatin1Char(',');
    script += QStringLiteral("];process.stdout.write(JSON.stringify(got));");
    const QString file = dir.filePath(QStringLiteral("s.js"));
    ASSERT_TRUE(testsupport::writeFile(file, script.toUtf8()));
    QByteArray out;
    ASSERT_EQ(testsupport::runProgram(htmltest::Tool(QStringLiteral("node")), {file}, &out), 0) << out.toStdString();
    EXPECT_EQ(strings(QJsonDocument::fromJson(out).array()), texts);
}

// Drives the filter directly, without a report, so that every position is known. The calls follow
// a run's order: Start, the pages, a last EndPage, then Finish.
TEST(HtmlFilter, OneDocumentPlacesPagesBelowEachOther)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.htm"));
    TQRGHTMLDocumentFilter filter(file);
    TFont bold;
    bold.SetName(QStringLiteral("IPAGothic"));
    bold.SetSize(12);
    bold.SetStyle(TFontStyles{fsBold, fsItalic});
    bold.SetColor(clRed);
    // The x position means something different for each alignment: the left edge, the right edge
    // or the middle of the text. All three kinds are given the same x, so only the alignment can
    // move them.
    auto text = [&](Extended x, Extended y, TAlignment a, const QString& name, TFont* font) {
        TExportInfoRec rec;
        rec.Xpos = x;
        rec.Ypos = y;
        rec.Font = font;
        rec.Alignment = a;
        rec.Text = QStringLiteral("R&D <x>");
        rec.ControlName = name;
        filter.TextOutRec(rec);
    };
    filter.Start(2100, 2970, &exporttest::ReportFont());
    for (int page = 1; page <= 3; ++page) {
        // On the first round no page is open yet. This EndPage must not count as a page: the
        // markers checked below still begin with page1 at 0 pixels.
        filter.EndPage();
        filter.NewPage();
        // 1322.9 tenths of a millimetre are 500 pixels at 96 per inch.
        text(1322.9, 100, taLeftJustify, QStringLiteral("L%1").arg(page), &exporttest::ReportFont());
        text(1322.9, 200, taRightJustify, QStringLiteral("R%1").arg(page), &exporttest::ReportFont());
        text(1322.9, 300, taCenter, QStringLiteral("C%1").arg(page), &bold);
    }
    filter.EndPage();
    filter.Finish();

    const QStringList lines = latinLines(file);
    // The head is compared as a block, which also fixes the order of its lines. Without a title of
    // its own, the document shows its file path, escaped for markup.
    EXPECT_EQ(lines.mid(0, 7),
              (QStringList{QStringLiteral("<!DOCTYPE html>"), QStringLiteral("<html>"), QStringLiteral("<head>"),
                           QStringLiteral(" <meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\" />"),
                           QStringLiteral(" <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />"),
                           QStringLiteral(" <title>") + HtmlEscape(file) + QStringLiteral("</title>"),
                           QStringLiteral("</head>")}));
    EXPECT_EQ(lines[7], QStringLiteral("<body  bgcolor=\"#ffffff\" >")) << "no onload without scripts";
    // Page N starts Round(480/127 x 297 x (N - 1)) pixels down.
    const int offsets[] = {0, 1123, 2245};
    for (int page = 1; page <= 3; ++page) {
        EXPECT_TRUE(lines.contains(QStringLiteral("<a name=\"page%1\" ID=\"page%1\" class=\"pagemarker\" "
                                                  "style=\"position:absolute;left:0px;top:%2px;\"></a>")
                                       .arg(page)
                                       .arg(offsets[page - 1])));
        // QStringList::indexOf wants the expression to match the whole line, hence the ".*" at the
        // end.
        const int left = lines.indexOf(QRegularExpression(QStringLiteral("<div ID=\"L%1\".*").arg(page)));
        ASSERT_GE(left, 0);
        EXPECT_EQ(lines[left + 1], QStringLiteral("R&amp;D&nbsp;&lt;x&gt;"));
        EXPECT_EQ(lines[left + 2], QStringLiteral("</DIV>"));
        // The offset of the page and the position on it are rounded separately. 100 tenths of a
        // millimetre are 37.8 pixels, so 38, and on page 2 the top is 1123 + 38 = 1161, where
        // rounding the sum 1160.3 would give 1160.
        EXPECT_TRUE(lines[left].contains(QStringLiteral("top:%1px;left:500px;font-family:IPAGothic;font-size:10pt;\">")
                                             .arg(offsets[page - 1] + 38)))
            << lines[left].toStdString();
    }
    auto leftOf = [&](const QString& id) {
        const QString tag = lines[lines.indexOf(QRegularExpression(QStringLiteral("<div ID=\"%1\".*").arg(id)))];
        // The minus sign is allowed because a wide right-aligned or centred text can start left of
        // the page's edge.
        return QRegularExpression(QStringLiteral("left:(-?\\d+)px")).match(tag).captured(1).toInt();
    };
    TFont plain;
    plain.Assign(&exporttest::ReportFont());
    // For right alignment x is the right edge, so the text's measured width is taken off the 500
    // pixels.
    EXPECT_EQ(leftOf(QStringLiteral("R1")), 500 - plain.Measure().Width(QStringLiteral("R&D <x>")));
    EXPECT_LT(leftOf(QStringLiteral("C1")), 500);
    const QString centred = lines[lines.indexOf(QRegularExpression(QStringLiteral("<div ID=\"C1\".*")))];
    EXPECT_TRUE(centred.endsWith(QStringLiteral("font-size:12pt;font-style:italic;font-weight:bold;color:#ff0000;\">")))
        << centred.toStdString();
    // The report font has no colour of its own to show, so its style leaves the colour out, unlike
    // the red font above.
    EXPECT_FALSE(lines[lines.indexOf(QRegularExpression(QStringLiteral("<div ID=\"L1\".*")))].contains(QStringLiteral("color")));
    // The fourth entry from the end is the hint box: after it come the two closing tags and the
    // empty string that the final line break leaves.
    EXPECT_TRUE(lines[lines.size() - 4].startsWith(QStringLiteral("<DIV ID=\"hintbox\"")));
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{QStringLiteral("</body>"), QStringLiteral("</html>"), QString()}));
}

// Writes one text in every encoding, both as one document and as a page file, and reads it back
// twice: with iconv from the bytes alone, and with the browser from the page's own charset and
// byte order mark.
TEST(HtmlFilter, EveryEncodingReadsBackTheSameText)
{
    // The characters are chosen to fall out of the encodings step by step: é and £ are missing
    // from ASCII, the Japanese ones from code page 1252 too, and 𠮷 needs two units in UTF-16.
    const QString sample = u(u"Café £5 請求書 𠮷 ");
    const struct {
        TExportTextEncoding encoding;
        QByteArray bom;
        QString charset;
        // Both byte orders use the plain name UTF-16, because iconv then learns the order from the
        // mark at the start of the file.
        const char* iconvName;
    } cases[] = {
        {AnsiEncoding, {}, QStringLiteral("windows-1252"), "CP1252"},
        {ASCIIEncoding, {}, QStringLiteral("us-ascii"), "ASCII"},
        {DefaultEncoding, {}, QStringLiteral("us-ascii"), "ASCII"},
        {BigEndianUnicodeEncoding, QByteArray("\xFE\xFF"), QStringLiteral("utf-16"), "UTF-16"},
        {UnicodeEncoding, QByteArray("\xFF\xFE"), QStringLiteral("utf-16"), "UTF-16"},
        {UTF8Encoding, QByteArray("\xEF\xBB\xBF"), QStringLiteral("utf-8"), "UTF-8"},
        {UTF7Encoding, {}, QStringLiteral("utf-7"), "UTF-7"},
    };
    QTemporaryDir dir;
    QStringList browsable;
    for (const auto& c : cases) {
        // The encoding belongs to the unit and is kept by a new filter, so it can be set before
        // the filter is made.
        QRHTMLFilterUnit::TextEncoding = c.encoding;
        for (bool multi : {false, true}) {
            const QString file = dir.filePath(QStringLiteral("e%1%2.htm").arg(int(c.encoding)).arg(multi ? "m" : ""));
            TQRGHTMLDocumentFilter filter(file);
            filter.setMultiPage(multi);
            filter.Start(2100, 2970, &exporttest::ReportFont());
            filter.EndPage();
            filter.NewPage();
            TExportInfoRec rec;
            rec.Xpos = 100;
            rec.Ypos = 100;
            rec.Font = &exporttest::ReportFont();
            rec.Text = sample;
            rec.ControlName = QStringLiteral("Sample");
            filter.TextOutRec(rec);
            filter.EndPage();
            filter.Finish();
            // With page files the text is not in the file that was named: the first page of
            // em.htm, for example, is em1.html.
            const QString written = multi ? Qrwebfilt::basename(file) + QStringLiteral("1.html") : file;
            const QByteArray bytes = readFile(written);
            ASSERT_FALSE(bytes.isEmpty()) << written.toStdString();
            EXPECT_TRUE(bytes.startsWith(c.bom)) << c.iconvName;
            // iconv decodes every file on its own: the charset named is the one written, and no
            // character became "?".
            QByteArray decoded;
            QProcess p;
            p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(c.iconvName), QStringLiteral("-t"),
                                              QStringLiteral("UTF-8"), written});
            ASSERT_TRUE(p.waitForFinished(-1));
            EXPECT_EQ(p.exitCode(), 0) << c.iconvName;
            const QString text = QString::fromUtf8(p.readAllStandardOutput());
            EXPECT_TRUE(text.contains(QStringLiteral("charset=") + c.charset)) << c.iconvName;
            // Neither the sample nor the page's own markup holds a question mark, so finding one
            // means that a character was replaced while writing.
            EXPECT_FALSE(text.contains(QLatin1Char('?'))) << c.iconvName;
            // Browsers do not decode UTF-7, so those files are checked with iconv alone.
            if (c.encoding != UTF7Encoding)
                browsable << written;
        }
    }
    // Set back before the skip below, which would leave the test with the last encoding still in
    // force for later tests.
    QRHTMLFilterUnit::TextEncoding = AnsiEncoding;
    SKIP_WITHOUT("chromium-headless-shell", "chromium-headless-shell");
    const htmltest::BrowserRun run = htmltest::LoadPages(browsable, dir.path());
    ASSERT_TRUE(run.ran);
    EXPECT_TRUE(run.uncaught.isEmpty()) << run.uncaught.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(run.pages.size(), browsable.size()) << run.dom.toStdString();
    QString shown = sample;
    // The export writes spaces as &nbsp;, which the DOM gives back as U+00A0. The space at the
    // sample's end is kept in this way too.
    shown.replace(QLatin1Char(' '), QChar(0xA0));
    for (qsizetype i = 0; i < browsable.size(); ++i) {
        const QJsonObject page = run.pages[i].toObject();
        EXPECT_EQ(element(page, QStringLiteral("Sample"))[QStringLiteral("text")].toString(), shown)
            << browsable[i].toStdString();
    }
}

// Exports the same report as one document and as linked page files, then loads all four files in a
// single browser run. Index 0 of the results is the document, and 1 to 3 are the pages.
TEST(HtmlFilter, AReportAsOneDocumentAndAsPageFiles)
{
    SKIP_WITHOUT("chromium-headless-shell", "chromium-headless-shell");
    QTemporaryDir dir;
    // The picture folder has to exist beforehand, as the export fails when it is missing. The dot
    // in my.dir tests that page names are cut in the file name only.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("my.dir/pics")));
    PicturesReport r;
    const QString single = dir.filePath(QStringLiteral("my.dir/report.htm"));
    r.run(single, {false, false, 0, QStringLiteral("pics")});
    const QString paged = dir.filePath(QStringLiteral("my.dir/r.htm"));
    r.run(paged, {true, true, 3, QString()});

    QStringList files{single};
    // Collects pages until a number is missing, so the size check below catches both a lost page
    // and one too many.
    for (int i = 1; QFileInfo::exists(dir.filePath(QStringLiteral("my.dir/r%1.html").arg(i))); ++i)
        files << dir.filePath(QStringLiteral("my.dir/r%1.html").arg(i));
    ASSERT_EQ(files.size(), 4) << "three page files named from the file name only";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("my.html"))));

    const htmltest::BrowserRun run = htmltest::LoadPages(files, dir.path());
    ASSERT_TRUE(run.ran);
    EXPECT_TRUE(run.uncaught.isEmpty()) << run.uncaught.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(run.pages.size(), 4) << run.dom.toStdString();

    const QJsonObject doc = run.pages[0].toObject();
    EXPECT_EQ(doc[QStringLiteral("charset")].toString(), QStringLiteral("windows-1252"));
    // A plain export has no form script, so the body must carry no onload attribute; a missing
    // attribute arrives as JSON null.
    EXPECT_EQ(doc[QStringLiteral("onload")], QJsonValue(QJsonValue::Null));
    // The anchors come in document order, so "top", set in the title band, stands between the
    // markers of the first two pages.
    EXPECT_EQ(strings(doc[QStringLiteral("anchors")].toArray()),
              (QStringList{QStringLiteral("page1"), QStringLiteral("top"), QStringLiteral("page2"), QStringLiteral("page3")}));
    EXPECT_EQ(element(doc, QStringLiteral("page3"))[QStringLiteral("top")].toString(), QStringLiteral("2245px"));
    EXPECT_EQ(element(doc, QStringLiteral("Caption"))[QStringLiteral("text")].toString(), u(u"御請求書\u00A0£5"));
    EXPECT_EQ(element(doc, QStringLiteral("Home"))[QStringLiteral("text")].toString(), QStringLiteral("Go\u00A0\"home\""));
    EXPECT_TRUE(strings(doc[QStringLiteral("links")].toArray()).contains(QStringLiteral("https://example.invalid/a?b=1&c=\"2\"")));
    EXPECT_EQ(doc[QStringLiteral("hrs")].toArray().size(), 1 + 2) << "the rule and the outline's top and bottom";
    // The band markers and every record's text.
    int bands = 0, names = 0;
    // Counted in a loop because the same ID occurs once per record. The nine bands are the title
    // and eight details.
    for (const QJsonValue& v : doc[QStringLiteral("ids")].toArray()) {
        const QJsonObject e = v.toObject();
        bands += e[QStringLiteral("cls")].toString() == QStringLiteral("qrband");
        names += e[QStringLiteral("id")].toString() == QStringLiteral("ItemName");
    }
    EXPECT_EQ(names, 8);
    EXPECT_EQ(bands, 9);
    // Pictures: the logo and eight data-set pictures numbered across the export, shown at
    // their fitted size, every one decoded by the browser and by ImageMagick.
    const QJsonArray imgs = doc[QStringLiteral("imgs")].toArray();
    ASSERT_EQ(imgs.size(), 9);
    EXPECT_EQ(imgs[0].toObject()[QStringLiteral("src")].toString(), QStringLiteral("pics/Logo.jpg"));
    EXPECT_EQ(imgs[1].toObject()[QStringLiteral("src")].toString(), QStringLiteral("pics/Photo1.jpg"));
    EXPECT_EQ(imgs[2].toObject()[QStringLiteral("src")].toString(), QStringLiteral("pics/Photo2.jpg"));
    // A picture that could not be loaded or decoded has a natural width of 0 in the browser.
    for (const QJsonValue& v : imgs)
        EXPECT_GT(v.toObject()[QStringLiteral("w")].toInt(), 0) << v.toObject()[QStringLiteral("src")].toString().toStdString();
    // The natural size is that of the file, not the size shown: the files keep all their pixels
    // although the page scales them down.
    EXPECT_EQ(imgs[1].toObject()[QStringLiteral("w")].toInt(), 200);
    EXPECT_EQ(imgs[2].toObject()[QStringLiteral("h")].toInt(), 200);
    const QString html = QString::fromLatin1(readFile(single));
    // The 26 mm frame is 98 pixels wide and high (26 / 25.4 x 96 = 98.3). The shorter side is
    // fitted to it and the longer one keeps the proportions, so 200 x 100 is shown as 196 x 98 and
    // the tall picture as 98 x 196.
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("ID=\"Photo\" data-cont=\"TQRImage\"  name=\"[^\"]*\" style=\"[^\"]*width:196px;height:98px\"><img src=\"pics/Photo1.jpg\">"))));
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("width:98px;height:196px\"><img src=\"pics/Photo2.jpg\">"))));
    // ImageMagick only adds a second opinion here, so without it this block is passed over and the
    // rest of the test goes on. Logo.jpg in my.dir comes from the second export, which had no
    // picture folder.
    if (!htmltest::Tool(QStringLiteral("identify")).isEmpty()) {
        QByteArray out;
        EXPECT_EQ(testsupport::runProgram(htmltest::Tool(QStringLiteral("identify")),
                                          {dir.filePath(QStringLiteral("my.dir/pics/Photo1.jpg")),
                                           dir.filePath(QStringLiteral("my.dir/pics/Photo8.jpg")),
                                           dir.filePath(QStringLiteral("my.dir/Logo.jpg"))},
                                          &out),
                  0)
            << out.toStdString();
        EXPECT_TRUE(out.contains("Photo1.jpg JPEG 200x100")) << out.toStdString();
    }

    // Page files: links to the neighbours by bare name, each one a file that exists.
    const QStringList first = strings(run.pages[1].toObject()[QStringLiteral("links")].toArray());
    const QStringList last = strings(run.pages[3].toObject()[QStringLiteral("links")].toArray());
    // The first link on page 1 is the title's web address, so it is left out. The last page is
    // compared from its end, where a "next" link would show.
    EXPECT_EQ(first.mid(1), (QStringList{QStringLiteral("r2.html"), QStringLiteral("r3.html")})) << "next, then last";
    EXPECT_EQ(last.mid(last.size() - 2), (QStringList{QStringLiteral("r1.html"), QStringLiteral("r2.html")})) << "first, then previous; no next";
    for (int i = 1; i <= 3; ++i)
        for (const QString& link : strings(run.pages[i].toObject()[QStringLiteral("links")].toArray()))
            if (link.startsWith(QLatin1Char('r'))) {
                // Links that begin with "r" are the page files; the title's web address does not.
                EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("my.dir/") + link))) << link.toStdString();
            }
    EXPECT_EQ(run.pages[1].toObject()[QStringLiteral("charset")].toString(), QStringLiteral("windows-1252"));
    EXPECT_FALSE(element(run.pages[1].toObject(), QStringLiteral("hintbox")).isEmpty());
    EXPECT_TRUE(element(run.pages[2].toObject(), QStringLiteral("hintbox")).isEmpty()) << "the hint box goes with the first page file";
    // Without a picture folder the pictures lie beside the pages and are named relative to them.
    EXPECT_EQ(run.pages[1].toObject()[QStringLiteral("imgs")].toArray()[1].toObject()[QStringLiteral("src")].toString(),
              QStringLiteral("Photo1.jpg"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("my.dir/Photo1.jpg"))));
}

// Exports the report as a web form, then adds a script that works every clickable text. An error
// in any handler reaches the browser's log and fails the test.
TEST(HtmlFilter, AWebFormLoadsAndItsTextsTakeClicks)
{
    SKIP_WITHOUT("chromium-headless-shell", "chromium-headless-shell");
    QTemporaryDir dir;
    PicturesReport r(2);
    const QString file = dir.filePath(QStringLiteral("form.htm"));
    r.run(file, {}, true);
    const QString paged = dir.filePath(QStringLiteral("pages.htm"));
    r.run(paged, {true, false, 0, QString()}, true);
    // A copy of each page clicks and hovers every text and records that it got through.
    QStringList copies;
    for (const QString& page : {file, Qrwebfilt::basename(paged) + QStringLiteral("1.html")}) {
        // Latin-1 maps every byte to a character and back, so the page's bytes come through the
        // edit unchanged whatever code page they are in.
        QString html = QString::fromLatin1(readFile(page));
        // Placed just before the end of the body, the script runs when all the texts above it
        // already exist.
        html.replace(QStringLiteral("</body>"),
                     QStringLiteral("<div id=\"testresult\"></div><script>var n=0,t=document.querySelectorAll("
                                    "'div.qrcontrol[onclick]');for(var i=0;i<t.length;i++){t[i].click();"
                                    "t[i].dispatchEvent(new MouseEvent('mouseenter'));"
                                    "t[i].dispatchEvent(new MouseEvent('mouseleave'));n++;}"
                                    "document.getElementById('testresult').textContent='clicked '+n+"
                                    "' loaded '+(typeof formLoaded);</script></body>"));
        // The copy stays in the page's folder, so relative names in the page still lead to the
        // same files.
        const QString copy = page + QStringLiteral(".test.html");
        ASSERT_TRUE(testsupport::writeFile(copy, html.toLatin1()));
        copies << copy;
    }
    const htmltest::BrowserRun run = htmltest::LoadPages(copies, dir.path());
    ASSERT_TRUE(run.ran);
    EXPECT_TRUE(run.uncaught.isEmpty()) << run.uncaught.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(run.pages.size(), 2);
    for (const QJsonValue& v : run.pages) {
        EXPECT_EQ(v.toObject()[QStringLiteral("onload")].toString(), QStringLiteral("formLoaded()"));
        // "function" shows that the page's own script was parsed as a whole; with a syntax error
        // in it the result would end in "undefined".
        EXPECT_TRUE(v.toObject()[QStringLiteral("result")].toString().endsWith(QStringLiteral(" loaded function")));
    }
    EXPECT_EQ(run.pages[0].toObject()[QStringLiteral("result")].toString(), QStringLiteral("clicked 5 loaded function"))
        << "the caption, the link, the anchor and two records";
    // The hint box's style rule reached the style block.
    const QString html = QString::fromLatin1(readFile(file));
    EXPECT_LT(html.indexOf(QStringLiteral("#hintbox{")), html.indexOf(QStringLiteral("</style>")));
}

// The component and the filter work on one set of options. The test moves each option away from
// its default through the component, then checks that constructing a filter puts all but the
// encoding back.
TEST(HtmlFilter, OptionsAreSharedAndANewFilterResetsThem)
{
    auto component = std::make_unique<TQRHTMLFilter>(nullptr);
    ASSERT_TRUE(QRExportFilterLibrary);
    TQRExportFilterLibraryEntry* entry = QRSaveFilterFor(QStringLiteral("HTML"), QRExportFilterLibrary);
    ASSERT_TRUE(entry) << "a preview save as .HTML finds the filter registered for HTM";
    EXPECT_EQ(entry->FExtension, QStringLiteral("HTM"));
    EXPECT_EQ(entry->FName, QStringLiteral("HTML document"));

    component->SetPictureDir(QStringLiteral("pics"));
    component->SetMultiPage(true);
    component->SetPageLinks(true);
    component->SetFirstLastLinks(true);
    component->SetFinalPage(9);
    component->SetConcat(true);
    component->SetConcatCount(3);
    component->SetLinkFontSize(20);
    component->SetLinkFontName(QStringLiteral("Courier"));
    component->SetTextEncoding(UTF8Encoding);
    {
        TQRGHTMLDocumentFilter filter(QStringLiteral("x.htm"));
        EXPECT_EQ(filter.getPictureDir(), QString());
        EXPECT_FALSE(filter.getMultiPage() || filter.getPageLinks() || filter.getFirstLastLinks() || filter.getConcat());
        EXPECT_EQ(filter.getFinalPage(), 0);
        EXPECT_EQ(filter.getConcatCount(), 1);
        EXPECT_EQ(filter.getLinkFontHeight(), 12);
        EXPECT_EQ(filter.getLinkFontName(), QStringLiteral("Arial"));
        EXPECT_EQ(filter.getTextEncoding(), UTF8Encoding) << "the encoding is kept";
        // Goes the other way: a change made through the filter has to be seen by the component,
        // which holds no copy.
        filter.setMultiPage(true);
        EXPECT_TRUE(component->MultiPage()) << "one set of options for both";
    }
    component->SetTextEncoding(AnsiEncoding);
    component.reset();
    // The component's end takes its class out of the registry, so a save under this extension
    // finds no filter any more.
    EXPECT_EQ(QRSaveFilterFor(QStringLiteral("HTM"), QRExportFilterLibrary), nullptr);
    // The options stay as they are after both objects are gone, and multi-page was last set to
    // true, so later tests need this reset.
    QRHTMLFilterUnit::ResetOptions();
}

// A failed export must leave the folder as it was. It is made to fail at two points: while writing
// a picture, and while writing a page file.
TEST(HtmlFilter, AFileThatCannotBeWrittenEndsTheRunAndKeepsTheOlderFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.htm"));
    ASSERT_TRUE(testsupport::writeFile(file, "older export"));
    PicturesReport r(2);
    // The picture folder does not exist: writing the first picture fails.
    EXPECT_THROW(r.run(file, {false, false, 0, dir.filePath(QStringLiteral("missing"))}), Exception);
    EXPECT_EQ(readFile(file), QByteArray("older export"));
    // The listing holds every file in the folder, so temporary files under other names would show
    // up as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.htm")}) << "no half-written files";

    // A page file whose name is a folder: neither it nor its pictures are written.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("p1.html")));
    // With an empty picture folder the pictures would go beside the pages, so any left over from
    // this run would appear in the listing below.
    EXPECT_THROW(r.run(dir.filePath(QStringLiteral("p.htm")), {true, false, 0, QString()}), Exception);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.htm")});
}

// An empty file name sends the document to a memory stream. That stream uses the system's ANSI
// code page, here 932, and not the unit's encoding.
TEST(HtmlFilter, WithoutAFileNameTheDocumentStaysInMemoryInTheAnsiCodePage)
{
    // UTF-8 is set to show that it has no effect on a document kept in memory.
    QRHTMLFilterUnit::TextEncoding = UTF8Encoding;
    TQRGHTMLDocumentFilter filter{QString()};
    filter.Start(2100, 2970, &exporttest::ReportFont());
    filter.EndPage();
    filter.NewPage();
    filter.TextOut(100, 100, &exporttest::ReportFont(), clWhite, taLeftJustify, u(u"請求書 €"));
    filter.EndPage();
    filter.Finish();
    // Put back before the first ASSERT, which would end the test at once if it failed.
    QRHTMLFilterUnit::TextEncoding = AnsiEncoding;
    ASSERT_TRUE(filter.MemoryStream());
    // The stream belongs to the filter and its data has no terminating null, so the bytes are
    // copied by their size.
    const QByteArray bytes(static_cast<const char*>(filter.MemoryStream()->Memory()),
                           static_cast<int>(filter.MemoryStream()->Size()));
    const QString text = AnsiToUnicode(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("charset=Shift_JIS")));
    // The Japanese text is written directly as code page 932 has it, the space becomes &nbsp;, and
    // the euro sign U+20AC turns into the decimal reference 8364.
    EXPECT_TRUE(text.contains(u(u"\r\n請求書&nbsp;&#8364;\r\n"))) << "the euro sign is not in code page 932";
}
