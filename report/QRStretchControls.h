// Text controls whose content can make their band grow: the memo, the data-field text and rich
// text. A band asks them for the height their content needs before it prints.
#pragma once

#include "QRPrintable.h"

// Base of the label controls.
class TQRCustomLabel : public TQRPrintable {
public:
    explicit TQRCustomLabel(TComponent* owner) : TQRPrintable(owner) {}
};

// A multi-line text.
class TQRMemo : public TQRCustomLabel {
public:
    explicit TQRMemo(TComponent* owner) : TQRCustomLabel(owner) {}
};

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
