// The item grid's in-place editor: Up and Down move the caret line by line inside the cell.
#pragma once

#include "platform/gui/InplaceEdit.h"

class XnsGrid;

// Up and Down keep to the lines of a multi-line cell text and leave the cell only at its very
// start or end; Enter ends the edit and Ctrl+Enter starts a new line.
class TInplaceEditEX : public TInplaceEdit {
public:
    explicit TInplaceEditEX(TComponent* owner);

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
};
