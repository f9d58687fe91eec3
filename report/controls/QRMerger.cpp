/*
 * Splits each line into plain text and compiled brace expressions, then puts fresh values back
 * into a copy of that text on every merge. Prepare fills the stripped lines and the evaluators
 * together, since each evaluator's line index and position are valid only for those lines. Merge
 * starts from the stripped lines each time, and UnPrepare frees what both have built. New source
 * lines or data sets reach the expressions at the next Prepare.
 */
#include "report/controls/QRMerger.h"

#include <memory>

TQRMerger::TQRMerger() : FOrgLines(new TStringList), FDataSets(new TQRDataSetList), FOwnsDataSets(true)
{
}

TQRMerger::~TQRMerger()
{
    // Comes first, while the data sets handed to the evaluators still exist.
    UnPrepare();
    delete FOrgLines;
    if (FOwnsDataSets)
        delete FDataSets;
}

void TQRMerger::SetOrgLines(TStringList* value)
{
    // Without this test, passing the list already held would free it and then keep the freed
    // pointer.
    if (value == FOrgLines)
        return;
    delete FOrgLines;
    FOrgLines = value;
}

void TQRMerger::SetDataSets(TQRDataSetList* value)
{
    if (value == FDataSets)
        return;
    if (FOwnsDataSets)
        delete FDataSets;
    FDataSets = value;
    FOwnsDataSets = false;
}

void TQRMerger::Prepare()
{
    if (FPrepared)
        UnPrepare();
    freeExpressions();
    // Needed even when unprepared: a Merge without Prepare, or a Prepare that found no lines,
    // leaves a merged list behind.
    delete FMergedLines;
    FMergedLines = new TStringList;
    FMerged = false;
    if (!FOrgLines || FOrgLines->Count() == 0)
        return;
    FStrippedLines = new TStringList;
    for (int i = 0; i < FOrgLines->Count(); ++i) {
        UnicodeString line = FOrgLines->Get(i);
        qsizetype from = 0;
        for (;;) {
            const qsizetype open = line.indexOf(u'{', from);
            if (open < 0)
                break;
            const qsizetype close = line.indexOf(u'}', open + 1);
            // A "{" with no "}" after it, or an empty pair, is text: the search goes on behind
            // it, so every pass moves forward and no line can keep the scan going for ever.
            if (close < 0)
                break;
            if (close == open + 1) {
                from = open + 1;
                continue;
            }
            const UnicodeString expression = line.mid(open + 1, close - open - 1);
            // In "Total: {Sum(Price)} yen" the braces stand at 7 and 18, so 12 characters go, the
            // text closes up around the gap, and Position becomes 8.
            line.remove(open, close - open + 1);
            auto evaluator = std::make_unique<TMemoEvaluator>();
            evaluator->SetDataSets(FDataSets);
            evaluator->Prepare(expression);
            evaluator->Line = i;
            evaluator->Position = static_cast<int>(open + 1);
            FExpressions.push_back(evaluator.release());
            from = open;
        }
        FStrippedLines->Add(line);
    }
    FPrepared = true;
}

void TQRMerger::Merge()
{
    if (!FMergedLines)
        FMergedLines = new TStringList;
    if (!FExpressions.empty()) {
        FMergedLines->Assign(*FStrippedLines);
        // "{a}{b}" gives both expressions position 1; inserting the value of b first and then that
        // of a in front of it yields the right order.
        for (auto it = FExpressions.rbegin(); it != FExpressions.rend(); ++it) {
            TMemoEvaluator* e = *it;
            TQREvResult value;
            try {
                value = e->Value();
            } catch (const Exception& error) {
                // A value that cannot be read (a field that fails) is an error: it adds nothing.
                value = QRErrorResult(error.Message);
            }
            if (value.Kind == resError)
                continue;
            const UnicodeString text = QREvResultToString(value);
            if (text.isEmpty())
                continue;
            UnicodeString line = FMergedLines->Get(e->Line);
            line.insert(e->Position - 1, text);
            FMergedLines->Put(e->Line, line);
        }
    } else if (!FMerged) {
        if (FOrgLines)
            FMergedLines->Assign(*FOrgLines);
        else
            FMergedLines->Clear();
    }
    FMerged = true;
}

void TQRMerger::UnPrepare()
{
    if (FPrepared) {
        delete FStrippedLines;
        FStrippedLines = nullptr;
        FPrepared = false;
    }
    // The merged lines go in every case, and with them the mark that they exist.
    FMerged = false;
    freeExpressions();
    delete FMergedLines;
    FMergedLines = nullptr;
}

void TQRMerger::freeExpressions()
{
    for (TMemoEvaluator* e : FExpressions)
        delete e;
    FExpressions.clear();
}
