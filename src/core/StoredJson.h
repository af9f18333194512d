#pragma once
// One user-defaults key holding JSON, read and rewritten so that what the user saved survives an
// unreadable part of it.
//
// Reading decodes the top-level entries of an object and the elements of a list one by one, and so
// do lists that are entries of an object (a set of favourites); any other entry (a record, a map of
// origins) is decoded whole. An entry that fails is skipped and logged under "local.veluna.display";
// a value unreadable as a whole (not data, not JSON, the wrong top-level shape) reads as empty. A
// string that is not UTF-8, a number beyond a double's range or a value nested deeper than
// `json::kMaxDepth` costs only the entry holding it.
// Nothing is repaired on reading. A write rewrites the whole key; when the stored value it replaces
// held anything that could not be read, that value is first copied unchanged under
// `backupKey(key)` ("<key>.unreadable"; the latest such value wins).

#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Json.h"
#include "veluna/platform/Defaults.h"

namespace veluna::stored {

std::string backupKey(const std::string& key);

// What reading one stored value met.
struct Reading {
    bool unreadable = false; // a value is stored but nothing of it could be read
    bool skipped = false;    // some entries could not be read
    bool lossy() const { return unreadable || skipped; }
};

// Logs a skipped entry or an unreadable value (each distinct fault once per process).
void reportFault(const std::string& key, const json::DecodeError& error);
// Copies the stored value unchanged under the backup key, when the last reading was lossy.
void keepIfLossy(Defaults& defaults, const std::string& key, const Reading& reading);
// Compact UTF-8 JSON data; nothing when the value holds a number that is not finite or text that is
// not UTF-8 (it would not read back as written).
std::optional<Bytes> encodeData(const json::Json& value);

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class E> struct IsVector<std::vector<E>> : std::true_type {};
template <class T> struct IsMap : std::false_type {};
template <class E> struct IsMap<std::map<std::string, E>> : std::true_type {};

// One entry or record, failing where the text held something unreadable.
template <class E> json::Decoded<E> decodeWhole(const json::Json& j, const std::string& path) {
    if (auto marked = json::markedIn(j, path))
        return json::fail(
            *marked,
            "text that is not UTF-8, a number beyond the range of a double or values nested too deeply");
    return json::decode<E>(j, {}, path);
}

template <class E>
std::vector<E> decodeElements(const json::Json& j, const std::string& key, const std::string& path,
                              Reading& reading) {
    std::vector<E> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
        auto v = decodeWhole<E>(j[i], path + "[" + std::to_string(i) + "]");
        if (v) {
            out.push_back(std::move(*v));
        } else {
            reading.skipped = true;
            reportFault(key, v.error());
        }
    }
    return out;
}

// An entry of an object: a list is read element by element, anything else whole.
template <class E>
std::optional<E> decodeEntry(const json::Json& j, const std::string& key, const std::string& path,
                             Reading& reading) {
    if constexpr (IsVector<E>::value) {
        if (j.is_array()) return decodeElements<typename E::value_type>(j, key, path, reading);
        reading.skipped = true;
        reportFault(key, {path, "expected an array"});
        return std::nullopt;
    } else {
        auto v = decodeWhole<E>(j, path);
        if (v) return std::move(*v);
        reading.skipped = true;
        reportFault(key, v.error());
        return std::nullopt;
    }
}

template <class T> T decodeValue(const json::Json& j, const std::string& key, Reading& reading) {
    auto whole = [&](const char* message) {
        reading.unreadable = true;
        reportFault(key, {"", message});
        return T{};
    };
    if constexpr (IsMap<T>::value) {
        if (!j.is_object()) return whole("expected an object");
        T out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (json::isMarked(it.key())) {
                reading.skipped = true;
                reportFault(key, {"", "an entry whose name is not UTF-8"});
            } else if (auto v = decodeEntry<typename T::mapped_type>(it.value(), key, it.key(), reading)) {
                out.emplace(it.key(), std::move(*v));
            }
        }
        return out;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return whole("expected an array");
        return decodeElements<typename T::value_type>(j, key, "", reading);
    } else {
        // One record (std::optional<R>): it reads whole or not at all.
        auto v = decodeWhole<typename T::value_type>(j, "");
        if (v) return T(std::move(*v));
        reading.unreadable = true;
        reportFault(key, v.error());
        return T{};
    }
}
} // namespace detail

