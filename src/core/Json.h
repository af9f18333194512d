#pragma once
// JSON forms of value records, from one field list per record.
//
// A record lists its fields once, in `jsonFields()`; encoding, decoding and (through defaulted
// operator==) comparison all follow the struct, so the field list is never written twice.
// Decoding checks every type and range: an integer member rejects 1.5 and values outside its type,
// a missing member fails unless the field is optional. Unknown members are ignored unless the
// caller asks for strict reading (world files).

#include <cmath>
#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "veluna/platform/Defaults.h"

namespace veluna::json {

using Json = nlohmann::json;
// Members kept in the order they are added, for a peer that reads them in order.
using OrderedJson = nlohmann::ordered_json;

struct DecodeError {
    std::string path;    // where in the document, e.g. "displays[1].modes[0].width"
    std::string message; // what is wrong there
    std::string describe() const { return path.empty() ? message : path + ": " + message; }
};

template <class T> using Decoded = std::expected<T, DecodeError>;

struct Options {
    bool rejectUnknownKeys = false;
};

inline std::unexpected<DecodeError> fail(const std::string& path, std::string message) {
    return std::unexpected(DecodeError{path, std::move(message)});
}

inline std::string member(const std::string& path, std::string_view name) {
    return path.empty() ? std::string(name) : path + "." + std::string(name);
}

template <class T, class M> struct Field {
    std::string_view name;
    M T::*pointer;
};
template <class T, class M> constexpr Field<T, M> field(std::string_view name, M T::*pointer) {
    return {name, pointer};
}

// The field list of a type that cannot carry `jsonFields()` itself (the platform's std-only records).
template <class T> struct Fields;

template <class T>
concept Record = requires {
    T::jsonFields();
}
|| requires {
    Fields<T>::list();
};

template <Record T> constexpr auto fieldsOf() {
    if constexpr (requires { T::jsonFields(); })
        return T::jsonFields();
    else
        return Fields<T>::list();
}

template <class T> struct Codec;

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};

// Integers (not bool): JSON integers within range; an integral floating-point value is accepted
// (other programs may write 2.0), a fractional one is not.
template <class T>
requires(std::integral<T> && !std::same_as<T, bool>) struct Codec<T> {
    static Json encode(T value) { return value; }
    static Decoded<T> decode(const Json& j, const std::string& path, const Options&) {
        if (j.is_number_unsigned()) {
            auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                return fail(path, "integer out of range");
            return static_cast<T>(v);
        }
        if (j.is_number_integer()) {
            auto v = j.get<std::int64_t>();
            if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                (v > 0 &&
                 static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
                return fail(path, "integer out of range");
            return static_cast<T>(v);
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (!std::isfinite(d) || std::trunc(d) != d)
                return fail(path, "expected an integer, found a fraction");
            // Both bounds are exact in double (0 or a power of two), so the cast below cannot overflow.
            constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
            constexpr double hiExclusive = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
            if (d < lo || d >= hiExclusive) return fail(path, "integer out of range");
            return static_cast<T>(d);
        }
        return fail(path, "expected an integer");
    }
};

template <> struct Codec<bool> {
    static Json encode(bool value) { return value; }
    static Decoded<bool> decode(const Json& j, const std::string& path, const Options&) {
        if (!j.is_boolean()) return fail(path, "expected a Boolean");
        return j.get<bool>();
    }
};

template <> struct Codec<double> {
    // A whole number is written without a fraction (60, not 60.0), its shortest form; a negative
    // zero keeps its sign.
    static Json encode(double value) {
        const bool negativeZero = value == 0 && std::signbit(value);
        if (std::trunc(value) == value && std::abs(value) < 9007199254740992.0 && !negativeZero)
            return static_cast<std::int64_t>(value); // exact: below 2^53
        return value;
    }
    static Decoded<double> decode(const Json& j, const std::string& path, const Options&) {
        if (!j.is_number()) return fail(path, "expected a number");
        return j.get<double>();
    }
};

template <> struct Codec<std::string> {
    static Json encode(const std::string& value) { return value; }
    static Decoded<std::string> decode(const Json& j, const std::string& path, const Options&) {
        if (!j.is_string()) return fail(path, "expected a string");
        return j.get<std::string>();
    }
};

template <class T> struct Codec<std::vector<T>> {
    static Json encode(const std::vector<T>& values) {
        Json out = Json::array();
        for (const auto& v : values)
            out.push_back(Codec<T>::encode(v));
        return out;
    }
    static Decoded<std::vector<T>> decode(const Json& j, const std::string& path, const Options& o) {
        if (!j.is_array()) return fail(path, "expected an array");
        std::vector<T> out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            auto v = Codec<T>::decode(j[i], path + "[" + std::to_string(i) + "]", o);
            if (!v) return std::unexpected(v.error());
            out.push_back(std::move(*v));
        }
        return out;
    }
};

