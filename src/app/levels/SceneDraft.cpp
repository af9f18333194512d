/*
 * Answers the editor's questions about a scene without changing the caller's scene or list. The
 * edited name is trimmed before it is compared or stored, and identity rests on the id, so a scene
 * can be renamed or saved again without clashing with itself. canSave is the check to make before
 * saved, which stores what it gets without validating it.
 */
#include "app/levels/SceneDraft.h"

#include <algorithm>

#include <QString>

#include "engine/model/AppLanguage.h"

namespace veluna {

std::string SceneDraft::trimmedName(const LightScene& scene) {
    return QString::fromStdString(scene.name).trimmed().toStdString();
}

bool SceneDraft::duplicate(const LightScene& scene, const std::vector<LightScene>& scenes) {
    QString name = QString::fromStdString(trimmedName(scene));
    return std::any_of(scenes.begin(), scenes.end(), [&](const LightScene& other) {
        // The scene's own stored entry is skipped by id, or keeping its name would count as a
        // duplicate. Other names are compared as stored, untrimmed.
        return other.id != scene.id &&
               QString::fromStdString(other.name).compare(name, Qt::CaseInsensitive) == 0;
    });
}

std::vector<LightScene::Target> SceneDraft::addable(const LightScene& scene,
                                                    const std::vector<LightScene::Target>& lights) {
    std::vector<LightScene::Target> out;
    for (const auto& light : lights)
        if (std::none_of(scene.targets.begin(), scene.targets.end(),
                         [&](const LightScene::Target& t) { return t.id == light.id; }))
            out.push_back(light);
    return out;
}

std::optional<std::vector<LightScene::Target>>
SceneDraft::currentLevels(const LightScene& scene, const std::vector<LightScene::Target>& lights) {
    // Only the targets are carried over; a fresh id and a fixed name replace those of the edited
    // scene.
    LightScene copy{QUuid::createUuid(), L("当前亮度"), scene.targets};
    return copy.previousLevels(lights);
}

bool SceneDraft::canSave(const LightScene& scene, const std::vector<LightScene>& scenes) {
    LightScene trimmed = scene;
    trimmed.name = trimmedName(scene);
    // valid judges the trimmed copy, so a name made only of spaces is judged as an empty one.
    return trimmed.valid() && !duplicate(scene, scenes);
}

std::vector<LightScene> SceneDraft::saved(LightScene scene, std::vector<LightScene> scenes) {
    scene.name = trimmedName(scene);
    auto found =
        std::find_if(scenes.begin(), scenes.end(), [&](const LightScene& s) { return s.id == scene.id; });
    if (found != scenes.end())
        *found = std::move(scene);
    else
        scenes.push_back(std::move(scene));
    return scenes;
}

int SceneDraft::listHeight(std::size_t targets, std::size_t lights) {
    // The longer list sets the height: 3 entries give 76 * 3 + 36 = 264, while 4 would give 340
    // and are held at 290.
    return int(std::min<std::size_t>(76 * std::max(targets, lights) + 36, 290));
}

} // namespace veluna
