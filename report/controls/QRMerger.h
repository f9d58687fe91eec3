// Text lines with expressions in braces ("Total: {Sum(Price)} yen"), expanded afresh for every
// print: the expression memo keeps one merger from Prepare to UnPrepare.
#pragma once

#include "report/expr/QREvaluator.h"

#include "platform/rtl/Classes.h"

#include <vector>

// An expression of a merged text, with the place its value goes.
class TMemoEvaluator : public TQREvaluator {
public:
    // Index of the line the expression came from.
    int Line = 0;
    // Position (1-based) in the line without its expressions where the opening brace stood.
    int Position = 0;
};

// Compiles the "{expression}" parts of a list of lines once and merges their values into the
// lines on each Merge. A "{" without a "}" after it, or with nothing between them, is text and
// stays in the line.
class TQRMerger : public TObject {
public:
    TQRMerger();
    ~TQRMerger() override;
    TQRMerger(const TQRMerger&) = delete;
    TQRMerger& operator=(const TQRMerger&) = delete;

    // The lines with their "{...}" parts, owned.
    TStringList* OrgLines() const { return FOrgLines; }
    // Frees the lines held and takes `value` in their place (nullptr leaves no lines).
    void SetOrgLines(TStringList* value);
    // The data sets every expression searches for field names. The merger starts with an empty
    // list of its own.
    TQRDataSetList* DataSets() const { return FDataSets; }
    // Frees the merger's own list and refers to `value` instead, which stays the caller's
    // (the memo hands over the report's data sets; nullptr clears the reference).
    void SetDataSets(TQRDataSetList* value);

    // Takes the expressions out of the lines and compiles them (after an UnPrepare when already
    // prepared). Without lines the merger stays unprepared.
    void Prepare();
    // Evaluates the expressions and puts their values into a copy of the stripped lines, the last
    // expression first so that earlier positions stay valid: an integer in decimal, a float
    // through FloatToStr, a text as it is, a Boolean as "True" or "False", an error as nothing.
    // Without expressions the lines are copied at the first merge only.
    void Merge();
    // Frees the compiled expressions and the merged lines.
    void UnPrepare();
    // The lines of the last merge; nullptr before the first merge.
    TStringList* GetMergedLines() const { return FMerged ? FMergedLines : nullptr; }

    // True between Prepare (of some lines) and UnPrepare.
    bool Prepared() const { return FPrepared; }
    // True once merged since the last Prepare or UnPrepare.
    bool Merged() const { return FMerged; }
    // The compiled expressions in the order they stand in the lines.
    const std::vector<TMemoEvaluator*>& Expressions() const { return FExpressions; }

private:
    void freeExpressions();

    TStringList* FOrgLines = nullptr;
    TStringList* FMergedLines = nullptr;
    TStringList* FStrippedLines = nullptr;
    std::vector<TMemoEvaluator*> FExpressions;
    TQRDataSetList* FDataSets = nullptr;
    bool FOwnsDataSets = false;
    bool FMerged = false;
    bool FPrepared = false;
};
