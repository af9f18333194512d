#pragma once
// The user-defaults store: one value per key, of three kinds (data, text, dictionary of data).
// Whatever else a key or a dictionary entry holds (another program's number, date or list) is a
// `ForeignValue`, so that every backend shows it to readers the same way: they report it, and can
// copy it to another key unchanged before they overwrite it.

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "veluna/platform/Bytes.h"

namespace veluna {

// A value of a kind this store does not use.
struct ForeignValue {
    std::string description; // what it is, for the log ("int 5")
    std::any native;         // the backend's own form: writing the value back stores it unchanged
    bool operator==(const ForeignValue& other) const { return description == other.description; }
};

// A dictionary of data; an entry of another kind is foreign.
using DataDictionary = std::map<std::string, std::variant<Bytes, ForeignValue>>;

class Defaults {
public:
    using Value = std::variant<Bytes, std::string, DataDictionary, ForeignValue>;

    virtual ~Defaults() = default;
    virtual std::optional<Value> value(const std::string& key) const = 0;
    virtual void set(const std::string& key, Value value) = 0;
    virtual void remove(const std::string& key) = 0;

    // Typed reads: absent when the key is missing or holds another kind of value.
    std::optional<Bytes> data(const std::string& key) const { return get<Bytes>(key); }
    std::optional<std::string> string(const std::string& key) const { return get<std::string>(key); }
    std::optional<DataDictionary> dataDictionary(const std::string& key) const {
        return get<DataDictionary>(key);
    }

private:
    template <class T> std::optional<T> get(const std::string& key) const {
        auto v = value(key);
        if (!v) return std::nullopt;
        if (auto* p = std::get_if<T>(&*v)) return std::move(*p);
        return std::nullopt;
    }
};

} // namespace veluna
