/*
 * Turns C++ values into JSON and back by choosing a `Codec` specialisation at compile time; the
 * codecs of containers and records call the codec of what they hold. `Fields<T>` drives both
 * directions for a record, so the two cannot drift apart. Decoding hands the path down, so that an
 * error names the place where it arose, and the first error ends the whole decode. Callers enter
 * through the free functions `encode` and `decode`; the JSON carries no type names, so the
 * receiver must ask for the type that was sent.
 */
#pragma once
// JSON forms of the platform's values as they travel between a client and the world's server.
//
// `Codec<T>` covers every argument and result type of the forwarded calls: scalars and text (from
// core/Json.h), optionals (null or the value), expected values ({"ok": ...} or {"error": code}),
// lists, text-keyed maps, the configure option, and the platform records, each listed once in
// `Fields<T>`. Decoding checks every type and range like the rest of the program's JSON.

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/Json.h"
#include "veluna/platform/Platform.h"

namespace veluna::sim::wire {

using json::Decoded;
using json::DecodeError;
using json::Json;

// The fallback for a type with no specialisation below: the rules of `json::Codec` apply
// unchanged.
template <class T> struct Codec : json::Codec<T> {};

// One field list per platform record.
template <class T> struct Fields;

// Holds once `Fields<T>` is specialised with a `list()`. That specialisation must be visible
// before `Codec<T>` is first used for the record, or the type falls to the primary template
// instead.
template <class T>
concept PlatformRecord = requires {
    Fields<T>::list();
};

template <PlatformRecord T> struct Codec<T> {
    static Json encode(const T& value) {
        Json out = Json::object();
        std::apply([&](const auto&... f) { (put(out, value, f), ...); }, Fields<T>::list());
        return out;
    }
    // A key outside the field list is ignored, but a listed one must be there, even for an
    // optional, which is sent as null and not left out. `T` must be default-constructible, as it
    // is filled field by field.
    static Decoded<T> decode(const Json& j, const std::string& path, const json::Options& o) {
        if (!j.is_object()) return json::fail(path, "expected an object");
        T out{};
        std::optional<DecodeError> error;
        // The && fold stops at the first field that fails. For a Rect with x present and y
        // missing, `take` succeeds for x, sets the error for y and returns false; width and height
        // are not looked at, and the half-filled `out` is dropped.
        std::apply([&](const auto&... f) { (take(j, out, f, path, o, error) && ...); }, Fields<T>::list());
        if (error) return std::unexpected(*error);
        return out;
    }

private:
    template <class M> static void put(Json& out, const T& value, const json::Field<T, M>& f) {
        out[std::string(f.name)] = Codec<M>::encode(value.*(f.pointer));
    }
    template <class M>
    static bool take(const Json& j, T& out, const json::Field<T, M>& f, const std::string& path,
                     const json::Options& o, std::optional<DecodeError>& error) {
        auto where = json::member(path, f.name);
        auto it = j.find(std::string(f.name));
        if (it == j.end()) return error = DecodeError{where, "missing"}, false;
        auto v = Codec<M>::decode(*it, where, o);
        if (!v) return error = v.error(), false;
        out.*(f.pointer) = std::move(*v);
        return true;
    }
};

template <class T> struct Codec<std::optional<T>> {
    // Null stands for the empty optional, so `T` must not itself encode to null: such a value
    // would come back as empty.
    static Json encode(const std::optional<T>& value) { return value ? Codec<T>::encode(*value) : Json(); }
    static Decoded<std::optional<T>> decode(const Json& j, const std::string& path, const json::Options& o) {
        if (j.is_null()) return std::optional<T>();
        auto v = Codec<T>::decode(j, path, o);
        if (!v) return std::unexpected(v.error());
        return std::optional<T>(std::move(*v));
    }
};

template <class T, class E> struct Codec<std::expected<T, E>> {
    static Json encode(const std::expected<T, E>& value) {
        return value ? Json{{"ok", Codec<T>::encode(*value)}}
                     : Json{{"error", Codec<E>::encode(value.error())}};
    }
    // Two results meet here: the outer one says whether the JSON could be read, the inner one is
    // the value that was sent. A well-formed {"error": code} is therefore a successful decode.
    static Decoded<std::expected<T, E>> decode(const Json& j, const std::string& path,
                                               const json::Options& o) {
        // The test is for the key, not for a non-null value, since {"ok": null} is a valid success
        // when `T` is an optional. If both keys are there, "ok" wins.
        if (j.is_object() && j.contains("ok")) {
            auto v = Codec<T>::decode(j["ok"], json::member(path, "ok"), o);
            if (!v) return std::unexpected(v.error());
            return std::expected<T, E>(std::move(*v));
        }
        if (j.is_object() && j.contains("error")) {
            auto e = Codec<E>::decode(j["error"], json::member(path, "error"), o);
            if (!e) return std::unexpected(e.error());
            // `std::unexpect` builds the inner result in its error state; the outer one still
            // counts as success.
            return std::expected<T, E>(std::unexpect, *e);
        }
        return json::fail(path, "expected a result or an error");
    }
};

template <class T> struct Codec<std::vector<T>> {
    static Json encode(const std::vector<T>& values) {
        // Starting from an array makes an empty list [] and not null, which `decode` would refuse.
        // The map codec starts from an object for the same reason.
        Json out = Json::array();
        for (const auto& v : values)
            out.push_back(Codec<T>::encode(v));
        return out;
    }
    static Decoded<std::vector<T>> decode(const Json& j, const std::string& path, const json::Options& o) {
        if (!j.is_array()) return json::fail(path, "expected an array");
        std::vector<T> out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            // The index becomes part of the path: a fault in the third element under `modes` is
            // reported at modes[2].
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
                                                    const json::Options& o) {
        if (!j.is_object()) return json::fail(path, "expected an object");
        std::map<std::string, T> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            auto v = Codec<T>::decode(it.value(), json::member(path, it.key()), o);
            if (!v) return std::unexpected(v.error());
            out.emplace(it.key(), std::move(*v));
        }
        return out;
    }
};

