/*
 * Keeps five JSON values in user defaults: four maps keyed by a display or arrangement string, and
 * one single size. A query takes a fresh copy of its map, looks the string up and gives none, or
 * an empty set, when it is missing. A change goes through update, whose callback edits the value
 * just read and returns whether to write it back. The two arrangement keys share the helpers entry
 * and put, so they follow the same rules.
 */
#include "engine/model/Store.h"

#include <algorithm>

namespace veluna {

Store::Store(Defaults& defaults)
    : defaults(defaults), displays_(defaults, displaysKey), arrangements_(defaults, arrangementsKey),
      remembered_(defaults, rememberedArrangementsKey), builtin_(defaults, builtinLooksLikeKey),
      favorites_(defaults, favoriteModesKey) {}

std::optional<DisplayPrefs> Store::prefs(const std::string& uuid) const {
    auto all = displays_.read();
    auto it = all.find(uuid);
    if (it == all.end()) return std::nullopt;
    return it->second;
}

void Store::set(const DisplayPrefs& prefs, const std::string& uuid) {
    displays_.update([&](auto& all) {
        all.insert_or_assign(uuid, prefs);
        return true;
    });
}

std::optional<Store::Origins> Store::entry(const stored::JsonKey<Arrangements>& key,
                                           const std::string& name) {
    auto all = key.read();
    auto it = all.find(name);
    if (it == all.end()) return std::nullopt;
    return it->second;
}

void Store::put(stored::JsonKey<Arrangements>& key, const Origins& origins, const std::string& name) {
    key.update([&](Arrangements& all) {
        auto it = all.find(name);
        // Equal origins return false, so saving the same arrangement again writes nothing; set has
        // no such check and returns true each time.
        if (it != all.end() && it->second == origins) return false;
        all.insert_or_assign(name, origins);
        return true;
    });
}

std::optional<Store::Origins> Store::arrangement(const std::string& key) const {
    return entry(arrangements_, key);
}
void Store::setArrangement(const Origins& origins, const std::string& key) {
    put(arrangements_, origins, key);
}
std::optional<Store::Origins> Store::rememberedArrangement(const std::string& key) const {
    return entry(remembered_, key);
}
void Store::rememberArrangement(const Origins& origins, const std::string& key) {
    put(remembered_, origins, key);
}

std::optional<Rung> Store::builtinLooksLike() const {
    return builtin_.read();
}

void Store::setBuiltinLooksLike(const std::optional<Rung>& rung) {
    if (!builtin_.replace(rung))
        builtin_.replace(std::nullopt); // a rung that cannot be encoded removes the key
}

// The stored list becomes a set here, so repeated entries collapse and their order is lost.
std::unordered_set<FavoriteMode> Store::favoriteModes(const std::string& uuid) const {
    auto all = favorites_.read();
    auto it = all.find(uuid);
    if (it == all.end()) return {};
    return {it->second.begin(), it->second.end()};
}

void Store::toggleFavoriteMode(const FavoriteMode& mode, const std::string& uuid, bool matchingResolution) {
    favorites_.update([&](auto& all) {
        auto it = all.find(uuid);
        std::vector<FavoriteMode> set;
        if (it != all.end()) {
            // Stored by another program, the list may repeat a favourite; it is a set.
            for (const auto& f : it->second)
                if (std::find(set.begin(), set.end(), f) == set.end()) set.push_back(f);
        }
        auto matches = [&](const FavoriteMode& f) {
            return matchingResolution ? f.matchesResolution(mode) : f == mode;
        };
        // One call either removes or adds, never both: if two stored favourites match by
        // resolution, both go and the mode passed in is not added.
        if (std::any_of(set.begin(), set.end(), matches))
            std::erase_if(set, matches);
        else
            set.push_back(mode);
        // A display whose last favourite goes loses its entry too, so the stored map keeps no
        // empty lists.
        if (set.empty())
            all.erase(uuid);
        else
            all.insert_or_assign(uuid, std::move(set));
        return true;
    });
}

} // namespace veluna
