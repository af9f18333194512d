#pragma once
// Lighting scenes: named brightness levels for several displays, applied together; the one-off
// "Dim All" and "Brighten All" scenes; and the library that keeps the user's scenes.

#include <optional>
#include <string>
#include <vector>

#include <QUuid>

#include "core/StoredJson.h"

namespace veluna::json {
// A UUID is written as its canonical upper-case text; reading accepts either case, nothing else.
template <> struct Codec<QUuid> {
    static Json encode(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }
    static Decoded<QUuid> decode(const Json& j, const std::string& path, const Options&);
};
} // namespace veluna::json

namespace veluna {

class Defaults;

struct LightScene {
    struct Target {
        std::string id;   // display UUID
        std::string name; // the display's title when the level was taken; not used for matching
        double level = 0; // brightness fraction, 0 to 1

        bool operator==(const Target&) const = default;
        static constexpr auto jsonFields() {
            return std::tuple{json::field("id", &Target::id), json::field("name", &Target::name),
                              json::field("level", &Target::level)};
        }
    };

    QUuid id;
    std::string name;
    std::vector<Target> targets;

    // A name that is not blank, at least one target, distinct non-empty display UUIDs, levels in 0...1.
    bool valid() const;
    // The current levels of the scene's displays in the scene's order (the undo snapshot), or nothing
    // when the scene is not valid or one of its displays is not listed exactly once with a level in 0...1.
    std::optional<std::vector<Target>> previousLevels(const std::vector<Target>& current) const;
    // The displays are at the scene's levels (each within 0.005).
    bool matches(const std::vector<Target>& current) const;
    // "Dim All" (negative step) or "Brighten All" (positive): every level moved by `step`
    // percentage points, dimming never below 0.05; nothing when the step is 0 or beyond ±100, or when
    // no level would change.
    static std::optional<LightScene> adjustment(int step, const std::vector<Target>& current);

    bool operator==(const LightScene&) const = default;
    static constexpr auto jsonFields() {
        return std::tuple{json::field("id", &LightScene::id), json::field("name", &LightScene::name),
                          json::field("targets", &LightScene::targets)};
    }
};

// The user's scenes, in their order, as one JSON array under "lightScenes.v1".
class SceneLibrary {
public:
    static constexpr const char* key = "lightScenes.v1";

    explicit SceneLibrary(Defaults& defaults) : store_(defaults, key) {}

    // The valid stored scenes, the first of each id; nothing is rewritten.
    std::vector<LightScene> load() const;
    // All or nothing: false, writing nothing, when a scene is not valid or two share an id.
    bool save(const std::vector<LightScene>& scenes);

private:
    stored::JsonKey<std::vector<LightScene>> store_;
};

} // namespace veluna
