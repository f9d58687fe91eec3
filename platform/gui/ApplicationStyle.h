// The style every widget of a windowed program draws with.
#pragma once

#include <QProxyStyle>

// The desktop's own style, except that the pictures behind a few standard icons are read when
// the icon is first drawn or measured rather than when a widget takes it: reading the first
// picture file loads every image format plugin, and the menu bar's overflow arrow, made with
// each menu bar and seldom shown, would do so on the road to the first window.
class TApplicationStyle : public QProxyStyle {
public:
    // Wraps `base` (the style the application made for the desktop) and takes it over.
    explicit TApplicationStyle(QStyle* base);

    // The base style's icon; the overflow arrows' read when first used.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
