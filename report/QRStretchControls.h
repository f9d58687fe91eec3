// Text controls whose content can make their band grow: the memo, the data-field text and rich
// text. A band asks them for the height their content needs before it prints.
#pragma once

#include "QRLabel.h"

// The text of a data set's field.
class TQRDBText : public TQRCustomLabel {
public:
    explicit TQRDBText(TComponent* owner) : TQRCustomLabel(owner) {}
};

// Base of the rich-text controls.
class TQRCustomRichText : public TQRPrintable {
public:
    explicit TQRCustomRichText(TComponent* owner) : TQRPrintable(owner) {}
};
