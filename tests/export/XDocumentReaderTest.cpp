// The XML report document reader: written documents read back, the header's edge cases,
// search, and broken or hostile input that must leave the document as it was.
#include "XDocumentSupport.h"

#include "report/export/xdoc/QRXDocument.h"

#include "report/controls/QRLabel.h"
#include "report/controls/QRShape.h"
#include "report/core/RororAvu.h"

#include "platform/gui/Forms.h"

#include <QTemporaryDir>

using namespace xdoctest;

namespace {

// Two pages written by the filter: three texts and a shape on the first, one text on the second.
QString writeTwoPages(const QString& file)
{
    // The orientation goes into the header as its own value. RunPages still starts the filter at
    // 2100 by 2970, so the test below expects Landscape together with a page 210 wide and 297
    // high.
    TQRXDocumentFilter filter(file);
    filter.Orientation = QStringLiteral("Landscape");
    // RunPages runs each lambda between NewPage and EndPage. The order of the calls is therefore
    // the order of the items, and the test relies on it when it reads the text index by position.
    RunPages(filter, {[](TQRXDocumentFilter& f) {
                          SendText(f, 100, 100, QStringLiteral("Invoice xABCx"), &BaseFont());
                          SendText(f, 100, 200, QString::fromUtf16(u"御請求書"), &BaseFont());
                          SendText(f, 100, 300, QStringLiteral("abc and abc"), &BaseFont());
                          TQRShape shape(nullptr);
                          f.AcceptGraphic(10, 10, &shape);
                      },
                      [](TQRXDocumentFilter& f) { SendText(f, 150, 250, QStringLiteral("second"), &BaseFont()); }});
    return file;
}

} // namespace

// The file goes through the writer and back through the reader, so a change to either side that
// the other does not follow shows up here. The checks run from the header over the page nodes to
// the text index and the search.
TEST(XDocumentReader, WrittenDocumentsReadBackPageForPage)
{
    QTemporaryDir dir;
    const QString file = writeTwoPages(dir.filePath(QStringLiteral("two.qrx")));
    TQRXDocument doc(nullptr);
    ASSERT_TRUE(doc.LoadFromFile(file));
    EXPECT_EQ(doc.CurrentFile, file);
    EXPECT_TRUE(doc.FDocumentLoaded);
    // RunPages gives the size in tenths of a millimetre, and 2100 comes back as 210.0 mm.
    EXPECT_DOUBLE_EQ(double(doc.FPagewidth), 210.0);
    EXPECT_DOUBLE_EQ(double(doc.FPageheight), 297.0);
    EXPECT_EQ(doc.FPapername, QStringLiteral("A4"));
    EXPECT_EQ(doc.FOrientation, poLandscape);
    EXPECT_EQ(doc.FPagecount, 2);
    EXPECT_EQ(doc.LastPage, 2);
    // Pages are counted from zero. The first holds three texts and a shape, the second one text,
    // and index 2 lies past the end and gives an unassigned node instead of failing.
    EXPECT_EQ(doc.GetPage(0).ChildNodes().size(), 4u);
    EXPECT_EQ(doc.GetPage(1).ChildNodes().size(), 1u);
    EXPECT_FALSE(doc.GetPage(2).Assigned());
    // The index is built from the loaded pages and takes in texts alone: five items in the file
    // give four entries, as the shape is left out. It runs on across pages, so entry 3 is the text
    // of the second page.
    doc.MakeTextIndex();
    ASSERT_EQ(doc.FTextindex.size(), 4u);
    EXPECT_EQ(doc.FTextindex[1]->cText, QString::fromUtf16(u"御請求書"));
    EXPECT_EQ(doc.FTextindex[3]->DBRecord, 1);
    EXPECT_EQ(doc.FTextindex[3]->xpos, 57);  // 15 mm at 96 pixels per inch
    // 250 tenths are 25 mm, and 25 * 96 / 25.4 = 94.49 is rounded down to 94, whereas the 56.69 of
    // xpos is rounded up to 57.
    EXPECT_EQ(doc.FTextindex[3]->ypos, 94);

    // Search: once per matching text, case as asked.
    struct Case {
        const char* text;
        bool matchCase;
        int hits;
    };
    // "abc" without case finds "Invoice xABCx" and "abc and abc", which makes 2 although the
    // second text holds the word twice. With case, each spelling matches one text.
    const Case cases[] = {{"abc", false, 2}, {"abc", true, 1}, {"ABC", true, 1}, {"zzz", false, 0}, {"SECOND", false, 1}};
    for (const Case& c : cases) {
        TStringList results;
        doc.FindText(QLatin1String(c.text), c.matchCase, &results);
        EXPECT_EQ(results.Count(), c.hits) << c.text << c.matchCase;
    }
    TStringList found;
    doc.FindText(QStringLiteral("second"), false, &found);
    ASSERT_EQ(found.Count(), 1);
    // The result list carries the found TPageItem as the object of its line. The cast is
    // unchecked, so the count has to be asserted first.
    EXPECT_EQ(static_cast<TPageItem*>(found.GetObject(0))->DBRecord, 1);
}

