#pragma once
// Colours and small helpers the console window's views share.

#include <string>

#include <QColor>
#include <QString>

#include "app/pages/MetricText.h"

namespace veluna {

// The console's accent: the system blue.
inline const QColor kAccent{0, 122, 255};

// A metric such as "2560 × 1440" kept left to right inside right-to-left text, so that Arabic
// shows it in the same order.
inline QString isolatedLTR(const std::string& text) {
    return QString::fromStdString(leftToRight(text));
}

} // namespace veluna
