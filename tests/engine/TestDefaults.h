#pragma once
// User defaults in memory that count the writes of each key.

#include <map>
#include <string>

#include "core/MemoryDefaults.h"

namespace veluna::test {

class CountingDefaults final : public Defaults {
public:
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
    std::string text(const std::string& key) const { return toString(inner.data(key).value_or(Bytes{})); }

    MemoryDefaults inner;
    std::map<std::string, int> writes;
};

} // namespace veluna::test
