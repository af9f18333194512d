#pragma once
// Colours and small helpers the console window's views share.

#include <string>

#include <QColor>
#include <QFont>
#include <QString>

#include "app/pages/MetricText.h"

namespace veluna {

// The console's accent: the system blue.
inline const QColor kAccent{0, 122, 255};
// The system orange (a warning, a favourite's star, the keep-or-revert ring), the same in light
// and dark.
inline const QColor kOrange{0xFF, 0x95, 0x00};

// The system's text styles, in pixels.
namespace textStyle {
inline constexpr int title2 = 17, headline = 13, callout = 12, caption = 10, caption2 = 10;
} // namespace textStyle

// `font` at `pixels`, and at `weight` when one is given; the family stays the inherited one (the
// interface language's).
inline QFont sized(QFont font, int pixels) {
    font.setPixelSize(pixels);
    return font;
}
inline QFont sized(QFont font, int pixels, QFont::Weight weight) {
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// A metric such as "2560 × 1440" kept left to right inside right-to-left text, so that Arabic
// shows it in the same order.
inline QString isolatedLTR(const std::string& text) {
    return QString::fromStdString(leftToRight(text));
}

} // namespace veluna
