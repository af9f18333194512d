#pragma once
// Enumerations whose cases have fixed text raw values (stored forms, lookup keys): one table per
// enumeration gives its cases in order, the raw value of each and construction from a raw value,
// which accepts exactly the listed texts.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/Json.h"

namespace veluna {

// Specialised per enumeration: `static constexpr std::array<std::pair<E, std::string_view>, N> table`.
template <class E> struct RawValues;

template <class E>
concept RawValued = requires {
    RawValues<E>::table;
};

template <RawValued E> constexpr std::string_view rawValue(E value) {
    for (const auto& [c, raw] : RawValues<E>::table)
        if (c == value) return raw;
    return {};
}

template <RawValued E> constexpr std::optional<E> fromRawValue(std::string_view raw) {
    for (const auto& [c, text] : RawValues<E>::table)
        if (text == raw) return c;
    return std::nullopt;
}

template <RawValued E> constexpr auto allCases() {
    std::array<E, RawValues<E>::table.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = RawValues<E>::table[i].first;
    return out;
}

} // namespace veluna

namespace veluna::json {
// Written as the bare raw text; any other text is a decoding error (raw values compare exactly).
template <RawValued E> struct Codec<E> {
    static Json encode(E value) { return std::string(rawValue(value)); }
    static Decoded<E> decode(const Json& j, const std::string& path, const Options&) {
        if (!j.is_string()) return fail(path, "expected a string");
        auto value = fromRawValue<E>(j.get<std::string>());
        if (!value) return fail(path, "unknown case");
        return *value;
    }
};
} // namespace veluna::json
