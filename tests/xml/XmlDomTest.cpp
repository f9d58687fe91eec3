// The XML object model over libxml2: declared defaults, children without layout whitespace,
// copies between documents, encodings, and parse failures as results.
#include "platform/xml/XmlDom.h"

#include "tests/common/TestSupport.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* const kDeclared =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE Doc [\n<!ELEMENT Doc (Item*)>\n<!ELEMENT Item (#PCDATA)>\n"
    "<!ATTLIST Item Cmp CDATA \"None\">\n<!ATTLIST Item LY CDATA \"0\">\n]>\n"
    "<Doc>\n  <Item LY=\"2\">a &amp; b</Item>\n  <Item/>\n</Doc>\n";

} // namespace

TEST(XmlDom, AttributesTakeTheirDeclaredDefaults)
{
    TXMLDocument doc;
    ASSERT_TRUE(doc.LoadXML(QString::fromLatin1(kDeclared))) << doc.ParseError().toStdString();
    const std::vector<TXMLNode> items = doc.GetElementsByTagName(QStringLiteral("Item"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Attribute(QStringLiteral("LY")), QStringLiteral("2"));
    EXPECT_EQ(items[1].Attribute(QStringLiteral("LY")), QStringLiteral("0"));
    EXPECT_EQ(items[1].Attribute(QStringLiteral("Cmp")), QStringLiteral("None"));
    UnicodeString value;
    EXPECT_FALSE(items[1].GetAttribute(QStringLiteral("Undeclared"), &value));
    EXPECT_EQ(items[0].Text(), QStringLiteral("a & b"));
    EXPECT_EQ(items[0].XML(), QStringLiteral("<Item LY=\"2\">a &amp; b</Item>"));
    // The layout's line breaks are no children; defaults stay out of the saved text.
    EXPECT_EQ(doc.DocumentElement().ChildNodes().size(), 2u);
    EXPECT_FALSE(doc.SaveToBytes().contains("Cmp="));
}

TEST(XmlDom, AttributesOfEveryNameAndTypeAreFoundAndSavedAsRead)
{
    // Short ASCII names, names too long for the short road, names beyond ASCII, and an attribute
    // its document declares an identifier, which is read like any other.
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE Doc [\n<!ELEMENT Doc (Item*)>\n<!ELEMENT Item (#PCDATA)>\n"
        "<!ATTLIST Item Key ID #IMPLIED>\n]>\n"
        "<Doc><Item Key=\"k1\" LY=\"1\" ThisAttributeNameIsLongerThanThirtyTwoLetters=\"long\" 品目=\"和\"><Item LY=\"3\"/></Item>"
        "<Item LY=\"2\"/></Doc>\n");
    TXMLDocument doc;
    ASSERT_TRUE(doc.LoadXML(text)) << doc.ParseError().toStdString();
    const TXMLNode first = doc.DocumentElement().FirstElement(QStringLiteral("Item"));
    const struct {
        const char16_t* name;
        const char16_t* value;
    } cases[] = {{u"LY", u"1"}, {u"Key", u"k1"}, {u"ThisAttributeNameIsLongerThanThirtyTwoLetters", u"long"}, {u"品目", u"和"}};
    for (const auto& c : cases)
        EXPECT_EQ(first.Attribute(QString::fromUtf16(c.name)), QString::fromUtf16(c.value)) << QString::fromUtf16(c.name).toStdString();
    // The first in document order is the outer item, the one inside it next.
    EXPECT_EQ(first.FirstElement(QStringLiteral("Item")).Attribute(QStringLiteral("LY")), QStringLiteral("3"));
    const QByteArray saved = doc.SaveToBytes();
    TXMLDocument again;
    ASSERT_TRUE(again.LoadFromBytes(saved));
    EXPECT_EQ(again.SaveToBytes(), saved);
    EXPECT_TRUE(saved.contains("Key=\"k1\""));
}

TEST(XmlDom, CopiesElementsIntoAnotherDocument)
{
    TXMLDocument target, source;
    ASSERT_TRUE(target.LoadXML(QString::fromLatin1(kDeclared)));
    ASSERT_TRUE(source.LoadXML(QStringLiteral("<P><Item LY=\"1\"><b>x</b></Item></P>")));
    const TXMLNode copy = target.AppendCopy(target.DocumentElement(), source.DocumentElement().ChildNodes().front());
    source.Clear();  // the copy owns its own nodes
    ASSERT_TRUE(copy.Assigned());
    EXPECT_EQ(copy.Text(), QStringLiteral("x"));
    // The target's declarations supply the copy's defaults.
    EXPECT_EQ(copy.Attribute(QStringLiteral("Cmp")), QStringLiteral("None"));
    EXPECT_EQ(target.GetElementsByTagName(QStringLiteral("Item")).size(), 3u);
}

TEST(XmlDom, ReadsTheEncodingTheDeclarationNames)
{
    // "請求" in code page 932.
    const QByteArray bytes("<?xml version=\"1.0\" encoding=\"Windows-31J\"?><a>\x90\xBF\x8B\x81</a>");
    TXMLDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes(bytes)) << doc.ParseError().toStdString();
    EXPECT_EQ(doc.DocumentElement().Text(), QString::fromUtf16(u"請求"));
    // Text already decoded ignores the declaration.
    ASSERT_TRUE(doc.LoadXML(QString::fromUtf16(u"<?xml version=\"1.0\" encoding=\"Windows-31J\"?><a>請求</a>")));
    EXPECT_EQ(doc.DocumentElement().Text(), QString::fromUtf16(u"請求"));
    // An encoding not known, and bytes that are no text of the one named, are refused.
    EXPECT_FALSE(doc.LoadFromBytes("<?xml version=\"1.0\" encoding=\"x-none\"?><a/>"));
    EXPECT_EQ(doc.ParseError(), QStringLiteral("the document's encoding, x-none, is not known"));
    EXPECT_FALSE(doc.LoadFromBytes("<?xml version=\"1.0\" encoding=\"Windows-31J\"?><a>\x90</a>"));
    EXPECT_EQ(doc.ParseError(), QStringLiteral("the document is not valid Windows-31J text"));
    EXPECT_EQ(doc.DocumentElement().Text(), QString::fromUtf16(u"請求"));
}

TEST(XmlDom, ADocumentOverTenMegabytesLoadsFromTextAsFromBytes)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>");
    // Pictures are long runs of hex digits.
    const QString item = QStringLiteral("<i x=\"1\">\n%1\n</i>\n").arg(QString(100000, QLatin1Char('A')));
    while (text.size() < 11 * 1000 * 1000)
        text += item;
    text += QStringLiteral("</a>");
    TXMLDocument fromText;
    ASSERT_TRUE(fromText.LoadXML(text)) << fromText.ParseError().toStdString();
    TXMLDocument fromBytes;
    ASSERT_TRUE(fromBytes.LoadFromBytes(text.toUtf8())) << fromBytes.ParseError().toStdString();
    EXPECT_EQ(fromText.DocumentElement().ChildNodes().size(), fromBytes.DocumentElement().ChildNodes().size());
}

