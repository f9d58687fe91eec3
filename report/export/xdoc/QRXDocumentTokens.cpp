// Placeholder tokens of an XML report document filled in: one replacement for the whole
// document, or each page's number and the page count. The new text is read into a document of
// its own and taken only when it reads, so a bad replacement loses nothing.
#include "report/export/xdoc/QRXDocument.h"

#include "report/export/xdoc/QRXDocumentFilter.h"

namespace {

// The format's prologue with the default stylesheet, CR LF after each line.
UnicodeString prologue()
{
    TQRXDocumentFilter filter{UnicodeString{}};
    TStringList lines;
    filter.LoadDTD(lines);
    UnicodeString text;
    for (int i = 0; i < lines.Count(); ++i)
        text += lines.Get(i) + QStringLiteral("\r\n");
    return text;
}

// A token as it appears in the document's XML text, where & < > are written as entities.
UnicodeString asXMLText(const UnicodeString& text)
{
    UnicodeString out = text;
    out.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    return out;
}

void replaceToken(UnicodeString& text, const UnicodeString& token, const UnicodeString& replacement)
{
    // An empty token occurs nowhere (rather than between every two characters).
    if (!token.isEmpty())
        text.replace(asXMLText(token), replacement);
}

} // namespace

bool TQRXDocument::ReplaceToken(const UnicodeString& token, const UnicodeString& replacement)
{
    if (!FDocumentLoaded)
        return false;
    UnicodeString body = FDomDocument.DocumentElement().XML();
    replaceToken(body, token, XMLEscape(replacement));
    return LoadQXDString(prologue() + body);
}

bool TQRXDocument::ReNumberpages(const UnicodeString& pagetoken, const UnicodeString& counttoken)
{
    if (!FDocumentLoaded)
        return false;
    UnicodeString body = FDomDocument.DocumentElement().XML();
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    const int count = GetPageCount();
    const UnicodeString countText = QString::number(count);
    // Where each of the first `count` pages begins in the text.
    std::vector<qsizetype> starts;
    for (qsizetype at = body.indexOf(QStringLiteral("<Page")); at >= 0 && int(starts.size()) < count;
         at = body.indexOf(QStringLiteral("<Page"), at + 1))
        starts.push_back(at);
    if (starts.empty())
        return LoadQXDString(prologue() + body);
    UnicodeString result = prologue() + body.left(starts.front());
    for (size_t k = 0; k < starts.size(); ++k) {
        const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : body.size();
        UnicodeString piece = body.mid(starts[k], end - starts[k]);
        replaceToken(piece, pagetoken, QString::number(k + 1));
        replaceToken(piece, counttoken, countText);
        result += piece;
    }
    return LoadQXDString(result);
}
