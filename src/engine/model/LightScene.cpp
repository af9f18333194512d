/*
 * Checks lighting scenes, compares them with current levels, builds the one-off dimming and
 * brightening scenes, and loads and saves the library. valid is the common gate: snapshots,
 * adjustments, loading and saving all pass through it.
 */
#include "engine/model/LightScene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <QString>

#include "core/UUIDText.h"
#include "engine/model/AppLanguage.h"

namespace veluna::json {
Decoded<QUuid> Codec<QUuid>::decode(const Json& j, const std::string& path, const Options&) {
    if (!j.is_string()) return fail(path, "expected a string");
    const auto text = j.get<std::string>();
    // Qt's fromString returns a null UUID for unreadable text instead of failing, so the text is
    // checked beforehand.
    if (!isUUIDText(text)) return fail(path, "not a UUID");
    return QUuid::fromString(QString::fromStdString(text));
}
} // namespace veluna::json

namespace veluna {

namespace {
bool inUnitRange(double level) {
    return level >= 0 && level <= 1;
} // false for NaN

bool blank(const std::string& name) {
    return QString::fromStdString(name).trimmed().isEmpty();
}
} // namespace

bool LightScene::valid() const {
    if (blank(name) || targets.empty()) return false;
    std::set<std::string> ids;
    // insert reports false for an id already seen, which is how a duplicate target is caught.
    for (const auto& t : targets)
        if (t.id.empty() || !inUnitRange(t.level) || !ids.insert(t.id).second) return false;
    return true;
}

std::optional<std::vector<LightScene::Target>>
LightScene::previousLevels(const std::vector<Target>& current) const {
    if (!valid()) return std::nullopt;
    // Grouping keeps repeated entries visible, so an ambiguous display can be refused. Entries for
    // displays outside the scene have no influence.
    std::map<std::string, std::vector<const Target*>> byId;
    for (const auto& t : current)
        byId[t.id].push_back(&t);
    std::vector<Target> out;
    out.reserve(targets.size());
    for (const auto& t : targets) {
        auto it = byId.find(t.id);
        if (it == byId.end() || it->second.size() != 1 || !inUnitRange(it->second.front()->level))
            return std::nullopt;
        out.push_back(*it->second.front());
    }
    return out;
}

bool LightScene::matches(const std::vector<Target>& current) const {
    auto previous = previousLevels(current);
    if (!previous) return false;
    // The snapshot follows the scene's order, so equal indices mean the same display. A level of
    // 0.503 matches a target of 0.5, while 0.51 does not.
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (!(std::abs((*previous)[i].level - targets[i].level) < 0.005)) return false;
    return true;
}

std::optional<LightScene> LightScene::adjustment(int step, const std::vector<Target>& current) {
    if (step == 0 || step < -100 || step > 100) return std::nullopt;
    LightScene scene{QUuid::createUuid(), L(step < 0 ? "整体调暗" : "整体调亮"), current};
    if (!scene.valid()) return std::nullopt;
    const double delta = step / 100.0;
    bool changed = false;
    for (auto& t : scene.targets) {
        // With step -10, 0.5 becomes 0.4 and 0.08 stops at 0.05. The outer min keeps a level
        // already below the floor, such as 0.03, from being raised by dimming. With step 10, 0.95
        // stops at 1.
        const double next =
            step < 0 ? std::min(std::max(t.level + delta, 0.05), t.level) : std::min(t.level + delta, 1.0);
        changed = changed || next != t.level;
        t.level = next;
    }
    if (!changed) return std::nullopt;
    return scene;
}

std::vector<LightScene> SceneLibrary::load() const {
    std::vector<LightScene> out;
    std::set<QUuid> ids;
    // Validity is tested first so that an invalid scene does not claim its id and displace a valid
    // one stored later.
    for (auto& scene : store_.read())
        if (scene.valid() && ids.insert(scene.id).second) out.push_back(std::move(scene));
    return out;
}

bool SceneLibrary::save(const std::vector<LightScene>& scenes) {
    std::set<QUuid> ids;
    // The whole list is checked before the store is touched; after that the result is the store's
    // own.
    for (const auto& scene : scenes)
        if (!scene.valid() || !ids.insert(scene.id).second) return false;
    return store_.replace(scenes);
}

} // namespace veluna
