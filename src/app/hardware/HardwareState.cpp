/*
 * Keeps one snapshot per display UUID and ties its lease, level drafts and level requests to its
 * ticket. Each edit of the map builds a copy and hands it to setHardware, which swaps it in and
 * lets changed() compare old with new, so the cleanup cannot be skipped. Probes live outside that
 * map and are erased separately.
 */
#include "app/hardware/HardwareState.h"

namespace veluna {

const HardwareSnapshot* HardwareState::snapshot(const std::string& uuid) const {
    auto it = hardware_.find(uuid);
    return it == hardware_.end() ? nullptr : &it->second;
}

void HardwareState::setHardware(std::map<std::string, HardwareSnapshot> next) {
    // The new map must be in place before changed() runs, because it looks each old UUID up in
    // hardware_.
    auto previous = std::exchange(hardware_, std::move(next));
    changed(previous);
}

void HardwareState::store(const std::string& uuid, HardwareSnapshot snapshot) {
    auto next = hardware_;
    next[uuid] = std::move(snapshot);
    setHardware(std::move(next));
}

void HardwareState::remove(const std::string& uuid) {
    auto next = hardware_;
    next.erase(uuid);
    setHardware(std::move(next));
}

void HardwareState::setValue(const std::string& uuid, MonitorControl control, MonitorValue value) {
    auto it = hardware_.find(uuid);
    if (it == hardware_.end()) return;
    // The copy keeps its ticket, so changed() leaves the lease and the pending levels alone.
    auto next = it->second;
    next.values[control] = value;
    store(uuid, std::move(next));
}

void HardwareState::changed(const std::map<std::string, HardwareSnapshot>& previous) {
    for (const auto& [uuid, old] : previous) {
        auto now = hardware_.find(uuid);
        // Replacing ticket "a" with "b" ends the old lease; storing "a" again with new values does
        // not.
        if (now != hardware_.end() && now->second.ticket == old.ticket) continue;
        old.lease->invalidate();
        dropLevels(uuid);
    }
}

void HardwareState::dropLevels(const std::string& uuid) {
    std::erase_if(levelDrafts, [&](const auto& e) { return e.first.uuid == uuid; });
    std::erase_if(levelRequests, [&](const auto& e) { return e.first.uuid == uuid; });
}

void HardwareState::forget(DisplayID id) {
    auto next = hardware_;
    std::erase_if(next, [id](const auto& e) { return e.second.id == id; });
    setHardware(std::move(next));
    std::erase_if(probing, [id](const auto& e) { return e.second.id == id; });
}

void HardwareState::forget(const std::string& uuid) {
    remove(uuid);
    probing.erase(uuid);
    // remove() drops levels only if a snapshot was stored, so a display without one needs this
    // call.
    dropLevels(uuid);
}

void HardwareState::prune(const std::map<DisplayID, std::string>& externals) {
    auto belongs = [&](DisplayID id, const std::string& uuid) {
        auto it = externals.find(id);
        return it != externals.end() && it->second == uuid;
    };
    auto next = hardware_;
    std::erase_if(next, [&](const auto& e) { return !belongs(e.second.id, e.first); });
    setHardware(std::move(next));
    std::erase_if(probing, [&](const auto& e) { return !belongs(e.second.id, e.first); });
    // This runs after the map is pruned, so it also catches requests whose UUID never had a
    // snapshot. Drafts carry no ticket and can only be checked for a snapshot.
    std::erase_if(levelRequests, [&](const auto& e) {
        const auto* s = snapshot(e.first.uuid);
        return !s || s->ticket != e.second.ticket;
    });
    std::erase_if(levelDrafts, [&](const auto& e) { return !snapshot(e.first.uuid); });
}

void HardwareState::clear() {
    setHardware({});
    probing.clear();
}

} // namespace veluna
