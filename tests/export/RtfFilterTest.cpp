// The rich-text filter driven by hand-made runs: line slots, tab stops, escapes, colours, page
// breaks, a document that replaces an older one only when whole, and what a word processor
// reads of it.
#include "ExportRun.h"

#include "tests/common/SmallDisk.h"

#include "tests/report/FakePrinters.h"

#include "report/export/text/QRRTFExportFilter.h"

#include "report/core/RororAvu.h"

#include "platform/gui/Forms.h"

#include "platform/graphics/RtfReader.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <cerrno>

using exporttest::Page;

namespace {

// Latin-1 maps each byte to one character, which is enough because the filter writes other
// characters as ASCII escapes. A file ending in CR LF yields a last, empty entry.
QStringList lines(const QString& path)
{
    return QString::fromLatin1(testsupport::readFile(path)).split(QStringLiteral("\r\n"));
}

} // namespace

TEST(RtfFilter, TextsEscapeToAsciiUnicodeWords)
{
    const struct {
        const char16_t* text;
        const char* rtf;
    } cases[] = {
        {u"a\\b{c}", "a\\\\b\\{c\\}"},
        {u"ソ表", "\\u12477?\\u-30616?"},     // trail byte 0x5C in the code page
        {u"￥1,234", "\\u-27?1,234"},
        {u"𠀋", "\\u-10176?\\u-9205?"},        // outside the basic plane: two surrogates
    };
    for (const auto& c : cases)
        EXPECT_EQ(QRRTFEscape(QString::fromUtf16(c.text)), QString::fromLatin1(c.rtf));
}

