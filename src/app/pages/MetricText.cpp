#include "app/pages/MetricText.h"

#include <QRegularExpression>
#include <QString>

namespace veluna {

std::string isolateMetrics(const std::string& text) {
    static const QRegularExpression size(QStringLiteral("(\\d+ \u00D7 \\d+|\\d+(?:[.,\u066B]\\d+)? Hz)"));
    QString out = QString::fromStdString(text);
    out.replace(size, QStringLiteral("\u2066\\1\u2069"));
    return out.toStdString();
}

} // namespace veluna
