// Laying rich text out page-range by page-range onto a canvas: the rich edit's format-range
// request. The document is laid out once at 96 pixels per inch, so lines break alike on the
// screen, on a printer and in a metafile; drawing scales that layout to the canvas.
#pragma once

#include "Canvas.h"

#include <QImage>

#include <memory>

class QTextDocument;

// One request: where to lay the text out and from which character.
struct TFormatRangeRequest {
    // The canvas drawn on when rendering (nullptr only for a measurement).
    TCanvas* hdc = nullptr;
    // The device the layout is meant for; kept for the caller, the layout is the same on all.
    TCanvas* hdcTarget = nullptr;
    // The rectangle to fill, in twips of the canvas (1440 per inch).
    TRect rc;
    // The page, in twips; only its presence matters here.
    TRect rcPage;
    // The first character to place (a paragraph end counts one).
    int cpMin = 0;
    // Places the first line even when it is taller than the rectangle (clipped to it), so that a
    // caller that got nothing placed last time still gets on.
    bool atLeastOneLine = false;
};

// Lays out a copy of a document (taken at the first request, kept until Release) and measures or
// draws from a character through the lines that fit the rectangle.
class TFormatRange {
public:
    // Works on `source` (not owned), which must outlive the range or be released first.
    explicit TFormatRange(const QTextDocument* source);
    // Drops the layout copy.
    ~TFormatRange();
    TFormatRange(const TFormatRange&) = delete;
    TFormatRange& operator=(const TFormatRange&) = delete;

    // Measures (render false) or draws the lines from request.cpMin that fit the rectangle and
    // answers the first character that did not fit: the end of the document counts one, so a
    // whole fit answers the text length + 1. Text is drawn run by run with the canvas's text and
    // fill calls, so a metafile records it as text.
    int Format(bool render, const TFormatRangeRequest& request);
    // The height of the whole document laid out at the rectangle width, in twips.
    int DocumentHeightTwips(int widthTwips);
    // Number of characters, each paragraph end between paragraphs counting one.
    int TextLength() const;
    // The colour of text whose format names none.
    void SetDefaultColor(TColor color) { defaultColor_ = color; }
    // Drops the layout copy; the next request lays the document out again.
    void Release();

private:
    void layOut(double width96);

    const QTextDocument* source_;
    std::unique_ptr<QTextDocument> layout_;
    double width96_ = -1;
    TColor defaultColor_ = clBlack;
    QImage device96_;
};