TEST(XmlDom, AFailedParseKeepsTheDocumentAndSaysWhy)
{
    TXMLDocument doc;
    ASSERT_TRUE(doc.LoadXML(QStringLiteral("<a>kept</a>")));
    const char* const broken[] = {
        "", "not xml", "<a><b></a>", "<a>",
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
    };
    for (const char* text : broken) {
        EXPECT_FALSE(doc.LoadXML(QString::fromLatin1(text))) << text;
        EXPECT_FALSE(doc.ParseError().isEmpty()) << text;
        EXPECT_EQ(doc.DocumentElement().Text(), QStringLiteral("kept")) << text;
    }
}

TEST(XmlDom, OneTextOverLibxmlsTenMegabyteLimitLoads)
{
    // A page's picture is one text, in lines of 2,048 hex digits; the writer makes it longer than
    // libxml2's own limit of 10 MB.
    const QByteArray picture = (QByteArray(2048, 'F') + "\r\n").repeated(12 * 1000 * 1000 / 2050);
    const QByteArray bytes = "<?xml version=\"1.0\"?><Page><Item Type=\"Image\">" + picture + "</Item></Page>";
    TXMLDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes(bytes)) << doc.ParseError().toStdString();
    // The parser reads each CR LF as one line feed.
    EXPECT_EQ(doc.DocumentElement().FirstElement(QStringLiteral("Item")).Text().size(), picture.size() - picture.count('\r'));
}