TEST(RtfFilter, PageLinesTabStopsColoursAndBreaks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    TQRRTFExportFilter rtf(path);
    // No report is set as owner here, and the head expected below has margins of 720 twips and no
    // paper size. The 2100 x 2970 page is in tenths of a millimetre.
    rtf.Start(2100, 2970, &exporttest::ReportFont());
    TFont red;
    red.SetName(QStringLiteral("IPAGothic"));
    red.SetSize(12);
    red.SetColor(clRed);
    red.SetStyle(TFontStyles() << fsBold);
    // An EndPage before any NewPage, the order in which the other runs here open their pages too.
    // It must write nothing: the first paragraph is expected directly after the head.
    rtf.EndPage();
    rtf.NewPage();
    // Sent first although it stands to the right, so the expected line also proves that runs are
    // ordered by position and not by arrival.
    rtf.TextOut(900, 300, &exporttest::ReportFont(), clWhite, taRightJustify, QStringLiteral("9,999"));
    // Half a unit lower, 0.05 mm, which still falls into the same line slot as the run above.
    rtf.TextOut(200, 300.5, &red, clWhite, taLeftJustify, QString::fromUtf16(u"合計{a}"));
    // Lies below the page's height of 2970, so the filter leaves it out.
    rtf.TextOut(200, 3000, &exporttest::ReportFont(), clWhite, taLeftJustify, QStringLiteral("dropped"));
    rtf.EndPage();
    rtf.NewPage();  // a page without text
    rtf.EndPage();
    rtf.NewPage();
    rtf.TextOut(200, 100, &exporttest::ReportFont(), clWhite, taCenter, QStringLiteral("p3"));
    rtf.EndPage();
    rtf.Finish();

    const QStringList l = lines(path);
    ASSERT_GE(l.size(), 10);
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720\\margl720\\margr720\\margt720\\margb720{\\fonttbl{\\f0")));
    EXPECT_TRUE(l[1].startsWith(QStringLiteral("{\\colortbl\\red0\\green0\\blue0;\\red128\\green0\\blue0;")));
    EXPECT_EQ(l[2], QStringLiteral("\\deflang1033"));
    // The index depends on the font table, so it is looked up and put into the expected line
    // instead of being written as a fixed number.
    const int gothic = QRRTFFontIndex(QStringLiteral("IPAGothic"));
    ASSERT_GE(gothic, 0) << "the test fonts are installed";
    EXPECT_GE(QRRTFFontIndex(QString::fromUtf16(u"ＭＳ 明朝")), 0);
    // Two runs in one slot: one paragraph, tab stops by position, the right-aligned one "\tqr".
    EXPECT_EQ(l[3], QStringLiteral("\\pard\\plain\\sb934\\tql\\tx434\\tqr\\tx4402"));
    const QString f = QString::number(gothic);
    // Sizes are in half points: the 12 point red font gives \fs24 and the report's font \fs20.
    // Bold and colour belong to the first run only, since \plain resets them before the second.
    // The two stops above are 3968 twips apart, which is the 70 mm between x = 200 and x = 900.
    EXPECT_EQ(l[4], QStringLiteral("{\\plain\\tab\\plain\\f%1\\fs24\\b\\cf9  \\u21512?\\u-30200?\\{a\\}"
                                   "\\tab\\plain\\f%1\\fs20 9,999{\\fs1\\par}}").arg(f));
    // The empty page still breaks before the third page's text.
    EXPECT_EQ(l[5], QStringLiteral("{\\page }"));
    // Three pages need two breaks, and the empty middle page adds no paragraph between them.
    EXPECT_EQ(l[6], QStringLiteral("{\\page }"));
    EXPECT_TRUE(l[7].contains(QStringLiteral("\\tqc"))) << l[7].toStdString();
    // The document closes right after the third page's text, with no break behind the last page.
    EXPECT_EQ(l[9], QStringLiteral("\\par }"));
    EXPECT_FALSE(testsupport::readFile(path).contains("dropped"));

    // A second reader finds the texts whole.
    QTextDocument doc;
    ReadRtf(testsupport::readFile(path), &doc);
    // Plain text holds no control words, so the braces can only be found here if their escapes
    // were read back as characters.
    const QString plain = doc.toPlainText();
    EXPECT_TRUE(plain.contains(QString::fromUtf16(u"合計{a}"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("9,999")));
}

TEST(RtfFilter, FailuresRaiseAndKeepTheOlderDocument)
{
    QTemporaryDir dir;
    // The directory does not exist, so the failure has to surface by the time Start returns,
    // before a run has sent its pages.
    EXPECT_THROW(TQRRTFExportFilter(dir.filePath(QStringLiteral("missing/doc.rtf"))).Start(2100, 2970, nullptr),
                 EInOutError);
    // Here the target name is itself a directory.
    EXPECT_THROW(TQRRTFExportFilter(dir.path()).Start(2100, 2970, nullptr), EInOutError);

    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    testsupport::writeFile(path, "older");
    {
        TQRRTFExportFilter rtf(path);
        // A run without pages still counts as finished and replaces the older file with a document
        // that has a head.
        exporttest::Run(rtf, {}, &exporttest::ReportFont());
    }
    EXPECT_TRUE(testsupport::readFile(path).startsWith("{\\rtf1"));
    testsupport::writeFile(path, "older");
    {
        TQRRTFExportFilter rtf(path);  // a run that never finishes leaves the file alone
        rtf.Start(2100, 2970, nullptr);
        // Pages are sent but Finish is not called, so the filter's destructor at the end of this
        // block must not put the partial document in place.
        exporttest::SendPages(rtf, {Page{{100, 100, QStringLiteral("x")}}});
    }
    EXPECT_EQ(testsupport::readFile(path), QByteArray("older"));
}

TEST(RtfFilter, AFullDiskRaisesAtTheEndAndKeepsTheOlderDocument)
{
    QTemporaryDir dir;
    testsupport::SmallDisk disk(dir.filePath(QStringLiteral("disk")));
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString path = disk.path(QStringLiteral("doc.rtf"));
    // Written before the disk is filled, while there is still room for it.
    ASSERT_TRUE(testsupport::writeFile(path, "older"));
    ASSERT_TRUE(disk.fill());
    TQRRTFExportFilter rtf(path);
    // A try block instead of EXPECT_THROW, because the message is examined too: it must contain
    // the system's own reason for ENOSPC.
    try {
        exporttest::Run(rtf, {Page{{100, 100, QStringLiteral("x")}}}, &exporttest::ReportFont());
        ADD_FAILURE() << "the document was reported written";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message.contains(testsupport::systemReason(ENOSPC))) << e.Message.toStdString();
    }
    EXPECT_EQ(testsupport::readFile(path), QByteArray("older"));
    // No temporary file may remain beside the two known ones. Hidden entries are listed because a
    // leftover could start with a dot, as .filler does. The filter is still alive at this point,
    // so the cleanup cannot be left to its destructor.
    EXPECT_EQ(QDir(disk.path(QString())).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral(".filler"), QStringLiteral("doc.rtf")}));
}

TEST(RtfFilter, ConcatenatedReportsShareOneHead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    TQRRTFExportFilter rtf(path);
    // Has to come before the first run: from here on the Finish of a single run does not produce
    // the file, and EndConcat writes the runs as one document.
    rtf.StartConcat();
    exporttest::Run(rtf, {Page{{100, 100, QStringLiteral("one")}}});
    exporttest::Run(rtf, {Page{{100, 100, QStringLiteral("two")}}});
    EXPECT_FALSE(QFile::exists(path));
    rtf.EndConcat();
    const QByteArray bytes = testsupport::readFile(path);
    EXPECT_EQ(bytes.count("{\\rtf1"), 1);
    // Two reports of one page each need exactly one break, the one between them.
    EXPECT_EQ(bytes.count("{\\page }"), 1);
    EXPECT_EQ(bytes.count(" one{"), 1);
    EXPECT_EQ(bytes.count(" two{"), 1);
    EXPECT_TRUE(bytes.endsWith("\\par }\r\n"));
}

