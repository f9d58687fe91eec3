// The item rows of a kind's data that the page's grid cannot show, and how the question before
// printing names them. The grid shows the first rows of the data only, so whatever lies below
// its last row would be missing from the paper without a word.
#pragma once

#include "model/Document.h"

#include <vector>

// True when a row holds any text (blanks aside) or any figure.
bool RowHasContent(const typDocRow& row);
// The numbers (from 1) of the rows with content past the first `shownRows` rows, ascending.
std::vector<int> RowsLeftOut(const typDocData& data, int shownRows);
// Row numbers as the user reads them: runs joined by "～", then "行目", runs apart by "、"
// ("12～14行目、16行目"). Empty for no rows.
UnicodeString RowNumbersText(const std::vector<int>& rows);
