#include "XmlDom.h"

#include "platform/rtl/FileReplacement.h"
#include "platform/rtl/StartHeap.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/tree.h>

#include <limits>
#include <utility>

namespace {

// No document may reach outside itself: every external entity, DTD or stylesheet load fails.
xmlParserInputPtr refuseExternal(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

void initialiseOnce()
{
    static const bool done = [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternal);
        return true;
    }();
    (void)done;
}

// Set by the entity hooks of the parse running on this thread; the parser context's own user
// pointer is cleared when a read resets the context, so it cannot carry this.
thread_local bool entityDeclared = false;

void refuseEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    entityDeclared = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void refuseUnparsedEntityDecl(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*)
{
    entityDeclared = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

// Set when the parse running on this thread met an element nested deeper than kXMLMaxDepth.
thread_local bool nestedTooDeep = false;

// Without libxml2's depth limit (lifted with its size limits) the tree's own walks would recurse
// without end: the depth is checked here, before the element joins the tree.
void startElementWithinDepth(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* URI,
                             int nb_namespaces, const xmlChar** namespaces, int nb_attributes, int nb_defaulted,
                             const xmlChar** attributes)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (ctxt->nameNr >= kXMLMaxDepth) {
        nestedTooDeep = true;
        xmlStopParser(ctxt);
        return;
    }
    xmlSAX2StartElementNs(ctx, localname, prefix, URI, nb_namespaces, namespaces, nb_attributes, nb_defaulted,
                          attributes);
}

// No attribute of the program's documents is an identifier, and none is looked up as one: the
// parser is told not to ask the declarations of each attribute whether it is (a tenth of the
// parse of a report document). The flag is set here because reading a document resets it.
void startDocumentWithoutIds(void* ctx)
{
    xmlSAX2StartDocument(ctx);
    static_cast<xmlParserCtxtPtr>(ctx)->loadsubset |= XML_SKIP_IDS;
}

// The characters of a document as its markup sees them: bytes, or the code units of UTF-16 (told
// by the byte-order mark or by the first "<"). Only characters below 0x80 matter to the scan
// below, and neither the multi-byte encodings' trail bytes nor UTF-16's units below 0x80 stand
// for anything but themselves.
class MarkupCursor {
public:
    explicit MarkupCursor(const QByteArray& bytes) : data_(reinterpret_cast<const unsigned char*>(bytes.constData())), size_(size_t(bytes.size()))
    {
        if (size_ >= 2 && ((data_[0] == 0xFF && data_[1] == 0xFE) || (data_[0] == '<' && data_[1] == 0))) {
            unit_ = 2;
        } else if (size_ >= 2 && ((data_[0] == 0xFE && data_[1] == 0xFF) || (data_[0] == 0 && data_[1] == '<'))) {
            unit_ = 2;
            bigEndian_ = true;
        }
    }
    bool atEnd() const { return at_ + unit_ > size_; }
    // The character here (0x80 for anything that is not ASCII), then one further.
    unsigned next()
    {
        const unsigned c = peek(0);
        at_ += unit_;
        return c;
    }
    // The character `ahead` characters on, 0 past the end.
    unsigned peek(size_t ahead) const
    {
        const size_t at = at_ + ahead * unit_;
        if (at + unit_ > size_)
            return 0;
        unsigned c = data_[at];
        if (unit_ == 2)
            c = bigEndian_ ? unsigned(data_[at] << 8 | data_[at + 1]) : unsigned(data_[at + 1] << 8 | data_[at]);
        return c < 0x80 ? c : 0x80;
    }
    // True when the next characters are `text`, which are then passed.
    bool take(const char* text)
    {
        size_t n = 0;
        for (; text[n]; ++n)
            if (peek(n) != static_cast<unsigned char>(text[n]))
                return false;
        at_ += n * unit_;
        return true;
    }
    // Passes everything up to and including `text`.
    void skipPast(const char* text)
    {
        while (!atEnd() && !take(text))
            next();
    }
    // Passes a quoted value whose opening quote was just passed.
    void skipQuoted(unsigned quote)
    {
        while (!atEnd() && next() != quote) {
        }
    }

private:
    const unsigned char* data_;
    size_t size_;
    size_t at_ = 0;
    size_t unit_ = 1;
    bool bigEndian_ = false;
};

// True when no start tag of the document holds more than kXMLMaxAttributes attributes, counted
// by their "=" outside quoted values. libxml2 checks each attribute of a tag against all the
// earlier ones, so a tag of a hundred thousand attributes took minutes: such a document is
// refused by this one linear pass before it is parsed. Comments, processing instructions,
// character data and the document type with its declarations are passed over.
bool attributesWithinLimit(const QByteArray& bytes)
{
    MarkupCursor in(bytes);
    while (!in.atEnd()) {
        if (in.next() != '<')
            continue;
        if (in.take("!--")) {
            in.skipPast("-->");
        } else if (in.take("![CDATA[")) {
            in.skipPast("]]>");
        } else if (in.take("?")) {
            in.skipPast("?>");
        } else if (in.take("!")) {
            // A declaration; the document type's internal subset nests more of them in brackets.
            int depth = 0;
            while (!in.atEnd()) {
                if (in.take("<!--")) {
                    in.skipPast("-->");
                    continue;
                }
                const unsigned c = in.next();
                if (c == '"' || c == '\'')
                    in.skipQuoted(c);
                else if (c == '[')
                    ++depth;
                else if (c == ']')
                    --depth;
                else if (c == '>' && depth <= 0)
                    break;
            }
        } else {
            // A start or end tag.
            int attributes = 0;
            while (!in.atEnd()) {
                const unsigned c = in.next();
                if (c == '"' || c == '\'')
                    in.skipQuoted(c);
                else if (c == '=' && ++attributes > kXMLMaxAttributes)
                    return false;
                else if (c == '>')
                    break;
            }
        }
    }
    return true;
}

QByteArray utf8(const UnicodeString& s)
{
    return s.toUtf8();
}

// A name as libxml2 takes it: the short ASCII names of a document's attributes are copied onto
// the stack, since reading an item's attributes asks for several of them each time.
class XmlName {
public:
    explicit XmlName(const UnicodeString& name)
    {
        const qsizetype n = name.size();
        bool ascii = n < qsizetype(sizeof(shortName_));
        for (qsizetype i = 0; ascii && i < n; ++i) {
            const char16_t c = name[i].unicode();
            ascii = c != 0 && c < 0x80;
            shortName_[i] = xmlChar(c);
        }
        if (ascii) {
            shortName_[n] = 0;
            name_ = shortName_;
        } else {
            longName_ = utf8(name);
            name_ = reinterpret_cast<const xmlChar*>(longName_.constData());
        }
    }
    XmlName(const XmlName&) = delete;
    XmlName& operator=(const XmlName&) = delete;
    const xmlChar* get() const { return name_; }

private:
    xmlChar shortName_[32];
    QByteArray longName_;
    const xmlChar* name_ = nullptr;
};

const xmlChar* xc(const QByteArray& bytes)
{
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

UnicodeString takeString(xmlChar* value)
{
    if (!value)
        return {};
    UnicodeString result = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return result;
}

void collectElements(xmlNodePtr node, const xmlChar* name, std::vector<TXMLNode>* out)
{
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(child->name, name))
            out->push_back(TXMLNode(child));
        collectElements(child, name, out);
    }
}

