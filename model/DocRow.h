// One row of the item grid, owned by its kind's row list.
#pragma once

#include "NullTypes.h"

#include "platform/rtl/System.h"

// An item row; the fields are in the order of the grid's columns.
class typDocRow {
public:
    // A blank row: empty texts, unset amounts.
    typDocRow() = default;
    // 項目: may hold line breaks.
    UnicodeString Item;
    // 品目名: may hold line breaks.
    UnicodeString ItemName;
    // 数量.
    typNullAmount Quantity = NullAmountValue;
    // 単位.
    UnicodeString Unit;
    // 単価.
    typNullAmount UnitPrice = NullAmountValue;
    // 金額: quantity times unit price.
    typNullAmount Amount = NullAmountValue;
};