// Each row loads a document that differs in its header alone. Width and height must be present and
// readable as numbers, the paper name may be absent, and the orientation is judged by its text.
TEST(XDocumentReader, HeaderEdgeCases)
{
    struct Case {
        const char* name;
        QString header;
        bool declarations;
        bool loads;
        const char* paper;
        TPrinterOrientation orientation;
        double width;
    };
    // The first argument becomes the attributes of the header element, the second its content, so
    // an empty second argument gives a header without an Orientation element.
    const auto header = [](const char* attributes, const char* orientation) {
        return QStringLiteral("<Header %1>%2</Header>").arg(QLatin1String(attributes), QLatin1String(orientation));
    };
    // With declarations set, the prologue supplies defaults for absent attributes, which is why an
    // empty header loads as A4 in one row while a lone absent width fails in another. No
    // orientation, or Portrait in any of the tested cases, means portrait; other text such as
    // "sideways" counts as landscape.
    const Case cases[] = {
        {"complete", header("Pagewidth=\"148.00\" Pageheight=\"210.00\" PaperName=\"A5\"", ""), false, true, "A5", poPortrait, 148},
        {"no width", header("Pageheight=\"210.00\"", ""), false, false, "", poPortrait, 0},
        {"no height", header("Pagewidth=\"210.00\"", ""), false, false, "", poPortrait, 0},
        {"width not a number", header("Pagewidth=\"wide\" Pageheight=\"1\"", ""), false, false, "", poPortrait, 0},
        {"no paper name", header("Pagewidth=\"210\" Pageheight=\"297\"", ""), false, true, "Unknown", poPortrait, 210},
        {"declared defaults", header("", ""), true, true, "A4", poPortrait, 210},
        {"decimal comma", header("Pagewidth=\"12,50\" Pageheight=\"1\"", ""), false, true, "Unknown", poPortrait, 12.5},
        {"Portrait", header("Pagewidth=\"1\" Pageheight=\"1\"", "<Orientation>Portrait</Orientation>"), false, true, "Unknown", poPortrait, 1},
        {"PORTRAIT", header("Pagewidth=\"1\" Pageheight=\"1\"", "<Orientation>PORTRAIT</Orientation>"), false, true, "Unknown", poPortrait, 1},
        {"Landscape", header("Pagewidth=\"1\" Pageheight=\"1\"", "<Orientation>Landscape</Orientation>"), false, true, "Unknown", poLandscape, 1},
        {"other text", header("Pagewidth=\"1\" Pageheight=\"1\"", "<Orientation>sideways</Orientation>"), false, true, "Unknown", poLandscape, 1},
    };
    for (const Case& c : cases) {
        TQRXDocument doc(nullptr);
        EXPECT_EQ(doc.LoadQXDString(DocText(QString(), c.declarations, c.header)), c.loads) << c.name;
        EXPECT_EQ(doc.FDocumentLoaded, c.loads) << c.name;
        // A refused header leaves nothing to compare; the paper, orientation and width in those
        // rows are fillers.
        if (!c.loads)
            continue;
        EXPECT_EQ(doc.FPapername, QLatin1String(c.paper)) << c.name;
        EXPECT_EQ(doc.FOrientation, c.orientation) << c.name;
        EXPECT_DOUBLE_EQ(double(doc.FPagewidth), c.width) << c.name;
    }
}

