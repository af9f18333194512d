#pragma once
// User defaults in a QSettings file: data as byte arrays, text as strings, dictionaries of data as
// maps of byte arrays. Anything else found there (a number, a list, a map entry that is not a byte
// array) reads as a ForeignValue that keeps the QVariant, so that writing it back is exact.

#include <memory>

#include <QSettings>

#include "veluna/platform/Defaults.h"

namespace veluna {

class SettingsDefaults final : public Defaults {
public:
    // The user's settings of the application.
    SettingsDefaults();
    // A settings file at `path` (tests, a chosen profile).
    explicit SettingsDefaults(const QString& path);

    std::optional<Value> value(const std::string& key) const override;
    void set(const std::string& key, Value value) override;
    void remove(const std::string& key) override;

    // A stored QVariant as a value of this interface; nothing for an invalid one (no value).
    static std::optional<Value> fromVariant(const QVariant& v);

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace veluna
