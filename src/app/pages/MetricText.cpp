#include "app/pages/MetricText.h"

#include <QRegularExpression>
#include <QString>

namespace veluna {

namespace {
constexpr const char* kLeftToRightMark = "\u200E";
} // namespace

std::string leftToRight(const std::string& text) {
    return kLeftToRightMark + text + kLeftToRightMark;
}

std::string isolateMetrics(const std::string& text) {
    static const QRegularExpression size(QStringLiteral("(\\d+ \u00D7 \\d+|\\d+(?:[.,\u066B]\\d+)? Hz)"));
    QString out = QString::fromStdString(text);
    out.replace(size, QString::fromUtf8(kLeftToRightMark) + "\\1" + QString::fromUtf8(kLeftToRightMark));
    return out.toStdString();
}

} // namespace veluna