// A key whose value is data holding the JSON of `T`: an object (std::map<std::string, E>), a list
// (std::vector<E>) or one record (std::optional<R>, absent when nothing is stored or readable).
template <class T> class JsonKey {
public:
    JsonKey(Defaults& defaults, std::string key) : defaults_(defaults), key_(std::move(key)) {}
    const std::string& key() const { return key_; }

    T read() const {
        Reading reading;
        return read(reading);
    }
    T read(Reading& reading) const {
        auto value = defaults_.value(key_);
        if (!value) return T{};
        const auto* data = std::get_if<Bytes>(&*value);
        if (!data) {
            reading.unreadable = true;
            reportFault(key_, {"", "not data"});
            return T{};
        }
        auto j =
            json::parseMarking(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
        if (!j) {
            reading.unreadable = true;
            reportFault(key_, j.error());
            return T{};
        }
        return detail::decodeValue<T>(*j, key_, reading);
    }

    // Read, modify, rewrite: `change` edits the value read and returns whether to write it.
    // Returns true when the key was written (or, for an absent record, removed).
    template <class Change>
    requires std::invocable<Change, T&>
    bool update(Change&& change) {
        Reading reading;
        T value = read(reading);
        if (!change(value)) return false;
        return write(value, reading);
    }
    // Replaces the whole value.
    bool replace(const T& value) {
        Reading reading;
        read(reading);
        return write(value, reading);
    }

private:
    bool write(const T& value, const Reading& before) {
        std::optional<Bytes> data;
        if constexpr (detail::IsMap<T>::value || detail::IsVector<T>::value) {
            data = encodeData(json::encode(value));
        } else {
            if (!value) {
                keepIfLossy(defaults_, key_, before);
                defaults_.remove(key_);
                return true;
            }
            data = encodeData(json::encode(*value));
        }
        if (!data) return false;
        keepIfLossy(defaults_, key_, before);
        defaults_.set(key_, std::move(*data));
        return true;
    }

    Defaults& defaults_;
    std::string key_;
};

// A key whose value is a dictionary of data, each entry the JSON of one `E`.
template <class E> class DataDictionaryKey {
public:
    using Map = std::map<std::string, E>;
    DataDictionaryKey(Defaults& defaults, std::string key) : defaults_(defaults), key_(std::move(key)) {}
    const std::string& key() const { return key_; }

    Map read() const {
        Reading reading;
        return read(reading);
    }
    Map read(Reading& reading) const {
        auto value = defaults_.value(key_);
        if (!value) return {};
        const auto* dictionary = std::get_if<DataDictionary>(&*value);
        if (!dictionary) {
            reading.unreadable = true;
            reportFault(key_, {"", "not a dictionary of data"});
            return {};
        }
        Map out;
        for (const auto& [name, entry] : *dictionary) {
            const auto* data = std::get_if<Bytes>(&entry);
            if (!data) {
                reading.skipped = true;
                reportFault(key_, {name, "not data: " + std::get<ForeignValue>(entry).description});
                continue;
            }
            auto v = json::decodeData<E>(*data);
            if (v) {
                out.emplace(name, std::move(*v));
            } else {
                reading.skipped = true;
                reportFault(key_, {json::member(name, v.error().path), v.error().message});
            }
        }
        return out;
    }

    // Replaces the whole dictionary; an entry that cannot be encoded is left out.
    void replace(const Map& values) {
        Reading before;
        read(before);
        DataDictionary out;
        for (const auto& [name, v] : values)
            if (auto data = encodeData(json::encode(v))) out.emplace(name, std::move(*data));
        keepIfLossy(defaults_, key_, before);
        defaults_.set(key_, std::move(out));
    }

private:
    Defaults& defaults_;
    std::string key_;
};

} // namespace veluna::stored
