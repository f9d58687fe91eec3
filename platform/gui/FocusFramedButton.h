// Push buttons that show the keys apart from the default button's look. Internal to the
// platform layer.
#pragma once

#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

// A push button (Base is QPushButton or a class over it) that draws the desktop style's focus
// frame inside itself while it has the keys, as the style draws it round a check box that has
// them (and only once the window shows keyboard focus, as the style decides). The style's own
// button marks the focus as it marks the default button, so the focus would not show on the
// default button, nor which of two buttons has it.
template <class Base>
class FocusFramed : public Base {
public:
    using Base::Base;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        Base::paintEvent(e);
        if (!this->hasFocus())
            return;
        QStyleOptionButton button;
        this->initStyleOption(&button);
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(button);
        frame.rect = this->style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this);
        QPainter painter(this);
        this->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
};