// LibreOffice Writer reads every run whole: Japanese, braces, backslashes, a character outside
// the basic plane, the full-width yen sign before digits.
TEST(RtfFilter, WordProcessorReadsTheTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    // Each text covers its own risk: trail bytes equal to a backslash, RTF's syntax characters, a
    // surrogate pair, and a negative escape followed directly by digits that a reader could take
    // as part of the number.
    const QString texts[] = {QString::fromUtf16(u"御請求書 ソ表"), QStringLiteral("a\\b{c}"), QString::fromUtf16(u"𠀋野家"),
                             QString::fromUtf16(u"￥1,234")};
    {
        // The block ends the filter's life before the converter opens the file.
        TQRRTFExportFilter rtf(path);
        // The last two texts share a line, one from the left and one right-aligned, so the output
        // is searched for each text and not compared line by line.
        exporttest::Run(rtf, {Page{{100, 100, texts[0]}, {100, 200, texts[1]}}, Page{{100, 100, texts[2]}, {900, 100, texts[3], taRightJustify}}});
    }
    bool skipped = false;
    // The export options ask for UTF-8, which matches the decoding here.
    const QString text = QString::fromUtf8(exporttest::LibreOfficeConvert(path, QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("txt"), &skipped));
    if (skipped)
        GTEST_SKIP() << "LibreOffice Writer (libreoffice-writer-nogui) is not installed";
    for (const QString& t : texts)
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << " in " << text.toStdString();
}

namespace {

// What Writer made of a document, from the ODT's XML: the faces and colours the text runs use,
// the right tab stops (mm), each paragraph's text with whether a page break comes before it, and
// the page size (mm) with its orientation.
QJsonObject ReadOdtLayout(const QString& path)
{
    // An ODT is a zip archive: content.xml holds the paragraphs with their automatic styles,
    // styles.xml the page layout. The script first collects the styles that break before a page,
    // then looks up each paragraph's own style name among them. Lengths come with a unit and are
    // turned into mm rounded to one decimal, so 1in becomes 25.4. Only right tab stops are
    // gathered, from all styles together, and the first page layout found supplies the paper.
    return exporttest::PythonJson(
        QStringLiteral(
            "import json, re, sys, zipfile\n"
            "import xml.etree.ElementTree as ET\n"
            "N = {'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',\n"
            "     'fo': 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0',\n"
            "     'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',\n"
            "     'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0'}\n"
            "def a(ns, name): return '{%s}%s' % (N[ns], name)\n"
            "def mm(v):\n"
            "    n, unit = re.match(r'([-0-9.]+)([a-z]+)', v).groups()\n"
            "    return round(float(n) * {'mm': 1, 'cm': 10, 'in': 25.4, 'pt': 25.4 / 72}[unit], 1)\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "content = ET.fromstring(z.read('content.xml'))\n"
            "styles = ET.fromstring(z.read('styles.xml'))\n"
            "faces, colours, tabs, breaks = set(), set(), [], {}\n"
            "for s in content.iter(a('style', 'style')):\n"
            "    for t in s.iter(a('style', 'text-properties')):\n"
            "        for k in ('font-name', 'font-name-asian', 'font-name-complex'):\n"
            "            if t.get(a('style', k)): faces.add(t.get(a('style', k)))\n"
            "        if t.get(a('fo', 'color')): colours.add(t.get(a('fo', 'color')))\n"
            "    for t in s.iter(a('style', 'tab-stop')):\n"
            "        if t.get(a('style', 'type')) == 'right': tabs.append(mm(t.get(a('style', 'position'))))\n"
            "    for p in s.iter(a('style', 'paragraph-properties')):\n"
            "        if p.get(a('fo', 'break-before')) == 'page': breaks[s.get(a('style', 'name'))] = True\n"
            "paras = [[''.join(p.itertext()), breaks.get(p.get(a('text', 'style-name')), False)]\n"
            "         for p in content.iter(a('text', 'p'))]\n"
            "layout = styles.find('.//style:page-layout/style:page-layout-properties', N)\n"
            "print(json.dumps({'faces': sorted(faces), 'colours': sorted(colours), 'rightTabs': tabs,\n"
            "    'paragraphs': paras, 'page': [mm(layout.get(a('fo', 'page-width'))),\n"
            "    mm(layout.get(a('fo', 'page-height'))), layout.get(a('style', 'print-orientation'))]}))"),
        {path}).object();
}

} // namespace

