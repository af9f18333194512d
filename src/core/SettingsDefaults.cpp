/*
 * Translates between the QVariants of QSettings and the values of the Defaults interface. Reading
 * chooses by the variant's type in fromVariant(); writing visits the value and picks the matching
 * conversion. What has no counterpart travels as a ForeignValue, whose native QVariant lets set()
 * put back what value() found.
 */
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

ForeignValue foreign(const QVariant& v) {
    std::string description = v.typeName() ? v.typeName() : "unknown";
    // The type name, then at most 80 characters of the text: an int 5 is described as "int 5". The
    // variant itself is kept whole beside it.
    if (v.canConvert<QString>()) description += " " + v.toString().left(80).toStdString();
    return {std::move(description), v};
}

// A foreign value goes back as the QVariant it was read as; one from elsewhere is kept as its
// description, the most of it this store can hold.
QVariant toQt(const ForeignValue& f) {
    // The cast succeeds only when exactly a QVariant is held; for anything else it gives null and
    // the description is used.
    if (const auto* v = std::any_cast<QVariant>(&f.native)) return *v;
    return QString::fromStdString(f.description);
}
} // namespace

SettingsDefaults::SettingsDefaults() : settings_(std::make_unique<QSettings>("Veluna", "Veluna")) {}
SettingsDefaults::SettingsDefaults(const QString& path)
    : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

std::optional<Defaults::Value> SettingsDefaults::fromVariant(const QVariant& v) {
    switch (v.typeId()) {
    // QSettings answers a missing key with an invalid variant, so this case is how absence becomes
    // no value.
    case QMetaType::UnknownType:
        return std::nullopt;
    case QMetaType::QByteArray:
        return Value{fromQt(v.toByteArray())};
    case QMetaType::QString:
        return Value{v.toString().toStdString()};
    case QMetaType::QVariantMap: {
        DataDictionary out;
        const auto map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            // Decided entry by entry: one of another type turns foreign alone and its neighbours
            // stay bytes. Text is foreign here too, although at the top level it is a value of its
            // own.
            if (it.value().typeId() == QMetaType::QByteArray)
                out.emplace(it.key().toStdString(), fromQt(it.value().toByteArray()));
            else
                out.emplace(it.key().toStdString(), foreign(it.value()));
        }
        return Value{std::move(out)};
    }
    default:
        return Value{foreign(v)};
    }
}

std::optional<Defaults::Value> SettingsDefaults::value(const std::string& k) const {
    return fromVariant(settings_->value(key(k)));
}

void SettingsDefaults::set(const std::string& k, Value value) {
    QVariant v = std::visit(
        [](auto& x) -> QVariant {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Bytes>) {
                return toQt(x);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return QString::fromStdString(x);
            } else if constexpr (std::is_same_v<T, ForeignValue>) {
                return toQt(x);
            } else {
                // What remains is a dictionary, whose entries are bytes or foreign values; the
                // overloads of toQt() tell them apart, so a mixed map is written back with each
                // entry in its own form.
                QVariantMap map;
                for (auto& [name, entry] : x)
                    map.insert(QString::fromStdString(name),
                               std::visit([](auto& e) -> QVariant { return toQt(e); }, entry));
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
