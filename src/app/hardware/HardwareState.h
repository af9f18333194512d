#pragma once
// What the controller knows of its monitors' DDC/CI controls and the level changes in flight. The
// controller owns one; every field is main-thread state except the hardware queue it names.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/hardware/MonitorControl.h"
#include "engine/model/PhysicalDisplay.h"
#include "veluna/platform/Scheduler.h"

namespace veluna {

struct HardwareSnapshot {
    DisplayID id = 0;
    std::string ticket; // a random UUID per probe
    std::map<MonitorControl, MonitorValue> values;
};

struct HardwareProbe {
    DisplayID id = 0;
    std::string ticket;
};

struct LevelKey {
    std::string uuid;
    LevelKind kind = LevelKind::brightness;
    auto operator<=>(const LevelKey&) const = default;
};

struct LevelRequest {
    PhysicalDisplay display;
    std::string ticket;
    std::uint16_t value = 0;
    bool final = false;
};

struct HardwareState {
    explicit HardwareState(Scheduler& scheduler) : queue(scheduler.serialQueue("local.veluna.hardware")) {}

    std::shared_ptr<SerialQueue> queue;
    std::map<std::string, HardwareSnapshot> hardware; // by display UUID
    std::map<std::string, HardwareProbe> probing;     // by display UUID
    std::map<LevelKey, LevelRequest> levelRequests;
    std::set<LevelKey> activeLevelWrites;
    std::map<LevelKey, double> levelDrafts;

    // Drops what belongs to a display ID that was added, removed, enabled or disabled.
    void forget(DisplayID id) {
        std::erase_if(hardware, [id](const auto& e) { return e.second.id == id; });
        std::erase_if(probing, [id](const auto& e) { return e.second.id == id; });
    }
    // Drops one display's snapshot, probe, requests and drafts (its power is changing).
    void forget(const std::string& uuid) {
        hardware.erase(uuid);
        probing.erase(uuid);
        std::erase_if(levelRequests, [&](const auto& e) { return e.first.uuid == uuid; });
        std::erase_if(levelDrafts, [&](const auto& e) { return e.first.uuid == uuid; });
    }
    void clear() {
        hardware.clear();
        probing.clear();
    }
};

} // namespace veluna
