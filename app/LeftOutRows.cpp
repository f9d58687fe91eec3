/*
 * Finds the filled rows below the last one shown and words their numbers for the user.
 * RowNumbersText relies on the ascending order RowsLeftOut gives to join neighbours into runs.
 */
#include "LeftOutRows.h"

#include <algorithm>

bool RowHasContent(const typDocRow& row)
{
    for (const UnicodeString* text : {&row.Item, &row.ItemName, &row.Unit})
        if (!text->trimmed().isEmpty())
            return true;
    return !IsNullAmount(row.Quantity) || !IsNullAmount(row.UnitPrice) || !IsNullAmount(row.Amount);
}

std::vector<int> RowsLeftOut(const typDocData& data, int shownRows)
{
    std::vector<int> rows;
    // Index shownRows is the first row not shown, numbered shownRows + 1; null rows are skipped.
    for (int i = std::max(shownRows, 0); i < data.Rows.GetCount(); ++i)
        if (const typDocRow* row = data.Rows[i]; row && RowHasContent(*row))
            rows.push_back(i + 1);
    return rows;
}

UnicodeString RowNumbersText(const std::vector<int>& rows)
{
    UnicodeString text;
    for (size_t i = 0; i < rows.size();) {
        // For {3, 4, 7}, last moves to 1 and gives "3～4行目"; i = 2 then adds "、7行目".
        size_t last = i;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        if (!text.isEmpty())
            text += QChar(u'、');
        text += UnicodeString::number(rows[i]);
        if (last > i)
            text += QChar(u'～') + UnicodeString::number(rows[last]);
        text += QStringLiteral("行目");
        i = last + 1;
    }
    return text;
}
