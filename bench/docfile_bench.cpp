// Times saving and opening a full document file: all three kinds filled with 40 item rows
// each, and a 300-dpi stamp picture (50 mm square, 591 × 591 pixels) in each kind.
#include "ProcessFigures.h"
#include "model/Catalogue.h"
#include "model/DocFile.h"
#include "model/Globals.h"
#include "platform/graphics/Bitmap.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

// Appends rows and components without clearing what is there, so it is meant to run once on an
// empty document.
void fill(typDocument& doc)
{
    for (int k = 0; k < typDocument::KindCount; ++k) {
        typDocData& d = doc.Data[static_cast<std::size_t>(k)];
        d.Year = 2024;
        d.Month = 4;
        d.Day = 1;
        d.CustomerName = QStringLiteral("株式会社ベンチマーク");
        d.Subject = QStringLiteral("定期保守\r\n4月分");
        // A fixed figure, not the sum of the rows: these come to 820 × 1250.5 = 1,025,410.
        d.Money = d.Total = 110000;
        for (int r = 0; r < 40; ++r) {
            auto* row = new typDocRow;
            row->Item = QStringLiteral("作業%1").arg(r);
            // Comma, quotes and a line break are put in the name on purpose, so the timed file
            // carries more than plain words.
            row->ItemName = QStringLiteral("部品, \"特注\"\r\n型番 %1").arg(r);
            row->Quantity = r + 1;
            row->Unit = QStringLiteral("個");
            row->UnitPrice = 1250.5L;
            // The row's quantity times its unit price: for r = 3 that is 4 × 1250.5 = 5002.
            row->Amount = (r + 1) * 1250.5L;
            d.Rows.Add(row);
        }
        QImage stamp(591, 591, QImage::Format_RGB32);
        stamp.fill(qRgb(255, 255, 255));
        for (int y = 0; y < stamp.height(); ++y)
            for (int x = (y * 7) % 13; x < stamp.width(); x += 13)
                stamp.setPixel(x, y, qRgb(200, 30 + k * 40, 30));
        d.Stamp1->SetImage(stamp);
    }
    // One component for each pair of paper and definition, so the document holds PaperDefCount ×
    // CompoDefCount of them.
    for (int p = 0; p < PaperDefCount; ++p) {
        for (int c = 0; c < CompoDefCount; ++c) {
            auto* compo = new typDocCompo;
            compo->PaperIndex = p;
            compo->Name = CompoDefs[c].Name;
            compo->ObjectType = CompoDefs[c].ObjectType;
            compo->Left = c * 2.5L;
            compo->Width = 30;
            compo->Visible = compo->Print = true;
            doc.Compos.Add(compo);
        }
    }
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.lgd"));
    // Filled once, outside the timed steps.
    fill(Document);
    const int runs = 5;
    double save = 0, open = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (!SaveDocFile(Document, file)) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        save += msSince(start);
        start = std::chrono::steady_clock::now();
        // Opens into the same Document that was just saved, so from the second run on the save
        // writes what the previous open read.
        if (!LoadDocFile(Document, file, {})) {
            std::fprintf(stderr, "open failed\n");
            return 1;
        }
        open += msSince(start);
    }
    // Reached only when all runs succeeded, so dividing by runs gives a true mean. The record
    // count is taken after the last open.
    std::printf("document file (%lld bytes, %d records, 3 x 40 rows, 3 stamps of 591 x 591): save %.1f ms, open %.1f ms (mean of %d)\n",
                static_cast<long long>(QFileInfo(file).size()), Document.Compos.GetCount(), save / runs, open / runs, runs);
    return 0;
}
