#include "XmlDom.h"
#include "XmlLibrary.h"

#include "platform/rtl/BoundedFile.h"
#include "platform/rtl/FileReplacement.h"
#include "platform/rtl/StartHeap.h"

#include <QFile>

#include <libxml/parserInternals.h>

#include <cerrno>
#include <iconv.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// No document may reach outside itself: every external entity, DTD or stylesheet load fails.
xmlParserInputPtr refuseExternal(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

// The library's functions, loaded by the first document made (initialiseOnce): a node, and every
// call below, is reached only through a document that a parse filled.
const XmlLibrary* library = nullptr;
// Why the library could not be loaded, which every parse then answers.
std::string libraryError;

void initialiseOnce()
{
    static const bool done = [] {
        library = LoadXmlLibrary(&libraryError);
        if (library) {
            library->xmlInitParser();
            library->xmlSetExternalEntityLoader(refuseExternal);
        }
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
    library->xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void refuseUnparsedEntityDecl(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*)
{
    entityDeclared = true;
    library->xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

// Set when the parse running on this thread met an element nested deeper than kXMLMaxDepth.
thread_local bool nestedTooDeep = false;

// No attribute of the program's documents is an identifier, and none is looked up as one: the
// parser is told not to ask the declarations of each attribute whether it is (a tenth of the
// parse of a report document). The flag is set here because reading a document resets it.
void startDocumentWithoutIds(void* ctx)
{
    library->xmlSAX2StartDocument(ctx);
    static_cast<xmlParserCtxtPtr>(ctx)->loadsubset |= XML_SKIP_IDS;
}

// Set when the parse running on this thread met an element of more than kXMLMaxAttributes
// attributes, given and declared defaults together.
thread_local bool tooManyAttributes = false;

// The depth and attribute limits, checked before the element joins the tree. Without libxml2's
// depth limit (lifted with its size limits) the tree's own walks would recurse without end.
void startElementWithinLimits(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* URI,
                              int nb_namespaces, const xmlChar** namespaces, int nb_attributes, int nb_defaulted,
                              const xmlChar** attributes)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (ctxt->nameNr >= kXMLMaxDepth || nb_namespaces + nb_attributes > kXMLMaxAttributes) {
        (ctxt->nameNr >= kXMLMaxDepth ? nestedTooDeep : tooManyAttributes) = true;
        library->xmlStopParser(ctxt);
        return;
    }
    library->xmlSAX2StartElementNs(ctx, localname, prefix, URI, nb_namespaces, namespaces, nb_attributes, nb_defaulted,
                          attributes);
}

UnicodeString tooManyAttributesError()
{
    return QStringLiteral("an element of the document has more than %1 attributes").arg(kXMLMaxAttributes);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool startsWith(const char* p, const char* end, std::string_view text)
{
    return size_t(end - p) >= text.size() && std::equal(text.begin(), text.end(), p);
}

// Why the document cannot be read within kXMLMaxAttributes, found by one linear pass over its
// UTF-8 text before libxml2 parses it; empty when it can. libxml2 checks each attribute of a
// start tag, given or defaulted, against all the others, and each attribute an element is
// declared with against the earlier ones, so a tag or a document type of a hundred thousand took
// minutes. The pass cannot be led past a tag: libxml2 ends a tag, a quoted value and every
// declaration at a "<", so every "<" starts a count of its own. A start tag's attributes are its
// "=" outside quoted values; an attribute-list declaration's are its #REQUIRED, #IMPLIED and
// quoted values (one ends each definition), summed by element. Comments, character data,
// processing instructions and the other declarations hold no attributes.
UnicodeString attributesBeyondLimit(const QByteArray& text)
{
    const char* p = text.constData();
    const char* const end = p + text.size();
    std::unordered_map<std::string_view, int> declared;
    while ((p = std::find(p, end, '<')) != end) {
        ++p;
        if (startsWith(p, end, "!ATTLIST")) {
            p += 8;
            while (p < end && isBlank(*p))
                ++p;
            const char* const name = p;
            while (p < end && !isBlank(*p) && *p != '>' && *p != '<' && *p != '"' && *p != '\'')
                ++p;
            int& count = declared[std::string_view(name, size_t(p - name))];
            while (p < end && *p != '>' && *p != '<') {
                if (*p == '"' || *p == '\'') {
                    const char quote = *p++;
                    while (p < end && *p != quote && *p != '<')
                        ++p;
                    p += p < end && *p == quote;
                    ++count;
                } else {
                    count += startsWith(p, end, "#REQUIRED") || startsWith(p, end, "#IMPLIED");
                    ++p;
                }
                if (count > kXMLMaxAttributes)
                    return QStringLiteral("the document type declares more than %1 attributes for an element")
                        .arg(kXMLMaxAttributes);
            }
        } else if (p < end && *p != '!' && *p != '?' && *p != '/') {
            int attributes = 0;
            char quote = 0;
            for (; p < end && *p != '<' && (quote || *p != '>'); ++p) {
                if (quote)
                    quote = *p == quote ? 0 : quote;
                else if (*p == '"' || *p == '\'')
                    quote = *p;
                else if (*p == '=' && ++attributes > kXMLMaxAttributes)
                    return tooManyAttributesError();
            }
        }
    }
    return {};
}

// The encoding an XML declaration at the start of ASCII bytes names, empty when there is none.
QByteArray declaredEncoding(const QByteArray& bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const QByteArray declaration = bytes.left(bytes.indexOf("?>"));
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    at += 8;
    while (at < declaration.size() && (isBlank(declaration[at]) || declaration[at] == '='))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const qsizetype close = declaration.indexOf(declaration[at], at + 1);
    return close < 0 ? QByteArray() : declaration.mid(at + 1, close - at - 1);
}

// The most bytes the UTF-8 text of a document may take: three for each byte of the document,
// the most any of the encodings it is written in takes.
constexpr qint64 kMaxTextBytes = kXMLMaxDocumentBytes * 3;
static_assert(kMaxTextBytes <= std::numeric_limits<int>::max(), "libxml2 takes the size as an int");

// The bytes in UTF-8 through glibc's converters, in *text; why they do not convert whole within
// kMaxTextBytes, or an empty text when they do.
UnicodeString convertToUtf8(const char* from, const char* bytes, size_t size, QByteArray* text)
{
    const iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QStringLiteral("the document's encoding, %1, is not known").arg(QString::fromLatin1(from));
    QByteArray out(qsizetype(std::min<qint64>(qint64(size) * 3 + 4, kMaxTextBytes)), Qt::Uninitialized);
    char* in = const_cast<char*>(bytes);
    size_t inLeft = size, used = 0;
    bool whole = false;
    for (;;) {
        char* to = out.data() + used;
        size_t outLeft = size_t(out.size()) - used;
        size_t result = iconv(cd, &in, &inLeft, &to, &outLeft);
        if (result != size_t(-1))
            result = iconv(cd, nullptr, nullptr, &to, &outLeft);  // the end of a shift state
        used = size_t(out.size()) - outLeft;
        if (result != size_t(-1)) {
            whole = true;
            break;
        }
        if (errno != E2BIG || out.size() >= kMaxTextBytes)
            break;
        out.resize(qsizetype(std::min<qint64>(qint64(out.size()) * 2, kMaxTextBytes)));
    }
    iconv_close(cd);
    out.truncate(qsizetype(used));
    *text = std::move(out);
    return whole ? UnicodeString() : QStringLiteral("the document is not valid %1 text").arg(QString::fromLatin1(from));
}

// The encoding of a file's bytes that is not UTF-8, or none: a UTF-16 byte-order mark (whose
// bytes *mark counts) or the zero byte of UTF-16 beside the first "<" tells it, else the
// declaration names it in *named. A UTF-8 byte-order mark, or neither, is UTF-8.
const char* encodingToDecode(const QByteArray& bytes, qsizetype* mark, QByteArray* named)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        *mark = 2;
        return bytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
    }
    if (bytes.startsWith(QByteArray("<\0", 2)) || bytes.startsWith(QByteArray("\0<", 2)))
        return bytes[0] == '<' ? "UTF-16LE" : "UTF-16BE";
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return nullptr;
    *named = declaredEncoding(bytes);
    const QByteArray upper = named->toUpper();
    return named->isEmpty() || upper == "UTF-8" || upper == "UTF8" ? nullptr : named->constData();
}

// The document as UTF-8 text in *text, which is what libxml2 is given, so that the limits are
// counted on exactly what it parses; `decoded` when the bytes are that already, else they are
// decoded from the encoding encodingToDecode tells. What libxml2 would still tell from the first
// bytes to be another encoding (EBCDIC, UCS-4), which the program never writes, is refused.
bool documentText(const QByteArray& bytes, bool decoded, QByteArray* text, UnicodeString* error)
{
    qsizetype mark = 0;
    QByteArray named;
    const char* from = decoded ? nullptr : encodingToDecode(bytes, &mark, &named);
    if (!from)
        *text = bytes;
    else if (const UnicodeString failed = convertToUtf8(from, bytes.constData() + mark, size_t(bytes.size() - mark), text);
             !failed.isEmpty()) {
        *error = failed;
        return false;
    }
    const int start = int(std::min<qsizetype>(text->size(), 4));
    const xmlCharEncoding told = library->xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(text->constData()), start);
    if (told != XML_CHAR_ENCODING_NONE && told != XML_CHAR_ENCODING_UTF8) {
        *error = QStringLiteral("the document is in an encoding the program does not read");
        return false;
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
    (*library->xmlFree)(value);
    return result;
}

void collectElements(xmlNodePtr node, const xmlChar* name, std::vector<TXMLNode>* out)
{
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (library->xmlStrEqual(child->name, name))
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
        if (library->xmlStrEqual(child->name, name))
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
    xmlChar* raw = library->xmlGetProp(node_, key.get());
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
    return node_ ? takeString(library->xmlNodeGetContent(node_)) : UnicodeString();
}

UnicodeString TXMLNode::XML() const
{
    if (!node_)
        return {};
    xmlBufferPtr buffer = library->xmlBufferCreate();
    if (!buffer)
        return {};
    library->xmlNodeDump(buffer, node_->doc, node_, 0, 0);
    UnicodeString result = QString::fromUtf8(reinterpret_cast<const char*>(library->xmlBufferContent(buffer)),
                                             library->xmlBufferLength(buffer));
    library->xmlBufferFree(buffer);
    return result;
}

std::vector<TXMLNode> TXMLNode::ChildNodes() const
{
    std::vector<TXMLNode> result;
    for (xmlNodePtr child = node_ ? node_->children : nullptr; child; child = child->next) {
        if (child->type == XML_TEXT_NODE && library->xmlIsBlankNode(child))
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
        library->xmlFreeDoc(doc_);
    doc_ = nullptr;
}

void TXMLDocument::Swap(TXMLDocument& other) noexcept
{
    std::swap(doc_, other.doc_);
    std::swap(error_, other.error_);
}

bool TXMLDocument::parse(const QByteArray& bytes, bool decoded)
{
    if (!library) {
        error_ = QString::fromStdString(libraryError);
        return false;
    }
    if (bytes.size() > kXMLMaxDocumentBytes) {
        error_ = XMLDocumentTooLarge();
        return false;
    }
    QByteArray text;
    if (!documentText(bytes, decoded, &text, &error_))
        return false;
    if (const UnicodeString beyond = attributesBeyondLimit(text); !beyond.isEmpty()) {
        error_ = beyond;
        return false;
    }
    xmlParserCtxtPtr ctxt = library->xmlNewParserCtxt();
    if (!ctxt) {
        error_ = QStringLiteral("out of memory");
        return false;
    }
    ctxt->sax->entityDecl = refuseEntityDecl;
    ctxt->sax->unparsedEntityDecl = refuseUnparsedEntityDecl;
    ctxt->sax->startElementNs = startElementWithinLimits;
    ctxt->sax->startDocument = startDocumentWithoutIds;
    entityDeclared = false;
    nestedTooDeep = false;
    tooManyAttributes = false;
    // XML_PARSE_HUGE lifts libxml2's 10 MB limit on one text (a page's picture is one); the
    // document's size and depth are bounded above instead, and entities are refused, so nothing
    // expands. No entity substitution, no DTD loading, no network.
    // The text is UTF-8 whatever its declaration says. That is told by ignoring the declaration,
    // not by naming UTF-8: a named encoding makes libxml2 convert the input piece by piece, and
    // then a document over 10 MB fails its look-ahead limit.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT |
                        XML_PARSE_HUGE | XML_PARSE_IGNORE_ENC;
    // The tree takes about sixteen times the text (a report document's item has an attribute
    // node and a text node for each of its twenty attributes): the heap is given room for it
    // ahead, in large pages, instead of faulting it in page by page.
    ReserveHeap(size_t(text.size()) * 18);
    xmlDocPtr doc = library->xmlCtxtReadMemory(ctxt, text.constData(), int(text.size()), nullptr, nullptr, options);
    const bool wellFormed = doc && ctxt->wellFormed && !entityDeclared && !nestedTooDeep && !tooManyAttributes;
    if (!wellFormed) {
        if (entityDeclared) {
            error_ = QStringLiteral("the document declares entities");
        } else if (nestedTooDeep) {
            error_ = QStringLiteral("the document nests elements deeper than %1").arg(kXMLMaxDepth);
        } else if (tooManyAttributes) {
            error_ = tooManyAttributesError();
        } else {
            const xmlError* err = library->xmlCtxtGetLastError(ctxt);
            error_ = err && err->message ? QString::fromUtf8(err->message).trimmed()
                                         : QStringLiteral("not an XML document");
        }
        if (doc)
            library->xmlFreeDoc(doc);
        library->xmlFreeParserCtxt(ctxt);
        return false;
    }
    library->xmlFreeParserCtxt(ctxt);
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
    // Only a regular file: a pipe or a device put under the name is refused, never opened. Read
    // to its end should it grow meanwhile, but one byte past the limit at most: enough to refuse
    // it.
    TBoundedFile file(NativePath(fileName), kXMLMaxDocumentBytes);
    if (!file.Opened()) {
        error_ = QStringLiteral("cannot open ") + fileName;
        return false;
    }
    QByteArray bytes;
    if (!file.ReadAll(&bytes)) {
        error_ = file.Refusal().Fault == TFileFault::TooLong ? XMLDocumentTooLarge() : QStringLiteral("cannot read ") + fileName;
        return false;
    }
    return LoadFromBytes(bytes);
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
    library->xmlDocDumpMemoryEnc(doc_, &mem, &size, "UTF-8");
    QByteArray result(reinterpret_cast<const char*>(mem), size);
    (*library->xmlFree)(mem);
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
    return TXMLNode(doc_ ? library->xmlDocGetRootElement(doc_) : nullptr);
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
    xmlNodePtr copy = library->xmlDocCopyNode(node.Handle(), doc_, 1);
    if (!copy)
        return {};
    return TXMLNode(library->xmlAddChild(parent.Handle(), copy));
}