// The first descendant element of that name in document order, without walking the rest: a
// report document's header is found before its thousands of items.
xmlNodePtr firstElement(xmlNodePtr node, const xmlChar* name)
{
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(child->name, name))
            return child;
        if (xmlNodePtr below = firstElement(child, name))
            return below;
    }
    return nullptr;
}

} // namespace

UnicodeString XMLDocumentTooLarge()
{
    return QStringLiteral("the document is larger than %1 MB, the most the program reads").arg(kXMLMaxDocumentBytes >> 20);
}

bool TXMLNode::IsElement() const
{
    return node_ && node_->type == XML_ELEMENT_NODE;
}

UnicodeString TXMLNode::NodeName() const
{
    return IsElement() ? QString::fromUtf8(reinterpret_cast<const char*>(node_->name)) : UnicodeString();
}

bool TXMLNode::GetAttribute(const UnicodeString& name, UnicodeString* value) const
{
    if (!IsElement())
        return false;
    // xmlGetProp also answers the default an attribute declaration of the document gives.
    const XmlName key(name);
    xmlChar* raw = xmlGetProp(node_, key.get());
    if (!raw)
        return false;
    *value = takeString(raw);
    return true;
}

UnicodeString TXMLNode::Attribute(const UnicodeString& name) const
{
    UnicodeString value;
    GetAttribute(name, &value);
    return value;
}

UnicodeString TXMLNode::Text() const
{
    return node_ ? takeString(xmlNodeGetContent(node_)) : UnicodeString();
}

UnicodeString TXMLNode::XML() const
{
    if (!node_)
        return {};
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return {};
    xmlNodeDump(buffer, node_->doc, node_, 0, 0);
    UnicodeString result = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                                             xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return result;
}

std::vector<TXMLNode> TXMLNode::ChildNodes() const
{
    std::vector<TXMLNode> result;
    for (xmlNodePtr child = node_ ? node_->children : nullptr; child; child = child->next) {
        if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child))
            continue;
        result.push_back(TXMLNode(child));
    }
    return result;
}

std::vector<TXMLNode> TXMLNode::ElementsByTagName(const UnicodeString& name) const
{
    std::vector<TXMLNode> result;
    const QByteArray key = utf8(name);
    collectElements(node_, xc(key), &result);
    return result;
}

TXMLNode TXMLNode::FirstElement(const UnicodeString& name) const
{
    const QByteArray key = utf8(name);
    return TXMLNode(firstElement(node_, xc(key)));
}

TXMLDocument::TXMLDocument()
{
    initialiseOnce();
}

TXMLDocument::~TXMLDocument()
{
    Clear();
}

