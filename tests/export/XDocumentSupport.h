// Helpers of the XML report document tests: xmllint (libxml2-utils) as the independent reader,
// and a small writer run with the items a test puts on its pages.
#pragma once

#include "tests/common/TestSupport.h"

#include "report/export/xdoc/QRXDocumentFilter.h"

#include "platform/graphics/GraphicsObjects.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace xdoctest {

// True when xmllint is installed.
inline bool HaveXmllint()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty();
}

#define SKIP_WITHOUT_XMLLINT()                                                         \
    if (!xdoctest::HaveXmllint())                                                      \
    GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)"

// xmllint's exit status with the arguments; its output in *out.
inline int Xmllint(const QStringList& args, QByteArray* out)
{
    return testsupport::runProgram(QStringLiteral("xmllint"), args, out);
}

// The string value of an XPath expression on the file, as xmllint reads it.
inline QString XPath(const QString& path, const QString& expression)
{
    QByteArray out;
    const int rc = Xmllint({QStringLiteral("--dtdattr"), QStringLiteral("--xpath"), QStringLiteral("string(") + expression + u')', path}, &out);
    EXPECT_EQ(rc, 0) << out.toStdString();
    return QString::fromUtf8(out).trimmed();
}

// A 10-point face.
inline TFont& BaseFont()
{
    static TFont font;
    font.SetName(QStringLiteral("IPAGothic"));
    font.SetSize(10);
    return font;
}

// A writer run on A4: Start, then per page EndPage, NewPage and the page's calls; then EndPage
// and Finish.
inline void RunPages(TQRXDocumentFilter& filter, const std::vector<std::function<void(TQRXDocumentFilter&)>>& pages)
{
    filter.Start(2100, 2970, &BaseFont());
    for (const auto& page : pages) {
        filter.EndPage();
        filter.NewPage();
        page(filter);
    }
    filter.EndPage();
    filter.Finish();
}

// One label line at (x, y) in 0.1 mm, as a text control sends it.
inline void SendText(TQRXDocumentFilter& filter, Extended x, Extended y, const QString& text, TFont* font,
                     TAlignment alignment = taLeftJustify, TTextLayout layout = tlTop)
{
    TExportInfoRec rec;
    rec.Xpos = x;
    rec.Ypos = y;
    rec.Font = font;
    rec.Alignment = alignment;
    rec.Text = text;
    rec.VAlignment = layout;
    rec.controlLeft = x;
    rec.controlTop = y;
    rec.ControlWidth = 400;
    rec.controlHeight = 50;
    filter.TextOutRec(rec);
}

} // namespace xdoctest

namespace xdoctest {

// The format's prologue (declaration, stylesheet, declarations) as the writer makes it.
inline QString Prologue()
{
    TQRXDocumentFilter filter{UnicodeString{}};
    TStringList lines;
    filter.LoadDTD(lines);
    return lines.Text();
}

// A document from a header element and the pages' text, with or without the prologue.
inline QString DocText(const QString& pages, bool declarations = true,
                       const QString& header = QStringLiteral("<Header Pagewidth=\"210.00\" Pageheight=\"297.00\" PaperName=\"A4\" Units=\"mm\"><Orientation>Portrait</Orientation></Header>"))
{
    return (declarations ? Prologue() : QStringLiteral("<?xml version=\"1.0\"?>\n")) + QStringLiteral("<QXDocument>\n") +
           header + u'\n' + pages + QStringLiteral("\n</QXDocument>\n");
}

} // namespace xdoctest
