// Stored preference values as a corrupted settings file may hold them, read back and rewritten by
// every store. The first byte says what the rest is, modulo 4: the data (0), the text (1) or the
// dictionary of data (2: names and values separated by NUL bytes) stored under every key of every
// store, or (3) a whole settings file; and, divided by 4 modulo 5, which store reads it: the
// display store, the identities, the scenes, the language, or all of them. With its top bit set,
// the rest is expanded first: a NUL byte, a count n and a byte c stand for c repeated 256 n times,
// so that a short input reaches values nested far deeper than any reader accepts.
//
// Every value read re-encodes to what decodes to the same value and lies in its stated range, and
// a rewrite loses nothing: a value that did not read whole is first kept unchanged under its backup
// key, and one that did keeps every entry that the change did not touch.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/MemoryDefaults.h"
#include "core/SettingsDefaults.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/DisplayIdentity.h"
#include "engine/model/LightScene.h"
#include "engine/model/Store.h"
#include "fuzz/FuzzCheck.h"

using namespace veluna;
using fuzz::require;
using fuzz::requireRoundTrip;

namespace {

const std::string kNew = "FUZZ-NEW"; // the entry each change writes

std::vector<std::string> storeKeys() {
    return {Store::displaysKey,
            Store::arrangementsKey,
            Store::rememberedArrangementsKey,
            Store::builtinLooksLikeKey,
            Store::favoriteModesKey,
            DisplayIdentities::key,
            SceneLibrary::key,
            std::string(AppLanguage::storedKey)};
}

// The names of a stored object (the first few), to ask the stores for their entries.
std::vector<std::string> namesIn(const std::optional<Defaults::Value>& value) {
    std::vector<std::string> out;
    if (!value) return out;
    if (const auto* dictionary = std::get_if<DataDictionary>(&*value)) {
        for (const auto& [name, data] : *dictionary)
            if (out.size() < 8) out.push_back(name);
        return out;
    }
    const auto* data = std::get_if<Bytes>(&*value);
    if (!data) return out;
    auto j = json::parse(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    if (!j || !j->is_object()) return out;
    for (auto it = j->begin(); it != j->end() && out.size() < 8; ++it)
        out.push_back(it.key());
    return out;
}

// The stored value reads whole: data whose JSON decodes as T without a fault.
template <class T> bool readsWhole(const std::optional<Defaults::Value>& value) {
    if (!value) return true;
    const auto* data = std::get_if<Bytes>(&*value);
    return data && json::decodeData<T>(*data).has_value();
}
template <class E> bool dictionaryReadsWhole(const std::optional<Defaults::Value>& value) {
    if (!value) return true;
    const auto* dictionary = std::get_if<DataDictionary>(&*value);
    if (!dictionary) return false;
    for (const auto& [name, entry] : *dictionary) {
        const auto* data = std::get_if<Bytes>(&entry);
        if (!data || !json::decodeData<E>(*data)) return false;
    }
    return true;
}

// After a change of `key` that touched only the entry `changed`: nothing of `before` is lost.
template <class Map>
void requireKept(Defaults& defaults, const std::string& key, const std::optional<Defaults::Value>& before,
                 bool whole, const std::string& changed) {
    if (!before || defaults.value(key) == before) return; // nothing was written
    if (!whole) {
        require(defaults.value(stored::backupKey(key)) == before, "an unreadable value is kept unchanged");
        return;
    }
    const auto* old = std::get_if<Bytes>(&*before);
    auto now = defaults.data(key);
    require(old && now, "a readable value stays data");
    auto a = json::decodeData<Map>(*old);
    auto b = json::decodeData<Map>(*now);
    require(a && b, "a readable value stays readable");
    for (const auto& [name, entry] : *a)
        if (name != changed) require(b->contains(name) && b->at(name) == entry, "untouched entries are kept");
}

void checkStore(MemoryDefaults& defaults) {
    Store store(defaults);
    for (const auto& uuid : namesIn(defaults.value(Store::displaysKey))) {
        auto prefs = store.prefs(uuid);
        if (!prefs) continue;
        requireRoundTrip(*prefs, "display preferences");
        if (auto origin = prefs->origin())
            require(origin->x >= INT32_MIN && origin->x <= INT32_MAX && origin->y >= INT32_MIN &&
                        origin->y <= INT32_MAX,
                    "an origin lies in display coordinates");
    }
    for (const auto& name : namesIn(defaults.value(Store::arrangementsKey)))
        if (auto origins = store.arrangement(name)) requireRoundTrip(*origins, "an arrangement");
    for (const auto& name : namesIn(defaults.value(Store::rememberedArrangementsKey)))
        if (auto origins = store.rememberedArrangement(name)) requireRoundTrip(*origins, "an arrangement");
    if (auto rung = store.builtinLooksLike()) requireRoundTrip(*rung, "the built-in looks-like size");
    for (const auto& uuid : namesIn(defaults.value(Store::favoriteModesKey)))
        for (const auto& favorite : store.favoriteModes(uuid))
            requireRoundTrip(favorite, "a favourite");

    using Arrangements = std::map<std::string, Store::Origins>;
    auto before = defaults.value(Store::displaysKey);
    bool whole = readsWhole<std::map<std::string, DisplayPrefs>>(before);
    store.set(DisplayPrefs(true, Rung{1920, 1080}), kNew);
    requireKept<std::map<std::string, DisplayPrefs>>(defaults, Store::displaysKey, before, whole, kNew);
    require(store.prefs(kNew) == DisplayPrefs(true, Rung{1920, 1080}), "a change reads back");

    for (bool remembered : {false, true}) {
        const char* key = remembered ? Store::rememberedArrangementsKey : Store::arrangementsKey;
        before = defaults.value(key);
        whole = readsWhole<Arrangements>(before);
        Store::Origins origins{{kNew, DisplayOrigin{-1, 2}}};
        remembered ? store.rememberArrangement(origins, kNew) : store.setArrangement(origins, kNew);
        requireKept<Arrangements>(defaults, key, before, whole, kNew);
    }

    before = defaults.value(Store::favoriteModesKey);
    whole = readsWhole<std::map<std::string, std::vector<FavoriteMode>>>(before);
    store.toggleFavoriteMode(FavoriteMode::virtualSize({1280, 720}), kNew, false);
    requireKept<std::map<std::string, std::vector<FavoriteMode>>>(defaults, Store::favoriteModesKey, before,
                                                                  whole, kNew);

    before = defaults.value(Store::builtinLooksLikeKey);
    whole = readsWhole<Rung>(before);
    store.setBuiltinLooksLike(Rung{1440, 900});
    if (!whole) require(defaults.value(stored::backupKey(Store::builtinLooksLikeKey)) == before, "kept");
    require(store.builtinLooksLike() == Rung{1440, 900}, "the built-in looks-like size reads back");
}

void checkIdentities(MemoryDefaults& defaults) {
    auto before = defaults.value(DisplayIdentities::key);
    bool whole = dictionaryReadsWhole<DisplayIdentity>(before);
    auto uuids = namesIn(before);
    uuids.push_back(kNew);
    DisplayIdentities identities(defaults);
    auto resolved = identities.resolve(uuids);
    std::set<std::string> distinct(uuids.begin(), uuids.end());
    require(resolved.size() == distinct.size(), "one identity per display");
    for (const auto& [uuid, identity] : resolved)
        requireRoundTrip(identity, "an identity");
    if (distinct.size() <= DisplayArt::allCases().size()) {
        std::multiset<DisplayArt::Value> manual, automatic;
        for (const auto& [uuid, identity] : resolved)
            (identity.automatic ? automatic : manual).insert(identity.artwork);
        for (auto art : automatic)
            require(automatic.count(art) == 1 && !manual.contains(art), "automatic artworks differ");
    }
    if (!before || defaults.value(DisplayIdentities::key) == before) return; // nothing was written
    if (!whole) {
        require(defaults.value(stored::backupKey(DisplayIdentities::key)) == before, "identities kept");
        return;
    }
    auto now = defaults.dataDictionary(DisplayIdentities::key);
    require(now.has_value(), "identities stay a dictionary");
    for (const auto& [name, data] : std::get<DataDictionary>(*before))
        require(now->contains(name), "no identity is lost");
}

void checkScenes(MemoryDefaults& defaults) {
    auto before = defaults.value(SceneLibrary::key);
    bool whole = readsWhole<std::vector<LightScene>>(before);
    SceneLibrary library(defaults);
    auto scenes = library.load();
    std::set<QUuid> ids;
    for (const auto& scene : scenes) {
        require(scene.valid() && ids.insert(scene.id).second, "only valid scenes, each id once");
        requireRoundTrip(scene, "a scene");
    }
    LightScene added{QUuid("{00000000-0000-4000-8000-00000000f022}"), "Fuzz", {{"A", "A", 0.5}}};
    if (!ids.contains(added.id)) scenes.push_back(added);
    require(library.save(scenes), "valid scenes save");
    require(library.load() == scenes, "saved scenes read back");
    if (before && !whole)
        require(defaults.value(stored::backupKey(SceneLibrary::key)) == before, "scenes kept");
}

void checkLanguage(MemoryDefaults& defaults) {
    NotificationCenter center;
    AppLanguage language(
        defaults, {"fr-CA"}, [] { return std::vector<std::string>{"de"}; }, center);
    require(language.selection().empty() || AppLanguage::isSupported(language.selection()), "a selection");
    require(AppLanguage::isSupported(language.current()), "a language");
}

// A settings file, read as the application reads its own.
void fromSettingsFile(std::string_view file, MemoryDefaults& into) {
    static const std::string path = fuzz::privateDirectory() + "/settings.ini";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    {
        SettingsDefaults settings(QString::fromStdString(path));
        for (const auto& key : storeKeys())
            if (auto value = settings.value(key)) into.set(key, std::move(*value));
    }
    std::remove(path.c_str());
}

// The text with each run (NUL, count, byte) written out.
std::string expanded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0' && i + 2 < text.size()) {
            out.append(std::size_t(static_cast<unsigned char>(text[i + 1])) * 256, text[i + 2]);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string runs;
    if (data[0] & 0x80) body = runs = expanded(body);
    MemoryDefaults defaults;
    switch (data[0] % 4) {
    case 0:
        for (const auto& key : storeKeys())
            defaults.set(key, toBytes(body));
        break;
    case 1:
        for (const auto& key : storeKeys())
            defaults.set(key, std::string(body));
        break;
    case 2: {
        DataDictionary dictionary;
        std::vector<std::string> parts(1);
        for (char c : body) {
            if (c == '\0')
                parts.emplace_back();
            else
                parts.back().push_back(c);
        }
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
            dictionary[parts[i]] = toBytes(parts[i + 1]);
        for (const auto& key : storeKeys())
            defaults.set(key, dictionary);
        break;
    }
    default:
        fromSettingsFile(body, defaults);
        break;
    }
    static constexpr void (*stores[])(MemoryDefaults&) = {checkStore, checkIdentities, checkScenes,
                                                          checkLanguage};
    std::size_t which = (data[0] & 0x7F) / 4 % 5;
    for (std::size_t i = 0; i < std::size(stores); ++i)
        if (which == i || which == std::size(stores)) stores[i](defaults);
    return 0;
}
