/*
 * Provides the preset table and builds or filters scenes as values, leaving it to the caller to
 * store or apply them. The functions work on their own copies, and the console model is only read.
 */
#include "app/levels/SceneRules.h"

#include <algorithm>

#include "app/console/DisplaySelection.h"

namespace veluna {

const std::vector<ScenePreset>& scenePresets() {
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid.
    static const std::vector<ScenePreset> presets{
        {"白天办公", "sun.max.fill", 0.75},
        {"专注阅读", "book.fill", 0.45},
        {"夜间使用", "moon.stars.fill", 0.2},
    };
    return presets;
}

LightScene startScene(const std::string& name, double level, const std::vector<LightScene::Target>& lights) {
    // The targets are copied with the levels they have now, which the loop then overwrites with
    // the preset's.
    LightScene scene{QUuid::createUuid(), name, lights};
    for (auto& target : scene.targets)
        target.level = level;
    return scene;
}

std::optional<LightScene> groupAdjustment(const DisplaySelection& model, int step) {
    auto scene = LightScene::adjustment(step, model.lights());
    if (!scene || !model.canApply(*scene)) return std::nullopt;
    return scene;
}

std::vector<LightScene> removingScene(std::vector<LightScene> scenes, const QUuid& id) {
    std::erase_if(scenes, [&](const LightScene& s) { return s.id == id; });
    return scenes;
}

} // namespace veluna
