/*
 * Puts invisible direction marks around sizes and rates, and around the separators of a
 * right-to-left line, so that each part keeps its order.
 */
#include "app/pages/MetricText.h"

#include <QRegularExpression>
#include <QString>

namespace veluna {

namespace {
constexpr const char* kLeftToRightMark = "\u200E";
constexpr const char* kRightToLeftMark = "\u200F";
} // namespace

std::string leftToRight(const std::string& text) {
    return kLeftToRightMark + text + kLeftToRightMark;
}

std::string isolateMetrics(const std::string& text) {
    // Matches "2560 × 1440" and "59.94 Hz"; the decimal sign may also be a comma or the Arabic
    // one, U+066B.
    static const QRegularExpression size(QStringLiteral("(\\d+ \u00D7 \\d+|\\d+(?:[.,\u066B]\\d+)? Hz)"));
    QString out = QString::fromStdString(text);
    out.replace(size, QString::fromUtf8(kLeftToRightMark) + "\\1" + QString::fromUtf8(kLeftToRightMark));
    return out.toStdString();
}

std::string inReadingOrder(const std::string& text, bool rightToLeft) {
    QString out = QString::fromStdString(isolateMetrics(text));
    if (!rightToLeft) return out.toStdString();
    const QString mark = QString::fromUtf8(kRightToLeftMark);
    // A mark on both sides of the separator ends the left-to-right run before it and keeps the
    // next part from joining it.
    out.replace(QStringLiteral(" \u00B7 "), mark + QStringLiteral(" \u00B7 ") + mark);
    return (mark + out).toStdString();
}

} // namespace veluna
