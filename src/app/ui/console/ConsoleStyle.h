#pragma once
// Colours and small helpers the console window's views share.

#include <string>

#include <QColor>
#include <QString>

namespace veluna {

// The console's accent: the system blue.
inline const QColor kAccent{0, 122, 255};

// A metric such as "2560 × 1440" kept left to right inside right-to-left text, so that Arabic
// shows it in the same order.
inline QString isolatedLTR(const std::string& text) {
    // Left-to-right marks on both sides: Qt's text layout here does not keep embeddings or
    // isolates in a right-to-left paragraph, but a strong left-to-right neighbour holds the run.
    return QChar(0x200E) + QString::fromStdString(text) + QChar(0x200E);
}

} // namespace veluna
