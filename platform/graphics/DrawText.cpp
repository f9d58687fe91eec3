/*
 * Lays out and paints plain text in a rectangle, or only measures it. The text is split into
 * lines, each line loses its "&" markers while the underlined position is remembered, and
 * layoutLine then cuts it at tabs into pieces with x offsets. Measuring and painting both use
 * layoutLine with the same font metrics, so a rectangle computed first fits what is painted later.
 * DrawTextA only trims and converts its bytes before handing them on.
 */
#include "DrawText.h"

#include "platform/rtl/CodePage.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

// One line after prefix processing: the visible text and the index of the underlined character.
struct Line {
    QString text;
    // An index into the text after the markers are gone; -1 means no underline.
    int underline = -1;
};

// "&File && E&xit" becomes "File & Exit" with underline 8: the first marker sets 0, and the later
// one replaces it, so the last marker wins.
Line stripPrefixes(const QString& raw, bool prefixes)
{
    Line line;
    if (!prefixes) {
        line.text = raw;
        return line;
    }
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] != u'&') {
            line.text += raw[i];
            continue;
        }
        if (i + 1 >= raw.size())
            break;  // a lone "&" at the end shows nothing
        ++i;
        // The size before the append is the index the next character is about to get.
        if (raw[i] != u'&')
            line.underline = int(line.text.size());
        line.text += raw[i];
    }
    return line;
}

// The result has at least one line: empty text gives one empty line, and "a\n" gives "a" and an
// empty line. In single-line mode the breaks vanish without a space, so "a\r\nb" becomes "ab".
QStringList splitLines(const QString& text, bool singleLine)
{
    if (singleLine) {
        QString one = text;
        one.remove(u'\r');
        one.remove(u'\n');
        return {one};
    }
    QStringList lines;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << current;
            current.clear();
            // Skips the LF of a CR LF pair, which would otherwise add an empty line.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            current += c;
        }
    }
    lines << current;
    return lines;
}

// Pieces of a line between tabs, each with its x offset from the line's start.
struct Piece {
    int x;
    int start;  // index of the piece's first character in the line
    QString text;
};

// The width receives the full advance of the line, including the gaps made by tabs.
std::vector<Piece> layoutLine(const QString& text, const QFontMetrics& fm, bool expandTabs, int* width)
{
    std::vector<Piece> pieces;
    // At least 1, since the tab step below divides by it.
    const int tabStop = std::max(1, fm.averageCharWidth() * 8);
    int x = 0, start = 0;
    // Runs one step past the end so that the last piece is stored too; an empty line yields one
    // empty piece.
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !(expandTabs && text[i] == u'\t'))
            continue;
        const QString piece = text.mid(start, i - start);
        pieces.push_back({x, start, piece});
        x += fm.horizontalAdvance(piece);
        // Moves to the next stop strictly to the right: with stops every 48 pixels, 30 goes to 48
        // and 48 goes to 96.
        if (i < text.size())
            x = (x / tabStop + 1) * tabStop;
        start = i + 1;
    }
    *width = x;
    return pieces;
}

} // namespace

int DrawText(TCanvas* canvas, const UnicodeString& text, TRect* rect, unsigned format)
{
    const QFont qf = canvas->Font()->ToQFont();
    const QFontMetrics fm(qf);
    const bool singleLine = format & DT_SINGLELINE;
    const bool expandTabs = format & DT_EXPANDTABS;
    const int lineHeight = fm.height();

    std::vector<Line> lines;
    for (const QString& raw : splitLines(text, singleLine))
        lines.push_back(stripPrefixes(raw, !(format & DT_NOPREFIX)));

    // Returns before the painter is asked for, so measuring needs none; left and top stay as the
    // caller set them.
    if (format & DT_CALCRECT) {
        int maxWidth = 0;
        for (const Line& line : lines) {
            int w = 0;
            layoutLine(line.text, fm, expandTabs, &w);
            maxWidth = std::max(maxWidth, w);
        }
        rect->Right = rect->Left + maxWidth;
        rect->Bottom = rect->Top + lineHeight * int(lines.size());
        return lineHeight * int(lines.size());
    }

    // DT_VCENTER wins over DT_BOTTOM. A line taller than the rectangle starts above its top when
    // centred.
    int y = rect->Top;
    if (singleLine && (format & DT_VCENTER))
        y = rect->Top + (rect->Height() - lineHeight) / 2;
    else if (singleLine && (format & DT_BOTTOM))
        y = rect->Bottom - lineHeight;
    // Counted from the rectangle's top, not from the first line: a 16-pixel line centred in 40
    // pixels starts at 12 and returns 28.
    const int result = (y - rect->Top) + lineHeight * int(lines.size());

    QPainter* p = canvas->Painter();
    if (!p)
        return result;
    // Paired with the restore at the end, so the clip, font and pen set here do not leak into
    // later drawing.
    p->save();
    if (!(format & DT_NOCLIP))
        p->setClipRect(QRect(rect->Left, rect->Top, rect->Width(), rect->Height()), Qt::IntersectClip);
    p->setFont(qf);
    const QColor textColor = ToQColor(canvas->Font()->Color());
    const bool opaque = canvas->Brush()->Style() != bsClear;
    for (const Line& line : lines) {
        int width = 0;
        const std::vector<Piece> pieces = layoutLine(line.text, fm, expandTabs, &width);
        int x = rect->Left;
        if (format & DT_CENTER)
            x = rect->Left + (rect->Width() - width) / 2;
        else if (format & DT_RIGHT)
            x = rect->Right - width;
        // Fills only the line's own width, and before its glyphs, which it would otherwise cover.
        if (opaque)
            p->fillRect(QRect(x, y, width, lineHeight), ToQColor(canvas->Brush()->Color()));
        p->setPen(textColor);
        for (const Piece& piece : pieces) {
            // Qt places text by its baseline, hence the ascent added to the line's top.
            p->drawText(QPoint(x + piece.x, y + fm.ascent()), piece.text);
            // An underlined character that is an expanded tab lies in no piece and gets no
            // underline; -1 fails the first test.
            if (line.underline >= piece.start && line.underline < piece.start + piece.text.size()) {
                const int at = line.underline - piece.start;
                // The bar starts after the advance of the characters before the marked one and is
                // at least one pixel wide and high.
                const int ux = x + piece.x + fm.horizontalAdvance(piece.text.left(at));
                const int uw = fm.horizontalAdvance(piece.text.mid(at, 1));
                const int uy = y + fm.ascent() + std::max(1, fm.underlinePos());
                p->fillRect(QRect(ux, uy, std::max(1, uw), std::max(1, fm.lineWidth())), textColor);
            }
        }
        y += lineHeight;
    }
    p->restore();
    return result;
}

// The length counts bytes, so the cut is made before conversion, on a copy. With a given length,
// zero bytes inside it are kept.
int DrawTextA(TCanvas* canvas, const AnsiString& text, int length, TRect* rect, unsigned format)
{
    AnsiString bytes = text;
    if (length < 0) {
        const int zero = int(bytes.indexOf('\0'));
        if (zero >= 0)
            bytes.truncate(zero);
    } else {
        bytes.truncate(length);
    }
    return DrawText(canvas, AnsiToUnicode(bytes), rect, format);
}