// Every text is tried twice: on an empty document, which must stay unloaded, and on one that
// already holds a page, which must keep it. Loading therefore has to succeed completely before it
// replaces any state.
TEST(XDocumentReader, BrokenOrHostileInputLeavesTheDocumentAsItWas)
{
    QTemporaryDir dir;
    // A local file an external entity names: its text must never reach the document.
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    testsupport::writeFile(secret, "SECRET-CONTENT");
    // 5000 nested elements that are left open, to show that the reader refuses such depth with a
    // plain false and does not exhaust the stack.
    QString deep;
    for (int i = 0; i < 5000; ++i)
        deep += QStringLiteral("<Page>");
    // Each entity repeats the one before ten times: a is 10 characters, b 100, and so on to f with
    // 1,000,000. The title names f four times, so a few hundred bytes would grow to 4,000,000
    // characters.
    const QString lol = QStringLiteral(
        "<!DOCTYPE QXDocument [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
        "<QXDocument><Header Pagewidth=\"1\" Pageheight=\"1\"><Title>&f;&f;&f;&f;</Title></Header></QXDocument>");
    struct Case {
        const char* name;
        QString text;
    };
    // The external entity row has a complete header and is well formed, so the entity alone is the
    // reason for the refusal. The row without a header is proper XML too and fails on the format's
    // own rule.
    const Case cases[] = {
        {"not XML", QStringLiteral("this is not a document")},
        {"truncated", DocText(QStringLiteral("<Page Number=\"1\"><Item Type=\"Text\">x</Item>")).left(900)},
        {"no header", QStringLiteral("<QXDocument><Page Number=\"1\"/></QXDocument>")},
        {"external entity", QStringLiteral("<!DOCTYPE QXDocument [<!ENTITY x SYSTEM \"file://%1\">]>"
                                           "<QXDocument><Header Pagewidth=\"1\" Pageheight=\"1\"><Title>&x;</Title></Header></QXDocument>")
                                .arg(secret)},
        {"external DTD", QStringLiteral("<!DOCTYPE QXDocument SYSTEM \"file://%1\"><QXDocument/>").arg(secret)},
        {"deep nesting", QStringLiteral("<QXDocument><Header Pagewidth=\"1\" Pageheight=\"1\"/>") + deep},
        {"entity expansion", lol},
    };
    for (const Case& c : cases) {
        TQRXDocument fresh(nullptr);
        EXPECT_FALSE(fresh.LoadQXDString(c.text)) << c.name;
        EXPECT_FALSE(fresh.FDocumentLoaded) << c.name;
        // The whole DOM is written out and searched, so text from the local file would be noticed
        // wherever it had been placed.
        EXPECT_FALSE(fresh.FDomDocument.SaveToBytes().contains("SECRET")) << c.name;

        // A loaded document stays loaded, with its pages, when a later load fails.
        TQRXDocument loaded(nullptr);
        const QString file = dir.filePath(QStringLiteral("bad.qrx"));
        // The same text now comes from a file, which also covers the path through LoadFromFile.
        testsupport::writeFile(file, c.text.toUtf8());
        ASSERT_TRUE(loaded.LoadQXDString(DocText(QStringLiteral("<Page Number=\"1\"></Page>"))));
        EXPECT_FALSE(loaded.LoadFromFile(file)) << c.name;
        // The good document came from a string and has no file name. A failed load must not leave
        // the name of the refused file behind.
        EXPECT_TRUE(loaded.CurrentFile.isEmpty());
        EXPECT_TRUE(loaded.FDocumentLoaded) << c.name;
        EXPECT_EQ(loaded.GetPageCount(), 1) << c.name;
    }
}

TEST(XDocumentReader, StreamAndFileRoundTripsLoseNothing)
{
    SKIP_WITHOUT_XMLLINT();
    QTemporaryDir dir;
    TQRXDocument doc(nullptr);
    // The text mixes kanji, letters outside code page 932, a character that takes two UTF-16
    // units, and the markup characters, so each kind of escaping is needed at least once.
    const QString text = QString::fromUtf16(u"請求 ñ € \U0001F600 <&>");
    ASSERT_TRUE(doc.LoadQXDString(DocText(QStringLiteral("<Page Number=\"1\"><Item Type=\"Text\" X=\"1,5\">\n") +
                                          text.toHtmlEscaped() + QStringLiteral("\n</Item></Page>"))));
    // The item was loaded with a line break before and after its text. The comparison with the
    // bare text below shows that these breaks do not count as content.
    TMemoryStream stream;
    doc.SaveToStream(&stream);
    const QByteArray bytes(static_cast<const char*>(stream.Memory()), int(stream.Size()));
    // The stream form carries no DOCTYPE, while the file saved further down has to pass xmllint
    // --valid and so needs its declarations.
    EXPECT_FALSE(bytes.contains("<!DOCTYPE"));
    EXPECT_TRUE(bytes.contains("&#241;"));  // ñ is not in code page 932
    TQRXDocument back(nullptr);
    ASSERT_TRUE(back.LoadFromStream(&stream));
    back.MakeTextIndex();
    ASSERT_EQ(back.FTextindex.size(), 1u);
    EXPECT_EQ(back.FTextindex[0]->cText, text);
    // 1.5 * 96 / 25.4 = 5.67 gives 6. Had reading stopped at the comma, 1 mm would give 4.
    EXPECT_EQ(back.FTextindex[0]->xpos, 6);  // "1,5" mm read with its comma

    const QString file = dir.filePath(QStringLiteral("saved.qrx"));
    ASSERT_TRUE(doc.SaveToFile(file));
    QByteArray out;
    EXPECT_EQ(Xmllint({QStringLiteral("--valid"), QStringLiteral("--noout"), file}, &out), 0) << out.toStdString();
    TQRXDocument reread(nullptr);
    ASSERT_TRUE(reread.LoadFromFile(file));
    // The item was given Type and X and nothing else, so the value None comes from the declared
    // default.
    EXPECT_EQ(reread.GetPage(0).ChildNodes().front().Attribute(QStringLiteral("Cmp")), QStringLiteral("None"));
}

// The document keeps a plain pointer to a report it does not own. It has to drop that pointer when
// the report is destroyed, or later calls would reach freed memory.
TEST(XDocumentReader, AReportFreedBeforeItsDocumentIsForgotten)
{
    TForm form{nullptr};
    // The form is the owner, yet the report is deleted by hand before it, so the document outlives
    // the report.
    auto* report = new TRororAvu(&form);
    TQRXDocument document(nullptr);
    document.SetRororavu(report);
    ASSERT_EQ(document.Rororavu(), report);
    delete report;
    EXPECT_EQ(document.Rororavu(), nullptr);
}
