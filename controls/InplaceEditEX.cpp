/*
 * Moves the caret between the lines of a cell's text and lets Enter finish the edit. The arrow
 * branches work on character positions in the whole text and set the key to 0 once they have
 * placed the caret, so the inherited handler, called last, gets a real arrow key only where they
 * did nothing, such as Down at the very end.
 */
#include "InplaceEditEX.h"

#include "XnsGrid.h"
#include "platform/gui/VirtualKeys.h"

TInplaceEditEX::TInplaceEditEX(TComponent* owner) : TInplaceEdit(owner) {}

void TInplaceEditEX::KeyDown(WORD& key, TShiftState shift)
{
    const UnicodeString s = Text();
    const int n = int(s.size());
    const int p = SelStart();
    if (key == VK_RETURN) {
        if (shift.Contains(ssCtrl)) {
            key = 0;  // the line feed typed with it starts the new line
        } else if (auto* grid = dynamic_cast<XnsGrid*>(Grid())) {
            grid->EndEdit();
        }
    } else if (key == VK_DOWN && p < n) {
        const int before = p >= 0 ? int(s.lastIndexOf(u'\n', p)) : -1;
        const int col = before >= 0 ? p - before - 1 : p;
        const int i = int(s.indexOf(u'\n', p));
        if (i < 0) {
            SetSelStart(n);  // on the last line: to the end
        } else {
            const int j = int(s.indexOf(u'\n', i + 1));
            // The 2 takes off the CR and LF that end an inner line; the last line has none. In
            // "ab\r\ncde" Down from 1 finds i = 3 and length 7 - 1 - 3 = 3, and lands on 5.
            const int length = j >= 0 ? j - i - 2 : n - 1 - i;
            if (col < length)
                SetSelStart(i + 1 + col);
            else if (length >= 0)
                SetSelStart(i + 1 + length);
            else
                SetSelStart(i + 1);
        }
        SetSelLength(0);
        key = 0;
    } else if (key == VK_UP && p > 0) {
        const int k = int(s.lastIndexOf(u'\n', p));
        if (k < 0) {
            SetSelStart(0);  // on the first line: to the start
        } else {
            const int m = k > 0 ? int(s.lastIndexOf(u'\n', k - 1)) : -1;
            const int b = m >= 0 ? m + 1 : 0;
            const int previous = k - b;
            // Counted from 1, while previous includes the CR: in "ab\r\ncde" Up from 6 has col 3
            // and previous 3, so the caret stops at 2, before the CR.
            const int col = p - k;
            if (col < previous)
                SetSelStart(b + col - 1);
            else if (previous >= 1)
                SetSelStart(k - 1);
            else
                SetSelStart(b);
        }
        SetSelLength(0);
        key = 0;
    }
    TInplaceEdit::KeyDown(key, shift);
}
