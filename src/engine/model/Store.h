#pragma once
// The per-display preferences, saved arrangements, the built-in panel's last looks-like size and the
// favourite modes, as JSON data in user defaults under five keys. No cache: every query reads the
// stored value afresh and every change rewrites the whole value of its key. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/StoredJson.h"
#include "engine/model/DisplayOrigin.h"
#include "engine/model/DisplayPrefs.h"
#include "engine/model/FavoriteMode.h"
#include "engine/model/Rung.h"

namespace veluna {

class Defaults;

class Store {
public:
    using Origins = std::map<std::string, DisplayOrigin>; // display UUID -> origin

    static constexpr const char* displaysKey = "displays";
    static constexpr const char* arrangementsKey = "arrangements";
    static constexpr const char* rememberedArrangementsKey = "rememberedArrangements";
    static constexpr const char* builtinLooksLikeKey = "builtinLooksLike";
    static constexpr const char* favoriteModesKey = "favoriteDisplayModes";

    explicit Store(Defaults& defaults);

    Defaults& defaults;

    std::optional<DisplayPrefs> prefs(const std::string& uuid) const;
    // Writes even when the value is unchanged; a value that cannot be encoded writes nothing.
    void set(const DisplayPrefs& prefs, const std::string& uuid);

    std::optional<Origins> arrangement(const std::string& key) const;
    void setArrangement(const Origins& origins, const std::string& key);
    std::optional<Origins> rememberedArrangement(const std::string& key) const;
    void rememberArrangement(const Origins& origins, const std::string& key);

    std::optional<Rung> builtinLooksLike() const;
    void setBuiltinLooksLike(const std::optional<Rung>& rung);

    std::unordered_set<FavoriteMode> favoriteModes(const std::string& uuid) const;
    // Removes the favourites that match `mode` (equal, or of the same case and size when
    // `matchingResolution`), or adds `mode` when none does.
    void toggleFavoriteMode(const FavoriteMode& mode, const std::string& uuid, bool matchingResolution);

private:
    using Arrangements = std::map<std::string, Origins>;
    static std::optional<Origins> entry(const stored::JsonKey<Arrangements>& key, const std::string& name);
    static void put(stored::JsonKey<Arrangements>& key, const Origins& origins, const std::string& name);

    stored::JsonKey<std::map<std::string, DisplayPrefs>> displays_;
    stored::JsonKey<Arrangements> arrangements_;
    stored::JsonKey<Arrangements> remembered_;
    stored::JsonKey<std::optional<Rung>> builtin_;
    stored::JsonKey<std::map<std::string, std::vector<FavoriteMode>>> favorites_;
};

} // namespace veluna
