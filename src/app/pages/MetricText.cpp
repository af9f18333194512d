#include "app/pages/MetricText.h"

#include <QRegularExpression>
#include <QString>

namespace veluna {

std::string isolateMetrics(const std::string& text) {
    static const QRegularExpression size(QStringLiteral("(\\d+ \u00D7 \\d+|\\d+(?:[.,\u066B]\\d+)? Hz)"));
    QString out = QString::fromStdString(text);
    out.replace(size, QStringLiteral("\u200E\\1\u200E"));
    return out.toStdString();
}

} // namespace veluna
