// A small XML document object model over libxml2: the members the program's XML report
// documents use. Parsing is safe for untrusted input: no network, no external entity or DTD is
// ever loaded, a document declaring entities of its own is refused, and the limits below hold
// (libxml2's own limit of 10 MB on one text would refuse a page's picture the writer wrote). A
// parse error is a result, never an exception.
#pragma once

#include "platform/rtl/SysUtils.h"

#include <QByteArray>

#include <vector>

struct _xmlNode;
struct _xmlDoc;

// The largest document read, in bytes: a file, stream or text beyond it is refused unread.
// Reading a document of text pages and converting it takes up to seventeen times its size in
// memory at the peak, so 64 MB (nearly 4,000 pages of sixty texts, or five A3 pages each with a
// full-page picture) keeps a conversion within about 1.1 GB.
constexpr qint64 kXMLMaxDocumentBytes = qint64(64) << 20;
// The deepest nesting of elements read (the report document itself nests four deep).
constexpr int kXMLMaxDepth = 256;
// The most attributes one element may have, given and defaulted together, and the most the
// document type may declare for one element: the report document's richest element, Item,
// declares 29, and a few more leave room for namespace declarations.
constexpr int kXMLMaxAttributes = 32;
// The error a document beyond kXMLMaxDocumentBytes gets.
UnicodeString XMLDocumentTooLarge();

// A node of a document (not owned): valid while its document holds it.
class TXMLNode {
public:
    TXMLNode() = default;
    explicit TXMLNode(_xmlNode* node) : node_(node) {}

    // True when the handle names a node.
    bool Assigned() const { return node_ != nullptr; }
    // True for an element.
    bool IsElement() const;
    // The element's name (empty for other nodes).
    UnicodeString NodeName() const;
    // The attribute's value in *value, the value the document's declarations default it to when
    // the element lacks it; false when neither gives one.
    bool GetAttribute(const UnicodeString& name, UnicodeString* value) const;
    // The attribute's value (declared default included), empty when there is none.
    UnicodeString Attribute(const UnicodeString& name) const;
    // The text of the node and all its descendants.
    UnicodeString Text() const;
    // The node as XML text.
    UnicodeString XML() const;
    // The child nodes in order, leaving out text that is only whitespace.
    std::vector<TXMLNode> ChildNodes() const;
    // The descendant elements of that name in document order.
    std::vector<TXMLNode> ElementsByTagName(const UnicodeString& name) const;
    // The first descendant element of that name, or an unassigned node.
    TXMLNode FirstElement(const UnicodeString& name) const;
    // The libxml2 node.
    _xmlNode* Handle() const { return node_; }

private:
    _xmlNode* node_ = nullptr;
};

// One XML document (owned tree), empty until a load succeeds.
class TXMLDocument {
public:
    TXMLDocument();
    ~TXMLDocument();
    TXMLDocument(const TXMLDocument&) = delete;
    TXMLDocument& operator=(const TXMLDocument&) = delete;

    // Parses a file (its byte-order mark or declaration names the encoding, else it is UTF-8;
    // an encoding libxml2 would tell otherwise, EBCDIC or UCS-4, is refused). On failure the
    // document is unchanged and ParseError says why.
    bool LoadFromFile(const UnicodeString& fileName);
    // Parses bytes as a file would hold them.
    bool LoadFromBytes(const QByteArray& bytes);
    // Parses text (an encoding its declaration names is ignored: the text is already decoded).
    bool LoadXML(const UnicodeString& text);
    // Why the last load failed (empty after a success).
    UnicodeString ParseError() const { return error_; }
    // True once a document is held.
    bool Loaded() const { return doc_ != nullptr; }
    // The whole document, prologue and declarations included, as UTF-8 bytes.
    QByteArray SaveToBytes() const;
    // Writes SaveToBytes to the file (created or replaced); false when it cannot be written.
    bool SaveToFile(const UnicodeString& fileName) const;
    // The root element, or an unassigned node.
    TXMLNode DocumentElement() const;
    // Elements of that name anywhere in the document, in document order.
    std::vector<TXMLNode> GetElementsByTagName(const UnicodeString& name) const;
    // Appends a deep copy of `node` (of any document) as the last child of `parent`, an element
    // of this document; returns the copy.
    TXMLNode AppendCopy(TXMLNode parent, TXMLNode node);
    // Exchanges the trees of two documents.
    void Swap(TXMLDocument& other) noexcept;
    // Drops the tree.
    void Clear();

private:
    bool parse(const QByteArray& bytes, bool decoded);
    _xmlDoc* doc_ = nullptr;
    UnicodeString error_;
};
