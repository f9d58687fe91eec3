// A canvas that logs what is drawn on it, and an export filter that logs what it is handed: for
// tests that check coordinates worked out by hand.
#pragma once

#include "platform/graphics/Canvas.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRShape.h"
#include "report/core/QRExportServices.h"
#include "report/device/QRExportFilter.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// Logs each drawing call as text: "fill L,T,R,B", "line x0,y0-x1,y1", "rect L,T,R,B" ...
class RecordingCanvas : public TCanvas, private TCanvasRecorder {
public:
    RecordingCanvas() { SetRecorder(this); }
    ~RecordingCanvas() override { Release(); }
    QStringList log;
    // The fills only.
    QStringList Fills() const { return log.filter(QStringLiteral("fill ")); }
    // When set, shapes also log their pen width and corner sizes: "shape2 L,T,R,B pen1 corners19,19".
    bool details = false;
    // Takes the drawing calls of another canvas (a device's) until Release, which gives that
    // canvas its own recorder back; call it before the watched canvas goes (a device makes a
    // new canvas for each page).
    void Watch(TCanvas* canvas)
    {
        Release();
        watched_ = canvas;
        watchedRecorder_ = canvas->Recorder();
        canvas->SetRecorder(this);
    }
    void Release()
    {
        if (watched_)
            watched_->SetRecorder(watchedRecorder_);
        watched_ = nullptr;
    }

private:
    static QString rect(const TRect& r) { return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom); }
    void RecordLine(const TCanvas& c, TPoint from, TPoint to) override
    {
        log << QStringLiteral("line %1,%2-%3,%4 w%5").arg(from.X).arg(from.Y).arg(to.X).arg(to.Y).arg(c.Pen()->Width());
    }
    // With details, a polygon also logs its corners and its brush: "polygon 3 points 1,2 3,4 5,6 #0000ff".
    void RecordPoly(const TCanvas& c, const std::vector<TPoint>& points, bool polygon) override
    {
        QString entry = QStringLiteral("%1 %2 points").arg(polygon ? "polygon" : "polyline").arg(points.size());
        if (details) {
            for (const TPoint& p : points)
                entry += QStringLiteral(" %1,%2").arg(p.X).arg(p.Y);
            entry += QStringLiteral(" #%1").arg(c.Brush()->Color(), 6, 16, QChar(u'0'));
        }
        log << entry;
    }
    void RecordShape(const TCanvas& c, int kind, const TRect& r, int cornerW, int cornerH) override
    {
        QString entry = QStringLiteral("shape%1 %2").arg(kind).arg(rect(r));
        if (details)
            entry += QStringLiteral(" pen%1 corners%2,%3").arg(c.Pen()->Width()).arg(cornerW).arg(cornerH);
        log << entry;
    }
    void RecordFill(const TCanvas& c, const TRect& r) override
    {
        log << QStringLiteral("fill %1 #%2").arg(rect(r)).arg(c.Brush()->Color(), 6, 16, QChar(u'0'));
    }
    void RecordText(const TCanvas&, int x, int y, const UnicodeString& text, const TRect*) override
    {
        log << QStringLiteral("text %1,%2 %3").arg(x).arg(y).arg(text);
    }
    void RecordImage(const TCanvas&, const TRect& r, const QImage&) override { log << QStringLiteral("image ") + rect(r); }
    void RecordClip(const TCanvas&, const TRect* r) override { log << (r ? QStringLiteral("clip ") + rect(*r) : QStringLiteral("unclip")); }
    void RecordSaveState(const TCanvas&) override { log << QStringLiteral("save"); }
    void RecordRestoreState(const TCanvas&) override { log << QStringLiteral("restore"); }

    TCanvas* watched_ = nullptr;
    TCanvasRecorder* watchedRecorder_ = nullptr;
};

// Logs what an export gives it: "graphic x,y kind left,top,width,height pen W brush S" ...
class RecordingFilter : public TQRExportFilter {
public:
    explicit RecordingFilter(const UnicodeString& fileName = QString()) : TQRExportFilter(fileName) {}
    QStringList log;
    void Start(int w, int h, TFont* font) override
    {
        TQRExportFilter::Start(w, h, font);
        log << QStringLiteral("Start %1 %2").arg(w).arg(h);
    }
    void EndPage() override { log << QStringLiteral("EndPage"); }
    void NewPage() override { log << QStringLiteral("NewPage"); }
    void Finish() override
    {
        TQRExportFilter::Finish();
        log << QStringLiteral("Finish");
    }
    void AcceptGraphic(Extended x, Extended y, TControl* control) override
    {
        QString what = QStringLiteral("control");
        if (auto* shape = dynamic_cast<TQRShape*>(control)) {
            static const char* const kinds[] = {"rect", "circle", "vline", "hline", "topbottom", "rightleft", "round",
                                                "ldiag", "rdiag"};
            what = QStringLiteral("%1 %2,%3,%4,%5 pen%6 %7 brush%8 #%9")
                       .arg(QString::fromLatin1(kinds[shape->Shape()]))
                       .arg(shape->Left())
                       .arg(shape->Top())
                       .arg(shape->Width())
                       .arg(shape->Height())
                       .arg(shape->Pen()->Style() == psClear ? QStringLiteral("clear") : QString::number(shape->Pen()->Width()))
                       .arg(shape->Pen()->Color(), 6, 16, QChar(u'0'))
                       .arg(shape->Brush()->Style() == bsClear ? QStringLiteral("clear") : QStringLiteral("solid"))
                       .arg(shape->Brush()->Color(), 6, 16, QChar(u'0'));
        } else if (auto* image = dynamic_cast<TQRImage*>(control)) {
            what = QStringLiteral("image %1x%2").arg(image->Width()).arg(image->Height());
        } else if (auto* dbImage = dynamic_cast<TQRDBImage*>(control)) {
            what = QStringLiteral("dbimage %1x%2").arg(dbImage->Width()).arg(dbImage->Height());
        }
        log << QStringLiteral("graphic %1,%2 %3").arg(double(x)).arg(double(y)).arg(what);
    }
    void TextOut(Extended x, Extended y, TFont*, TColor, TAlignment, const UnicodeString& text) override
    {
        log << QStringLiteral("text %1,%2 %3").arg(double(x)).arg(double(y)).arg(text);
    }
};

