// A fake report run through the engine's PDF writer: two pages of texts in each alignment and
// style, Western and Japanese, in standard and TrueType faces, every shape kind and pictures.
#pragma once

#include "report/export/pdf/QRPDFFilter.h"

#include "tests/common/PdfTools.h"
#include "tests/common/TestSupport.h"

#include "report/controls/QRGrImgCtrl.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRShape.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pdftest {

// A font of a face, size, style and character set.
inline std::unique_ptr<TFont> MakeFont(const QString& face, int size, TFontStyles style = {}, int charset = 1,
                                       TColor color = clBlack)
{
    auto font = std::make_unique<TFont>();
    font->SetName(face);
    font->SetSize(size);
    font->SetStyle(style);
    font->SetCharset(TFontCharset(charset));
    font->SetColor(color);
    return font;
}

// A bitmap of w x h filled with one colour.
inline std::unique_ptr<TBitmap> SolidBitmap(int w, int h, TColor color)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(w, h);
    bitmap->Canvas()->Brush()->SetColor(color);
    bitmap->Canvas()->Brush()->SetStyle(bsSolid);
    bitmap->Canvas()->FillRect(TRect{0, 0, w, h});
    return bitmap;
}

// Runs Start, the pages given as callbacks (each after EndPage and NewPage), EndPage and Finish
// on A4 with no report as owner (device units at 96 pixels per inch).
inline void RunPages(TQRPDFDocumentFilter& filter, const std::vector<std::function<void(TQRPDFDocumentFilter&)>>& pages)
{
    filter.Start(2100, 2970, nullptr);
    for (const auto& page : pages) {
        filter.EndPage();
        filter.NewPage();
        page(filter);
    }
    filter.EndPage();
    filter.Finish();
}

// The file's bytes.
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace pdftest

namespace pdftest {

// The document of a run into memory (no file name); the stream is the caller's and freed here.
inline QByteArray RunToBytes(TQRPDFDocumentFilter& filter,
                             const std::vector<std::function<void(TQRPDFDocumentFilter&)>>& pages)
{
    RunPages(filter, pages);
    std::unique_ptr<TStream> stream(filter.Stream());
    auto* memory = dynamic_cast<TMemoryStream*>(stream.get());
    return memory ? memory->Bytes() : QByteArray();
}

// The document's lines (split at CR LF).
inline QList<QByteArray> Lines(const QByteArray& document)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    for (qsizetype at = document.indexOf("\r\n"); at >= 0; at = document.indexOf("\r\n", from)) {
        lines.append(document.mid(from, at - from));
        from = at + 2;
    }
    return lines;
}

// The lines of object n, from "n 0 obj" to "endobj".
inline QList<QByteArray> ObjectLines(const QByteArray& document, int n)
{
    const QList<QByteArray> lines = Lines(document);
    const QByteArray head = QByteArray::number(n) + " 0 obj";
    QList<QByteArray> out;
    bool inside = false;
    for (const QByteArray& line : lines) {
        if (line == head)
            inside = true;
        if (inside)
            out.append(line);
        if (inside && line == "endobj")
            break;
    }
    return out;
}

} // namespace pdftest