template <> struct Codec<platform::ConfigureOption> {
    using Option = platform::ConfigureOption;
    // Sent as its number, so the enumerators' values are part of the wire form: renumbering them
    // changes what the other end reads.
    static Json encode(Option value) { return static_cast<int>(value); }
    static Decoded<Option> decode(const Json& j, const std::string& path, const json::Options& o) {
        auto v = json::Codec<int>::decode(j, path, o);
        if (!v) return std::unexpected(v.error());
        // The cast below would take any int, so the range is checked first. The check treats
        // `permanently` as the highest enumerator; one added after it is refused until this bound
        // moves.
        if (*v < 0 || *v > static_cast<int>(Option::permanently)) return json::fail(path, "unknown option");
        return static_cast<Option>(*v);
    }
};

// ---- the platform records, one field list each

template <class T, class... M> constexpr auto fields(json::Field<T, M>... f) {
    // All fields share one `T`, so listing a member of another record does not compile. Each keeps
    // its own `M`, which is why the list is a tuple and not an array.
    return std::tuple{f...};
}
using json::field;

// The text is the JSON key and the pointer tells where the value lives, for both directions.
// Adding or renaming a field changes what `decode` demands, so both ends need the same list.
template <> struct Fields<platform::Rect> {
    using T = platform::Rect;
    static constexpr auto list() {
        return fields(field("x", &T::x), field("y", &T::y), field("width", &T::width),
                      field("height", &T::height));
    }
};
template <> struct Fields<platform::SizeMM> {
    using T = platform::SizeMM;
    static constexpr auto list() { return fields(field("width", &T::width), field("height", &T::height)); }
};
// Even a single field makes an object, {"token": ...}, not a bare value.
template <> struct Fields<platform::ConfigRef> {
    using T = platform::ConfigRef;
    static constexpr auto list() { return fields(field("token", &T::token)); }
};
template <> struct Fields<platform::DisplayMode> {
    using T = platform::DisplayMode;
    static constexpr auto list() {
        return fields(field("displayID", &T::displayID), field("ioDisplayModeID", &T::ioDisplayModeID),
                      field("width", &T::width), field("height", &T::height),
                      field("pixelWidth", &T::pixelWidth), field("pixelHeight", &T::pixelHeight),
                      field("refreshRate", &T::refreshRate), field("ioFlags", &T::ioFlags),
                      field("usableForDesktop", &T::usableForDesktop));
    }
};
template <> struct Fields<platform::Screen> {
    using T = platform::Screen;
    static constexpr auto list() {
        return fields(field("screenNumber", &T::screenNumber), field("frame", &T::frame),
                      field("visibleFrame", &T::visibleFrame), field("localizedName", &T::localizedName));
    }
};
template <> struct Fields<platform::OutputFormat> {
    using T = platform::OutputFormat;
    static constexpr auto list() {
        return fields(field("bitDepth", &T::bitDepth), field("range", &T::range),
                      field("transferFunction", &T::transferFunction),
                      field("pixelEncoding", &T::pixelEncoding));
    }
};
template <> struct Fields<platform::OutputModes> {
    using T = platform::OutputModes;
    static constexpr auto list() {
        return fields(field("formats", &T::formats), field("activeIndex", &T::activeIndex));
    }
};
template <> struct Fields<platform::DisplayProfiles> {
    using T = platform::DisplayProfiles;
    static constexpr auto list() {
        return fields(field("factory", &T::factory), field("custom", &T::custom),
                      field("defaultProfileID", &T::defaultProfileID));
    }
};
template <> struct Fields<platform::Chromaticity> {
    using T = platform::Chromaticity;
    static constexpr auto list() { return fields(field("x", &T::x), field("y", &T::y)); }
};
template <> struct Fields<platform::VirtualDisplayDescriptor> {
    using T = platform::VirtualDisplayDescriptor;
    static constexpr auto list() {
        return fields(field("name", &T::name), field("vendorID", &T::vendorID),
                      field("productID", &T::productID), field("serialNumber", &T::serialNumber),
                      field("sizeInMillimeters", &T::sizeInMillimeters),
                      field("maxPixelsWide", &T::maxPixelsWide), field("maxPixelsHigh", &T::maxPixelsHigh),
                      field("redPrimary", &T::redPrimary), field("greenPrimary", &T::greenPrimary),
                      field("bluePrimary", &T::bluePrimary), field("whitePoint", &T::whitePoint));
    }
};
template <> struct Fields<platform::VirtualDisplayMode> {
    using T = platform::VirtualDisplayMode;
    static constexpr auto list() {
        return fields(field("width", &T::width), field("height", &T::height),
                      field("refreshRate", &T::refreshRate));
    }
};
template <> struct Fields<platform::VirtualDisplaySettings> {
    using T = platform::VirtualDisplaySettings;
    static constexpr auto list() { return fields(field("hiDPI", &T::hiDPI), field("modes", &T::modes)); }
};

template <class T> Json encode(const T& value) {
    return Codec<T>::encode(value);
}
// `T` appears only in the return type, so callers must name it, as in decode<platform::Rect>(j).
// `path` is the prefix of the places named in errors.
template <class T> Decoded<T> decode(const Json& j, const std::string& path = {}) {
    return Codec<T>::decode(j, path, {});
}

} // namespace veluna::sim::wire
