#pragma once
// What the lighting-scenes page decides, as plain functions of the console model: the presets, a
// new scene from a preset, the group steps that move every adjustable display together, and the
// removal of a scene.

#include <optional>
#include <string>
#include <vector>

#include "engine/model/LightScene.h"

namespace veluna {

class DisplaySelection;

struct ScenePreset {
    const char* nameKey; // text key of the preset's name
    const char* symbol;
    double level;
};
const std::vector<ScenePreset>& scenePresets();

// The group steps in percentage points, in the order shown.
inline constexpr int kGroupSteps[] = {-5, 5};

// A new, unstored scene of that name with every current target at `level`.
LightScene startScene(const std::string& name, double level, const std::vector<LightScene::Target>& lights);

// The scene a group step would apply now, when it exists and can be applied; nothing otherwise
// (every display already at its limit, a display pending, a mode change awaiting confirmation).
std::optional<LightScene> groupAdjustment(const DisplaySelection& model, int step);

// `scenes` without every scene of that id, the others in their order.
std::vector<LightScene> removingScene(std::vector<LightScene> scenes, const QUuid& id);

} // namespace veluna
