// The default page of a document drawn for A4 paper: the boxes, font sizes and item grid of every
// catalogue object, read from the two template descriptions into plain records.
#pragma once

#include "platform/rtl/SysUtils.h"

#include <vector>

// One object of a template: its box in template pixels and what page building takes from it.
struct TTemplateObject {
    UnicodeString Name;
    UnicodeString ClassName;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    // Points, as the object's font (its own or the template's) gives them.
    int FontSize = 0;
    // The item grid's shape; zero columns for every other object.
    int ColCount = 0;
    int RowCount = 0;
    std::vector<int> ColWidths;
};

// A template: never shown; its objects give default boxes and font sizes by name.
class TPaperTemplate {
public:
    // Reads the named description; throws EFormError when it cannot be read.
    explicit TPaperTemplate(const UnicodeString& description);

    // The object of that name; nullptr when the template has none.
    const TTemplateObject* Find(const UnicodeString& name) const;
    // Every object, in the description's order.
    const std::vector<TTemplateObject>& Objects() const { return objects_; }

private:
    std::vector<TTemplateObject> objects_;
};

// The scale divisor of a paper index: how many template pixels stand for `zoom` screen pixels.
int PaperScaleDivisor(int paperIndex);

// Whether a paper index is landscape: the odd ones; out-of-range ones are A4 portrait.
bool PaperIsLandscape(int paperIndex);

// The template of a paper index, read when first asked for (a user who never turns the paper
// never waits for the other one) and kept for the program's life.
const TPaperTemplate& PaperTemplateForPaper(int paperIndex);