template <class T> struct Codec<std::map<std::string, T>> {
    static Json encode(const std::map<std::string, T>& values) {
        Json out = Json::object();
        for (const auto& [k, v] : values)
            out[k] = Codec<T>::encode(v);
        return out;
    }
    static Decoded<std::map<std::string, T>> decode(const Json& j, const std::string& path,
                                                    const Options& o) {
        if (!j.is_object()) return fail(path, "expected an object");
        std::map<std::string, T> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            auto v = Codec<T>::decode(it.value(), member(path, it.key()), o);
            if (!v) return std::unexpected(v.error());
            out.emplace(it.key(), std::move(*v));
        }
        return out;
    }
};

// An optional in a value position (a list element, a result) is null when absent; an optional
// field of a record is left out instead (see the record codec).
template <class T> struct Codec<std::optional<T>> {
    static Json encode(const std::optional<T>& value) { return value ? Codec<T>::encode(*value) : Json(); }
    static Decoded<std::optional<T>> decode(const Json& j, const std::string& path, const Options& o) {
        if (j.is_null()) return std::optional<T>();
        auto v = Codec<T>::decode(j, path, o);
        if (!v) return std::unexpected(v.error());
        return std::optional<T>(std::move(*v));
    }
};

// A result: {"ok": value} or {"error": error}.
template <class T, class E> struct Codec<std::expected<T, E>> {
    static Json encode(const std::expected<T, E>& value) {
        return value ? Json{{"ok", Codec<T>::encode(*value)}}
                     : Json{{"error", Codec<E>::encode(value.error())}};
    }
    static Decoded<std::expected<T, E>> decode(const Json& j, const std::string& path, const Options& o) {
        if (j.is_object() && j.contains("ok")) {
            auto v = Codec<T>::decode(j["ok"], member(path, "ok"), o);
            if (!v) return std::unexpected(v.error());
            return std::expected<T, E>(std::move(*v));
        }
        if (j.is_object() && j.contains("error")) {
            auto e = Codec<E>::decode(j["error"], member(path, "error"), o);
            if (!e) return std::unexpected(e.error());
            return std::expected<T, E>(std::unexpect, std::move(*e));
        }
        return fail(path, "expected a result or an error");
    }
};

template <Record T> struct Codec<T> {
    static Json encode(const T& value) {
        Json out = Json::object();
        std::apply([&](const auto&... f) { (encodeField(out, value, f), ...); }, fieldsOf<T>());
        return out;
    }

    static Decoded<T> decode(const Json& j, const std::string& path, const Options& o) {
        if (!j.is_object()) return fail(path, "expected an object");
        if (o.rejectUnknownKeys) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                bool known = std::apply([&](const auto&... f) { return ((f.name == it.key()) || ...); },
                                        fieldsOf<T>());
                if (!known) return fail(member(path, it.key()), "unknown field");
            }
        }
        T out{};
        std::optional<DecodeError> error;
        std::apply([&](const auto&... f) { (decodeField(j, out, f, path, o, error) && ...); }, fieldsOf<T>());
        if (error) return std::unexpected(*error);
        return out;
    }

