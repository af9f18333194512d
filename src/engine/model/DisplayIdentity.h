#pragma once
// A display's identity in the console: an optional nickname and one of eight drawn artworks, chosen
// by the user or assigned automatically so that the connected displays can be told apart.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/StoredJson.h"

namespace veluna {

class Defaults;

class DisplayArt {
public:
    enum Value : unsigned char { silk, sunrise, alpine, tide, orbit, dunes, forest, prism };

    constexpr DisplayArt(Value v) : value_(v) {}
    constexpr operator Value() const { return value_; }

    // Also the order of automatic assignment.
    static constexpr std::array<DisplayArt, 8> allCases() {
        return {silk, sunrise, alpine, tide, orbit, dunes, forest, prism};
    }
    constexpr std::string_view rawValue() const {
        constexpr std::array<std::string_view, 8> names = {"silk",  "sunrise", "alpine", "tide",
                                                           "orbit", "dunes",   "forest", "prism"};
        return names[value_];
    }
    static constexpr std::optional<DisplayArt> fromRawValue(std::string_view raw) {
        for (auto art : allCases())
            if (art.rawValue() == raw) return art;
        return std::nullopt;
    }

private:
    Value value_;
};

} // namespace veluna

namespace veluna::json {
// An artwork is written as its raw text; any other text is a decoding error.
template <> struct Codec<DisplayArt> {
    static Json encode(DisplayArt art) { return std::string(art.rawValue()); }
    static Decoded<DisplayArt> decode(const Json& j, const std::string& path, const Options&) {
        if (!j.is_string()) return fail(path, "expected a string");
        auto art = DisplayArt::fromRawValue(j.get<std::string>());
        if (!art) return fail(path, "not an artwork");
        return *art;
    }
};
} // namespace veluna::json

namespace veluna {

struct DisplayIdentity {
    std::string nickname; // empty: the console shows the display's own name
    DisplayArt artwork = DisplayArt::silk;
    bool automatic = true; // the system chose the artwork and may change it

    bool operator==(const DisplayIdentity&) const = default;
    static constexpr auto jsonFields() {
        using T = DisplayIdentity;
        return std::tuple{json::field("nickname", &T::nickname), json::field("artwork", &T::artwork),
                          json::field("automatic", &T::automatic)};
    }
};

// The identities of all displays ever seen, kept in user defaults under "displayIdentities.v1" (a
// dictionary display UUID -> JSON data of one identity). Main thread only.
class DisplayIdentities {
public:
    static constexpr const char* key = "displayIdentities.v1";
    static constexpr std::size_t nicknameLimit = 24; // user-perceived characters

    explicit DisplayIdentities(Defaults& defaults);

    // Stores the identity with its nickname cleaned; writes nothing when that is what is stored.
    void set(const DisplayIdentity& identity, const std::string& uuid);
    // One identity per listed UUID (in display order), creating or moving automatic ones so that
    // their artworks differ from each other and from the manual ones.
    std::map<std::string, DisplayIdentity> resolve(const std::vector<std::string>& uuids);

    // Line breaks become single spaces, spaces and tabs are trimmed, then the first 24 characters.
    static std::string cleanNickname(const std::string& nickname);
    // The first `limit` characters of `text` as a person counts them (grapheme clusters: an emoji
    // with its modifiers, a letter with its combining marks); all of it when it is no longer.
    static std::string firstCharacters(const std::string& text, std::size_t limit);

private:
    void persist();

    stored::DataDictionaryKey<DisplayIdentity> store_;
    std::map<std::string, DisplayIdentity> saved_;
};

} // namespace veluna
