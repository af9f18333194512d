#pragma once
// User defaults that count the writes of each key, over either backend: in memory, or the settings
// file the application uses (in a temporary directory).

#include <map>
#include <memory>
#include <string>

#include <QVariant>

#include "core/MemoryDefaults.h"
#include "core/SettingsDefaults.h"
#include "support/TemporaryFolder.h"

namespace veluna::test {

enum class Backend { memory, settings };
inline constexpr Backend kBackends[] = {Backend::memory, Backend::settings};
inline const char* nameOf(Backend b) {
    return b == Backend::memory ? "memory" : "settings";
}

class CountingDefaults final : public Defaults {
public:
    explicit CountingDefaults(Backend backend = Backend::memory)
        : owned_(backend == Backend::memory
                     ? std::unique_ptr<Defaults>(std::make_unique<MemoryDefaults>())
                     : std::make_unique<SettingsDefaults>(QString::fromStdString(dir_.file("defaults.ini")))),
          inner(*owned_) {}

    std::optional<Value> value(const std::string& key) const override { return inner.value(key); }
    void set(const std::string& key, Value value) override {
        ++writes[key];
        inner.set(key, std::move(value));
    }
    void remove(const std::string& key) override {
        ++writes[key];
        inner.remove(key);
    }
    // Stores JSON text as data, as another program would have written it.
    void setJson(const std::string& key, std::string_view text) { inner.set(key, toBytes(text)); }
    // Stores a value of any kind, as another program could have left it in the settings.
    void setVariant(const std::string& key, const QVariant& v) {
        inner.set(key, *SettingsDefaults::fromVariant(v));
    }
    std::string text(const std::string& key) const { return toString(inner.data(key).value_or(Bytes{})); }

private:
    TemporaryFolder dir_;
    std::unique_ptr<Defaults> owned_;

public:
    Defaults& inner;
    std::map<std::string, int> writes;
};

} // namespace veluna::test
