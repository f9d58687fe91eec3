// The texts a run left on its stored pages, played back from the pages' pictures: for tests that
// read what was printed where.
#pragma once

#include "RecordingCanvas.h"

#include "platform/graphics/Metafile.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include <QRegularExpression>
#include <QStringList>

#include <memory>

// The texts drawn on every stored page of the report's last run, as "x,y text".
inline QStringList PageTexts(TCustomRororAvu* report)
{
    QStringList texts;
    for (int n = 1; n <= report->QRPrinter()->PageCount(); ++n) {
        const std::unique_ptr<TMetafile> page = report->QRPrinter()->GetPage(n);
        RecordingCanvas canvas;
        canvas.StretchDraw(Rect(0, 0, page->Width(), page->Height()), page.get());
        for (const QString& entry : canvas.log.filter(QRegularExpression(QStringLiteral("^text "))))
            texts << entry.mid(5);
    }
    return texts;
}

// The texts without their positions.
inline QStringList Words(const QStringList& texts)
{
    QStringList words;
    for (const QString& t : texts)
        words << t.mid(t.indexOf(u' ') + 1);
    return words;
}

// The y of a text "x,y text".
inline int Y(const QString& text)
{
    return text.section(u' ', 0, 0).section(u',', 1, 1).toInt();
}