// -- Text controls ---------------------------------------------------------------------------------

// A recorder to set on a canvas that has none of its own (a printer page's): it logs each call as
// the RecordingCanvas does, texts as "text x,y L|R|C text" with the text alignment, and keeps the
// texts' details. It must outlive the canvas's drawing.
class CanvasCallLog : public TCanvasRecorder {
public:
    // One text drawn.
    struct Text {
        int x, y;
        std::uint32_t align;
        std::uint32_t bkMode;
        int fontHeight, fontSize, pixelsPerInch;
        UnicodeString text;
    };
    // Records the canvas's drawing from now on (nullptr: none).
    void Attach(TCanvas* canvas)
    {
        if (canvas)
            canvas->SetRecorder(this);
    }
    QStringList log;
    std::vector<Text> texts;
    // The entries starting with the word given ("text", "fill" ...).
    QStringList Of(const QString& kind) const
    {
        return log.filter(QRegularExpression(QStringLiteral("^") + kind + QStringLiteral(" ")));
    }

private:
    static QString rect(const TRect& r)
    {
        return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
    }
    void RecordLine(const TCanvas&, TPoint from, TPoint to) override
    {
        log << QStringLiteral("line %1,%2-%3,%4").arg(from.X).arg(from.Y).arg(to.X).arg(to.Y);
    }
    void RecordPoly(const TCanvas&, const std::vector<TPoint>& points, bool polygon) override
    {
        log << QStringLiteral("%1 %2 points").arg(polygon ? "polygon" : "polyline").arg(points.size());
    }
    void RecordShape(const TCanvas&, int kind, const TRect& r, int, int) override
    {
        log << QStringLiteral("shape%1 %2").arg(kind).arg(rect(r));
    }
    void RecordFill(const TCanvas& c, const TRect& r) override
    {
        log << QStringLiteral("fill %1 #%2").arg(rect(r)).arg(c.Brush()->Color(), 6, 16, QChar(u'0'));
    }
    void RecordText(const TCanvas& c, int x, int y, const UnicodeString& text, const TRect*) override
    {
        const std::uint32_t a = c.TextAlign();
        const char* align = (a & TA_CENTER) == TA_CENTER ? "C" : (a & TA_RIGHT) ? "R" : "L";
        log << QStringLiteral("text %1,%2 %3 %4").arg(x).arg(y).arg(QLatin1String(align), text);
        texts.push_back({x, y, a, c.BkMode(), c.Font()->Height(), c.Font()->Size(), c.PixelsPerInch(), text});
    }
    void RecordImage(const TCanvas&, const TRect& r, const QImage&) override
    {
        log << QStringLiteral("image ") + rect(r);
    }
    void RecordClip(const TCanvas&, const TRect* r) override
    {
        log << (r ? QStringLiteral("clip ") + rect(*r) : QStringLiteral("unclip"));
    }
    void RecordSaveState(const TCanvas&) override { log << QStringLiteral("save"); }
    void RecordRestoreState(const TCanvas&) override { log << QStringLiteral("restore"); }
};

// A filter that also logs the lines handed over with their control's data, as
// "rec x,y L|R|C text" (0.1 mm).
class RecordingRecFilter : public RecordingFilter {
public:
    using RecordingFilter::RecordingFilter;
    std::vector<TExportInfoRec> records;
    void TextOutRec(const TExportInfoRec& info) override
    {
        const char* align = info.Alignment == taCenter ? "C" : info.Alignment == taRightJustify ? "R" : "L";
        log << QStringLiteral("rec %1,%2 %3 %4")
                   .arg(double(info.Xpos))
                   .arg(double(info.Ypos))
                   .arg(QLatin1String(align), info.Text);
        records.push_back(info);
    }
};

// Stand-ins for the HTML, XML document and spreadsheet filters that the engine knows by their
// interfaces.
class RecordingHTMLFilter : public RecordingRecFilter, public IQRHTMLDocumentFilter {
public:
    using RecordingRecFilter::RecordingRecFilter;
    void acceptHTMLTag(const UnicodeString&, int) override {}
    void acceptImageURL(TControl*, int, int) override {}
    void EnableJavascript(TComponent*) override {}
};
class RecordingXDocumentFilter : public RecordingRecFilter, public IQRXDocumentFilter {
public:
    using RecordingRecFilter::RecordingRecFilter;
};
class RecordingXLSXFilter : public RecordingRecFilter, public IQRXLSXDocumentFilter {
public:
    using RecordingRecFilter::RecordingRecFilter;
};