// Writer lays the document out as written: the faces of the runs, a coloured run, a right tab
// stop, the page break between two pages, and the report's paper, portrait and landscape.
TEST(RtfFilter, WordProcessorKeepsTheLayout)
{
    ScopedFakePrinters none;
    TForm form{nullptr};
    TRororAvu* report = new TRororAvu(&form);
    report->Page()->SetPaperSize(TQRPaperSize::A4);
    QTemporaryDir dir;
    TFont latin;
    latin.SetName(QStringLiteral("DejaVu Serif"));
    latin.SetSize(10);
    latin.SetColor(clRed);
    QStringList paths;
    for (const TPrinterOrientation orientation : {poPortrait, poLandscape}) {
        report->Page()->SetOrientation(orientation);
        paths << dir.filePath(orientation == poPortrait ? QStringLiteral("portrait.rtf") : QStringLiteral("landscape.rtf"));
        TQRRTFExportFilter rtf(paths.back());
        // Must be set before Start, which takes the paper from the report. Start is given 2100 x
        // 2970 in both passes, yet the landscape document is expected to be 297 mm wide.
        rtf.FOwner = report;
        rtf.Start(2100, 2970, &exporttest::ReportFont());
        rtf.EndPage();
        rtf.NewPage();
        rtf.TextOut(200, 300, &exporttest::ReportFont(), clWhite, taLeftJustify, QString::fromUtf16(u"御請求書"));
        // Another face, colour and alignment on the same line as the Japanese text, so each can be
        // told apart in Writer's styles.
        rtf.TextOut(1500, 300, &latin, clWhite, taRightJustify, QStringLiteral("Total"));
        rtf.EndPage();
        rtf.NewPage();
        rtf.TextOut(200, 300, &exporttest::ReportFont(), clWhite, taLeftJustify, QStringLiteral("second"));
        rtf.EndPage();
        rtf.Finish();
    }
    bool skipped = false;
    // Both files go through one conversion. The results are matched by index below, so they have
    // to come back in the order of paths.
    const std::vector<QByteArray> odts = exporttest::LibreOfficeConvertAll(paths, QStringLiteral("odt"), QStringLiteral("odt"), &skipped);
    if (skipped)
        GTEST_SKIP() << "LibreOffice Writer (libreoffice-writer-nogui) is not installed";
    ASSERT_EQ(odts.size(), 2u);
    const QString pages[] = {QStringLiteral("210,297,portrait"), QStringLiteral("297,210,landscape")};
    for (size_t i = 0; i < odts.size(); ++i) {
        const QString odt = dir.filePath(QStringLiteral("doc%1.odt").arg(i));
        // ReadOdtLayout opens its document by path, so the converted bytes are stored first.
        ASSERT_TRUE(testsupport::writeFile(odt, odts[i]));
        const QJsonObject layout = ReadOdtLayout(odt);
        const QString dump = QString::fromUtf8(QJsonDocument(layout).toJson(QJsonDocument::Compact));
        SCOPED_TRACE(dump.toStdString());
        const QVariantList faces = layout[QStringLiteral("faces")].toArray().toVariantList();
        EXPECT_TRUE(faces.contains(QStringLiteral("IPAGothic")));
        EXPECT_TRUE(faces.contains(QStringLiteral("DejaVu Serif")));
        EXPECT_TRUE(layout[QStringLiteral("colours")].toArray().contains(QStringLiteral("#ff0000")));
        // The right-aligned run ends at 150 mm on the paper, 140 mm into the 10 mm margin.
        const QJsonArray tabs = layout[QStringLiteral("rightTabs")].toArray();
        // Exactly one: the left-aligned runs add no right stop, and the second page must not
        // repeat the first page's.
        ASSERT_EQ(tabs.size(), 1);
        EXPECT_NEAR(tabs[0].toDouble(), 140, 1);
        // Both runs of the first page share its line; the second page's line starts after a break.
        const QJsonArray paragraphs = layout[QStringLiteral("paragraphs")].toArray();
        // A lower bound only, as Writer may keep a further paragraph after the last text.
        ASSERT_GE(paragraphs.size(), 2);
        const QString first = paragraphs[0].toArray()[0].toString();
        // A tab is an element of its own in ODT and not text, so only the two ends of the joined
        // string are checked. Element 1 of each entry is the page break flag.
        EXPECT_TRUE(first.startsWith(QString::fromUtf16(u"御請求書")) && first.endsWith(QStringLiteral("Total")));
        EXPECT_FALSE(paragraphs[0].toArray()[1].toBool());
        EXPECT_EQ(paragraphs[1].toArray()[0].toString(), QStringLiteral("second"));
        EXPECT_TRUE(paragraphs[1].toArray()[1].toBool());
        const QJsonArray page = layout[QStringLiteral("page")].toArray();
        // The script's rounding makes an exact comparison possible: 210.0 is formatted as 210.
        EXPECT_EQ(QStringLiteral("%1,%2,%3").arg(page[0].toDouble()).arg(page[1].toDouble()).arg(page[2].toString()), pages[i]);
    }
}