TEST(XmlDom, NestingIsReadToItsLimitAndRefusedBeyond)
{
    const auto nested = [](int depth) {
        QByteArray open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<e>";
            close += "</e>";
        }
        return open + "x" + close;
    };
    TXMLDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes(nested(kXMLMaxDepth))) << doc.ParseError().toStdString();
    EXPECT_EQ(doc.DocumentElement().Text(), QStringLiteral("x"));
    for (const int depth : {kXMLMaxDepth + 1, 100000}) {
        EXPECT_FALSE(doc.LoadFromBytes(nested(depth))) << depth;
        EXPECT_TRUE(doc.ParseError().contains(QStringLiteral("deeper than 256"))) << doc.ParseError().toStdString();
        EXPECT_EQ(doc.DocumentElement().Text(), QStringLiteral("x"));
    }
}

TEST(XmlDom, AFileOverTheSizeLimitIsRefusedUnread)
{
    // A sparse file: as large as the limit allows and one byte more, without using the disk.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.qrx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.write("<a>") == 3 && file.resize(kXMLMaxDocumentBytes + 1));
    file.close();
    TXMLDocument doc;
    ASSERT_TRUE(doc.LoadXML(QStringLiteral("<a>kept</a>")));
    const testsupport::ReadCount read = testsupport::readBy([&] { EXPECT_FALSE(doc.LoadFromFile(path)); });
    ASSERT_GE(read.calls, 0) << "the kernel counts no reads of this process";
    EXPECT_EQ(read.calls, 0);
    EXPECT_EQ(doc.ParseError(), QStringLiteral("the document is larger than 64 MB, the most the program reads"));
    EXPECT_EQ(doc.DocumentElement().Text(), QStringLiteral("kept"));
}

namespace {

// The document in the encoding as a file holds it: the Unicode ones with their byte-order mark,
// the others after a declaration naming them, in ASCII but for EBCDIC.
QByteArray documentIn(const char* encoding, const QString& body)
{
    const QByteArray name(encoding);
    if (name.startsWith("UTF-16") || name == "UTF-8")
        return QStringEncoder(encoding, QStringEncoder::Flag::WriteBom)(QStringLiteral("<?xml version=\"1.0\"?>") + body);
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(encoding));
    if (name == "IBM037")
        return testsupport::encodedIn(declaration + body, encoding);
    return declaration.toLatin1() + testsupport::encodedIn(body, encoding);
}

} // namespace