void TXMLDocument::Clear()
{
    if (doc_)
        xmlFreeDoc(doc_);
    doc_ = nullptr;
}

void TXMLDocument::Swap(TXMLDocument& other) noexcept
{
    std::swap(doc_, other.doc_);
    std::swap(error_, other.error_);
}

bool TXMLDocument::parse(const QByteArray& bytes, bool ignoreDeclaredEncoding)
{
    static_assert(kXMLMaxDocumentBytes <= std::numeric_limits<int>::max(), "libxml2 takes the size as an int");
    if (bytes.size() > kXMLMaxDocumentBytes) {
        error_ = XMLDocumentTooLarge();
        return false;
    }
    if (!attributesWithinLimit(bytes)) {
        error_ = QStringLiteral("an element of the document has more than %1 attributes").arg(kXMLMaxAttributes);
        return false;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        error_ = QStringLiteral("out of memory");
        return false;
    }
    ctxt->sax->entityDecl = refuseEntityDecl;
    ctxt->sax->unparsedEntityDecl = refuseUnparsedEntityDecl;
    ctxt->sax->startElementNs = startElementWithinDepth;
    ctxt->sax->startDocument = startDocumentWithoutIds;
    entityDeclared = false;
    nestedTooDeep = false;
    // XML_PARSE_HUGE lifts libxml2's 10 MB limit on one text (a page's picture is one); the
    // document's size and depth are bounded above instead, and entities are refused, so nothing
    // expands. No entity substitution, no DTD loading, no network.
    // Text already decoded is UTF-8 whatever its declaration says. That is told by ignoring the
    // declaration, not by naming UTF-8: a named encoding makes libxml2 convert the input piece by
    // piece, and then a document over 10 MB fails its look-ahead limit.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT |
                        XML_PARSE_HUGE | (ignoreDeclaredEncoding ? XML_PARSE_IGNORE_ENC : 0);
    // The tree takes about sixteen times the text (a report document's item has an attribute
    // node and a text node for each of its twenty attributes): the heap is given room for it
    // ahead, in large pages, instead of faulting it in page by page.
    ReserveHeap(size_t(bytes.size()) * 18);
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr, nullptr, options);
    const bool wellFormed = doc && ctxt->wellFormed && !entityDeclared && !nestedTooDeep;
    if (!wellFormed) {
        if (entityDeclared) {
            error_ = QStringLiteral("the document declares entities");
        } else if (nestedTooDeep) {
            error_ = QStringLiteral("the document nests elements deeper than %1").arg(kXMLMaxDepth);
        } else {
            const xmlError* err = xmlCtxtGetLastError(ctxt);
            error_ = err && err->message ? QString::fromUtf8(err->message).trimmed()
                                         : QStringLiteral("not an XML document");
        }
        if (doc)
            xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        return false;
    }
    xmlFreeParserCtxt(ctxt);
    Clear();
    doc_ = doc;
    error_.clear();
    return true;
}

bool TXMLDocument::LoadFromBytes(const QByteArray& bytes)
{
    return parse(bytes, false);
}

bool TXMLDocument::LoadFromFile(const UnicodeString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("cannot open ") + fileName;
        return false;
    }
    if (file.size() > kXMLMaxDocumentBytes) {
        error_ = XMLDocumentTooLarge();
        return false;
    }
    return LoadFromBytes(file.readAll());
}

bool TXMLDocument::LoadXML(const UnicodeString& text)
{
    return parse(utf8(text), true);
}

QByteArray TXMLDocument::SaveToBytes() const
{
    if (!doc_)
        return {};
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc_, &mem, &size, "UTF-8");
    QByteArray result(reinterpret_cast<const char*>(mem), size);
    xmlFree(mem);
    return result;
}

bool TXMLDocument::SaveToFile(const UnicodeString& fileName) const
{
    if (!doc_)
        return false;
    const QByteArray bytes = SaveToBytes();
    return ReplaceFileContents(QFile::encodeName(fileName).toStdString(), bytes.constData(),
                               static_cast<size_t>(bytes.size()), nullptr);
}

TXMLNode TXMLDocument::DocumentElement() const
{
    return TXMLNode(doc_ ? xmlDocGetRootElement(doc_) : nullptr);
}

std::vector<TXMLNode> TXMLDocument::GetElementsByTagName(const UnicodeString& name) const
{
    std::vector<TXMLNode> result;
    const TXMLNode root = DocumentElement();
    if (!root.Assigned())
        return result;
    if (root.NodeName() == name)
        result.push_back(root);
    const std::vector<TXMLNode> below = root.ElementsByTagName(name);
    result.insert(result.end(), below.begin(), below.end());
    return result;
}

TXMLNode TXMLDocument::AppendCopy(TXMLNode parent, TXMLNode node)
{
    if (!doc_ || !parent.IsElement() || !node.Assigned())
        return {};
    xmlNodePtr copy = xmlDocCopyNode(node.Handle(), doc_, 1);
    if (!copy)
        return {};
    return TXMLNode(xmlAddChild(parent.Handle(), copy));
}
