#pragma once
// What the scene editor decides about the scene being edited: its trimmed name, whether that name
// is taken, the displays that can still be added, the current levels of its displays, and the list
// a save stores.

#include <optional>
#include <vector>

#include "engine/model/LightScene.h"

namespace veluna {

struct SceneDraft {
    static std::string trimmedName(const LightScene& scene);
    // Another scene has the trimmed name, ignoring case.
    static bool duplicate(const LightScene& scene, const std::vector<LightScene>& scenes);
    // The current targets whose display the scene does not have yet, in their order.
    static std::vector<LightScene::Target> addable(const LightScene& scene,
                                                   const std::vector<LightScene::Target>& lights);
    // The scene's displays at their current levels, whatever its name; nothing when one cannot be read.
    static std::optional<std::vector<LightScene::Target>>
    currentLevels(const LightScene& scene, const std::vector<LightScene::Target>& lights);
    static bool canSave(const LightScene& scene, const std::vector<LightScene>& scenes);
    // `scenes` with the scene (name trimmed) in its place, or appended when it is new.
    static std::vector<LightScene> saved(LightScene scene, std::vector<LightScene> scenes);
    // The height of the editor's list of displays, in points.
    static int listHeight(std::size_t targets, std::size_t lights);
    // A level's slider starts at 5 %, or lower when the level already is.
    static double sliderLower(double level) { return level < 0.05 ? level : 0.05; }
};

} // namespace veluna