private:
    template <class M> static void encodeField(Json& out, const T& value, const Field<T, M>& f) {
        const M& v = value.*(f.pointer);
        if constexpr (IsOptional<M>::value) {
            if (v) out[std::string(f.name)] = Codec<typename M::value_type>::encode(*v);
        } else {
            out[std::string(f.name)] = Codec<M>::encode(v);
        }
    }

    template <class M>
    static bool decodeField(const Json& j, T& out, const Field<T, M>& f, const std::string& path,
                            const Options& o, std::optional<DecodeError>& error) {
        auto where = member(path, f.name);
        auto it = j.find(std::string(f.name));
        if constexpr (IsOptional<M>::value) {
            if (it == j.end() || it->is_null()) return true;
            auto v = Codec<typename M::value_type>::decode(*it, where, o);
            if (!v) return error = v.error(), false;
            out.*(f.pointer) = std::move(*v);
        } else {
            if (it == j.end()) return error = DecodeError{where, "missing"}, false;
            auto v = Codec<M>::decode(*it, where, o);
            if (!v) return error = v.error(), false;
            out.*(f.pointer) = std::move(*v);
        }
        return true;
    }
};

template <class T> Json encode(const T& value) {
    return Codec<T>::encode(value);
}

template <class T> Decoded<T> decode(const Json& j, const Options& o = {}, const std::string& path = {}) {
    return Codec<T>::decode(j, path, o);
}

// The JSON form of `value` with each record's members in the order of its field list (lists of
// records included); the values are those `encode` gives.
template <class T> OrderedJson encodeOrdered(const T& value) {
    if constexpr (Record<T>) {
        OrderedJson out = OrderedJson::object();
        std::apply(
            [&](const auto&... f) {
                auto add = [&](std::string_view name, const auto& member) {
                    using M = std::decay_t<decltype(member)>;
                    if constexpr (IsOptional<M>::value) {
                        if (member) out[std::string(name)] = encodeOrdered(*member);
                    } else {
                        out[std::string(name)] = encodeOrdered(member);
                    }
                };
                (add(f.name, value.*(f.pointer)), ...);
            },
            fieldsOf<T>());
        return out;
    } else if constexpr (IsVector<T>::value) {
        OrderedJson out = OrderedJson::array();
        for (const auto& v : value)
            out.push_back(encodeOrdered(v));
        return out;
    } else {
        return OrderedJson(encode(value));
    }
}

// How deeply objects and arrays may lie inside one another in JSON read from outside (stored
// values, world files, messages between processes). No value of this program nests a tenth as
// deep, and every walk over a value read within it stays far inside the stack.
inline constexpr std::size_t kMaxDepth = 64;

// Parses text without throwing: malformed JSON, or JSON nested deeper than `kMaxDepth`, is a
// DecodeError like any other.
Decoded<Json> parse(std::string_view text);

// Parses stored text so that a fault inside one value costs only that value: a string that is not
// UTF-8 (a stray byte, a lone surrogate escape, a raw control character), a number beyond the
// range of a double and an object or array deeper than `kMaxDepth` are replaced by a mark that
// `markedIn` finds, in member names too. Malformed structure still fails the whole text.
Decoded<Json> parseMarking(std::string_view text);
// The path of the first marked value or member name in `value`, if any.
std::optional<std::string> markedIn(const Json& value, const std::string& path = {});
// Whether a string (a value or a member name) is such a mark.
bool isMarked(const std::string& text);

// Compact JSON text, every floating-point number in its shortest round-trip form (the library's
// own writer sometimes gives 17 digits where fewer read back the same). Throws, like the library,
// for text that is not UTF-8.
std::string write(const Json& value);
std::string write(const OrderedJson& value);

template <class T> Decoded<T> decodeText(std::string_view text, const Options& o = {}) {
    auto j = parse(text);
    if (!j) return std::unexpected(j.error());
    return decode<T>(*j, o);
}
template <class T> Decoded<T> decodeData(const Bytes& data, const Options& o = {}) {
    return decodeText<T>(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), o);
}

// Compact JSON text (no pretty printing), as stored in user defaults and sent over pipes.
template <class T> std::string encodeText(const T& value) {
    return write(encode(value));
}
template <class T> Bytes encodeData(const T& value) {
    return toBytes(encodeText(value));
}

} // namespace veluna::json
