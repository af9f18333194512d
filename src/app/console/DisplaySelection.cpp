/*
 * Holds the console's state and gathers its changes into batches for the observers. A setter that
 * finds a new value records the field through touched(), which emits at once or, inside publish(),
 * leaves it for the outermost one. Snapshots enter through applyIdentities(), and titles,
 * arrangement tiles and light targets are computed from them on each call. Requests leave through
 * the two outlets, which can re-enter the model; edit() and applyScene() therefore copy what they
 * need from the panels first.
 */
#include "app/console/DisplaySelection.h"

#include <set>

#include "app/updates/WebsiteUpdates.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

void DisplaySelection::checkForUpdates() {
    if (updates_) updates_->check();
}

std::string displayTitle(const DisplayWindow::Panel& panel) {
    if (!panel.identity.nickname.empty()) return panel.identity.nickname;
    if (panel.builtIn) return L("内置显示屏");
    return panel.name;
}

// `defaults` is kept by reference and must outlive the model. What is loaded here is neither
// announced nor sent through an outlet.
DisplaySelection::DisplaySelection(Defaults& defaults, ActionOutlet action, WorkspaceOutlet workspace)
    : defaults_(defaults), identities_(defaults), menuDesign_(MenuBarDesign::load(defaults)),
      scenes_(SceneLibrary(defaults).load()), action_(std::move(action)), workspace_(std::move(workspace)) {}

void DisplaySelection::publish(const std::function<void()>& apply) {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    };
    {
        // The inner block ends before the depth is tested, so a nested publish sees 1 and stays
        // silent while the outermost sees 0 and emits. The destructor restores the depth even when
        // `apply` throws.
        Depth depth(publishing_);
        apply();
    }
    // The exchange empties the set before any slot runs, so a slot that sets a field gets a signal
    // for that field alone.
    if (publishing_ == 0 && !pending_.empty()) emit changed(std::exchange(pending_, {}));
}

void DisplaySelection::notifyAll() {
    // Inside a publish the full set simply waits, and the outermost publish emits it.
    pending_ = Fields::all();
    if (publishing_ == 0) emit changed(std::exchange(pending_, {}));
}

void DisplaySelection::touched(Field field) {
    pending_.insert(field);
    if (publishing_ == 0) emit changed(std::exchange(pending_, {}));
}

void DisplaySelection::setMenuDesign(MenuBarDesign design) {
    if (design == menuDesign_) return;
    menuDesign_ = design;
    touched(Field::menuDesign);
    // Sent after the member is updated, so code that the outlet calls back into already reads the
    // new design.
    workspace_(WorkspaceAction{WorkspaceAction::MenuDesign{design}});
}

void DisplaySelection::applyIdentities(std::vector<DisplayWindow::Panel> panels) {
    std::vector<std::string> uuids;
    uuids.reserve(panels.size());
    for (const auto& panel : panels)
        uuids.push_back(panel.display.uuid);
    // All UUIDs are resolved in one call. The identities are filled in before the panels are
    // compared below, so a changed nickname alone counts as a different snapshot.
    auto resolved = identities_.resolve(uuids);
    for (auto& panel : panels) {
        auto found = resolved.find(panel.display.uuid);
        panel.identity = found != resolved.end() ? found->second : DisplayIdentity{};
    }
    publish([&] {
        // The controller rebuilds its snapshot from scratch: only a different one is news.
        if (panels != panels_) {
            panels_ = std::move(panels);
            touched(Field::panels);
        }
        // Runs even when the panels are equal, and shares the signal with them, so observers do
        // not see the editor open for a display that has gone.
        if (editingDisplay_ && !resolved.contains(editingDisplay_->id)) setEditingDisplay(std::nullopt);
    });
}

std::optional<DisplayWindow::Panel> DisplaySelection::selected() const {
    // Returns a copy, which stays valid when an outlet replaces the panels, unlike the pointer
    // from panel().
    if (selectedID_.empty()) return std::nullopt;
    if (const auto* shown = panel(selectedID_)) return *shown;
    return std::nullopt;
}

const DisplayWindow::Panel* DisplaySelection::panel(const std::string& uuid) const {
    for (const auto& panel : panels_)
        if (panel.display.uuid == uuid) return &panel;
    return nullptr;
}

// One editor or confirmation at a time: edit() and openMenuEditor() do nothing while this is true.
bool DisplaySelection::editorBlocked() const {
    return confirmation_.has_value() || editingMenu_ || editingDisplay_.has_value();
}

void DisplaySelection::edit(const DisplayWindow::Panel& panel) {
    if (editorBlocked()) return;
    // The panel may be one of `panels_`, which the outlet below can replace.
    std::string uuid = panel.display.uuid;
    // One publish around all steps, so observers hear of the closed palette, the selection and the
    // opened editor together, after the outlet has returned.
    publish([&] {
        setPalette(false);
        setSelectedID(uuid);
        workspace_(WorkspaceAction{WorkspaceAction::Show{}});
        setEditingDisplay(EditingDisplay{uuid});
    });
}

