// A canvas that logs what is drawn on it, and an export filter that logs what it is handed: for
// tests that check coordinates worked out by hand.
#pragma once

#include "platform/graphics/Canvas.h"
#include "report/QRExportFilter.h"
#include "report/QRImage.h"
#include "report/QRShape.h"

#include <QString>
#include <QStringList>

// Logs each drawing call as text: "fill L,T,R,B", "line x0,y0-x1,y1", "rect L,T,R,B" ...
class RecordingCanvas : public TCanvas, private TCanvasRecorder {
public:
    RecordingCanvas() { SetRecorder(this); }
    QStringList log;
    // The fills only.
    QStringList Fills() const { return log.filter(QStringLiteral("fill ")); }

private:
    static QString rect(const TRect& r) { return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom); }
    void RecordLine(const TCanvas& c, TPoint from, TPoint to) override
    {
        log << QStringLiteral("line %1,%2-%3,%4 w%5").arg(from.X).arg(from.Y).arg(to.X).arg(to.Y).arg(c.Pen()->Width());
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
    void RecordText(const TCanvas&, int x, int y, const UnicodeString& text, const TRect*) override
    {
        log << QStringLiteral("text %1,%2 %3").arg(x).arg(y).arg(text);
    }
    void RecordImage(const TCanvas&, const TRect& r, const QImage&) override { log << QStringLiteral("image ") + rect(r); }
    void RecordClip(const TCanvas&, const TRect* r) override { log << (r ? QStringLiteral("clip ") + rect(*r) : QStringLiteral("unclip")); }
    void RecordSaveState(const TCanvas&) override { log << QStringLiteral("save"); }
    void RecordRestoreState(const TCanvas&) override { log << QStringLiteral("restore"); }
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
        }
        log << QStringLiteral("graphic %1,%2 %3").arg(double(x)).arg(double(y)).arg(what);
    }
    void TextOut(Extended x, Extended y, TFont*, TColor, TAlignment, const UnicodeString& text) override
    {
        log << QStringLiteral("text %1,%2 %3").arg(double(x)).arg(double(y)).arg(text);
    }
};
