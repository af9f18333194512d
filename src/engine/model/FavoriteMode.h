/*
 * Holds one of two kinds of favourite in a variant, whose active alternative alone tells which
 * kind it is. The accessors, the loose resolution match, the hash and the JSON form all branch on
 * that alternative, so a third kind would have to be handled in each of them.
 */
#pragma once
// One favourite of the user: a native mode (by signature) or a virtual Veluna size (by rung).

#include <variant>

#include "engine/model/ModeSignature.h"
#include "engine/model/Rung.h"

namespace veluna {

struct FavoriteMode {
    std::variant<ModeSignature, Rung> value; // native, virtual

    static FavoriteMode native(ModeSignature s) { return {s}; }
    static FavoriteMode virtualSize(Rung r) { return {r}; }

    bool isNative() const { return std::holds_alternative<ModeSignature>(value); }
    bool isVirtual() const { return std::holds_alternative<Rung>(value); }
    // The pointer leads into this object's own variant and is null for the other kind; it must not
    // outlive the favourite or a change of its value.
    const ModeSignature* signature() const { return std::get_if<ModeSignature>(&value); }
    const Rung* rung() const { return std::get_if<Rung>(&value); }

    // Same case and the same points size; pixels and refresh are ignored.
    bool matchesResolution(const FavoriteMode& other) const {
        // This check must come first: once both hold the same alternative, the pointers taken from
        // the other favourite below cannot be null. It also keeps a native 1920x1080 from matching
        // a virtual 1920x1080.
        if (value.index() != other.value.index()) return false;
        if (auto* s = signature())
            return s->width == other.signature()->width && s->height == other.signature()->height;
        return *rung() == *other.rung();
    }

    bool operator==(const FavoriteMode&) const = default;
};

} // namespace veluna

template <> struct std::hash<veluna::FavoriteMode> {
    std::size_t operator()(const veluna::FavoriteMode& f) const noexcept {
        std::size_t h = f.isNative() ? std::hash<veluna::ModeSignature>{}(*f.signature())
                                     : std::hash<veluna::Rung>{}(*f.rung());
        // Mixing in the index separates the two kinds even when their inner hashes coincide. Equal
        // favourites share both index and inner hash, as unordered containers require.
        return veluna::hashCombine(f.value.index(), h);
    }
};

namespace veluna::json {
// {"native":{"_0":{...}}} or {"virtual":{"_0":{...}}}: exactly one case member; others are ignored.
template <> struct Codec<FavoriteMode> {
    static Json encode(const FavoriteMode& f) {
        if (auto* s = f.signature()) return Json{{"native", Json{{"_0", json::encode(*s)}}}};
        return Json{{"virtual", Json{{"_0", json::encode(*f.rung())}}}};
    }
    static Decoded<FavoriteMode> decode(const Json& j, const std::string& path, const Options& o) {
        if (!j.is_object()) return fail(path, "expected an object");
        const bool native = j.contains("native"), isVirtual = j.contains("virtual");
        // The flags are equal when both members are present or neither is; both cases are refused.
        if (native == isVirtual) return fail(path, "Invalid number of keys found, expected one.");
        const char* name = native ? "native" : "virtual";
        const Json& wrapper = j.at(name);
        // The path grows with each level, so an error names the nested member that caused it.
        auto where = member(path, name);
        if (!wrapper.is_object()) return fail(where, "expected an object");
        auto payload = wrapper.find("_0");
        if (payload == wrapper.end()) return fail(member(where, "_0"), "missing");
        if (native) {
            auto s = Codec<ModeSignature>::decode(*payload, member(where, "_0"), o);
            if (!s) return std::unexpected(s.error());
            return FavoriteMode::native(*s);
        }
        auto r = Codec<Rung>::decode(*payload, member(where, "_0"), o);
        if (!r) return std::unexpected(r.error());
        return FavoriteMode::virtualSize(*r);
    }
};
} // namespace veluna::json