void DisplaySelection::openMenuEditor() {
    if (editorBlocked()) return;
    publish([&] {
        setPalette(false);
        workspace_(WorkspaceAction{WorkspaceAction::Show{}});
        setEditingMenu(true);
    });
}

std::string DisplaySelection::referenceName(const DisplayWindow::Reference& reference) const {
    if (const auto* shown = panel(reference.key)) return displayTitle(*shown);
    return reference.name;
}

std::optional<DisplayWindow::Reference>
DisplaySelection::arrangementReference(const DisplayWindow::Panel& panel) const {
    std::optional<std::string> wanted = panel.preferredReference;
    // The user's pick replaces the panel's preference. If the key wanted is no longer among the
    // references, the first reference is used; a stale pick does not fall back to the preference.
    if (auto picked = references_.find(panel.display.uuid); picked != references_.end())
        wanted = picked->second;
    if (wanted)
        for (const auto& reference : panel.references)
            if (reference.key == *wanted) return reference;
    if (panel.references.empty()) return std::nullopt;
    return panel.references.front();
}

std::vector<ArrangementTile> DisplaySelection::arrangementTiles() const {
    std::vector<ArrangementTile> tiles;
    std::set<std::string> ids;
    for (const auto& panel : panels_) {
        // A display that mirrors another is left out unless it has a current rung.
        if (!panel.connected || (panel.mirrorSource != 0 && !panel.currentRung)) continue;
        std::string icon = panel.builtIn ? "laptopcomputer" : panel.isVirtual ? "macwindow" : "display";
        tiles.push_back({panel.display.uuid, displayTitle(panel), icon, panel.frame, panel.main, true});
        ids.insert(panel.display.uuid);
    }
    // References without a tile so far are added as unselectable ones. insert() reports whether
    // the key was new, so a reference shared by several panels gives one tile.
    for (const auto& panel : panels_)
        for (const auto& reference : panel.references)
            if (ids.insert(reference.key).second)
                tiles.push_back(
                    {reference.key, reference.name, "display", reference.frame, reference.main, false});
    return tiles;
}

std::vector<LightScene::Target> DisplaySelection::lights() const {
    std::vector<LightScene::Target> targets;
    // Levels outside 0 to 1 are left out, as is a display whose brightness is not known.
    for (const auto& panel : panels_)
        if (panel.connected && !panel.isVirtual && panel.brightness && *panel.brightness >= 0 &&
            *panel.brightness <= 1)
            targets.push_back({panel.display.uuid, displayTitle(panel), *panel.brightness});
    return targets;
}

void DisplaySelection::storeScenes(std::vector<LightScene> scenes) {
    // Saved before the model changes, so a refused save leaves the scenes in memory as they were
    // and shows the error.
    if (!SceneLibrary(defaults_).save(scenes)) {
        setSceneError(L("保存失败，请检查场景名称和亮度。"));
        return;
    }
    publish([&] {
        if (scenes != scenes_) {
            scenes_ = std::move(scenes);
            touched(Field::scenes);
        }
        setSceneError(std::nullopt);
    });
}

bool DisplaySelection::canApply(const LightScene& scene) const {
    // A scene needs a previous level for its targets, no panel with a pending change, even one
    // outside the scene, and no open confirmation.
    if (!scene.previousLevels(lights())) return false;
    for (const auto& panel : panels_)
        if (panel.pending) return false;
    return !confirmation_;
}

void DisplaySelection::applyScene(LightScene scene, bool undo) {
    auto refuse = [this] { setSceneError(L("请连接场景中的所有显示器，等待亮度检测完成。")); };
    // Read before any level is sent, because these are the values an undo has to restore.
    auto previous = scene.previousLevels(lights());
    if (!canApply(scene) || !previous) return refuse();
    // Copies of the displays: every level sent below may rebuild the panels.
    std::vector<std::pair<PhysicalDisplay, double>> levels;
    // The whole list is built before the first level is sent, so a target that cannot be found
    // refuses the scene without having changed another display.
    for (const auto& target : scene.targets) {
        const DisplayWindow::Panel* found = nullptr;
        for (const auto& panel : panels_)
            if (panel.display.uuid == target.id && panel.connected && !panel.pending) {
                found = &panel;
                break;
            }
        if (!found) return refuse();
        levels.emplace_back(found->display, target.level);
    }
    // Applying stores the old levels as a scene of their own, and undoing clears it, so an undo
    // cannot itself be undone. `scene` is a copy and survives that clearing.
    publish([&] {
        setSceneError(std::nullopt);
        if (undo)
            setPreviousScene(std::nullopt);
        else
            setPreviousScene(LightScene{QUuid::createUuid(), L("上次亮度"), *previous});
    });
    // Sent after the publish has ended, so what the outlet changes in the model is announced
    // separately.
    for (const auto& [display, level] : levels)
        action_(display, DisplayAction{DisplayAction::Level{LevelKind::brightness, level, true}});
}

} // namespace veluna
