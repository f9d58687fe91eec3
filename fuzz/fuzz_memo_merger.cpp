// Feeds lines of any characters to the memo merger: preparing and merging must end, read nothing
// out of range, and leave every line without a "{" as it was. The first byte picks how the rest
// is read: even as UTF-8, odd as raw UTF-16 code units (lone surrogates included).
#include "report/controls/QRMerger.h"
#include "report/expr/QRDataSet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = static_cast<qsizetype>(size - 1);
    const UnicodeString text = data[0] % 2 == 0
                                   ? QString::fromUtf8(bytes, n)
                                   : QString(reinterpret_cast<const QChar*>(bytes), n / 2);

    // A record to merge fields from: expressions may name them.
    TQRMemDataSet items(QStringLiteral("Items"));
    items.AddField(QStringLiteral("Name"), fcWideString);
    items.AddField(QStringLiteral("Qty"), fcInteger);
    items.AddField(QStringLiteral("Day"), fcDate);
    items.AppendRecord({QStringLiteral("鉛筆"), 12, QDate(2024, 5, 1)});
    items.First();
    TQRDataSetList sets{&items};

    auto* lines = new TStringList;
    lines->SetText(text);
    TQRMerger merger;
    merger.SetDataSets(&sets);
    merger.SetOrgLines(lines);
    merger.Prepare();
    for (const TMemoEvaluator* e : merger.Expressions()) {
        if (e->Line < 0 || e->Line >= lines->Count() || e->Position < 1 || e->Position > lines->Get(e->Line).size())
            std::abort();
    }
    for (int pass = 0; pass < 2; ++pass) {
        merger.Merge();
        const TStringList* merged = merger.GetMergedLines();
        if (!merged || merged->Count() != lines->Count())
            std::abort();
        for (int i = 0; i < lines->Count(); ++i) {
            if (!lines->Get(i).contains(u'{') && merged->Get(i) != lines->Get(i))
                std::abort();
        }
    }
    merger.UnPrepare();
    return 0;
}