// An element of more attributes than any element of the format has, given in its tag or by the
// declarations of the document type, is refused before libxml2 parses it (a hundred thousand
// took minutes there), in every encoding the writer writes: the limit is counted on the text as
// libxml2 parses it, after decoding (UTF-7 may write the markup of a tag in base64). The same
// count in comments, declarations, character data and quoted values is no attribute. EBCDIC,
// which the program never writes, is not read.
TEST(XmlDom, AnElementOfTooManyAttributesIsRefusedUnparsed)
{
    auto element = [](int attributes) {
        QString text = QStringLiteral("<Item");
        for (int i = 0; i < attributes; ++i)
            text += QStringLiteral(" a%1=\"=\"").arg(i);
        return text + QStringLiteral(">x</Item>");
    };
    // Declarations of the document type: each definition adds one attribute to the element.
    auto declared = [](int attributes, const QString& definition) {
        QString text = QStringLiteral("<!DOCTYPE Page [<!ELEMENT Page (Item*)>");
        for (int i = 0; i < attributes; ++i)
            text += QStringLiteral("<!ATTLIST Item d%1 %2>").arg(i).arg(definition);
        return text + QStringLiteral("]>");
    };
    // One declared attribute, and no attribute in the comment, instruction and literal.
    const QString noise = QStringLiteral("<!DOCTYPE Page [<!ELEMENT Page (Item*)><!ATTLIST Item Type CDATA \"a=b\">"
                                         "<!-- [ '=' --><?pi \" a=b c=d?>]><?pi a=b c=d?>");
    const QString many = QString(40, u'=');
    const QString within = noise + QStringLiteral("<Page><!--") + many + QStringLiteral("--><![CDATA[") + many +
                           QStringLiteral("]]>") + element(kXMLMaxAttributes - 1) + QStringLiteral("<Item t='") + many +
                           QStringLiteral("'/>") + many + QStringLiteral("</Page>");
    const QString tooMany = QStringLiteral("an element of the document has more than 32 attributes");
    const QString declaredTooMany = QStringLiteral("the document type declares more than 32 attributes for an element");
    const struct {
        const char* what;
        QString body;
        QString error;
    } refused[] = {
        {"given", noise + QStringLiteral("<Page>") + element(kXMLMaxAttributes + 1) + QStringLiteral("</Page>"), tooMany},
        {"given with the declared one", noise + QStringLiteral("<Page>") + element(kXMLMaxAttributes) + QStringLiteral("</Page>"), tooMany},
        {"a hundred thousand given", QStringLiteral("<Page>") + element(100000) + QStringLiteral("</Page>"), tooMany},
        {"declared with defaults", declared(kXMLMaxAttributes + 1, QStringLiteral("CDATA \"1\"")) + QStringLiteral("<Page><Item/></Page>"), declaredTooMany},
        {"declared identifiers", declared(kXMLMaxAttributes + 1, QStringLiteral("ID #IMPLIED")) + QStringLiteral("<Page/>"), declaredTooMany},
        {"declared in one list", QStringLiteral("<!DOCTYPE Page [<!ATTLIST Item") + QStringLiteral(" a CDATA #REQUIRED").repeated(kXMLMaxAttributes + 1) + QStringLiteral(">]><Page/>"), declaredTooMany},
    };
    for (const char* encoding : {"UTF-8", "UTF-16LE", "UTF-16BE", "UTF-7", "Windows-31J", "windows-1252"}) {
        SCOPED_TRACE(encoding);
        TXMLDocument doc;
        ASSERT_TRUE(doc.LoadFromBytes(documentIn(encoding, within))) << doc.ParseError().toStdString();
        ASSERT_EQ(doc.DocumentElement().ElementsByTagName(QStringLiteral("Item")).size(), 2u);
        for (const auto& c : refused) {
            EXPECT_FALSE(doc.LoadFromBytes(documentIn(encoding, c.body))) << c.what;
            EXPECT_EQ(doc.ParseError(), c.error) << c.what;
            EXPECT_EQ(doc.DocumentElement().ElementsByTagName(QStringLiteral("Item")).size(), 2u) << "the tree kept";
        }
    }
    TXMLDocument doc;
    for (const auto& c : refused) {
        EXPECT_FALSE(doc.LoadXML(c.body)) << c.what;
        EXPECT_EQ(doc.ParseError(), c.error) << c.what;
    }
    EXPECT_FALSE(doc.LoadFromBytes(documentIn("IBM037", within)));
    EXPECT_EQ(doc.ParseError(), QStringLiteral("the document is in an encoding the program does not read"));
}
