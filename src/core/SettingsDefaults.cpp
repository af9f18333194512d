#include "core/SettingsDefaults.h"

#include <QVariantMap>

namespace veluna {
namespace {
QByteArray toQt(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}
Bytes fromQt(const QByteArray& b) {
    return Bytes(b.begin(), b.end());
}
QString key(const std::string& k) {
    return QString::fromStdString(k);
}
} // namespace

SettingsDefaults::SettingsDefaults() : settings_(std::make_unique<QSettings>("Veluna", "Veluna")) {}
SettingsDefaults::SettingsDefaults(const QString& path)
    : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

std::optional<Defaults::Value> SettingsDefaults::value(const std::string& k) const {
    QVariant v = settings_->value(key(k));
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        return Value{fromQt(v.toByteArray())};
    case QMetaType::QString:
        return Value{v.toString().toStdString()};
    case QMetaType::QVariantMap: {
        DataDictionary out;
        const auto map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.value().typeId() == QMetaType::QByteArray)
                out.emplace(it.key().toStdString(), fromQt(it.value().toByteArray()));
        return Value{std::move(out)};
    }
    default:
        return std::nullopt;
    }
}

void SettingsDefaults::set(const std::string& k, Value value) {
    QVariant v = std::visit(
        [](auto& x) -> QVariant {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Bytes>) {
                return toQt(x);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return QString::fromStdString(x);
            } else {
                QVariantMap map;
                for (auto& [name, data] : x)
                    map.insert(QString::fromStdString(name), toQt(data));
                return map;
            }
        },
        value);
    settings_->setValue(key(k), v);
}

void SettingsDefaults::remove(const std::string& k) {
    settings_->remove(key(k));
}

} // namespace veluna
